// The key card of the player's own vehicle.
#include "vlclient/terminals/HUDVehicleAccess.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/ItemRow.h"

#include <string>

namespace {

// The vehicle's events the pane follows.
constexpr int32_t kVehicleEvents[] = {kEventChildAdded, kEventChildRemoved, kEventChildSlotChanged,
                                      kEventObjectDeleted, kEventDeconstructionStarted};

// Looks the child up by path together with T's own type id, so the static_cast matches the type
// that was asked for. The result may be null when the page lacks the child, which is why the
// pane's methods test each widget pointer before using it.
template <class T> T* KeyCardChild(UIPage* page, const char* name)
{
    return static_cast<T*>(page->GetObjectFromPath(name, T::TypeId));
}

void SetRowString(UIData& row, const char* name, const UIString& value)
{
    row.SetProperty(name, value);
}

} // namespace

// A caller may hand in its own services, which the pane then owns. Without them the default
// ItemPaneServices are made here, so mServices is never null and OnButtonPressed and
// OnCheckboxChecked use it untested.
HUDVehicleAccess::HUDVehicleAccess(GameObject* avatar, std::unique_ptr<ItemPaneServices> services)
    : HUDObjectPane(kVehicleAccess, avatar), mServices(std::move(services))
{
    if (!mServices)
        mServices = std::make_unique<ItemPaneServices>();
}

// Takes down what Open and SetVehicle set up. The virtual DeleteViewObject reached from here is
// this class's own version, since a derived part is already destroyed by now. A pane that was
// never opened passes through as well, because each step tolerates null members.
HUDVehicleAccess::~HUDVehicleAccess()
{
    SaveLayout();
    // Must run while mVehicle is still set, because WatchVehicle finds the object and its manager
    // through that pointer.
    WatchVehicle(false);
    ReleaseViewObject();
    mVehicle = nullptr;
    for (UIWidget* widget : Widgets())
        widget->RemoveCallback(this);
    // The list lets go of the data source before the pane gives up its own hold on it, so the list
    // is not left pointing at rows that may be gone.
    if (mOccupants != nullptr)
        mOccupants->SetDataSource(nullptr);
    if (mRows != nullptr) {
        mRows->Detach(static_cast<UIBaseObject*>(nullptr));
        mRows = nullptr;
    }
    if (mKeyCard != nullptr)
        mKeyCard->SetVisible(false);
    WatchAvatar(false);
    HUDWindow::Detach();
}

// The widgets that report to the pane, without those the page lacks. Open adds the callback and
// the destructor removes it over this same list, so a new control belongs here to get both. The
// title and the vehicle view are absent because they send nothing the pane handles.
std::vector<UIWidget*> HUDVehicleAccess::Widgets() const
{
    std::vector<UIWidget*> widgets;
    for (UIWidget* widget : {static_cast<UIWidget*>(mHelp), static_cast<UIWidget*>(mClose),
                             static_cast<UIWidget*>(mKick), static_cast<UIWidget*>(mDeconstruct),
                             static_cast<UIWidget*>(mOccupants), static_cast<UIWidget*>(mSquadAccess),
                             static_cast<UIWidget*>(mEmpireAccess), static_cast<UIWidget*>(mNoAccess),
                             static_cast<UIWidget*>(mTrunkOpen), static_cast<UIWidget*>(mTrunkLocked)})
        if (widget != nullptr)
            widgets.push_back(widget);
    return widgets;
}

// Gives null when there is no UI or no game. SetVehicle then leaves the view empty, and the rest
// of the pane works without the picture.
ClientGameObject* HUDVehicleAccess::CreateViewObject(const char* className)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->CreateLocalObject(className, {}, {}, 0) : nullptr;
}

void HUDVehicleAccess::DeleteViewObject(ClientGameObject* object)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr)
        game->DeleteLocalObject(object);
}

// Reads the avatar's controlled vehicle afresh on each call and caches nothing. Both kinds are
// tested before the casts, so an object that is no avatar, or a controlled object that is no
// vehicle, counts as no vehicle.
Vehicle* HUDVehicleAccess::OwnedVehicle() const
{
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return nullptr;
    GameObject* vehicle = static_cast<Avatar*>(object)->GetControlledVehicle();
    return vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle) ? static_cast<Vehicle*>(vehicle)
                                                                           : nullptr;
}

