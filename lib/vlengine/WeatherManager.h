// The weather, as the UI controller's render step advances it.
#pragma once

#include "game_engine/core/Vector3d.h"

class WeatherMessage;

// What the UI controller calls of the weather; the weather manager itself implements it.
class WeatherManager {
public:
    virtual ~WeatherManager() = default;
    // The server's clouds and storms over the current continent (type 150).
    virtual void OnWeatherMessage(WeatherMessage& /*message*/) {}

    // The weather's frame at the eye position; also while the world is not run.
    virtual void Update(const Vector3d& eye, float seconds) = 0;

    // While off, the weather manager skips its weather updates and effects. The world client sets it when a
    // zone has loaded: off in training.
    void SetWeatherEnabled(bool enabled) { m_weatherEnabled = enabled; }
    bool IsWeatherEnabled() const { return m_weatherEnabled; }

private:
    bool m_weatherEnabled = true;
};
