#include "framework/FileWrite.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr int kTempNameTries = 16;

bool WriteAndClose(std::FILE* f, std::string_view bytes, bool toDisk) {
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A new file goes to the disk before it takes the old one's place, so a crash in between
  // leaves one of the two whole.
  if (toDisk) written = written && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  written = (std::fclose(f) == 0) && written;
  return written;
}

WriteResult WriteInPlace(const fs::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return WriteResult::kOpenFailed;
  return WriteAndClose(f, bytes, false) ? WriteResult::kOk : WriteResult::kWriteFailed;
}

// A new file of a name no other file has, in the folder of `target`.
std::FILE* CreateTempBeside(const fs::path& target, fs::path& temp) {
  std::random_device random;
  for (int i = 0; i < kTempNameTries; ++i) {
    temp = target;
    temp += ".tmp" + std::to_string(random() % 1000000);
    // "x": never opens a file that already exists.
    if (std::FILE* f = std::fopen(temp.c_str(), "wbx")) return f;
  }
  return nullptr;
}

}  // namespace

WriteResult WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::path target(path);
  const fs::file_status status = fs::status(target, ec);
  std::optional<fs::perms> keep;
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return WriteInPlace(target, bytes);
    // A file this process may not write stays refused, though its folder would take a new one.
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe) return WriteResult::kOpenFailed;
    std::fclose(probe);
    keep = status.permissions();
    const fs::path resolved = fs::canonical(target, ec);
    if (ec) return WriteInPlace(target, bytes);
    target = resolved;
  } else if (fs::is_symlink(fs::symlink_status(target, ec))) {
    // A link to a file not there yet: writing through it creates that file.
    return WriteInPlace(target, bytes);
  }

  fs::path temp;
  std::FILE* f = CreateTempBeside(target, temp);
  // A folder that takes no new file may still let the file itself be written.
  if (!f) return WriteInPlace(target, bytes);
  if (!WriteAndClose(f, bytes, true)) {
    fs::remove(temp, ec);
    return WriteResult::kWriteFailed;
  }
  if (keep) fs::permissions(temp, *keep, ec);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return WriteResult::kWriteFailed;
  }
  return WriteResult::kOk;
}

}  // namespace fw