// Starts or stops following the vehicle mVehicle points to at the moment of the call. SetVehicle
// therefore calls it once before and once after changing the pointer. A vehicle without a manager
// is skipped.
void HUDVehicleAccess::WatchVehicle(bool on)
{
    if (mVehicle == nullptr || mVehicle->mManager == nullptr)
        return;
    for (const int32_t id : kVehicleEvents) {
        if (on)
            mVehicle->mManager->StartObservingObject(this, mVehicle, id);
        else
            mVehicle->mManager->StopObservingObject(this, mVehicle, id);
    }
}

// mWatchingAvatar remembers the current state, so asking twice for the same one does nothing and
// starts and stops stay paired. This lets the destructor call it even if Open never got that far
// or a deletion event has already stopped the watch.
void HUDVehicleAccess::WatchAvatar(bool on)
{
    if (object == nullptr || object->mManager == nullptr || on == mWatchingAvatar)
        return;
    if (on)
        object->mManager->StartObservingObject(this, object, kEventControlledVehicleChanged);
    else
        object->mManager->StopObservingObject(this, object, kEventControlledVehicleChanged);
    mWatchingAvatar = on;
}

// Finds the key card page inside the HUD's page, binds its widgets, creates the row source and
// only then sets the vehicle, because SetVehicle fills the rows and the view at once. Returns
// false without a key card page, and otherwise whether the pane's object could be watched.
bool HUDVehicleAccess::Open(const UIPoint& position)
{
    const bool watching = WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    mKeyCard = hudPage != nullptr ? static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage))
                                  : nullptr;
    if (mKeyCard == nullptr)
        return false;
    Attach(mKeyCard);
    mKeyCard->SetLocation(position);
    mKeyCard->SetVisible(true);
    mTitle = KeyCardChild<UIText>(mKeyCard, "TitleText");
    mHelp = KeyCardChild<UIButton>(mKeyCard, "HelpButton");
    mClose = KeyCardChild<UIButton>(mKeyCard, "Close");
    mKick = KeyCardChild<UIButton>(mKeyCard, "KickPassenger");
    mDeconstruct = KeyCardChild<UIButton>(mKeyCard, "Deconstruct");
    mOccupants = KeyCardChild<UIListbox>(mKeyCard, "OccupantsListbox");
    mSquadAccess = KeyCardChild<UICheckbox>(mKeyCard, "SquadAccess");
    mEmpireAccess = KeyCardChild<UICheckbox>(mKeyCard, "EmpireAccess");
    mNoAccess = KeyCardChild<UICheckbox>(mKeyCard, "NoAccess");
    mTrunkOpen = KeyCardChild<UICheckbox>(mKeyCard, "TrunkOpen");
    mTrunkLocked = KeyCardChild<UICheckbox>(mKeyCard, "TrunkLocked");
    mView =
        GameObjectView::FromWidget(static_cast<UIWidget*>(mKeyCard->GetObjectFromPath("3DVehicleView", 0)));
    if (mView != nullptr)
        mView->SetFramingMode(0);
    for (UIWidget* widget : Widgets())
        widget->AddCallback(this);

    // The pane takes its own hold on the source, separate from the list's use of it. The
    // destructor gives this hold back, so mRows stays usable even when the page has no occupants
    // list.
    mRows = new UIDataSource;
    mRows->Attach(static_cast<UIBaseObject*>(nullptr));
    if (mOccupants != nullptr)
        mOccupants->SetDataSource(mRows);

    SetVehicle(OwnedVehicle());
    WatchAvatar(true);
    if (watching) {
        LoadLayout();
        RefreshAccessBoxes();
        RefreshDeconstruct(-1, false);
    }
    return watching;
}

// The view is emptied before the copy is deleted, so it never keeps a pointer to a deleted object.
// Clearing mViewObject makes a second call harmless, which matters because both SetVehicle and the
// destructor call this.
void HUDVehicleAccess::ReleaseViewObject()
{
    if (mViewObject == nullptr)
        return;
    if (mView != nullptr)
        mView->SetGameObject(nullptr);
    DeleteViewObject(mViewObject);
    mViewObject = nullptr;
}

// Switches the pane from one vehicle to another. The old vehicle is unwatched and its copy
// released while mVehicle still names it. Passing null ends in Refresh, which then closes the
// pane.
void HUDVehicleAccess::SetVehicle(Vehicle* vehicle)
{
    WatchVehicle(false);
    ReleaseViewObject();
    mVehicle = vehicle;
    if (mVehicle != nullptr) {
        WatchVehicle(true);
        if (mView != nullptr) {
            // The view shows a local object of the same class and not the real vehicle. Only the
            // empire is carried over to it, so other state of the vehicle does not appear in the
            // picture.
            mViewObject = CreateViewObject(mVehicle->GetClassName());
            if (mViewObject != nullptr) {
                if (GameObject* copy = mViewObject->GetGameObject())
                    copy->SetEmpire(mVehicle->mEmpire);
                mView->SetGameObject(mViewObject);
            }
        }
    }
    Refresh();
}

