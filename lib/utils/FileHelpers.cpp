// File helpers over the platform's file attributes and copying.
#include "utils/FileHelpers.h"

#include "platform/sys/Clock.h"
#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Rand.h"

// Wraps the platform's file calls so that a null path gives false or null without reaching them,
// and polls the read-only flag as a hand-over signal.
bool DiskFileExists(const char* path)
{
    return path && platform::PathExists(path);
}

bool SetFileReadOnly(const char* path, bool readOnly)
{
    return path && platform::SetReadOnly(path, readOnly);
}

bool IsFileReadOnly(const char* path)
{
    return path && platform::IsReadOnly(path);
}

bool CopyFileReplacing(const char* source, const char* target)
{
    return source && target && platform::CopyFile(source, target);
}

std::FILE* OpenReleasedFile(const char* path)
{
    if (!path)
        return nullptr;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (IsFileReadOnly(path))
            break;
        platform::SleepMs(static_cast<uint32_t>(platform::Rand() % 200));
    }
    // The loop can also end after its tenth sleep, so the flag gets one last look; failing to
    // clear it counts as no hand-over.
    if (!IsFileReadOnly(path) || !SetFileReadOnly(path, false))
        return nullptr;
    return std::fopen(path, "a");
}
