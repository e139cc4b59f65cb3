#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <vector>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"
#include "tests/support/Draws.h"

// Gives the document exactly these points, as a fixture: no result is cleared and no view is
// told, so a test can set up any state around them.
inline void LoadPoints(CQuelvoDoc& doc, const std::vector<FPOINT>& points) {
  doc.m_nPoints = static_cast<int>(points.size());
  doc.m_pPoints = std::make_unique<FPOINT[]>(points.size());
  std::copy(points.begin(), points.end(), doc.m_pPoints.get());
}

// A field as "Generar puntos..." makes it, with a fixed seed.
inline std::vector<FPOINT> GeneratedField(int count, float width, float height,
                                          std::uint32_t seed) {
  fw::SetFixedSeed(seed);
  CQuelvoDoc doc;
  doc.m_fWidth = width;
  doc.m_fHeight = height;
  doc.GeneratePoints(count);
  fw::SetFixedSeed(std::nullopt);
  return std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + count);
}

// `count` points on the integer lattice 0 to side - 1 in both directions, repeats allowed.
inline std::vector<FPOINT> IntegerLattice(int count, int side, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> p(count);
  for (FPOINT& q : p)
    q = {static_cast<float>(draws.Int(side)), static_cast<float>(draws.Int(side))};
  return p;
}

// The corners of the regular polygon of circumradius 1 centred on the origin, the first on the
// positive x axis, and the centre after them when asked for.
inline std::vector<FPOINT> RegularPolygon(int corners, bool withCentre) {
  std::vector<FPOINT> points;
  for (int i = 0; i < corners; ++i) {
    const double a = 2.0 * std::numbers::pi * i / corners;
    points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
  }
  if (withCentre) points.push_back({0.0f, 0.0f});
  return points;
}

// The points followed by a copy of every one of them, the copies in a scrambled order: index
// (11 i + 5) mod n, or with the next stride coprime to n, so that each point is copied once.
inline std::vector<FPOINT> EveryPointDoubled(std::vector<FPOINT> p) {
  const size_t n = p.size();
  size_t stride = 11;
  while (n > 1 && std::gcd(stride, n) != 1) ++stride;
  for (size_t i = 0; i < n; ++i) p.push_back(p[(i * stride + 5) % n]);
  return p;
}
