// The crosshair of placement tools: a fixed square marker, green where the aimed spot is valid, else red.
#pragma once

#include "vlclient/hud/Crosshair.h"

class AceCrosshair final : public Crosshair {
public:
    ~AceCrosshair() override = default;
    void Layout() override;
};
