// File attributes over stat and chmod.
#include "platform/sys/FileAttributes.h"

#include <sys/stat.h>

namespace platform {

// Each call asks the file system anew through stat, which follows symbolic links, so a link whose
// target is gone counts as missing.
bool PathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool ModificationTime(const std::string& path, int64_t& nanoseconds)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    nanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool SetReadOnly(const std::string& path, bool readOnly)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    mode_t mode = info.st_mode & 07777;
    // The round trip can lose bits: 0664 made read-only is 0444, and made writable again 0644,
    // without the group's write permission.
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(path.c_str(), mode) == 0;
}

bool IsReadOnly(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

} // namespace platform
