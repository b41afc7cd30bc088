// Last-write times through the platform's file attributes.
#include "game_engine/render/FileNotOlderThan.h"

#include "platform/sys/FileAttributes.h"

// Answers true for a null path before reading either time; the comparison runs only when both
// times were read.
bool FileNotOlderThan(const char* firstPath, const char* secondPath)
{
    int64_t first = 0;
    int64_t second = 0;
    if (!firstPath || !secondPath || !platform::ModificationTime(firstPath, first) ||
        !platform::ModificationTime(secondPath, second))
        return true;
    return first >= second;
}