// The avatar's vehicle is asked for again besides testing mVehicle, so the pane also closes when
// the avatar has lost the vehicle but mVehicle still points to it. After asking the HUD to close,
// the method returns without touching its members.
void HUDVehicleAccess::Refresh()
{
    if (OwnedVehicle() == nullptr || mVehicle == nullptr || mVehicle->IsDeconstructing()) {
        if (HUD* hud = GetHUD())
            hud->ClosePaneWindow(this);
        return;
    }
    BuildOccupantRows(nullptr);
    RefreshAccessBoxes();
    if (mTitle != nullptr && mVehicle->mClientObject != nullptr) {
        const std::u16string name = mVehicle->mClientObject->GetName();
        mTitle->SetLocalText(UIString(name.begin(), name.end()));
    }
}

UIString HUDVehicleAccess::EmptySeatText()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->Localize(kEmptySeatKey) : UIString();
}

// Rebuilds the rows from the vehicle's seats, then its cargo bays, and fills mPlaces in step with
// them. SelectedPlace uses the list's row number as an index into mPlaces, so the two must always
// be filled together and in the same order.
void HUDVehicleAccess::BuildOccupantRows(const GameObject* leaving)
{
    if (mRows == nullptr)
        return;
    // Read before Clear so that it can be put back after the rebuild. What is kept is the row
    // number, which suits a vehicle whose seats and bays stay the same while their occupants
    // change.
    const int32_t selected = mOccupants != nullptr ? mOccupants->GetSelectedIndex() : -1;
    mRows->Clear();
    mPlaces.clear();
    if (mVehicle == nullptr)
        return;
    const UIString empty = EmptySeatText();
    const auto addRow = [&](const UIString& name, const char* icon, const char* size, const char* location,
                            RowPlace place) {
        auto* row = new UIData;
        // The id is taken before mPlaces grows, so it equals the index of the entry pushed below.
        // With two seats and one bay the ids are 0, 1 and 2, and the bay is mPlaces[2]. Null seats
        // and bays are skipped without using up a number.
        row->id = static_cast<int32_t>(mPlaces.size());
        SetRowString(*row, "DisplayName", name);
        SetRowText(*row, "Icon", icon);
        SetRowText(*row, "Size", size);
        SetRowText(*row, "Location", location);
        mRows->AddChild(row);
        mPlaces.push_back(place);
    };
    for (VehicleSeat* seat : mVehicle->mSeats) {
        if (seat == nullptr)
            continue;
        // On a removal the seat may still name the occupant who is going, so that one is treated
        // as absent. With null for leaving, the seat's own occupant is taken as it is.
        GameObject* occupant = seat->mOccupant != leaving ? seat->mOccupant : nullptr;
        UIString name = empty;
        if (occupant != nullptr && occupant->IsKindOf(kGameObjectTypeAvatar)) {
            const std::u16string& own = static_cast<Avatar*>(occupant)->GetName();
            name.assign(own.begin(), own.end());
        }
        // The driver test comes first, so a driver seat that also has weapon mounts is still shown
        // as the driver. Of the others, a seat without weapon mounts is a passenger's and one with
        // any is a gunner's.
        if (seat->IsDriverSeat())
            addRow(name, "driver", "16,16", "10,2", {seat, nullptr});
        else if (seat->GetWeaponMountPointCount() == 0)
            addRow(name, "passenger", "17,16", "12,2", {seat, nullptr});
        else
            addRow(name, "gunner", "27,16", "4,2", {seat, nullptr});
    }
    for (CargoMountPoint* bay : mVehicle->mCargoMountPoints) {
        if (bay == nullptr)
            continue;
        GameObject* carried = bay->mOccupant != leaving ? bay->mOccupant : nullptr;
        UIString name = empty;
        if (carried != nullptr && carried->mClientObject != nullptr) {
            const std::u16string own = carried->mClientObject->GetName();
            name.assign(own.begin(), own.end());
        }
        addRow(name, "vehicle", "30,17", "2,5", {nullptr, bay});
    }
    if (mOccupants != nullptr)
        mOccupants->SetSelectedIndex(selected);
    RefreshKick();
}

