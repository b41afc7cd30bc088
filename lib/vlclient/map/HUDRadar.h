// The HUD's radar window, as the key actions change its range and the zoom its field of view.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDRadar : public HUDWindow {
public:
    static constexpr int kMaxRangeStep = 2;

    // One range step up (at most 2) or down (at least 0); with wrap set the step goes round instead.
    virtual void RangeUp(bool wrap) = 0;
    virtual void RangeDown(bool wrap) = 0;
    // The view's field of view (after the zoom), in radians.
    virtual void SetFieldOfView(float /*fieldOfView*/) {}
};
