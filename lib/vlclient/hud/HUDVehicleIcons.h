// The vehicle icons window: the seats of the player's vehicle as buttons that name their occupants, and the
// vehicle's health bar.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <string>

class GameObject;
class UIProgressbar;

// The page "VehicleIcons" holds one page per vehicle class, named by the class; each holds a Progressbar
// "progress" and one Button per seat or cargo mount point whose "MountPointName" names it.
class HUDVehicleIcons : public HUDWindow {
public:
    HUDVehicleIcons() = default;
    ~HUDVehicleIcons() override;

    bool Attach(UIPage* page) override;
    void Detach() override;

    // The vehicle health bar of the page shown, unclamped.
    virtual void SetBarFraction(float fraction);
    // Shows the icon page of a vehicle class (hiding the one shown before); false when there is none.
    virtual bool ShowVehiclePage(const std::string& name);
    // Names the occupants of the vehicle's seats and the drivers of the vehicles it carries; the seat of the
    // leaving child and every seat without an occupant hide.
    virtual void UpdateSeats(GameObject* vehicle, GameObject* leavingChild);

    UIPage* GetIconPage() const { return mIconPage; }

private:
    UIPage* mIconPage = nullptr;
    UIProgressbar* mIconBar = nullptr;
};
