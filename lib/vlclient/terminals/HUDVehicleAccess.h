// The key card of the player's own vehicle: its seats and cargo bays with their occupants, who may mount it
// and open its trunk, kicking a passenger, deconstructing it, and a view of the vehicle.
#pragma once

#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <cstdint>
#include <memory>
#include <vector>

class CargoMountPoint;
class ClientGameObject;
class GameObjectView;
class UIButton;
class UICheckbox;
class UIDataSource;
class UIListbox;
class UIText;
class Vehicle;
class VehicleSeat;

// Opened on the player's avatar; the vehicle is the avatar's owned vehicle and follows it. The access boxes
// behave as two groups of radio buttons: a click can only move a choice to another box.
class HUDVehicleAccess : public HUDObjectPane {
public:
    static constexpr const char* kPagePath = "KeyCard";
    static constexpr const char* kHelpTopic = "HUDVehicleAccess";
    static constexpr const char* kEmptySeatKey = "@EmptyVehicleSeat";
    // Mount access: nobody else, the squad, the empire; trunk access: locked, open.
    static constexpr int32_t kMountNobody = 0;
    static constexpr int32_t kMountSquad = 1;
    static constexpr int32_t kMountEmpire = 2;
    static constexpr int32_t kTrunkLocked = 0;
    static constexpr int32_t kTrunkOpen = 1;

    explicit HUDVehicleAccess(GameObject* avatar, std::unique_ptr<ItemPaneServices> services = nullptr);
    ~HUDVehicleAccess() override;

    bool Open(const UIPoint& position) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnCheckboxUnchecked(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Shows the vehicle (or none): observed, in the view, its rows listed.
    void SetVehicle(Vehicle* vehicle);
    // Rows, boxes and title again; closes the pane when the avatar owns no vehicle or it is being taken
    // apart.
    void Refresh();
    // The rows again, an occupant being removed counted as absent; the selection kept.
    void BuildOccupantRows(const GameObject* leaving);
    void RefreshAccessBoxes();
    // "Deconstruct" from the seat named "Driver" (-1), or from the driver seat's change at that slot.
    void RefreshDeconstruct(int32_t slot, bool freed);

    Vehicle* GetVehicle() const { return mVehicle; }
    ClientGameObject* GetViewObject() const { return mViewObject; }

protected:
    // The client-only copy of the vehicle's class that the view shows, and its removal; the program's game
    // by default.
    virtual ClientGameObject* CreateViewObject(const char* className);
    virtual void DeleteViewObject(ClientGameObject* object);
    // Takes the copy out of the view and lets it go; a derived pane that keeps its own copies calls it from
    // its destructor.
    void ReleaseViewObject();

private:
    // What a row stands for: a seat or a cargo bay.
    struct RowPlace {
        VehicleSeat* seat = nullptr;
        CargoMountPoint* bay = nullptr;
    };

    Vehicle* OwnedVehicle() const;
    void WatchVehicle(bool on);
    void WatchAvatar(bool on);
    // The place of the selected row; false without one.
    bool SelectedPlace(RowPlace& place) const;
    UIString EmptySeatText();
    void SetKickEnabled(bool enabled);
    void RefreshKick();
    std::vector<UIWidget*> Widgets() const;

    std::unique_ptr<ItemPaneServices> mServices;
    UIPage* mKeyCard = nullptr;
    UIText* mTitle = nullptr;
    UIButton* mHelp = nullptr;
    UIButton* mClose = nullptr;
    UIButton* mKick = nullptr;
    UIButton* mDeconstruct = nullptr;
    UIListbox* mOccupants = nullptr;
    UICheckbox* mSquadAccess = nullptr;
    UICheckbox* mEmpireAccess = nullptr;
    UICheckbox* mNoAccess = nullptr;
    UICheckbox* mTrunkOpen = nullptr;
    UICheckbox* mTrunkLocked = nullptr;
    GameObjectView* mView = nullptr;
    UIDataSource* mRows = nullptr;
    std::vector<RowPlace> mPlaces;
    Vehicle* mVehicle = nullptr;
    ClientGameObject* mViewObject = nullptr;
    bool mWatchingAvatar = false;
    // Set while the pane changes the boxes itself: their events are its own.
    bool mUpdating = false;
};
