// The vehicle terminal's pane.
#include "vlclient/terminals/HUDVehicle.h"

#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Terminal.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/game_object_events.h"
#include "messages/TerminalMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListbox.h"
#include "utils/AsciiCase.h"
#include "utils/TextFormatting.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/HUDTerminalPane.h"
#include "vlclient/terminals/TerminalErrorTexts.h"
#include "vlclient/vehicles/ClientVehiclePurchaseTerminal.h"

namespace {

namespace Keys = TerminalRowKeys;

constexpr const char* kVehicleTime = "time";
constexpr const char* kVehicleIconRoot = "/ItemIcons1GridHigh.";
// SetBuilding walks this one list both to start and to stop observing, so the two stay matched. An
// event added here also needs its case in NotifyObjectChanged.
constexpr int32_t kVehicleBuildingEvents[] = {kEventBuildingPowerStateChanged, kEventBuildingHackChanged,
                                              kEventObjectDeleted};
// The power state on which NotifyObjectChanged closes the panes.
constexpr int32_t kVehiclePadUnpowered = 1;
// The one vehicle a restricted training avatar may order uncertified.
constexpr std::string_view kTrainingVehicle = "two_man_assault_buggy";

void SetVehicleRowText(UIData& row, std::string_view key, std::string_view value)
{
    // Each char is widened by itself with no decoding, which suits plain ASCII such as class
    // names, numbers and paths.
    row.SetProperty(key, UIString(value.begin(), value.end()));
}

std::string VehicleRowText(const UIBaseObject& row, std::string_view key)
{
    std::string value;
    row.GetPropertyNarrow(key, value);
    return value;
}

} // namespace

HUDVehicle::HUDVehicle(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services)
    : HUDObjectPane(kObject, terminal), mServices(std::move(services))
{
    if (!mServices)
        mServices = std::make_unique<TerminalPaneServices>();
    mTerminalObject = terminal;
    // Null when the terminal's client object is of another class; RefreshList then fills no rows.
    mTerminal =
        terminal != nullptr ? dynamic_cast<ClientVehiclePurchaseTerminal*>(terminal->mClientObject) : nullptr;
    GameObject* parent = terminal != nullptr ? terminal->mParent : nullptr;
    // Only a parent that is a building is observed, which is what lets NotifyObjectChanged cast
    // mBuilding to Building.
    SetBuilding(parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding) ? parent : nullptr);
}

HUDVehicle::~HUDVehicle()
{
    // Detach may have run before: it nulls this class's pointers as it goes, so a second pass
    // finds none of them left to undo.
    Detach();
}

Avatar* HUDVehicle::PlayerAvatar() const
{
    GameObject* player = mServices->GetPlayerObject();
    return player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(player)
                                                                        : nullptr;
}

// Moves the observation from the old building to the new one. Null just stops observing, and a
// building without a manager is kept but not observed.
void HUDVehicle::SetBuilding(GameObject* building)
{
    if (mBuilding != nullptr && mBuilding->mManager != nullptr)
        for (int32_t event : kVehicleBuildingEvents)
            mBuilding->mManager->StopObservingObject(this, mBuilding, event);
    mBuilding = building;
    if (mBuilding != nullptr && mBuilding->mManager != nullptr)
        for (int32_t event : kVehicleBuildingEvents)
            mBuilding->mManager->StartObservingObject(this, mBuilding, event);
}

// Cuts the pane off from its terminal while the page may still be showing. Afterwards RefreshList,
// UpdatePurchaseTimers, Purchase and UpdateAt find null and do nothing. The terminal's user is
// cleared first, while the pointer is still there.
void HUDVehicle::ForgetTerminal()
{
    if (mTerminal != nullptr)
        mTerminal->SetUser(nullptr);
    SetBuilding(nullptr);
    mTerminal = nullptr;
    mTerminalObject = nullptr;
}

// Binding.

