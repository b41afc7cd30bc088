// The vehicle icons window.
#include "vlclient/hud/HUDVehicleIcons.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIProgressbar.h"

namespace {

// The child of the vehicle in a slot; a slot outside its child slots holds nothing.
GameObject* ChildInSlot(const Vehicle& vehicle, int32_t slot)
{
    // Tested before the cast, since -1 would turn into slot 4294967295.
    if (slot < 0)
        return nullptr;
    return vehicle.GetChildAt(static_cast<uint32_t>(slot));
}

// A player's name, kept as typed: it is shown as it is, never looked up as a key.
UIString OccupantName(GameObject* occupant)
{
    // The cast to Avatar holds only after this type test; any other occupant gets an empty name.
    if (occupant != nullptr && occupant->IsKindOf(kGameObjectTypeAvatar))
        return UIString(static_cast<Avatar*>(occupant)->GetName());
    return {};
}

} // namespace

HUDVehicleIcons::~HUDVehicleIcons()
{
    SaveLayout();
}

bool HUDVehicleIcons::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    LoadLayout();
    return true;
}

void HUDVehicleIcons::Detach()
{
    SaveLayout();
    // Both point into the page, which the base Detach may release, so they are dropped first.
    mIconPage = nullptr;
    mIconBar = nullptr;
    HUDWindow::Detach();
}

void HUDVehicleIcons::SetBarFraction(float fraction)
{
    if (mIconBar != nullptr)
        mIconBar->SetProgress(fraction);
}

bool HUDVehicleIcons::ShowVehiclePage(const std::string& name)
{
    // The old page is hidden and both pointers are cleared before the lookup, so a failed lookup
    // leaves no icon page shown.
    if (mIconPage != nullptr)
        mIconPage->SetVisible(false);
    mIconPage = nullptr;
    mIconBar = nullptr;
    if (mPage == nullptr || name.empty())
        return false;
    auto* page = static_cast<UIPage*>(mPage->GetChild(name));
    // GetChild finds a child by name whatever its type, so the cast is confirmed here before the
    // page is used.
    if (page == nullptr || !page->IsA(UITypePage))
        return false;
    mIconPage = page;
    page->CenterInParent();
    page->SetVisible(true);
    mIconBar = static_cast<UIProgressbar*>(page->GetObjectFromPath("progress", UITypeProgressbar));
    return true;
}

void HUDVehicleIcons::UpdateSeats(GameObject* vehicleObject, GameObject* leavingChild)
{
    // A page is picked here only when none is set. A change of vehicle class therefore needs its
    // own ShowVehiclePage call.
    if (vehicleObject != nullptr && mIconPage == nullptr)
        ShowVehiclePage(vehicleObject->GetClassName());
    if (mIconPage == nullptr)
        return;
    // Any object that is no vehicle counts as null, which hides all the buttons below.
    const Vehicle* vehicle = vehicleObject != nullptr && vehicleObject->IsKindOf(kGameObjectTypeVehicle)
                                 ? static_cast<const Vehicle*>(vehicleObject)
                                 : nullptr;
    UIObjectList children;
    mIconPage->GetChildren(children);
    for (UIBaseObject* child : children) {
        if (child == nullptr || !child->IsA(UITypeButton))
            continue;
        auto* button = static_cast<UIButton*>(child);
        // Drops the name from the last update; carried cargo that is no vehicle keeps this empty
        // tooltip.
        button->SetTooltip(UIString());
        UIString wide;
        button->GetProperty("MountPointName", wide);
        std::string name;
        // Keeps the low byte of each unit, so plain ASCII names survive, while 0x0141 would become
        // 0x41, "A".
        for (char16_t unit : wide)
            name.push_back(static_cast<char>(unit & 0xFF));
        bool shown = false;
        if (vehicle != nullptr) {
            // A seat takes precedence: when the name matches an empty seat, the cargo mounts
            // aren't tried.
            if (const VehicleSeat* seat = vehicle->FindSeatByName(name.c_str())) {
                GameObject* occupant = ChildInSlot(*vehicle, seat->mSlotIndex);
                // The leaving child can still sit in its slot during this call, so it is treated
                // as already gone.
                if (occupant != nullptr && occupant != leavingChild) {
                    button->SetLocalTooltip(OccupantName(occupant));
                    shown = true;
                }
            } else if (const CargoMountPoint* mount = vehicle->FindCargoMountPointByName(name.c_str())) {
                GameObject* carried = ChildInSlot(*vehicle, mount->mSlotIndex);
                if (carried != nullptr && carried != leavingChild) {
                    // A carried vehicle shows its button even without a driver; the name is then
                    // empty.
                    if (carried->IsKindOf(kGameObjectTypeVehicle))
                        button->SetLocalTooltip(OccupantName(static_cast<Vehicle*>(carried)->GetDriver()));
                    shown = true;
                }
            }
        }
        button->SetVisible(shown);
    }
}
