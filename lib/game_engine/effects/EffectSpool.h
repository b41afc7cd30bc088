// The recorded path a spooled effect instance follows, a little behind its owner.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Taken from the memory manager on the first recorded position; positions go into a ring of 256 and are
// played back after a short delay.
struct EffectSpool {
    static constexpr MyMemKind kMyMemKind = MyMemKind::EffectSpool;
    static constexpr int32_t kRingSize = 256;
    static constexpr float kDelay = 0.05f;

    enum Flags : uint32_t { kNew = 0x1, kStartDelayPending = 0x2, kEnded = 0x4 };

    uint32_t flags = kNew | kStartDelayPending;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    float delayTimer = 0.0f;
    float delay = kDelay;
    Vector3d endPosition;
    int32_t endAngles[3] = {0, 0, 0};
    Vector3d positions[kRingSize];
};
