// File attributes: whether a path exists and the read-only flag, kept as the owner's write permission.
#pragma once

#include <string>

namespace platform {

// True when the path names anything that exists (a file or a directory).
bool PathExists(const std::string& path);
// Read-only removes every write permission; writable gives the owner write permission back. False when
// the path doesn't exist or its mode can't be changed.
bool SetReadOnly(const std::string& path, bool readOnly);
// True when the path exists and its owner may not write it.
bool IsReadOnly(const std::string& path);

} // namespace platform
