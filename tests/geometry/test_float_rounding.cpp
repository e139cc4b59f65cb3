// Every optimisation level rounds each float conversion: results are reproducible bit for bit
// only if no compiler pass widens a float that the code rounds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "float_rounding_apex.h"

namespace {

std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// The same steps with each rounding forced through memory.
FPOINT FartherApexOracle(FPOINT p, FPOINT q) {
  const double mx = (static_cast<double>(p.x) + q.x) * 0.5;
  const double my = (static_cast<double>(p.y) + q.y) * 0.5;
  const volatile float u = static_cast<float>(-0.866f * (static_cast<double>(q.y) - p.y));
  const volatile float v = static_cast<float>(0.866f * (static_cast<double>(q.x) - p.x));
  return {static_cast<float>(mx - u), static_cast<float>(my - v)};
}

}  // namespace

// GCC 12's SLP vectoriser, left on, computes this pair in packed double and gives
// y = 0.108925365 (0x1.be2886p-4) instead of 0.108925357.
TEST(FloatRounding, NeighbouringFloatConversionsEachRound) {
  const FPOINT p{0.0089032035f, 0.19823761f};
  const FPOINT q{0.033892937f, 0.06289533f};
  const FPOINT apex = FartherApexRoundedTwice(p, q);
  EXPECT_EQ(Bits(apex.x), Bits(-0x1.886e56p-4f));
  EXPECT_EQ(Bits(apex.y), Bits(0x1.be2884p-4f));

  const FPOINT oracle = FartherApexOracle(p, q);
  EXPECT_EQ(Bits(apex.x), Bits(oracle.x));
  EXPECT_EQ(Bits(apex.y), Bits(oracle.y));
}
