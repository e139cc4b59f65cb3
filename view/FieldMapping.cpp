#include "view/FieldMapping.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The share of the client area the field fills: the single-precision 0.8 (0x3F4CCCCD).
constexpr float kFill = 0.8f;

bool FitsInt(double v) {
  return v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX);
}

}  // namespace

float FieldScale(int cw, int ch, float width, float height) {
  const float sx = static_cast<float>(static_cast<double>(cw) * kFill / width);
  const float sy = static_cast<float>(static_cast<double>(ch) * kFill / height);
  // Rounding is monotonic, so comparing the rounded values picks the same scale as comparing
  // the double quotients would; a tie goes to sx, and so does a height that is not a number.
  return sy < sx ? sy : sx;
}

FieldMapping MapField(const CRect& client, float width, float height) {
  FieldMapping m;
  m.cw = client.Width();
  m.ch = client.Height();
  m.s = FieldScale(m.cw, m.ch, width, height);
  const double w = static_cast<double>(m.s) * width;
  const double h = static_cast<double>(m.s) * height;
  m.usable = std::isfinite(m.s) && m.s > 0.0f && std::isfinite(w) && std::isfinite(h) && w >= 0.0 &&
             h >= 0.0 && FitsInt(w) && FitsInt(h);
  if (m.usable) {
    m.W = static_cast<int>(w);
    m.H = static_cast<int>(h);
    const std::int64_t x0 = (static_cast<std::int64_t>(m.cw) - m.W) / 2;
    const std::int64_t y0 = (static_cast<std::int64_t>(m.ch) + m.H) / 2;
    m.usable = x0 >= INT_MIN && x0 <= INT_MAX && y0 >= INT_MIN && y0 <= INT_MAX;
    m.x0 = static_cast<int>(x0);
    m.y0 = static_cast<int>(y0);
  }
  if (!m.usable) {
    m.W = 0;
    m.H = 0;
    m.x0 = m.cw / 2;
    m.y0 = m.ch / 2;
  }
  return m;
}

bool ClipToPixelBox(const PixelPos& a, const PixelPos& b, CPoint& from, CPoint& to) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return false;
  if (InPixelBox(a) && InPixelBox(b)) {
    from = ToCPoint(a);
    to = ToCPoint(b);
    return true;
  }
  // Liang-Barsky: keep the parameter range [t0, t1] of a + t (b - a) inside the box.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t0 = 0.0;
  double t1 = 1.0;
  auto keep = [&](double p, double q) {  // the part where p * t <= q
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  if (!keep(-dx, a.x + kPixelLimit) || !keep(dx, kPixelLimit - a.x) ||
      !keep(-dy, a.y + kPixelLimit) || !keep(dy, kPixelLimit - a.y))
    return false;
  auto at = [&](double t) {
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    return PixelPos{std::fmin(std::fmax(a.x + t * dx, -kPixelLimit), kPixelLimit),
                    std::fmin(std::fmax(a.y + t * dy, -kPixelLimit), kPixelLimit)};
  };
  const PixelPos c0 = at(t0);
  const PixelPos c1 = at(t1);
  if (!InPixelBox(c0) || !InPixelBox(c1)) return false;
  from = {static_cast<int>(c0.x), static_cast<int>(c0.y)};
  to = {static_cast<int>(c1.x), static_cast<int>(c1.y)};
  return true;
}
