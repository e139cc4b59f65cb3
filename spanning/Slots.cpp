#include "spanning/Slots.h"

#include "geometry/Types.h"

int CountUsedSlots(const std::int16_t* slots) {
  for (int s = 0; s < kMaxSlots; ++s) {
    if (slots[s] == kNoNode) return s;
  }
  return kMaxSlots;
}
