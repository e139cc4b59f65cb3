#include "geometry/SpatialOrder.h"

#include <algorithm>

void SortByUpperHalf(std::vector<std::uint64_t>& items) {
  constexpr int kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
  std::vector<std::uint64_t> spare(items.size());
  for (int shift = 32; shift < 64; shift += kDigitBits) {
    std::vector<size_t> start((1u << kDigitBits) + 1, 0);
    for (std::uint64_t item : items) ++start[((item >> shift) & kDigitMask) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::uint64_t item : items) spare[start[(item >> shift) & kDigitMask]++] = item;
    items.swap(spare);
  }
}

namespace {

// Interleaves the bits of two 16-bit values.
std::uint32_t MortonCode(std::uint32_t x, std::uint32_t y) {
  auto spread = [](std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
  };
  return spread(x) | (spread(y) << 1);
}

}  // namespace

std::vector<int> SpatialOrder(const FPOINT* nodes, int count) {
  float minX = nodes[0].x, maxX = minX, minY = nodes[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, nodes[i].x);
    maxX = std::max(maxX, nodes[i].x);
    minY = std::min(minY, nodes[i].y);
    maxY = std::max(maxY, nodes[i].y);
  }
  const double spanX = static_cast<double>(maxX) - minX;
  const double spanY = static_cast<double>(maxY) - minY;
  const double scaleX = spanX > 0.0 ? 65535.0 / spanX : 0.0;
  const double scaleY = spanY > 0.0 ? 65535.0 / spanY : 0.0;
  std::vector<std::uint64_t> keys(count);
  for (int i = 0; i < count; ++i) {
    const auto qx = static_cast<std::uint32_t>((nodes[i].x - static_cast<double>(minX)) * scaleX);
    const auto qy = static_cast<std::uint32_t>((nodes[i].y - static_cast<double>(minY)) * scaleY);
    keys[i] =
        (static_cast<std::uint64_t>(MortonCode(qx, qy)) << 32) | static_cast<std::uint32_t>(i);
  }
  SortByUpperHalf(keys);
  std::vector<int> order(count);
  for (int r = 0; r < count; ++r) order[r] = static_cast<int>(static_cast<std::uint32_t>(keys[r]));
  return order;
}
