#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"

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
