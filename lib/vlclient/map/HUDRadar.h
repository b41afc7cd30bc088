// The HUD's radar window, as the key actions change its range.
#pragma once

class HUDRadar {
public:
    static constexpr int kMaxRangeStep = 2;

    virtual ~HUDRadar() = default;

    // One range step up (at most 2) or down (at least 0); with wrap set the step goes round instead.
    virtual void RangeUp(bool wrap) = 0;
    virtual void RangeDown(bool wrap) = 0;
};
