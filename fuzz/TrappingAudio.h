// Audio services for fuzz targets that play nothing and trap on a sound named by a null pointer, so a
// definition that reaches the audio with no name is a finding.
#pragma once

#include "game_engine/core/AudioServices.h"

#include <cstdint>

class TrappingAudio final : public AudioServices {
public:
    void* PlaySound2D(const char* sound, int) override
    {
        if (!sound)
            __builtin_trap();
        return nullptr;
    }
    uint32_t PlaySound3D(const char* sound, int, const Vector3d&, const Vector3d&, float, int, int) override
    {
        if (!sound)
            __builtin_trap();
        return 0;
    }
};
