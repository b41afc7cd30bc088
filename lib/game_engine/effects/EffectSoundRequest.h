// A sound an effect asked for during its update, played when the effect system's update ends.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EffectSoundRequest {
    InternedName name;
    uint8_t positional = 0;
    int32_t mode = 1; // the loop count the audio services get
    Vector3d position;
    int32_t angles[3] = {0, 0, 0}; // kept with the request; the audio services take no orientation
    float distance = 0.0f;
    int32_t volume = 0;
    int32_t priority = 0;
};
