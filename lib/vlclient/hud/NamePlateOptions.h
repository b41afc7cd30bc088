// The user option "game name display type" as it reaches the name plates.
#pragma once

#include "vlclient/frontend/OptionsServices.h"
#include "vlclient/hud/NamePlateRenderer.h"

// The option store lives before the game makes its name plates: a change goes to the plates that exist.
class NamePlateOptions final : public OptionsNamePlates {
public:
    void SetDisplayType(int32_t type) override
    {
        if (NamePlateRenderer* plates = NamePlateRenderer::Get())
            plates->SetMode(type);
    }
};
