// The process's resident memory over /proc, and heap trimming over glibc.
#include "platform/sys/WorkingSet.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace platform {

namespace {

// Field 0 (virtual) or 1 (resident) of /proc/self/statm, in bytes.
uint64_t StatmBytes(int field)
{
    std::ifstream in("/proc/self/statm");
    uint64_t values[2] = {};
    if (!(in >> values[0] >> values[1]))
        return 0;
    return values[field] * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

uint64_t WorkingSetBytes()
{
    return StatmBytes(1);
}

uint64_t VirtualMemoryBytes()
{
    return StatmBytes(0);
}

void TrimWorkingSet()
{
    malloc_trim(0);
}

} // namespace platform
