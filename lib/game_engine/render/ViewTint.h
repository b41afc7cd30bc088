// The view's global colour record: a tint the renderer gives every light before the device gets it, so that
// all lit colour takes it. The neutral record leaves colours as they are.
#pragma once

#include "game_engine/render/Light.h"

// brightness scales the colour by 1 + brightness; saturation (used within 0..1) mixes the colour's grey
// (0) with the colour itself (1); tintShare (used within 0..1) moves the colour's multiplier from white to
// tint.
struct ViewTint {
    float brightness = 0.0f;
    float saturation = 1.0f;
    float tintShare = 0.0f;
    Color4f tint{1.0f, 0.35f, 0.3f, 1.0f};

    bool IsNeutral() const { return brightness == 0.0f && saturation >= 1.0f && tintShare <= 0.0f; }
    // The colour under the tint; alpha is kept, channels do not go below 0.
    Color4f Apply(const Color4f& colour) const;
};
