// The colour fader: five channels (brightness, contrast, red, green, blue) faded toward their targets, from
// which the renderer builds the display's gamma ramp.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Made once at engine start-up and kept for the life of the process. A setter starts a fade when the new
// value differs from the channel's current value (not from the target of a fade in progress); Update advances
// the fades in ticks of at least 1/60 s and hands the renderer the new values after every tick that moved
// one.
class GammaControl : public EngineSingleton<GammaControl> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Gammacontrol;

    // Bits of the moving channels.
    enum Channel : int32_t { kBrightness = 0x01, kContrast = 0x02, kRed = 0x04, kGreen = 0x08, kBlue = 0x10 };
    // The shortest tick.
    static constexpr float kTick = 0.016666668f;

    void SetBrightness(float value) { SetBrightnessAt(value, defaultBrightnessRate); }
    void SetContrast(float value) { SetContrastAt(value, defaultContrastRate); }
    void SetColour(float r, float g, float b) { SetColourAt(r, g, b, defaultColourRate); }
    // As above with a rate (units per second) in place of the default one.
    void SetBrightnessAt(float value, float rate);
    void SetContrastAt(float value, float rate);
    void SetColourAt(float r, float g, float b, float rate);

    // Collects frame time; once at least a tick has gathered, moves every active channel by its rate times
    // the gathered time, landing exactly on targets it reaches, and applies the ramp.
    void Update(float dt);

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

    float brightnessTarget = 1.0f;
    float contrastTarget = 0.0f;
    float redTarget = 255.0f;
    float greenTarget = 255.0f;
    float blueTarget = 255.0f;

    float defaultBrightnessRate = 0.2f;
    float defaultContrastRate = 40.0f;
    float defaultColourRate = 40.0f;

    float brightnessRate = 0.2f;
    float contrastRate = 40.0f;
    float colourRate = 40.0f;

    // Frame time gathered since the last tick. One fader lives per process, so it is kept here.
    float accumulated = 0.0f;
};
