// The colour fader: five channels (brightness, contrast, red, green, blue) from which the renderer builds the
// display's gamma ramp.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Made once at engine start-up. Fades toward new settings belong to the fader's update; here the channels
// hold their values and can be put back to the neutral ramp.
class GammaControl : public EngineSingleton<GammaControl> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Gammacontrol;

    // Bits of the moving channels.
    enum Channel : int32_t { kBrightness = 0x01, kContrast = 0x02, kRed = 0x04, kGreen = 0x08, kBlue = 0x10 };

    // Stops every fade and sets the neutral values: brightness 1, contrast 0, colours 255.
    void Reset()
    {
        active = 0;
        brightness = 1.0f;
        contrast = 0.0f;
        red = green = blue = 255.0f;
    }

    int32_t active = 0;
    float brightness = 1.0f;
    float contrast = 0.0f;
    float red = 255.0f;
    float green = 255.0f;
    float blue = 255.0f;
};
