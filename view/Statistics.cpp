#include "view/Statistics.h"

#include <algorithm>

#include "framework/DrawingContext.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"

namespace {

// "Longitud total MST" and "Longitud Steiner": the lines whose place never moves.
constexpr int kSpecifiedSummaryLines = 2;
constexpr int kLinePitch = 20;
// The least room between the field's bottom edge and the bottom of the first centre line: a
// line of text stands above its anchor, and a line's height is less than the pitch.
constexpr int kFirstLineDrop = kLinePitch + 2;

// The centre block's anchor: halfway between the field's bottom edge and the client area's,
// raised (for the added lines only) just enough to show the last line.
int SummaryTop(const FieldMapping& map, int count) {
  const int ty = (map.ch + map.y0) / 2;
  if (count <= kSpecifiedSummaryLines) return ty;
  return std::max(std::min(ty, map.ch - kLinePitch * (count - 1)), kLinePitch);
}

// The mapping of a field that leaves the `count` centre lines room below it: the field is mapped
// into the highest part of the client area that does, so it shrinks just enough.
FieldMapping RoomForSummary(const CRect& client, float width, float height, int count) {
  const int ch = client.Height();
  const int needed = kFirstLineDrop + kLinePitch * (count - 1);
  const auto fits = [&](int h) {
    const FieldMapping m =
        MapField(CRect{client.left, client.top, client.right, client.top + h}, width, height);
    return !m.usable || m.y0 + needed <= ch;
  };
  // y0 grows with the height mapped into, so the largest height that fits is found by halving.
  int low = 0;
  int high = ch;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (fits(mid)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  FieldMapping map =
      MapField(CRect{client.left, client.top, client.right, client.top + low}, width, height);
  map.ch = ch;
  return map;
}

}  // namespace

PlotLayout LayOutPlot(const CQuelvoDoc& doc, const CRect& client) {
  const StatisticsText text = StatisticsOf(doc);
  const int count = static_cast<int>(text.summary.size());
  PlotLayout layout;
  layout.map = MapField(client, doc.m_fWidth, doc.m_fHeight);
  // The lines of the FST network and the optimum go below the specified two; when the block
  // cannot stand there without covering the field, the field gives up the room it needs.
  if (count > kSpecifiedSummaryLines && layout.map.usable &&
      SummaryTop(layout.map, count) < layout.map.y0 + kFirstLineDrop) {
    layout.map = RoomForSummary(client, doc.m_fWidth, doc.m_fHeight, count);
  }
  const int cx = layout.map.cw / 2;
  const int ty = SummaryTop(layout.map, count);
  for (int i = 0; i < count; ++i) {
    layout.lines.push_back({cx, ty + kLinePitch * i, TA_BOTTOM | TA_CENTER, text.summary[i]});
  }
  // The column starts at 20 pixels; its blocks follow from 50 pixels on, 25 pixels apart.
  for (std::size_t i = 0; i < text.column.size(); ++i) {
    const int y = i == 0 ? 20 : 50 + 25 * static_cast<int>(i - 1);
    layout.lines.push_back({10, y, TA_BOTTOM | TA_LEFT, text.column[i]});
  }
  return layout;
}
