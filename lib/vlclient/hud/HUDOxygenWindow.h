// The two oxygen windows: the player soldier's and that of the vehicle the player sits in, under water.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class UIProgressbar;
class UIText;

// One design with two names: each binds its own text and bar and labels the text from its own key.
class HUDOxygenWindow : public HUDWindow {
public:
    HUDOxygenWindow(const char* textPath, const char* barPath, const char* textKey);
    ~HUDOxygenWindow() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // The bar's progress, unclamped: the owner decides the fraction.
    void SetBarFraction(float fraction);

private:
    const char* mTextPath;
    const char* mBarPath;
    const char* mTextKey;
    UIText* mOxygenText = nullptr;
    UIProgressbar* mOxygenBar = nullptr;
};

class HUDVehicleOxygen : public HUDOxygenWindow {
public:
    HUDVehicleOxygen() : HUDOxygenWindow("VehicleOxygenText", "VehicleOxygenBar", "@VehicleOxygenText") {}
};

class HUDAvatarOxygen : public HUDOxygenWindow {
public:
    HUDAvatarOxygen() : HUDOxygenWindow("AvatarOxygenText", "AvatarOxygenBar", "@AvatarOxygenText") {}
};
