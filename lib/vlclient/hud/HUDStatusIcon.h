// A status icon of the HUD page (radar, mosquito, crouch), as the HUD sets it up and shows it.
#pragma once

class UIPage;

class HUDStatusIcon {
public:
    virtual ~HUDStatusIcon() = default;
    // Binds the icon's widgets under the HUD page.
    virtual void Setup(UIPage* /*hudPage*/) {}
    virtual void Show() {}
    virtual void FadeOut() {}
};
