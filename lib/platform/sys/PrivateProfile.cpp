// The settings-file operations on a file read for the one call.
#include "platform/sys/PrivateProfile.h"

#include "platform/sys/PrivateProfileCache.h"

namespace platform {

// Runs each operation on a temporary PrivateProfileCache that lives for one call, so no parsed
// copy carries over to the next. Several calls in a row therefore read the file several times.
bool ReadProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      std::string& value)
{
    return PrivateProfileCache(path).ReadValue(section, key, value);
}

std::vector<std::string> ReadProfileSectionNames(const std::string& path)
{
    return PrivateProfileCache(path).ReadSectionNames();
}

std::vector<std::pair<std::string, std::string>> ReadProfileSection(const std::string& path,
                                                                    const std::string& section)
{
    return PrivateProfileCache(path).ReadSection(section);
}

bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value)
{
    // A fresh cache has no batch open, so the file is written before this returns, not held back
    // for an EndBatch.
    return PrivateProfileCache(path).WriteValue(section, key, value);
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key)
{
    // When the key isn't found, the cache stops before storing and the file isn't rewritten.
    return PrivateProfileCache(path).DeleteKey(section, key);
}

bool DeleteProfileSection(const std::string& path, const std::string& section)
{
    return PrivateProfileCache(path).DeleteSection(section);
}

} // namespace platform
