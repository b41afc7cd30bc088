// The median of a benchmark's own samples (the upper one of an even count), for figures kept inside one run.
#pragma once

#include <algorithm>
#include <vector>

namespace bench_support {

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace bench_support
