// A block of effect instance storage: 256 instances of one size class and their op buffers.
#pragma once

#include "game_engine/core/ObjectPool.h"
#include "game_engine/effects/Effect.h"

#include <cstdint>

// Allocated on first need and kept for the effect system's life; each instance has an op buffer of the
// class's size from then on.
struct EffectBlock {
    bool unallocated = true;
    int32_t opBufferSize = 0;
    ObjectPool<Effect> pool;
};
