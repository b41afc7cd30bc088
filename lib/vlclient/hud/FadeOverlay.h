// The full-screen fade drawn over the UI while the mission script fades the view in or out.
#pragma once

#include <cstdint>

class FadeOverlay {
public:
    virtual ~FadeOverlay() = default;

    // One frame of the overlay at a level of 0 to 100 percent, with its size and its two colours (ARGB).
    virtual void Draw(float percent, float size, uint32_t firstColour, uint32_t secondColour) = 0;
};
