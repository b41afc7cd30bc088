// The processor test of the particle update's packed path.
#include "vlengine/CpuHasSse.h"

bool CpuHasSse()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}
