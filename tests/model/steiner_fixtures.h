#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "model/QuelvoDoc.h"
#include "tests/support/Points.h"

namespace steiner_test {

// A float's bits, so a failure shows which value changed and by how much.
inline std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

// The bits of a point.
struct Bits2 {
  std::uint32_t x, y;
  bool operator==(const Bits2&) const = default;
};

// The Steiner points, bit for bit.
inline std::vector<Bits2> SteinerBits(const CQuelvoDoc& doc) {
  std::vector<Bits2> out;
  for (int m = 0; m < doc.m_nSteinerPoints; ++m) {
    out.push_back({Bits(doc.m_pSteinerPoints[m].x), Bits(doc.m_pSteinerPoints[m].y)});
  }
  return out;
}

inline void PrintTo(const Bits2& b, std::ostream* os) {
  *os << std::hex << "{0x" << b.x << ", 0x" << b.y << "}";
}

// Four slots per node, in order.
using Slots = std::vector<std::vector<int>>;

inline Slots SteinerSlots(const CQuelvoDoc& doc) {
  Slots out;
  for (int i = 0; i < doc.m_nPoints + doc.m_nSteinerPoints; ++i) {
    out.push_back({doc.m_pSteinerAdj[4 * i], doc.m_pSteinerAdj[4 * i + 1],
                   doc.m_pSteinerAdj[4 * i + 2], doc.m_pSteinerAdj[4 * i + 3]});
  }
  return out;
}

// Sets a Steiner network by hand: `steiner` Steiner points after the originals, `slots` per node.
inline void SetSteinerNetwork(CQuelvoDoc& doc, const std::vector<FPOINT>& steiner,
                              const Slots& slots) {
  doc.m_nSteinerPoints = static_cast<int>(steiner.size());
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(steiner.size() + 1);
  for (size_t i = 0; i < steiner.size(); ++i) doc.m_pSteinerPoints[i] = steiner[i];
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(4 * slots.size());
  doc.m_pDegree = std::make_unique<std::int8_t[]>(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    int used = 0;
    for (int s = 0; s < 4; ++s) {
      const int v = s < static_cast<int>(slots[i].size()) ? slots[i][s] : -1;
      doc.m_pSteinerAdj[4 * i + s] = static_cast<std::int16_t>(v);
      if (v != -1) ++used;
    }
    doc.m_pDegree[i] = static_cast<std::int8_t>(used);
  }
}

// Every edge listed at both ends, used slots first, indices valid, no node with more than four.
inline bool NetworkIsConsistent(const CQuelvoDoc& doc) {
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  for (int i = 0; i < nodes; ++i) {
    bool empty = false;
    for (int s = 0; s < 4; ++s) {
      const int j = doc.m_pSteinerAdj[4 * i + s];
      if (j == -1) {
        empty = true;
        continue;
      }
      if (empty || j < 0 || j >= nodes || j == i) return false;
      bool back = false;
      for (int t = 0; t < 4; ++t) back = back || doc.m_pSteinerAdj[4 * j + t] == i;
      if (!back) return false;
    }
  }
  return true;
}

// Number of edges of the Steiner network, each counted once.
inline int SteinerEdgeCount(const CQuelvoDoc& doc) {
  int edges = 0;
  for (int i = 0; i < doc.m_nPoints + doc.m_nSteinerPoints; ++i) {
    for (int s = 0; s < 4; ++s) edges += doc.m_pSteinerAdj[4 * i + s] > i ? 1 : 0;
  }
  return edges;
}

}  // namespace steiner_test
