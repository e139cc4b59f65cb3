#pragma once

#include <cstdint>

#include "framework/Progress.h"
#include "geometry/Types.h"

// Squared Euclidean distance in double precision; the caller decides how to store it.
inline double SquaredDistance(const FPOINT& a, const FPOINT& b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  return dx * dx + dy * dy;
}

// Entries of the candidate table over m nodes: m(m - 1)/2, which fits 32 signed bits for
// every m the 16-bit node space allows.
inline int EdgeCount(int m) {
  return m * (m - 1) / 2;
}
// Bytes of one entry: its squared length and its key.
constexpr std::uint64_t kEdgeEntryBytes = sizeof(float) + sizeof(std::uint32_t);

inline std::uint32_t PackEdgeKey(int first, int second) {
  return (static_cast<std::uint32_t>(first) << 16) + static_cast<std::uint32_t>(second);
}
inline int KeyFirst(std::uint32_t key) {
  return static_cast<int>(key >> 16);
}
inline int KeySecond(std::uint32_t key) {
  return static_cast<int>(key & 0xFFFFu);
}

// The candidate table over `count` nodes, as every method fills it: each pair i < j in
// lexicographic order, with its squared length rounded to float. `position(i)` gives node i.
template <class Position>
void FillEdgeTable(int count, const Position& position, float* length, std::uint32_t* key) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    fw::CheckCancel();
    const FPOINT& a = position(i);
    for (int j = i + 1; j < count; ++j) {
      length[k] = static_cast<float>(SquaredDistance(a, position(j)));
      key[k] = PackEdgeKey(i, j);
      ++k;
    }
  }
}
