// A named group of sounds that play one at random.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Implemented by the wave lists. Playing queues one request with the effect sounds, played on the effect
// system's next update.
class WavePackage {
public:
    virtual ~WavePackage() = default;

    // Draws one of the package's sounds at random and queues it, positional unless local, audible within the
    // range; nothing without sounds or without audio services.
    virtual void PlayRandom(const Vector3d& position, const Vector3d& velocity, float range, int32_t volume,
                            int32_t parameter, bool local) = 0;
};
