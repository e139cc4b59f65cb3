#include "view/Statistics.h"

#include "framework/DrawingContext.h"
#include "model/Statistics.h"

std::vector<StatLine> StatisticsLines(const CQuelvoDoc& doc, int cw, int ch, int y0) {
  const StatisticsText text = StatisticsOf(doc);
  std::vector<StatLine> lines;
  // The summary sits centred between the field's bottom edge and the client area's, one line
  // every 20 pixels.
  const int cx = cw / 2;
  const int ty = (ch + y0) / 2;
  for (std::size_t i = 0; i < text.summary.size(); ++i) {
    lines.push_back({cx, ty + 20 * static_cast<int>(i), TA_BOTTOM | TA_CENTER, text.summary[i]});
  }
  // The column starts at 20 pixels; its blocks follow from 50 pixels on, 25 pixels apart.
  for (std::size_t i = 0; i < text.column.size(); ++i) {
    const int y = i == 0 ? 20 : 50 + 25 * static_cast<int>(i - 1);
    lines.push_back({10, y, TA_BOTTOM | TA_LEFT, text.column[i]});
  }
  return lines;
}
