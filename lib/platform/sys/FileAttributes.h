// File attributes: whether a path exists, its modification time, and the read-only flag, kept as the owner's
// write permission.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// True when the path names anything that exists (a file or a directory).
bool PathExists(const std::string& path);
// The last modification time of what the path names, in nanoseconds since the epoch; false when it doesn't
// exist.
bool ModificationTime(const std::string& path, int64_t& nanoseconds);
// Read-only removes every write permission; writable gives the owner write permission back. False when
// the path doesn't exist or its mode can't be changed.
bool SetReadOnly(const std::string& path, bool readOnly);
// True when the path exists and its owner may not write it.
bool IsReadOnly(const std::string& path);

} // namespace platform