bool HUDVehicle::Open(const UIPoint& position)
{
    // A failed watch does not stop the binding at once; the page is still set up, and the result
    // is reported as false further down.
    const bool watching = WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    UIPage* page =
        hudPage != nullptr ? static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage)) : nullptr;
    if (page == nullptr)
        return false;
    // Kept before anything is registered, so that Detach can undo a partly finished Open.
    mVehiclePage = page;
    page->AddCallback(this);
    page->SetLocation(position);
    if (ClientGameObjectManager* manager = mServices->GetObjectManager()) {
        manager->AddUpdatable(this);
        // Remembered so that Detach removes the pane from the very manager it was added to,
        // whatever the services return by then.
        mUpdateSet = manager;
    }
    auto find = [page](const char* path, int type) { return page->GetObjectFromPath(path, type); };
    mInfo = static_cast<UIText*>(find("VehicleInfoText", UITypeText));
    if (mInfo != nullptr)
        mInfo->SetLocalText(UIString());
    mBuy = static_cast<UIButton*>(find("BuyButton", UITypeButton));
    mCancel = static_cast<UIButton*>(find("CancelButton", UITypeButton));
    mHelp = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mList = static_cast<UIListbox*>(find("VehicleListbox", UITypeListbox));
    mRows = static_cast<UIDataSource*>(find("VehicleDataSource", UITypeDataSource));
    for (UIWidget* widget : CallbackWidgets())
        widget->AddCallback(this);
    // This page is the HUD's own and not a copy, so these settings stay on it after the pane is
    // gone.
    page->SetProperty("BorderRect.GetsInput", u"false");
    page->SetProperty("VehicleListboxRect.GetsInput", u"false");
    RefreshList();
    if (mList != nullptr)
        mList->SetSelectedIndex(0);
    page->SetVisible(true);
    if (!watching)
        return false;
    const bool attached = Attach(page);
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
    RefreshInputMode();
    LoadLayout();
    return attached;
}

// Open and Detach both go through this list, so callbacks are removed from the same widgets they
// were added to. Widgets the page lacks are left out.
std::vector<UIWidget*> HUDVehicle::CallbackWidgets() const
{
    std::vector<UIWidget*> widgets{mBuy, mCancel, mHelp, mList};
    std::erase(widgets, nullptr);
    return widgets;
}

void HUDVehicle::Detach()
{
    if (mVehiclePage != nullptr) {
        // Saved before the page is hidden and its pointer dropped.
        SaveLayout();
        mVehiclePage->SetVisible(false);
        mVehiclePage->RemoveCallback(this);
        mVehiclePage = nullptr;
    }
    if (mUpdateSet != nullptr) {
        mUpdateSet->RemoveUpdatable(this);
        mUpdateSet = nullptr;
    }
    // Hiding the page may already have led to OnHide and forgotten the terminal; the test then
    // finds nothing. It also covers a pane that has a building but no client terminal.
    if (mTerminal != nullptr || mBuilding != nullptr)
        ForgetTerminal();
    // Must run before the pointers below are cleared, because CallbackWidgets builds its list from
    // them.
    for (UIWidget* widget : CallbackWidgets())
        widget->RemoveCallback(this);
    mInfo = nullptr;
    mBuy = mCancel = mHelp = nullptr;
    mList = nullptr;
    mRows = nullptr;
    HUDObjectPane::Detach();
}

void HUDVehicle::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != mVehiclePage)
        return;
    RefreshList();
    if (mInfo != nullptr)
        mInfo->SetLocalText(UIString());
    if (mList != nullptr) {
        mList->ScrollToRow(0);
        // The first row's text and Buy come with the selection, also when row 0 was selected already.
        mLastIndex = -1;
        // If the list reports this selection itself, the direct call after it finds the index
        // unchanged and returns; if it does not, the direct call does the work.
        mList->SetSelectedIndex(0);
        OnListboxSelectionChanged(mList);
    }
    // The times were written by RefreshList just now, so the wait for the next refresh starts
    // again.
    mLastTimerMs = mServices->NowMilliseconds();
}

void HUDVehicle::OnHide(UIWidget* widget)
{
    // A hidden page gives the terminal up, ending its use and the observation of the building.
    if (widget != nullptr && widget == mVehiclePage && mTerminal != nullptr)
        ForgetTerminal();
}

// Rows.

