#pragma once

#include <cstdint>

// A node of the four-slot tables holds at most this many neighbours.
constexpr int kMaxSlots = 4;

// The number of used slots of a node: the index of its first empty slot, 4 when none is.
int CountUsedSlots(const std::int16_t* slots);
