#pragma once

#include <cstdint>
#include <random>

// Test data from a portable generator: raw mt19937 words mapped by hand, so every standard
// library draws the same sets.
class CDraws {
 public:
  explicit CDraws(std::uint32_t seed) : m_engine(seed) {}
  int Int(int bound) { return static_cast<int>(m_engine() % static_cast<std::uint32_t>(bound)); }
  float Unit() { return static_cast<float>(m_engine() >> 8) * 0x1p-24f; }

 private:
  std::mt19937 m_engine;
};
