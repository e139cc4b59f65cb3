#pragma once

#include "geometry/Types.h"

// Single-precision constants of the construction. 0.866f is 0.8659999966621399, not the exact
// height factor of an equilateral triangle.
constexpr float kHalf = 0.5f;
constexpr float kHeightFactor = 0.866f;
constexpr float kVerticalSlope = 1e8f;  // slope taken for a vertical line
constexpr float kNoGain = -1.0f;

// The apex of the equilateral triangle on side p-q that lies farther from `away`; the second
// candidate (to the right of p->q) only when strictly farther.
FPOINT FarApex(const FPOINT& p, const FPOINT& q, const FPOINT& away);