void HUDVehicle::RefreshList()
{
    // Rebuilds all rows from the terminal's catalogue. Without a terminal, a data source or an
    // avatar the old rows stay as they are.
    Avatar* avatar = PlayerAvatar();
    if (mTerminal == nullptr || mRows == nullptr || avatar == nullptr)
        return;
    // The shown items are read only after the terminal has been filled for this avatar.
    mTerminal->Populate(avatar->mClientObject);
    const ClientTerminal::ItemList entries = mTerminal->GetShownItems();
    mRows->Clear();
    const uint32_t now = mServices->NowSeconds();
    const char* tag = avatar->GetEmpireTag();
    UIBaseObject* root = mVehiclePage != nullptr ? mVehiclePage->GetRoot() : nullptr;
    auto findIcon = [root](const std::string& path) {
        return root != nullptr ? static_cast<const UIImageStyle*>(root->GetObjectFromPath(path, UITypeImageStyle))
                               : nullptr;
    };
    for (const CatalogueItem* entry : entries) {
        // Vehicles greyed out for want of a tech plant are not offered; uncertified ones stay, and the
        // purchase check refuses them.
        if (entry == nullptr || entry->heading || (entry->needsTechPlant && entry->disabled && entry->available))
            continue;
        // The class name becomes the row's name, and the rest of the pane relies on it: the
        // timers, the info text key and the purchase all read it back from there.
        const std::string name = entry->className.Text();
        auto* row = new UIData;
        row->SetName(name);
        row->SetProperty(Keys::kInternationalize, entry->displayText);
        const uint32_t expiry = avatar->GetItemTimer(entry->className);
        std::string time;
        // The comparison comes first because the numbers are unsigned: with now at 1000, an expiry
        // of 1090 gives 90 seconds, while one of 990 would wrap to a huge value. An expired timer
        // leaves the text empty.
        if (expiry > now)
            FormatDurationSeconds(time, expiry - now);
        SetVehicleRowText(*row, kVehicleTime, time);
        SetVehicleRowText(*row, Keys::kColor, Keys::kActionableColor);
        SetVehicleRowText(*row, Keys::kCertification, entry->requiredCertification.Text());
        std::string path;
        const UIImageStyle* icon = nullptr;
        // The icon for the avatar's empire is tried first, as the name, an underscore and the tag;
        // without a tag or such an icon the plain name is tried.
        if (tag != nullptr) {
            path = kVehicleIconRoot + name + "_" + tag;
            icon = findIcon(path);
        }
        if (icon == nullptr) {
            path = kVehicleIconRoot + name;
            icon = findIcon(path);
        }
        if (icon != nullptr && mList != nullptr) {
            const int32_t width = icon->GetWidth();
            SetVehicleRowText(*row, "item.icon", path);
            // Places the icon against the right edge: in a list 300 wide, an icon 64 wide starts
            // at 236 less the margin.
            SetVehicleRowText(*row, "item.x", std::to_string(mList->GetWidth() - width - kIconMargin));
            SetVehicleRowText(*row, "item.w", std::to_string(width));
            SetVehicleRowText(*row, "HasIcon", "true");
        } else {
            // Written in both cases, so each row states whether it has an icon.
            SetVehicleRowText(*row, "HasIcon", "false");
        }
        mRows->AddChild(row);
    }
}

void HUDVehicle::UpdatePurchaseTimers()
{
    Avatar* avatar = PlayerAvatar();
    if (mTerminal == nullptr || mRows == nullptr || avatar == nullptr)
        return;
    const uint32_t now = mServices->NowSeconds();
    // Only the time text changes and the rows stay in place, so the list need not be rebuilt while
    // the player is choosing.
    for (UIData* row : mRows->GetItems()) {
        const uint32_t expiry = avatar->GetItemTimer(InternedName(row->GetName().c_str()));
        if (expiry > now) {
            std::string time;
            FormatDurationSeconds(time, expiry - now);
            SetVehicleRowText(*row, kVehicleTime, time);
        } else if (!VehicleRowText(*row, kVehicleTime).empty()) {
            SetVehicleRowText(*row, kVehicleTime, "");
        }
    }
}

void HUDVehicle::UpdateInfoText()
{
    const UIData* row = mList != nullptr && mRows != nullptr ? mList->GetSelectedData() : nullptr;
    if (row == nullptr || mInfo == nullptr)
        return;
    // For the row "two_man_assault_buggy" the key is "@two_man_assault_buggyinfo". Without a HUD
    // to translate it, the key itself is shown.
    const std::string key = AsciiLowerCopy("@" + row->GetName() + "info");
    HUD* hud = GetHUD();
    mInfo->SetLocalText(hud != nullptr ? hud->Localize(key) : UIString(key.begin(), key.end()));
    // The text before may have been scrolled down; the new one starts at its top.
    mInfo->SetScrollLocation(UIPoint{0, 0});
}

