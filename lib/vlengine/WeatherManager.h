// The weather, as the UI controller's render step advances it.
#pragma once

#include "game_engine/core/Vector3d.h"

// What the UI controller calls of the weather; the weather manager itself implements it.
class WeatherManager {
public:
    virtual ~WeatherManager() = default;

    // The weather's frame at the eye position; also while the world is not run.
    virtual void Update(const Vector3d& eye, float seconds) = 0;
};
