// The colour fader's setters and tick.
#include "game_engine/spatial/GammaControl.h"

#include "game_engine/render/RenderCore.h"

#include <cmath>

namespace {

// Moves one channel toward its target; true when it got there.
bool Advance(float& value, float target, float step)
{
    // A value equal to its target takes this branch and finishes at once.
    if (value <= target) {
        value += step;
        if (value >= target) {
            value = target;
            return true;
        }
    } else {
        value -= step;
        // Strictly less: going from 200 to 160 in steps of 20, the second tick lands on 160 but
        // reports arrival only on the third, through the branch above.
        if (value < target) {
            value = target;
            return true;
        }
    }
    return false;
}

} // namespace

void GammaControl::SetBrightnessAt(float value, float rate)
{
    if (value == brightness)
        return;
    brightnessTarget = value;
    brightnessRate = rate;
    active |= kBrightness;
}

void GammaControl::SetContrastAt(float value, float rate)
{
    if (value == contrast)
        return;
    contrastTarget = value;
    contrastRate = rate;
    active |= kContrast;
}

void GammaControl::SetColourAt(float r, float g, float b, float rate)
{
    // One rate serves all three colours, so it also changes the speed of a colour fade already
    // under way.
    colourRate = rate;
    if (r != red)
        redTarget = r, active |= kRed;
    if (g != green)
        greenTarget = g, active |= kGreen;
    if (b != blue)
        blueTarget = b, active |= kBlue;
}

void GammaControl::Update(float dt)
{
    accumulated += dt;
    if (accumulated < kTick)
        return;
    const float t = accumulated;
    // Cleared before the idle check, otherwise idle time would pile up and make the next fade jump
    // on its first tick.
    accumulated = 0.0f;
    if (active == 0)
        return;

    struct Fade {
        Channel bit;
        // A reference, so Advance writes straight into the member.
        float& value;
        float target;
        float rate;
    };
    const Fade fades[] = {
        {kBrightness, brightness, brightnessTarget, brightnessRate},
        {kContrast, contrast, contrastTarget, contrastRate},
        {kRed, red, redTarget, colourRate},
        {kGreen, green, greenTarget, colourRate},
        {kBlue, blue, blueTarget, colourRate},
    };
    for (const Fade& fade : fades)
        if ((active & fade.bit) && Advance(fade.value, fade.target, fade.rate * t))
            active &= ~fade.bit;

    // Also reached on the tick that ends the last fade, so final values are applied. Rounding
    // affects only the arguments; the members keep their fractions, which slow fades need to
    // progress.
    if (RenderCore* core = RenderCore::Get())
        core->SetGammaRamp(brightness, std::round(contrast), std::round(red), std::round(green),
                           std::round(blue));
}
