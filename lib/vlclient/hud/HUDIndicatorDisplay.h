// The engine-drawn indicators over the HUD page, as the HUD sets them up and lays them out.
#pragma once

class UIPage;

class HUDIndicatorDisplay {
public:
    virtual ~HUDIndicatorDisplay() = default;
    // Binds to the HUD page.
    virtual void Setup(UIPage* /*hudPage*/) {}
    // Lays the indicators out again after the HUD area changed.
    virtual void Relayout() {}
};
