// Filling of the engine's angle tables.
#include "game_engine/core/EngineSinTable.h"

#include <cmath>

float EngineSinTable::sine[kSize];
float EngineSinTable::cosine[kSize];
float EngineSinTable::radians[kSize];

void EngineSinTable::Build()
{
    // The product is exact in long double; each value is rounded to float once, when stored.
    for (int i = 0; i < kSize; ++i) {
        const long double angle = static_cast<long double>(i) * kEngineAngleToRadians;
        radians[i] = static_cast<float>(angle);
        cosine[i] = static_cast<float>(std::cos(angle));
        sine[i] = static_cast<float>(std::sin(angle));
    }
}
