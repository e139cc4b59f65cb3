#pragma once

#include <string>
#include <vector>

class CQuelvoDoc;

// The statistics text of the document, without its placement: the view draws it in the plot and
// the batch front end prints it, line by line in this order.
struct StatisticsText {
  std::vector<std::string>
      summary;                      // MST length and time, then each network's length and reduction
  std::vector<std::string> column;  // the point count, then the MST and Steiner blocks
};

StatisticsText StatisticsOf(const CQuelvoDoc& doc);

// What the window says about an optimal tree the search did not prove (the time limit stopped
// it, or the user kept it on cancelling), with its lower bound; empty for none.
std::string UnprovenOptimumNote(const CQuelvoDoc& doc);
