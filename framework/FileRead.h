#pragma once

#include <cstdio>
#include <string>

namespace fw {

// Opens the file at `path` for reading when, once links are followed, it is a regular file;
// null otherwise (no such file, no permission, a folder, a device, a named pipe, a socket).
// Nothing here waits: a named pipe is refused before it is opened, so no reader blocks for a
// writer that never comes. The caller closes the stream.
std::FILE* OpenRegularFile(const std::string& path);

}  // namespace fw
