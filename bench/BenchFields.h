#pragma once

#include <cstdint>
#include <optional>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"

// `count` points drawn by the document's own generator over its field, from a fixed seed.
inline void GenerateSeededField(CQuelvoDoc& doc, int count, std::uint32_t seed) {
  fw::SetFixedSeed(seed);
  doc.GeneratePoints(count);
  fw::SetFixedSeed(std::nullopt);
}
