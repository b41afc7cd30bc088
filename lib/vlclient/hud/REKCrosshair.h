// The crosshair of the remote electronics kit: a fixed small marker in the colours it was given.
#pragma once

#include "vlclient/hud/Crosshair.h"

class REKCrosshair final : public Crosshair {
public:
    ~REKCrosshair() override = default;
    void Layout() override;
};
