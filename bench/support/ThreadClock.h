// The processor time of the calling thread, so that a ratio of two runs does not tip on a loaded machine, and
// the machine's load average to print beside it.
#pragma once

#include <cstdlib>
#include <ctime>

namespace bench_support {

inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The one-minute load average, or -1 where the system does not give it.
inline double LoadAverage()
{
    double load[1] = {-1.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace bench_support
