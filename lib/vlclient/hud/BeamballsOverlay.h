// The fade overlay the UI controller draws while the mission script fades the view: the beamballs bands.
#pragma once

#include "vlclient/hud/FadeOverlay.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"

class BeamballsOverlay final : public FadeOverlay {
public:
    void Draw(float percent, float size, uint32_t firstColour, uint32_t secondColour) override
    {
        DrawBeamballsOverlay(percent, size, firstColour, secondColour);
    }
};
