#pragma once

#include <string>
#include <vector>

#include "framework/Types.h"

class CQuelvoDoc;

// One line of the statistics text: where it is anchored and how it is aligned.
struct StatLine {
  int x;
  int y;
  UINT align;
  std::string text;
};

// The statistics text for a client area cw wide and ch high whose field has its bottom edge
// at y0: the centre lines first, then the left column from top to bottom.
std::vector<StatLine> StatisticsLines(const CQuelvoDoc& doc, int cw, int ch, int y0);
