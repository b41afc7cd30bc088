// Filling of the application's angle tables.
#include "utils/SinCosTables.h"

#include <cmath>

// Storage for three parallel tables that hold zeros until BuildSinCosTables has filled them in one
// pass.
float SinCosTables::radians[kSize];
float SinCosTables::cosine[kSize];
float SinCosTables::sine[kSize];

void BuildSinCosTables()
{
    for (int i = 0; i < SinCosTables::kSize; ++i) {
        // Multiplying the index afresh, rather than adding kStep each time, keeps rounding errors
        // from piling up; entry 4096 is about 1.5708, a quarter turn.
        const float angle = static_cast<float>(i) * SinCosTables::kStep;
        SinCosTables::radians[i] = angle;
        SinCosTables::cosine[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
        SinCosTables::sine[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}
