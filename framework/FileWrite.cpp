#include "framework/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr int kTempNameTries = 16;
// Links followed before a chain of them counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;
// New files get these permissions, less the process's umask.
constexpr mode_t kNewFileMode = 0666;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A device: no old content to lose, so it is written directly.
WriteResult WriteToDevice(int fd, std::string_view bytes) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool written = WriteAll(fd, bytes);
  return (::close(fd) == 0 && written) ? WriteResult::kOk : WriteResult::kWriteFailed;
}

// The path a chain of links ends at, the last one naming a file that is not there yet.
fs::path FollowLinks(fs::path path) {
  std::error_code ec;
  for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(path, ec)); ++i) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// A new file of a name no other file has, in the folder of `target`; -1 when the folder takes
// none. The name is short, so a target whose name is as long as names go still has one.
int CreateTempBeside(const fs::path& target, fs::path& temp) {
  std::random_device random;
  for (int i = 0; i < kTempNameTries; ++i) {
    temp = target.parent_path() / (".quelvo-" + std::to_string(random() % 1000000) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the new file beside `target` and puts it in the target's place.
WriteResult ReplaceWhole(const fs::path& target, std::string_view bytes, const mode_t* keep,
                         bool targetExists) {
  fs::path temp;
  const int fd = CreateTempBeside(target, temp);
  // An old file is never written in its place: a failure half-way would destroy it.
  if (fd < 0) return targetExists ? WriteResult::kWriteFailed : WriteResult::kOpenFailed;
  // The new file reaches the disk before it takes the old one's place, so a crash in between
  // leaves one of the two whole.
  bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (keep) written = written && ::fchmod(fd, *keep) == 0;
  written = (::close(fd) == 0) && written;
  std::error_code ec;
  if (written) fs::rename(temp, target, ec);
  if (!written || ec) {
    fs::remove(temp, ec);
    return WriteResult::kWriteFailed;
  }
  return WriteResult::kOk;
}

}  // namespace

WriteResult WriteWholeFile(const std::string& path, std::string_view bytes) {
  // Opened for writing without creating, emptying or waiting: this tells whether the file may be
  // written (also one that may not be read) and what it is, and changes nothing. A named pipe
  // without a reader fails here at once (ENXIO) instead of waiting for one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return WriteResult::kOpenFailed;
    // No file there yet; through a link, the new file is the one the link names.
    return ReplaceWhole(FollowLinks(path), bytes, nullptr, false);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return WriteResult::kOpenFailed;
  }
  if (S_ISCHR(st.st_mode)) return WriteToDevice(fd, bytes);
  ::close(fd);
  if (!S_ISREG(st.st_mode)) return WriteResult::kOpenFailed;
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) return WriteResult::kOpenFailed;
  const mode_t keep = st.st_mode & 07777;
  return ReplaceWhole(target, bytes, &keep, true);
}

}  // namespace fw
