#pragma once

#include <vector>

#include "geometry/PointGrid.h"
#include "geometry/SteinerTree.h"

// The terminals for the searches near a point. A uniform grid sized for the whole field puts a
// tight group of hundreds of points far from the others into one cell, and every search near
// one of them would read them all; where the points fall into such groups each group has a grid
// of its own, and a search reads the groups whose bounding boxes meet its square.
class TerminalGrid {
 public:
  // `groups`: the terminals of each group; empty for one grid over all of `points`.
  void Build(const std::vector<DPOINT>& points, const std::vector<std::vector<int>>& groups) {
    parts_.clear();
    if (groups.empty()) {
      std::vector<int> all(points.size());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
      parts_.emplace_back();
      parts_.back().grid.Build(points, all);
      return;
    }
    for (const std::vector<int>& group : groups) {
      if (group.empty()) continue;
      Part& part = parts_.emplace_back();
      std::vector<DPOINT> at;
      part.low = part.high = points[group.front()];
      for (int t : group) {
        at.push_back(points[t]);
        part.low = {std::min(part.low.x, points[t].x), std::min(part.low.y, points[t].y)};
        part.high = {std::max(part.high.x, points[t].x), std::max(part.high.y, points[t].y)};
      }
      part.grid.Build(at, group);
    }
  }

  // Calls visit(terminal) for every terminal in the square around `centre`, and some beside.
  template <class Visit>
  void Near(DPOINT centre, double radius, Visit&& visit) const {
    Any(centre, radius, [&](int code) {
      visit(code);
      return false;
    });
  }
  // Whether test(terminal) holds for some terminal in the square around `centre` or beside it.
  template <class Test>
  bool Any(DPOINT centre, double radius, Test&& test) const {
    return AnyInBox({centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius},
                    test);
  }
  // The same for the box from `low` to `high`.
  template <class Test>
  bool AnyInBox(DPOINT low, DPOINT high, Test&& test) const {
    if (parts_.size() == 1) return parts_.front().grid.AnyInBox(low, high, test);
    for (const Part& part : parts_) {
      // Not negated comparisons: a NaN box reads every part, as the single grid does.
      if (high.x < part.low.x || low.x > part.high.x || high.y < part.low.y || low.y > part.high.y)
        continue;
      if (part.grid.AnyInBox(low, high, test)) return true;
    }
    return false;
  }

 private:
  struct Part {
    DPOINT low{}, high{};
    PointGrid grid;
  };
  std::vector<Part> parts_;
};
