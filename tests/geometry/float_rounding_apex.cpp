#include "float_rounding_apex.h"

// Kept in a translation unit of its own so that the optimiser sees neither the arguments nor
// the caller.
FPOINT FartherApexRoundedTwice(FPOINT p, FPOINT q) {
  const double mx = (static_cast<double>(p.x) + q.x) * 0.5;
  const double my = (static_cast<double>(p.y) + q.y) * 0.5;
  const float u = static_cast<float>(-0.866f * (static_cast<double>(q.y) - p.y));
  const float v = static_cast<float>(0.866f * (static_cast<double>(q.x) - p.x));
  return {static_cast<float>(mx - u), static_cast<float>(my - v)};
}
