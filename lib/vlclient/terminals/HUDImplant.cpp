// The implant terminal's pane.
#include "vlclient/terminals/HUDImplant.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/vehicles/ClientTerminal.h"

#include <algorithm>

namespace {

// The same three events that OnUserEvent handles; one added here needs a case there, or it falls
// to the default and does nothing.
constexpr int32_t kImplantUserEvents[] = {kEventParentChanged, kEventImplantChanged,
                                          kEventImplantSlotCountChanged};

} // namespace

HUDImplant::HUDImplant(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services)
    : HUDBuySellPane(terminal, std::move(services), kPagePath, kHelpTopic)
{
}

HUDImplant::~HUDImplant()
{
    // The dismount comes first because it still needs the terminal object and the services. Detach
    // then runs this class's version, since the object is still a HUDImplant here, and so the
    // sound stops too.
    DismountFromTerminal();
    Detach();
}

std::span<const int32_t> HUDImplant::UserEvents() const
{
    return kImplantUserEvents;
}

void HUDImplant::Detach()
{
    StopSound();
    HUDBuySellPane::Detach();
}

void HUDImplant::OnShow(UIWidget* widget)
{
    // Only the pane's own page counts; the showing of another widget must not start the use or the
    // sound again.
    if (widget == nullptr || widget != GetPanePage())
        return;
    StartUse();
    Refresh();
    // StartLoop's handle overwrites mSound, so a loop left from an earlier show is stopped first;
    // its handle would otherwise be lost.
    StopSound();
    mSound = mServices->StartLoop(kTerminalSound);
}

void HUDImplant::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != GetPanePage())
        return;
    EndUse();
    StopSound();
}

void HUDImplant::StopSound()
{
    // Handle 0 stands for no loop, so OnShow, OnHide and Detach can all call this whether or not a
    // sound is playing.
    if (mSound != 0)
        mServices->StopLoop(mSound);
    mSound = 0;
}

void HUDImplant::Refresh()
{
    RefreshList();
    // The selection is set after the rows are rebuilt and before the item information, which
    // describes the selected row.
    SelectRows(0);
    UpdateButtons();
    UpdateItemInfo();
    UpdateAvailableCurrency();
}

void HUDImplant::OnUserEvent(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventParentChanged:
        CloseAllPanes();
        break;
    case kEventImplantChanged:
    case kEventImplantSlotCountChanged:
        Refresh();
        break;
    default:
        break;
    }
}

void HUDImplant::OnBuildingLost()
{
    Cancel();
}

void HUDImplant::DismountFromTerminal()
{
    // The flag is set only when a request really goes out. A call that finds the player elsewhere
    // leaves it clear, so a later call may still ask.
    if (mDismountRequested)
        return;
    // Only the seat of this terminal's vehicle is left; the player may sit elsewhere by now.
    GameObject* terminal = TerminalObject();
    GameObject* vehicle = terminal != nullptr ? terminal->mParent : nullptr;
    GameObject* player = mServices->GetPlayerObject();
    if (vehicle == nullptr || player == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle) ||
        player->mParent != vehicle)
        return;
    mDismountRequested = true;
    mServices->RequestDismount();
}

// Texts.

int32_t HUDImplant::CountFreeSlots() const
{
    const Avatar* avatar = UserAvatar();
    const ImplantSlots* slots = avatar != nullptr ? avatar->GetImplants() : nullptr;
    if (slots == nullptr)
        return 0;
    // The avatar's count is capped at kSlotCount so that no slot past the table is asked for. With
    // a count of 3, within the cap, and one of those slots filled, the result is 2.
    const int32_t count =
        std::min(static_cast<int32_t>(avatar->GetImplantSlotCount()), ImplantSlots::kSlotCount);
    int32_t free = 0;
    for (int32_t slot = 0; slot < count; ++slot)
        if (slots->GetImplantType(slot) == kNoImplant)
            ++free;
    return free;
}

UIString HUDImplant::GetImplantDescription(const std::string& name)
{
    // The text key is built from the item's name: "abc" looks up "@abc_Descrip".
    return Localize("@" + name + "_Descrip");
}

UIString HUDImplant::GetConfirmBuyText(const std::string& name)
{
    // The implant's name is localized on its own first and then put into the localized question as
    // its argument.
    return FormatTypedText(Localize("@ConfirmBuyImplant"), {TextArgument(Localize("@" + name))},
                           kMessageTextUnits);
}

UIString HUDImplant::GetConfirmSellText(const std::string& name)
{
    return FormatTypedText(Localize("@ConfirmNeutralizeImplant"), {TextArgument(Localize("@" + name))},
                           kMessageTextUnits);
}

void HUDImplant::UpdateItemInfo()
{
    UIText* info = mWidgets.itemInfo;
    if (info == nullptr)
        return;
    info->SetProperty("TextAlignment", u"Left");
    // With nothing selected the text stays empty, which wipes the description of the previous
    // item.
    UIString text;
    std::string name;
    bool held = false;
    if (SelectedName(name, held))
        text = GetImplantDescription(name);
    info->SetText(text);
    // A long earlier description may have been scrolled down; the new one starts at its top.
    info->SetScrollLocation(UIPoint{0, 0});
}

void HUDImplant::UpdateAvailableCurrency()
{
    UIText* currency = mWidgets.currency;
    if (currency == nullptr)
        return;
    // No terminal or no user gives an empty line, not a count of 0.
    if (GetTerminal() == nullptr || GetTerminal()->GetUser() == nullptr) {
        currency->SetLocalText(UIString());
        return;
    }
    // Slots are counted in mode 0 only; any other mode shows 0, even when the avatar has free
    // slots.
    const int32_t free = GetMode() == 0 ? CountFreeSlots() : 0;
    currency->SetLocalText(
        FormatTypedText(Localize("@ImplantAvailableCredits"), {TextArgument(free)}, kMessageTextUnits));
}
