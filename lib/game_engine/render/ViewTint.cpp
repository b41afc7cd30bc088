// The view's global colour record applied to one colour.
#include "game_engine/render/ViewTint.h"

#include <algorithm>

// Mixes a colour with its weighted grey, then scales red, green and blue by brightness and by a
// multiplier that slides from white to the tint.
Color4f ViewTint::Apply(const Color4f& colour) const
{
    if (IsNeutral())
        return colour;
    const float grey = 0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b;
    const float s = std::clamp(saturation, 0.0f, 1.0f);
    const float share = std::clamp(tintShare, 0.0f, 1.0f);
    const float scale = 1.0f + brightness;
    const auto channel = [&](float c, float t) {
        const float mixed = grey + s * (c - grey);
        // With share 0.5 and t 0.3 the multiplier is 0.65; brightness below -1 turns scale
        // negative, hence the floor.
        return std::max(0.0f, mixed * scale * (1.0f + share * (t - 1.0f)));
    };
    return {channel(colour.r, tint.r), channel(colour.g, tint.g), channel(colour.b, tint.b), colour.a};
}
