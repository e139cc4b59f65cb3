#pragma once

// A point of the field: x across from 0 to the width, y upwards from 0 to the height.
struct FPOINT {
  float x;
  float y;
};

// Node indices are signed 16-bit; -1 marks an empty slot.
constexpr int kMaxNodes = 32768;
constexpr int kNoNode = -1;
