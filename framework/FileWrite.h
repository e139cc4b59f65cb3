#pragma once

#include <string>
#include <string_view>

namespace fw {

enum class WriteResult { kOk, kOpenFailed, kWriteFailed };

// Writes `bytes` as the whole content of the file at `path`. A regular file (or a new one) is
// written beside its place first and takes it only once every byte is out, so a write that
// fails leaves the old file as it was; a link keeps pointing to the file it names, and a file
// replaced keeps its permissions. Anything else (a device, a pipe) is written in place.
WriteResult WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace fw
