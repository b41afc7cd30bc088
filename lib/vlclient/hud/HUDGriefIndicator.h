// The grief indicator on the HUD page, as the HUD sets it up and updates it each frame.
#pragma once

class UIPage;

class HUDGriefIndicator {
public:
    virtual ~HUDGriefIndicator() = default;
    virtual void Setup(UIPage* /*hudPage*/) {}
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
    // The player's grief points rose by points.
    virtual void AddGrief(float /*points*/) {}
};
