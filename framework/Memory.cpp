#include "framework/Memory.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <string>

namespace fw {
namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// A limit this high means "no limit" in a control group's files.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 60;

std::optional<std::uint64_t> g_testAvailable;

// What the last refused reservation needed and found, for ReportOutOfMemory.
struct Refusal {
  std::uint64_t needed;
  std::uint64_t available;
};
std::optional<Refusal> g_refusal;

std::optional<std::uint64_t> ReadNumber(const char* path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

// A "key value" line of a /proc or control-group file; `scale` for values given in kB.
std::optional<std::uint64_t> ReadField(const char* path, const std::string& key,
                                       std::uint64_t scale) {
  std::ifstream in(path);
  std::string name;
  std::uint64_t value = 0;
  while (in >> name >> value) {
    if (name == key) return value * scale;
    in.ignore(1 << 20, '\n');
  }
  return std::nullopt;
}

// What the control group still allows: its limit less what it uses, where the file cache it
// could drop counts as free.
std::optional<std::uint64_t> ControlGroupRoom() {
  struct Files {
    const char* limit;
    const char* usage;
    const char* stat;
    const char* inactiveFile;
  };
  static const Files kFiles[] = {
      {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current", "/sys/fs/cgroup/memory.stat",
       "inactive_file"},
      {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes",
       "/sys/fs/cgroup/memory/memory.stat", "total_inactive_file"},
  };
  for (const Files& f : kFiles) {
    const std::optional<std::uint64_t> limit = ReadNumber(f.limit);  // "max" reads as nothing
    const std::optional<std::uint64_t> usage = ReadNumber(f.usage);
    if (!limit || !usage || *limit >= kNoLimit) continue;
    std::uint64_t used = *usage;
    if (auto cache = ReadField(f.stat, f.inactiveFile, 1)) used -= std::min(used, *cache);
    return *limit > used ? *limit - used : 0;
  }
  return std::nullopt;
}

}  // namespace

std::uint64_t AvailableMemory() {
  if (g_testAvailable) return *g_testAvailable;
  std::optional<std::uint64_t> available = ReadField("/proc/meminfo", "MemAvailable:", 1024);
  if (!available) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    available = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * pageSize
                                          : ~std::uint64_t{0};
  }
  if (auto room = ControlGroupRoom()) available = std::min(*available, *room);
  return *available;
}

void ReserveMemory(std::uint64_t bytes) {
  g_refusal.reset();
  // Keep a tenth of what there is for everything else the program and the system need.
  const std::uint64_t available = AvailableMemory();
  if (bytes <= available - available / 10) return;
  g_refusal = Refusal{bytes, available};
  throw std::bad_alloc();
}

void SetAvailableMemoryForTesting(std::optional<std::uint64_t> bytes) {
  g_testAvailable = bytes;
}

std::string MsgNotEnoughMemory(std::uint64_t needed, std::uint64_t available) {
  return "No hay memoria suficiente: el cálculo necesita " +
         std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB y solo hay " +
         std::to_string(available / kMegabyte) + " MB disponibles.";
}

std::string TakeOutOfMemoryMessage(const char* general) {
  if (!g_refusal) return general;
  const Refusal r = *g_refusal;
  g_refusal.reset();
  return MsgNotEnoughMemory(r.needed, r.available);
}

}  // namespace fw
