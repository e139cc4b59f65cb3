#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/SteinerTree.h"

// Cells of a uniform grid over positions, for the searches near a point.
class PointGrid {
 public:
  void Build(const std::vector<DPOINT>& positions, const std::vector<int>& codes) {
    codes_.assign(codes.size(), 0);
    if (codes.empty()) return;
    double x1 = positions[0].x, y1 = positions[0].y;
    x0_ = x1;
    y0_ = y1;
    for (DPOINT p : positions) {
      x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const double w = x1 - x0_, h = y1 - y0_, side = std::max({w, h, 1e-300});
    cell_ = std::max({std::sqrt(w * h / static_cast<double>(codes.size())), side / 2048.0});
    nx_ = static_cast<int>(w / cell_) + 1;
    ny_ = static_cast<int>(h / cell_) + 1;
    start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    std::vector<int> cellOf(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      cellOf[i] = Cell(positions[i]);
      ++start_[cellOf[i] + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < codes.size(); ++i) codes_[fill[cellOf[i]]++] = codes[i];
  }

  std::size_t Bytes() const { return (start_.capacity() + codes_.capacity()) * sizeof(int); }

  // Calls visit(code) for everything in the cells that meet the square around `centre`.
  template <class Visit>
  void Near(DPOINT centre, double radius, Visit&& visit) const {
    Any(centre, radius, [&](int code) {
      visit(code);
      return false;
    });
  }
  // Whether test(code) holds for something in the cells that meet the square around `centre`.
  template <class Test>
  bool Any(DPOINT centre, double radius, Test&& test) const {
    return AnyInBox({centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius},
                    test);
  }
  // The same for the cells that meet the box from `low` to `high`.
  template <class Test>
  bool AnyInBox(DPOINT low, DPOINT high, Test&& test) const {
    if (codes_.empty()) return false;
    const int ax = Clamp((low.x - x0_) / cell_, nx_);
    const int bx = Clamp((high.x - x0_) / cell_, nx_);
    const int ay = Clamp((low.y - y0_) / cell_, ny_);
    const int by = Clamp((high.y - y0_) / cell_, ny_);
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) {
        const int c = y * nx_ + x;
        for (int i = start_[c]; i < start_[c + 1]; ++i)
          if (test(codes_[i])) return true;
      }
    return false;
  }

 private:
  static int Clamp(double v, int n) {
    if (!(v > 0.0)) return 0;
    return v >= n - 1 ? n - 1 : static_cast<int>(v);
  }
  int Cell(DPOINT p) const {
    return Clamp((p.y - y0_) / cell_, ny_) * nx_ + Clamp((p.x - x0_) / cell_, nx_);
  }

  double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0;
  int nx_ = 1, ny_ = 1;
  std::vector<int> start_, codes_;
};
