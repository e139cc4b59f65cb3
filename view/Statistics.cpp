#include "view/Statistics.h"

#include <algorithm>

#include "framework/DrawingContext.h"
#include "model/Statistics.h"

namespace {

// "Longitud total MST" and "Longitud Steiner": the lines whose place never moves.
constexpr int kSpecifiedSummaryLines = 2;

}  // namespace

std::vector<StatLine> StatisticsLines(const CQuelvoDoc& doc, int cw, int ch, int y0) {
  const StatisticsText text = StatisticsOf(doc);
  std::vector<StatLine> lines;
  // The summary sits centred between the field's bottom edge and the client area's, one line
  // every 20 pixels. The MST's and the Steiner network's lines always fit there; when the lines
  // of the FST network and the optimum would run past the client area's bottom, the block rises
  // just enough to show its last line (never above the top), so no result is drawn out of sight.
  const int cx = cw / 2;
  int ty = (ch + y0) / 2;
  const int count = static_cast<int>(text.summary.size());
  if (count > kSpecifiedSummaryLines && ty + 20 * (count - 1) > ch)
    ty = std::max(ch - 20 * (count - 1), 20);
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