// The range test covers both no selection, which is -1, and a row number beyond the current
// places. On false, place is left as the caller passed it.
bool HUDVehicleAccess::SelectedPlace(RowPlace& place) const
{
    const int32_t row = mOccupants != nullptr ? mOccupants->GetSelectedIndex() : -1;
    if (row < 0 || row >= static_cast<int32_t>(mPlaces.size()))
        return false;
    place = mPlaces[static_cast<size_t>(row)];
    return true;
}

void HUDVehicleAccess::SetKickEnabled(bool enabled)
{
    if (mKick != nullptr)
        mKick->SetEnabled(enabled);
}

// Sets the five boxes from the vehicle's stored access values. Mount access 1, for example, checks
// the squad box and clears the other two. Without a vehicle both values are -1, which matches no
// box, so all are cleared.
void HUDVehicleAccess::RefreshAccessBoxes()
{
    // Without the flag, an event from SetChecked(true) would send the access to the server again,
    // and one from SetChecked(false) would make OnCheckboxUnchecked check the box again.
    mUpdating = true;
    const int32_t mount = mVehicle != nullptr ? mVehicle->GetMountAccess() : -1;
    const int32_t trunk = mVehicle != nullptr ? mVehicle->GetTrunkAccess() : -1;
    const std::pair<UICheckbox*, bool> boxes[] = {
        {mNoAccess, mount == kMountNobody},     {mSquadAccess, mount == kMountSquad},
        {mEmpireAccess, mount == kMountEmpire}, {mTrunkLocked, trunk == kTrunkLocked},
        {mTrunkOpen, trunk == kTrunkOpen},
    };
    for (const auto& [box, checked] : boxes)
        if (box != nullptr)
            box->SetChecked(checked);
    mUpdating = false;
    RowPlace place;
    if (SelectedPlace(place) && place.seat != nullptr && place.seat->IsDriverSeat())
        SetKickEnabled(false);
}

// A negative slot looks at the driver seat itself and enables the button only if the seat exists
// and is empty. Otherwise the caller's word in freed is used: if the driver seat's index is 0,
// then (0, true) enables, (0, false) disables, and a passenger's slot changes nothing.
void HUDVehicleAccess::RefreshDeconstruct(int32_t slot, bool freed)
{
    if (mDeconstruct == nullptr)
        return;
    if (slot < 0) {
        VehicleSeat* driver = mVehicle != nullptr ? mVehicle->FindSeatByName("Driver") : nullptr;
        mDeconstruct->SetEnabled(driver != nullptr && driver->mOccupant == nullptr);
        return;
    }
    if (mVehicle != nullptr && mVehicle->IsDriverSeatIndex(slot))
        mDeconstruct->SetEnabled(freed);
}

void HUDVehicleAccess::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    HUD* hud = GetHUD();
    VlComm* comm = mServices->GetVlComm();
    if (widget == mClose) {
        if (hud != nullptr)
            hud->ClosePaneWindow(this);
    } else if (widget == mHelp) {
        mServices->ShowHelp(kHelpTopic);
    } else if (widget == mKick) {
        // Kicking only sends a request, and no row changes here. The rows are rebuilt when the
        // vehicle reports the removed child to NotifyObjectChanged.
        RowPlace place;
        if (mVehicle == nullptr || comm == nullptr || !SelectedPlace(place))
            return;
        // The driver is never kicked, whatever enabled the button.
        if (place.seat != nullptr && place.seat->mOccupant != nullptr && !place.seat->IsDriverSeat())
            comm->SendDismountVehicle(place.seat->mOccupant->GetGuid(), false, true);
        else if (place.bay != nullptr && place.bay->mOccupant != nullptr)
            comm->SendDismountVehicleCargo(0, place.bay->mOccupant->GetGuid(), false, false, true);
    } else if (widget == mDeconstruct) {
        if (mVehicle != nullptr && comm != nullptr)
            comm->SendRequestDestroy(*mVehicle);
    }
}

