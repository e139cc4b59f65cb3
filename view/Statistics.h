#pragma once

#include <string>
#include <vector>

#include "framework/Types.h"
#include "view/FieldMapping.h"

class CQuelvoDoc;

// One line of the statistics text: where it is anchored and how it is aligned.
struct StatLine {
  int x;
  int y;
  UINT align;
  std::string text;
};

// Where the field and the statistics text go in a client area: the field mapping that the
// drawing and the mouse share, then the centre lines and the left column from top to bottom.
struct PlotLayout {
  FieldMapping map;
  std::vector<StatLine> lines;
};

PlotLayout LayOutPlot(const CQuelvoDoc& doc, const CRect& client);