// Input.

void HUDVehicle::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr || widget != mList)
        return;
    const int32_t index = mList->GetSelectedIndex();
    // Repeated reports of the same row are dropped. OnShow sets mLastIndex to -1 to get past this
    // test.
    if (index == mLastIndex)
        return;
    mLastIndex = index;
    UpdateInfoText();
    // Double clicks go by this state too: they order only while Buy is enabled.
    if (mBuy != nullptr)
        mBuy->SetEnabled(mList->GetSelectedData() != nullptr);
}

void HUDVehicle::OnListboxDoubleClick(UIWidget* widget)
{
    // A purchase waiting for its answer is not asked for again.
    if (widget != nullptr && widget == mList && !mPending && mBuy != nullptr && mBuy->IsEnabled())
        Purchase();
}

void HUDVehicle::OnButtonPressed(UIWidget* widget)
{
    // While a purchase waits for its answer, no button of the pane acts, Cancel and Help included.
    if (widget == nullptr || mPending)
        return;
    if (widget == mCancel)
        CloseAllPanes();
    else if (widget == mHelp)
        mServices->ShowHelp(kHelpTopic);
    else if (widget == mBuy)
        Purchase();
}

// Purchases.

bool HUDVehicle::IsAllowedWithoutCertification(const Avatar& avatar, const std::string& vehicle)
{
    // Only an avatar in restricted training gets past this line. For any other the answer is true,
    // so CheckPurchase raises no certification error.
    if (!avatar.IsTraining() || !mServices->IsTrainingRestricted())
        return true;
    // A substring match: any class name that contains the buggy's name passes.
    return vehicle.find(kTrainingVehicle) != std::string::npos;
}

// Returns 0 when nothing stands against the order, otherwise the error code to show. Without an
// avatar or a selected row it is also 0, but the vehicle stays empty, and Purchase stops on that.
int32_t HUDVehicle::CheckPurchase(std::string& vehicle)
{
    const Avatar* avatar = PlayerAvatar();
    const UIData* row = mList != nullptr ? mList->GetSelectedData() : nullptr;
    if (avatar == nullptr || row == nullptr)
        return 0;
    vehicle = row->GetName();
    // The avatar's own certifications: a training avatar counts as holding every one, which would leave
    // the training restriction nothing to refuse.
    const InternedName certification(VehicleRowText(*row, Keys::kCertification).c_str());
    const CertificationSet* held = avatar->GetCertifications();
    // A certification counts when held itself or through its category. An avatar without a set of
    // its own is asked directly.
    if (held != nullptr ? held->Contains(certification) || held->HasCertificationInCategory(certification)
                        : avatar->HasCertification(certification))
        return 0;
    return IsAllowedWithoutCertification(*avatar, vehicle) ? 0 : kErrorCertification;
}

void HUDVehicle::ShowError(int32_t code)
{
    // Built on the first error and kept for later ones. A code without a text shows nothing.
    static const TerminalErrorTexts texts;
    UIString text;
    if (!texts.Lookup(code, text))
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowOKDialog(text);
}

// The common path of Buy and the double click: check locally, then ask the server, or make the
// vehicle here when offline. When the services report neither state, nothing happens.
void HUDVehicle::Purchase()
{
    std::string vehicle;
    const int32_t code = CheckPurchase(vehicle);
    if (code != 0) {
        ShowError(code);
        return;
    }
    // A pane that forgot its terminal has nothing to order from.
    if (vehicle.empty() || mTerminalObject == nullptr)
        return;
    if (mServices->IsConnected()) {
        // Pending only once the request is on its way: the answer clears it.
        mPending = true;
        mServices->GetVlComm()->SendItemTransaction(mTerminalObject->GetGuid(), kBuy, 0, vehicle, 0, 0);
    } else if (mServices->IsOffline()) {
        PurchaseOffline(vehicle);
    }
}