void HUDVehicleAccess::OnCheckboxChecked(UIWidget* widget)
{
    // The pane's own changes of the boxes are no choices of the player.
    if (mUpdating || widget == nullptr)
        return;
    // With no vehicle there is nothing to set, so the refresh clears the box the player has just
    // checked.
    if (mVehicle == nullptr) {
        RefreshAccessBoxes();
        return;
    }
    VlComm* comm = mServices->GetVlComm();
    mUpdating = true;
    // Clears the other boxes of the mount group, tells the server and then stores the value on the
    // local vehicle, so a later RefreshAccessBoxes shows the same choice. Without a connection
    // only the local value changes. The clicked box is left alone because it is already checked.
    const auto mount = [&](int32_t access) {
        for (UICheckbox* box : {mNoAccess, mSquadAccess, mEmpireAccess})
            if (box != nullptr && box != widget)
                box->SetChecked(false);
        if (comm != nullptr)
            comm->SendSetMountAccess(mVehicle->GetGuid(), access);
        mVehicle->SetMountAccess(access);
    };
    const auto trunk = [&](int32_t access) {
        for (UICheckbox* box : {mTrunkLocked, mTrunkOpen})
            if (box != nullptr && box != widget)
                box->SetChecked(false);
        if (comm != nullptr)
            comm->SendSetTrunkAccess(mVehicle->GetGuid(), access);
        mVehicle->SetTrunkAccess(access);
    };
    if (widget == mSquadAccess)
        mount(kMountSquad);
    else if (widget == mEmpireAccess)
        mount(kMountEmpire);
    else if (widget == mNoAccess)
        mount(kMountNobody);
    else if (widget == mTrunkOpen)
        trunk(kTrunkOpen);
    else if (widget == mTrunkLocked)
        trunk(kTrunkLocked);
    mUpdating = false;
}

void HUDVehicleAccess::OnCheckboxUnchecked(UIWidget* widget)
{
    if (mUpdating || widget == nullptr)
        return;
    // A click on the chosen box keeps it chosen.
    mUpdating = true;
    // Checking the box again may raise a checked event. Under mUpdating that event is ignored, so
    // the access already in force is not sent a second time.
    static_cast<UICheckbox*>(widget)->SetChecked(true);
    mUpdating = false;
}

void HUDVehicleAccess::RefreshKick()
{
    // Only someone else than the driver can be kicked: a seat or bay row with an occupant.
    RowPlace place;
    bool occupied = false;
    if (SelectedPlace(place)) {
        if (place.seat != nullptr)
            occupied = place.seat->mOccupant != nullptr && !place.seat->IsDriverSeat();
        else if (place.bay != nullptr)
            occupied = place.bay->mOccupant != nullptr;
    }
    SetKickEnabled(occupied);
}

void HUDVehicleAccess::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == mOccupants)
        RefreshKick();
}

void HUDVehicleAccess::NotifyObjectChanged(const GameObjectEvent& event)
{
    // Kept before the base class handles the event, so the deletion case below compares with the
    // avatar as it was, even if the base handler changes object.
    GameObject* avatar = object;
    HUDObjectPane::NotifyObjectChanged(event);
    if (event.object == nullptr)
        return;
    const bool onVehicle = mVehicle != nullptr && event.object == mVehicle;
    switch (event.id) {
    case kEventChildAdded:
    case kEventChildSlotChanged:
    case kEventChildRemoved: {
        if (!onVehicle)
            break;
        const bool removed = event.id == kEventChildRemoved;
        int32_t slot = -1;
        const GameObject* child = nullptr;
        if (event.id == kEventChildSlotChanged) {
            const auto& moved = static_cast<const ChildSlotChangeEvent&>(event);
            slot = moved.newSlot;
        } else {
            const auto& changed = static_cast<const ChildEvent&>(event);
            slot = changed.slot;
            child = changed.child;
        }
        // Only a removal names a child to leave out. An added child or a changed slot is read
        // straight from the seats and bays.
        BuildOccupantRows(removed ? child : nullptr);
        RefreshAccessBoxes();
        // Only a removal counts as freeing the slot. A child added to the driver seat, or moved
        // into it, therefore disables Deconstruct.
        RefreshDeconstruct(slot, removed);
        break;
    }
    case kEventObjectDeleted:
    case kEventDeconstructionStarted:
        if (onVehicle) {
            // Goes through SetVehicle so that the watch and the view's copy are dropped while the
            // vehicle pointer is still held. Its Refresh then closes the pane.
            SetVehicle(nullptr);
        } else if (event.object == avatar) {
            WatchAvatar(false);
            SetVehicle(nullptr);
        }
        break;
    case kEventControlledVehicleChanged:
        if (event.object != object)
            break;
        SetVehicle(OwnedVehicle());
        RefreshAccessBoxes();
        RefreshDeconstruct(-1, false);
        break;
    default:
        break;
    }
}
