#pragma once

#include <bit>
#include <cstdint>

// The 32-bit float nearest 2*pi (bit pattern 0x40C90FDB), slightly more than 2*pi: directions
// are reduced into (-2*pi, 0] by subtracting it.
constexpr float kTwoPiF = std::bit_cast<float>(std::uint32_t{0x40C90FDBu});
static_assert(kTwoPiF == 6.2831854820251465f);

// The selection's starting best turn, below every possible turn angle.
constexpr float kNoTurn = -360.0f;