void HUDVehicle::PurchaseOffline(const std::string& vehicle)
{
    // Stands in for the server: the vehicle appears on the pad the terminal controls. Without an
    // avatar, a pad or an object manager nothing is made.
    Avatar* avatar = PlayerAvatar();
    auto* terminal = mTerminalObject != nullptr && mTerminalObject->IsKindOf(kGameObjectTypeVehicleTerminal)
                         ? static_cast<VehiclePurchaseTerminal*>(mTerminalObject)
                         : nullptr;
    GameObject* pad = terminal != nullptr ? terminal->GetControlledPad() : nullptr;
    ClientGameObjectManager* manager = mServices->GetObjectManager();
    if (avatar == nullptr || pad == nullptr || manager == nullptr)
        return;
    Vector3d position = pad->mPosition;
    // A copy of the pad's position is raised, so the pad itself does not move.
    position.z += kPadLift;
    GameObject* made = manager->CreateLocalGameObject(InternedName(vehicle.c_str()), position, pad->mOrientation);
    if (made == nullptr || !made->IsKindOf(kGameObjectTypeVehicle))
        return;
    made->mFlags &= ~static_cast<uint32_t>(GameObject::kFlagVaporized);
    made->SetEmpire(avatar->mEmpire);
    static_cast<Vehicle*>(made)->SetOwner(avatar);
    // The vehicle the avatar controlled so far is dealt with before the new one is recorded as
    // owned, and only once the new one exists.
    if (GameObject* previous = avatar->GetControlledVehicle())
        previous->RaiseEvent38(0); // the event carries its kind: the ordinary deconstruction
    avatar->SetOwnedVehicle(made);
    CloseAllPanes();
}

void HUDVehicle::OnVehicleTransactionResponse(const ItemTransactionResponseMessage& response)
{
    // An answer this pane did not ask for is ignored.
    if (!mPending)
        return;
    // Cleared for success and failure alike, or the buttons would stay dead. After a refusal the
    // pane stays open, so the player can pick another vehicle.
    mPending = false;
    if (response.GetSuccess()) {
        if (mBuy != nullptr)
            mBuy->SetEnabled(mList != nullptr && mList->GetSelectedData() != nullptr);
        CloseAllPanes();
        return;
    }
    ShowError(response.GetErrorCode());
}

// Events and the frame.

void HUDVehicle::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDObjectPane::NotifyObjectChanged(event);
    if (event.object == nullptr)
        return;
    // The pane lets go of the deleted terminal but does not close; with the pointers null, no
    // later step reaches the dead object.
    if (event.object == mTerminalObject && event.id == kEventObjectDeleted) {
        ForgetTerminal();
        return;
    }
    // A null building cannot match here, because an event without an object has already returned.
    if (event.object != mBuilding)
        return;
    const auto* building = static_cast<const Building*>(mBuilding);
    // Deletion is tested first, so the building's state is not read for that event. A hack or
    // power event closes the panes only when the new state calls for it; a hack that was cleared
    // does not.
    if (event.id == kEventObjectDeleted)
        SetBuilding(nullptr);
    else if ((event.id == kEventBuildingHackChanged && building->IsBuildingHacked()) ||
             (event.id == kEventBuildingPowerStateChanged && building->GetPowerState() == kVehiclePadUnpowered))
        CloseAllPanes();
}

void HUDVehicle::Update(const Timer& /*timer*/)
{
    // The frame's timer is not used; the time comes from the services, the same clock OnShow
    // reads.
    UpdateAt(mServices->NowMilliseconds());
}

void HUDVehicle::UpdateAt(uint32_t nowMs)
{
    const GameObject* player = mServices->GetPlayerObject();
    if (player == nullptr || mTerminalObject == nullptr)
        return;
    const Vector3d& a = mTerminalObject->mPosition;
    const Vector3d& b = player->mPosition;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Squares are compared, which spares the root: offsets of 3, 4 and 0 give 25 for a distance of
    // 5. The limit must therefore be a squared distance as well.
    if (dx * dx + dy * dy + dz * dz > kMaxUseDistanceSquared) {
        CloseAllPanes();
        return;
    }
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 gives 16. The
    // distance above is checked on every call, the times only after this interval.
    if (nowMs - mLastTimerMs <= kTimerStepMs)
        return;
    mLastTimerMs = nowMs;
    UpdatePurchaseTimers();
}

void HUDVehicle::CloseAllPanes()
{
    // Closes every pane the HUD has open, not just this one.
    if (HUD* hud = GetHUD())
        hud->CloseAllPanes();
}
