#pragma once

#include <string>
#include <string_view>

namespace fw {

enum class WriteResult { kOk, kOpenFailed, kWriteFailed };

// Writes `bytes` as the whole content of the file at `path`, whole or not at all. The new
// content is written into a new file beside the target and takes the target's place only once
// every byte is on the disk, so a write that fails leaves the old file as it was; a link keeps
// pointing to the file it names, and a file replaced keeps its permissions.
//
// kOpenFailed: the target may not be written (no such folder, no permission, a folder), or it
// is a named pipe or a socket, which is refused without waiting for a reader. kWriteFailed:
// the bytes did not all get out, or the folder takes no new file (no permission, no free
// inode); the old file is then never written in its place, where a failure would destroy it.
// A character device (a terminal, /dev/null) has no old content and is written directly.
WriteResult WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace fw
