#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"

// `count` points drawn by the document's own generator over its field, from a fixed seed.
inline void GenerateSeededField(CQuelvoDoc& doc, int count, std::uint32_t seed) {
  fw::SetFixedSeed(seed);
  doc.GeneratePoints(count);
  fw::SetFixedSeed(std::nullopt);
}

// The process's peak resident memory so far (or since the last reset of its counters), in MB.
inline double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}
