// The damage direction display drawn on the HUD page, as the HUD updates it each frame.
#pragma once

class HUDDamageDirection {
public:
    virtual ~HUDDamageDirection() = default;
    virtual void Update() {}
};
