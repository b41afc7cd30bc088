// The character pane: binding, the soldier tab with its implants, the certification and event lists.
#include "vlclient/hud/HUDCharacterPane.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/XpEventCatalog.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The UI controller's game, else the game controller singleton.
VorlaneGame* CurrentGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game : VorlaneGame::Get();
}

// The avatar events the pane asks for; each has a case in NotifyObjectChanged. A new case for an
// avatar event needs its id here as well. kEventControlledObjectChanged is handled there too but
// is not part of this list.
constexpr int32_t kAvatarEvents[] = {kEventObjectDeleted,           kEventBattleExperienceChanged,
                                     kEventBattleRankChanged,       kEventCertificationChanged,
                                     kEventCertificationPointsSet,  kEventCommandExperienceChanged,
                                     kEventCommandRankChanged,      kEventFirstTimeEvent,
                                     kEventGriefPointsChanged,      kEventImplantActiveChanged,
                                     kEventImplantChanged,          kEventImplantEnabledChanged,
                                     kEventImplantProbationChanged, kEventNameSet};
// Indexed by the certification category, 0 to 3, so the order must follow the numbers
// GetCertificationCategory returns.
constexpr const char* kCategoryTitles[4] = {"@Cert_Title_Weapons", "@Cert_Title_Armor",
                                            "@Cert_Title_Vehicles", "@Cert_Title_Equipment"};
// Indexed by empire number, 0 to 2; PassesMeleeFilter relies on this order.
constexpr const char* kMeleeWeapons[3] = {"chainblade", "magcutter", "forceblade"};
constexpr UIColor kActiveColor{0, 136, 0, 255};
constexpr UIColor kIdleColor{255, 255, 255, 255};

// Turns each char into one character without decoding, so it suits plain ASCII such as numbers,
// property values and text keys, not UTF-8 text with multi-byte characters.
UIString Wide(std::string_view text)
{
    return UIString(text.begin(), text.end());
}

UIString Formatted(const char* format, double value)
{
    char text[64];
    // snprintf never writes past the buffer and always ends the text, so a very long number is cut
    // off at 63 characters.
    std::snprintf(text, sizeof(text), format, value);
    return Wide(text);
}

UIString Unsigned(uint32_t value)
{
    return Wide(std::to_string(value));
}

// The large bar moves in tenths and the small one fills within each tenth.
void ShowProgress(UIProgressbar* large, UIProgressbar* small, float progress)
{
    // A progress of 0.47 gives 4.7 tenths: the large bar shows 0.4 and the small one 0.7. At
    // exactly 1.0 the large bar is full and the small one empty.
    const float tenths = progress * 10.0f;
    const float whole = std::floor(tenths);
    if (large != nullptr)
        large->SetProgress(whole * 0.1f);
    if (small != nullptr)
        small->SetProgress(tenths - whole);
}

void SetText(UIText* text, const UIString& value)
{
    if (text != nullptr)
        text->SetLocalText(value);
}

// An event named after a melee weapon is listed only to the empire that has that weapon.
bool PassesMeleeFilter(std::string_view event, int32_t empire)
{
    bool melee = false;
    for (const char* weapon : kMeleeWeapons)
        melee = melee || event.find(weapon) != std::string_view::npos;
    // Events that name no melee weapon pass for everyone, and an empire outside 0 to 2 sees them
    // all, which also keeps the index below in range. An event containing "magcutter" passes for
    // empire 1 and is dropped for 0 and 2.
    if (!melee || empire < 0 || empire > 2)
        return true;
    return event.find(kMeleeWeapons[empire]) != std::string_view::npos;
}

// The text is expected to be localized already; the callers run it through HUD::Localize first.
// The two heading flags are always written as opposites.
UIData* Row(const UIString& text, bool heading)
{
    auto* row = new UIData;
    row->SetProperty("Internationalize", text);
    row->SetProperty("IsHeading", heading ? u"true" : u"false");
    row->SetProperty("IsNotHeading", heading ? u"false" : u"true");
    return row;
}

uint32_t TimerMs()
{
    return Timer::Instance()->GetMilliseconds();
}

} // namespace

HUDCharacterPane::HUDCharacterPane(HUD* owner, std::function<uint32_t()> clock)
    : mOwner(owner), mClock(std::move(clock))
{
    // Calling an empty std::function throws, so a missing clock is replaced by the shared
    // millisecond timer. A null owner is allowed as well: Owner() then looks up the HUD on each
    // call.
    if (!mClock)
        mClock = TimerMs;
}

// Observation ends first so that no event arrives while the widgets are being dropped. The page
// pointer is null after a Detach, and the widget step is then skipped.
HUDCharacterPane::~HUDCharacterPane()
{
    mWatch.StopObservingAll();
    mWatch.StopObservingAvatar();
    if (mCharacterPage != nullptr)
        ForgetWidgets();
}

HUD* HUDCharacterPane::Owner()
{
    return mOwner != nullptr ? mOwner : GetHUD();
}

Avatar* HUDCharacterPane::PlayerAvatar() const
{
    // The cast is unchecked and relies on the watch holding nothing but avatars. The result is
    // null while nothing is observed, so callers have to test it.
    return static_cast<Avatar*>(mWatch.GetAvatar());
}

XpEventCatalog* HUDCharacterPane::Catalog() const
{
    VorlaneGame* game = CurrentGame();
    return game != nullptr ? &game->GetXpEventCatalog() : nullptr;
}

bool HUDCharacterPane::Attach(UIPage* page)
{
    // A null page is accepted without calling the base class or changing any binding.
    if (page == nullptr)
        return true;
    mCharacterPage = page;
    HUDWindow::Attach(page);
    auto find = [page](const std::string& path, int type) { return page->GetObjectFromPath(path, type); };
    mCloseButton = static_cast<UIButton*>(find("CloseButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mSoldierTab = static_cast<UICheckbox*>(find("SoldierTab", UITypeCheckbox));
    mEventTab = static_cast<UICheckbox*>(find("EventTab", UITypeCheckbox));
    mSoldierPage = static_cast<UIPage*>(find("SoldierPage", UITypePage));
    mCharacterName = static_cast<UIText*>(find("SoldierPage.CharacterName", UITypeText));
    mBattleRank = static_cast<UIText*>(find("SoldierPage.BattleRank", UITypeText));
    mBattleProgressLarge =
        static_cast<UIProgressbar*>(find("SoldierPage.BattleProgressLarge", UITypeProgressbar));
    mBattleProgressSmall =
        static_cast<UIProgressbar*>(find("SoldierPage.BattleProgressSmall", UITypeProgressbar));
    mCommandRank = static_cast<UIText*>(find("SoldierPage.CommandRank", UITypeText));
    mCommandProgressLarge =
        static_cast<UIProgressbar*>(find("SoldierPage.CommandProgressLarge", UITypeProgressbar));
    mCommandProgressSmall =
        static_cast<UIProgressbar*>(find("SoldierPage.CommandProgressSmall", UITypeProgressbar));
    mCertificationPoints = static_cast<UIText*>(find("SoldierPage.CertificationPoints", UITypeText));
    mGriefPoints = static_cast<UIText*>(find("SoldierPage.GriefPoints", UITypeText));
    // Slots count from 0 in the code and from 1 in the page: slot 0 binds Implant1,
    // Implant1Progress and Implant1Check.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const std::string number = std::to_string(i + 1);
        mImplantGrids[i] = static_cast<UIGrid*>(find("SoldierPage.Implant" + number, UITypeGrid));
        mImplantProgress[i] =
            static_cast<UIProgressbar*>(find("SoldierPage.Implant" + number + "Progress", UITypeProgressbar));
        mImplantChecks[i] =
            static_cast<UICheckbox*>(find("SoldierPage.Implant" + number + "Check", UITypeCheckbox));
        if (mImplantProgress[i] != nullptr)
            mImplantProgress[i]->SetProgress(0.0f);
    }
    mCertificationPage = static_cast<UIPage*>(find("SoldierPage.CertificationPage", UITypePage));
    mCertificationsListbox =
        static_cast<UIListbox*>(find("SoldierPage.CertificationPage.CertificationsListbox", UITypeListbox));
    mStatsButton = static_cast<UIButton*>(find("SoldierPage.StatsButton", UITypeButton));
    mEventPage = static_cast<UIPage*>(find("EventPage", UITypePage));
    mEventListbox = static_cast<UIListbox*>(find("EventPage.EventListbox", UITypeListbox));
    mCompletedOn = static_cast<UICheckbox*>(find("EventPage.CompletedOn", UITypeCheckbox));
    mCompletedOff = static_cast<UICheckbox*>(find("EventPage.CompletedOff", UITypeCheckbox));

    // The widgets that report to this pane. ForgetWidgets builds the same list to unregister them,
    // so a change here must be made there too.
    std::vector<UIWidget*> callbacks{mCloseButton,  mHelpButton,        mSoldierTab,
                                     mEventTab,     mCertificationPage, mStatsButton,
                                     mEventListbox, mCompletedOn,       mCompletedOff};
    callbacks.insert(callbacks.end(), mImplantGrids.begin(), mImplantGrids.end());
    callbacks.insert(callbacks.end(), mImplantChecks.begin(), mImplantChecks.end());
    for (UIWidget* widget : callbacks)
        if (widget != nullptr)
            widget->AddCallback(this);
    if (mCertificationsListbox != nullptr)
        mCertificationsListbox->SetProperty("WantsInput", u"false");

    SelectPage(0);
    // The two filter boxes act as a pair of radio buttons. The checked one takes no input, so a
    // click cannot uncheck it and only the other can be pressed. The pane starts with the full
    // list, not the completed-only one.
    if (mCompletedOn != nullptr) {
        mCompletedOn->SetChecked(false);
        mCompletedOn->SetGetsInput(true);
    }
    if (mCompletedOff != nullptr) {
        mCompletedOff->SetChecked(true);
        mCompletedOff->SetGetsInput(false);
    }
    // Comes after the filter boxes are set because it reads mCompletedOn. It does nothing while no
    // avatar is observed.
    RefreshEvents();
    mShowsCursor = true;
    LoadLayout();
    return true;
}

// The layout is saved first, while the page and its widgets are still bound.
void HUDCharacterPane::Detach()
{
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDCharacterPane::ForgetWidgets()
{
    std::vector<UIWidget*> callbacks{mCloseButton,  mHelpButton,        mSoldierTab,
                                     mEventTab,     mCertificationPage, mStatsButton,
                                     mEventListbox, mCompletedOn,       mCompletedOff};
    callbacks.insert(callbacks.end(), mImplantGrids.begin(), mImplantGrids.end());
    callbacks.insert(callbacks.end(), mImplantChecks.begin(), mImplantChecks.end());
    for (UIWidget* widget : callbacks)
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mCharacterPage = nullptr;
    mCloseButton = mHelpButton = mStatsButton = nullptr;
    mSoldierTab = mEventTab = mCompletedOn = mCompletedOff = nullptr;
    mSoldierPage = mCertificationPage = mEventPage = nullptr;
    mCharacterName = mBattleRank = mCommandRank = mCertificationPoints = mGriefPoints = nullptr;
    mBattleProgressLarge = mBattleProgressSmall = mCommandProgressLarge = mCommandProgressSmall = nullptr;
    mImplantGrids = {};
    mImplantProgress = {};
    mImplantChecks = {};
    mCertificationsListbox = mEventListbox = nullptr;
    // A kind of -1 marks a slot without an implant. Resetting it here keeps OnMessage from
    // starting a drag with a shortcut left from the previous page.
    for (Avatar::Shortcut& shortcut : mImplantShortcuts)
        shortcut.kind = -1;
}

// Observation.

void HUDCharacterPane::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Only the page itself counts; a child widget being shown must not restart the observation.
    if (widget == nullptr || widget != mCharacterPage)
        return;
    mWatch.StartObservingAll();
    VorlaneGame* game = CurrentGame();
    // The avatar has to be set before the refreshes, since they all read it through
    // PlayerAvatar(). Events are followed only while the page is shown, so everything is redrawn
    // here to catch up on changes made while it was hidden.
    mWatch.ObserveAvatar(game != nullptr ? game->GetPlayerObject() : nullptr, kAvatarEvents);
    RefreshSoldier();
    RefreshImplants();
    RefreshCertifications();
    // The catalog is built before RefreshEvents, which lists its checklist.
    if (XpEventCatalog* catalog = Catalog())
        catalog->Build();
    RefreshEvents();
}

void HUDCharacterPane::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget == nullptr || widget != mCharacterPage)
        return;
    mWatch.StopObservingAll();
    mWatch.StopObservingAvatar();
}

// Works in two stages. The first switch handles events that change which object is watched, so
// they must not be filtered by the current avatar. The second handles changes to the watched
// avatar and redraws only the part each event touches.
void HUDCharacterPane::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        mWatch.ObserveAvatar(event.object, kAvatarEvents);
        RefreshSoldier();
        RefreshImplants();
        RefreshCertifications();
        RefreshEvents();
        return;
    case kEventObjectDeleted:
        // Ends the watch so the pane no longer follows a pointer to the deleted object. The
        // widgets keep their last values until the next refresh.
        if (event.object == mWatch.GetAvatar())
            mWatch.StopObservingAvatar();
        return;
    default:
        break;
    }
    // The separate null test matters because an event without an object would otherwise equal a
    // missing avatar and get through.
    if (event.object != mWatch.GetAvatar() || mWatch.GetAvatar() == nullptr)
        return;
    switch (event.id) {
    case kEventBattleExperienceChanged:
    case kEventBattleRankChanged:
    case kEventCertificationPointsSet:
    case kEventCommandExperienceChanged:
    case kEventCommandRankChanged:
    case kEventGriefPointsChanged:
    case kEventNameSet:
        RefreshSoldier();
        break;
    case kEventCertificationChanged:
        RefreshCertifications();
        break;
    case kEventFirstTimeEvent:
        RefreshEvents();
        break;
    case kEventImplantActiveChanged:
    case kEventImplantEnabledChanged:
        // These two ids are expected to arrive as ImplantEvent, which carries the slot; the cast
        // does not check it. The icon stays and only its state is redrawn.
        RefreshImplant(static_cast<const ImplantEvent&>(event).slot);
        break;
    case kEventImplantChanged:
        // The implant in a slot may be a different one now, so icons and drag shortcuts are
        // rebuilt, not just recoloured.
        RefreshImplants();
        break;
    case kEventImplantProbationChanged:
        // The slot is not read from this event, so the state of every slot is redrawn while the
        // icons are kept.
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            RefreshImplant(slot);
        break;
    default:
        break;
    }
}

// Widgets.

void HUDCharacterPane::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    HUD* hud = Owner();
    if (widget == mCloseButton) {
        if (hud != nullptr)
            hud->HideCharacterPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDCharacterPane", false);
    } else if (widget == mStatsButton) {
        if (hud != nullptr)
            hud->ShowStatisticsPane();
    }
}

void HUDCharacterPane::OnCheckboxChecked(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mSoldierTab)
        SelectPage(0);
    else if (widget == mEventTab)
        SelectPage(1);
}

void HUDCharacterPane::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCompletedOn || widget == mCompletedOff) {
        UICheckbox* pressed = static_cast<UICheckbox*>(widget);
        UICheckbox* other = widget == mCompletedOn ? mCompletedOff : mCompletedOn;
        // Checks the pressed box again even if the click has just cleared it, then locks it and
        // frees the other one. The list is rebuilt last because it reads the new state.
        pressed->SetChecked(true);
        pressed->SetGetsInput(false);
        if (other != nullptr) {
            other->SetChecked(false);
            other->SetGetsInput(true);
        }
        RefreshEvents();
        return;
    }
    const int32_t slot = SlotOfCheck(widget);
    VorlaneGame* game = CurrentGame();
    if (slot < 0 || game == nullptr)
        return;
    // The box already shows the state the player asked for, so a checked box means activate and an
    // unchecked one deactivate.
    UICheckbox* check = mImplantChecks[slot];
    // A refused request puts the switch back; the server's answer shows through the implant events.
    if (check->IsChecked()) {
        if (!game->ActivateImplant(slot))
            check->SetChecked(false);
    } else if (!game->DeactivateImplant(slot)) {
        check->SetChecked(true);
    }
}

int32_t HUDCharacterPane::SlotOfGrid(const UIWidget* widget) const
{
    // The null test on the widget keeps a null argument from matching a slot whose grid is
    // missing. A slot found here therefore has a grid that can be used without another check.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (widget != nullptr && widget == mImplantGrids[slot])
            return slot;
    return -1;
}

int32_t HUDCharacterPane::SlotOfCheck(const UIWidget* widget) const
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (widget != nullptr && widget == mImplantChecks[slot])
            return slot;
    return -1;
}

bool HUDCharacterPane::OnMessage(UIWidget* widget, const UIMessage& message)
{
    const int32_t slot = SlotOfGrid(widget);
    if (slot >= 0) {
        Avatar* avatar = PlayerAvatar();
        HUD* hud = Owner();
        HUDDragAndDropManager* drag = hud != nullptr ? hud->GetDragAndDrop() : nullptr;
        const ImplantSlots* implants = avatar != nullptr ? avatar->GetImplants() : nullptr;
        // A drag starts only on a left press over an implant that is not automatic, with nothing
        // else being dragged and a shortcut filled in by RefreshImplants.
        if (message.type == UIMessageLeftDown && implants != nullptr && drag != nullptr &&
            implants->GetImplantType(slot) != kNoImplant && !implants->IsAutomatic(slot) &&
            drag->GetDraggedObject() == nullptr && mImplantShortcuts[slot].kind != -1) {
            drag->ClearDrag();
            drag->StartShortcutDrag(mImplantShortcuts[slot]);
        }
        // Either button clears the grid's selection, whether or not a drag began, so a press never
        // leaves an icon selected. The message then goes on to the base class as usual.
        if (message.type == UIMessageLeftDown || message.type == UIMessageRightDown)
            mImplantGrids[slot]->ClearSelection();
    }
    return HUDWindow::OnMessage(widget, message);
}

void HUDCharacterPane::SelectPage(int32_t index)
{
    const std::array<UICheckbox*, 2> tabs{mSoldierTab, mEventTab};
    const std::array<UIPage*, 2> pages{mSoldierPage, mEventPage};
    for (int32_t i = 0; i < 2; ++i) {
        if (tabs[i] != nullptr) {
            // The open tab stops taking input, so a click cannot uncheck it and leave no tab
            // selected.
            tabs[i]->SetGetsInput(i != index);
            tabs[i]->SetChecked(i == index);
        }
        if (pages[i] != nullptr)
            pages[i]->SetVisible(i == index);
    }
}

// The soldier tab.

void HUDCharacterPane::RefreshSoldier()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr) {
        ClearSoldier();
        return;
    }
    SetText(mCharacterName, avatar->GetName());
    // The rank shown is worked out from the experience total, while the bars use the avatar's own
    // progress fraction within the rank. An experience event is thus enough to update both.
    SetText(mBattleRank, Unsigned(GetBattleRankFromExperience(avatar->GetBattleExperience())));
    ShowProgress(mBattleProgressLarge, mBattleProgressSmall, avatar->GetBattleRankProgress());
    SetText(mCommandRank, Unsigned(GetCommandRankFromExperience(avatar->GetCommandExperience())));
    ShowProgress(mCommandProgressLarge, mCommandProgressSmall, avatar->GetCommandRankProgress());
    SetText(mCertificationPoints, Wide(std::to_string(avatar->GetCertificationPoints())));
    // Shown as a whole number, so 12.6 appears as 13.
    SetText(mGriefPoints, Formatted("%.0f", avatar->GetGriefPoints()));
}

void HUDCharacterPane::ClearSoldier()
{
    for (UIText* text : {mCharacterName, mBattleRank, mCommandRank, mCertificationPoints, mGriefPoints})
        SetText(text, UIString());
    for (UIProgressbar* bar :
         {mBattleProgressLarge, mBattleProgressSmall, mCommandProgressLarge, mCommandProgressSmall})
        if (bar != nullptr)
            bar->SetProgress(0.0f);
}

void HUDCharacterPane::RefreshImplants()
{
    // Every slot is blanked first. Slots past the avatar's count, slots without an implant, and
    // the whole row when there is no avatar then end up empty without further handling.
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        mImplantShortcuts[slot].kind = -1;
        if (UIDataSource* icons =
                mImplantGrids[slot] != nullptr ? mImplantGrids[slot]->GetDataSource() : nullptr)
            icons->Clear();
        if (UICheckbox* check = mImplantChecks[slot]) {
            check->SetChecked(false);
            check->SetEnabled(false);
        }
    }
    Avatar* avatar = PlayerAvatar();
    const ImplantSlots* implants = avatar != nullptr ? avatar->GetImplants() : nullptr;
    if (implants == nullptr)
        return;
    // The count comes from the avatar, while the arrays hold kSlotCount entries, so it is capped
    // before being used as an index. The explicit type lets std::min compare the two as unsigned.
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(avatar->GetImplantSlotCount(), kSlotCount));
    for (int32_t slot = 0; slot < count; ++slot) {
        const int32_t type = implants->GetImplantType(slot);
        if (type == kNoImplant)
            continue;
        const std::string name = GetImplantNameByType(type).Text();
        Avatar::Shortcut& shortcut = mImplantShortcuts[slot];
        shortcut.slot = static_cast<uint32_t>(slot);
        // Kind 2 marks a shortcut to an implant, with its name in text1. Any value but -1 lets
        // OnMessage start a drag from the slot.
        shortcut.kind = 2;
        shortcut.text1 = name;
        shortcut.text2.clear();
        shortcut.text3.clear();
        if (UIDataSource* icons =
                mImplantGrids[slot] != nullptr ? mImplantGrids[slot]->GetDataSource() : nullptr) {
            auto* icon = new UIData;
            // The id is the slot number because RefreshImplant looks the icon up by it.
            icon->id = slot;
            icon->SetProperty("L", u"0,0");
            icon->SetProperty("E", u"1,1");
            icon->SetProperty("T", u"/Icons.shortcut");
            icon->SetProperty("guid", Wide(std::to_string(slot)));
            icon->SetProperty("name", Wide(name));
            icons->AddChild(icon);
        }
        // Has to follow AddChild, since it sets opacity and colour on the icon just added.
        RefreshImplant(slot);
    }
}

// Redraws the state of one slot: its switch, bar and icon look. It relies on the icon
// RefreshImplants added and skips that part if there is none. A slot without a switch widget is
// skipped entirely.
void HUDCharacterPane::RefreshImplant(int32_t slot)
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr || slot < 0 || slot >= kSlotCount || mImplantChecks[slot] == nullptr)
        return;
    const ImplantSlots* implants = avatar->GetImplants();
    const bool enabled = implants != nullptr && implants->IsSlotEnabled(slot);
    const bool active = implants != nullptr && implants->IsSlotActive(slot);
    mImplantChecks[slot]->SetEnabled(avatar->CanActivateImplant(slot, nullptr));
    mImplantChecks[slot]->SetChecked(active);
    // An enabled slot gets a full bar, and zeroing its timer keeps UpdateImplantTimers from
    // overwriting it. For a slot that is not enabled, the bar is left as it is.
    if (enabled) {
        if (mImplantProgress[slot] != nullptr)
            mImplantProgress[slot]->SetProgress(1.0f);
        mImplantTimerStart[slot] = mImplantTimerEnd[slot] = 0;
    }
    UIDataSource* icons = mImplantGrids[slot] != nullptr ? mImplantGrids[slot]->GetDataSource() : nullptr;
    if (UIData* icon = icons != nullptr ? icons->FindDataById(slot) : nullptr) {
        icon->SetProperty("opacity", Formatted("%f", enabled ? 1.0 : 0.5));
        UIString color;
        // An active, enabled implant gets kActiveColor at full opacity, an enabled idle one
        // kIdleColor at full opacity, and one not yet enabled kIdleColor at half.
        UIFormatColor(color, enabled && active ? kActiveColor : kIdleColor);
        icon->SetProperty("imagecolor", color);
    }
}

// Sets the bar and, below 1.0, starts a timer that UpdateImplantTimers carries on from that point.
// At 1.0 or more the timer fields are left untouched.
void HUDCharacterPane::SetImplantProgress(int32_t slot, float fraction, GameObject* avatar)
{
    if (slot < 0 || slot >= kSlotCount || mImplantProgress[slot] == nullptr)
        return;
    mImplantProgress[slot]->SetProgress(fraction);
    if (fraction >= 1.0f)
        return;
    // The type is checked before the cast because any game object may be passed. An object that is
    // null or not an avatar gives a span of 0.
    const ImplantSlots* implants = avatar != nullptr && avatar->IsKindOf(kGameObjectTypeAvatar)
                                       ? static_cast<Avatar*>(avatar)->GetImplants()
                                       : nullptr;
    const uint32_t span = implants != nullptr ? implants->GetInitDelay(slot) * 1000u : 0u;
    const uint32_t now = Now();
    // The start is moved back by the part already done. With a fraction of 0.25, a delay of 20 and
    // a clock at 100000, the span is 20000, the start 95000 and the end 115000.
    mImplantTimerStart[slot] = now - static_cast<uint32_t>(std::lround(fraction * static_cast<float>(span)));
    mImplantTimerEnd[slot] = mImplantTimerStart[slot] + span;
}

void HUDCharacterPane::UpdateImplantTimers(float /*seconds*/)
{
    const uint32_t now = Now();
    // Limits the redraw to once per kTimerUpdateMs. The unsigned difference stays correct when the
    // millisecond counter wraps around to 0.
    if (now - mImplantTimerLastUpdate <= kTimerUpdateMs)
        return;
    mImplantTimerLastUpdate = now;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // A start of 0 means no timer is running; RefreshImplant sets it once the slot is enabled.
        if (mImplantProgress[slot] == nullptr || mImplantTimerStart[slot] == 0)
            continue;
        const uint32_t span = mImplantTimerEnd[slot] - mImplantTimerStart[slot];
        // A start-up of no length waits at the cap for the slot to report enabled.
        const float done =
            span == 0 ? kTimerCap
                      : static_cast<float>(now - mImplantTimerStart[slot]) / static_cast<float>(span);
        // A start of 95000 with a span of 20000 gives 0.5 at 105000. The timer alone never passes
        // kTimerCap; the full bar comes from RefreshImplant when the slot is reported enabled.
        mImplantProgress[slot]->SetProgress(std::min(done, kTimerCap));
    }
}

// The lists.

void HUDCharacterPane::RefreshCertifications()
{
    UIDataSource* rows =
        mCertificationsListbox != nullptr ? mCertificationsListbox->GetDataSource() : nullptr;
    // Cleared before the other checks, so a missing avatar or certification set leaves an empty
    // list and not the previous one.
    if (rows != nullptr)
        rows->Clear();
    Avatar* avatar = PlayerAvatar();
    const CertificationSet* held = avatar != nullptr ? avatar->GetCertifications() : nullptr;
    HUD* hud = Owner();
    if (rows == nullptr || held == nullptr || hud == nullptr)
        return;
    struct Entry {
        int32_t category;
        UIString text;
    };
    std::vector<Entry> entries;
    for (InternedName name : held->GetNames())
        entries.push_back(
            {GetCertificationCategory(name), hud->Localize(GetCertificationTextKey(name, avatar->mEmpire))});
    // Sorting by category first puts each group in one run, which the single heading check below
    // depends on. Within a group the order is that of the localized text.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.category != b.category ? a.category < b.category : a.text < b.text;
    });
    int32_t headed = -1;
    for (const Entry& entry : entries) {
        // A heading is added when a new category from 0 to 3 begins. Categories -1, 0, 0, 2 give a
        // plain row, the weapons heading with two rows, then the vehicles heading with one.
        // Negative categories come before all headings, and those above 3 follow the last group
        // without one of their own.
        if (entry.category >= 0 && entry.category <= 3 && entry.category != headed) {
            headed = entry.category;
            rows->AddChild(Row(hud->Localize(kCategoryTitles[entry.category]), true));
        }
        rows->AddChild(Row(entry.text, false));
    }
    SetRowWidths(mCertificationsListbox);
}

void HUDCharacterPane::RefreshEvents()
{
    Avatar* avatar = PlayerAvatar();
    UIDataSource* rows = mEventListbox != nullptr ? mEventListbox->GetDataSource() : nullptr;
    HUD* hud = Owner();
    // Returns before clearing, so without an avatar the rows already listed stay.
    if (avatar == nullptr || rows == nullptr || hud == nullptr)
        return;
    rows->Clear();
    const bool completedOnly = mCompletedOn != nullptr && mCompletedOn->IsChecked();
    rows->AddChild(Row(hud->Localize(completedOnly ? "@FirstTimeEventListNotCompletedOn"
                                                   : "@FirstTimeEventListNotCompletedOff"),
                       true));
    if (const XpEventCatalog* catalog = Catalog()) {
        for (const auto& [event, checklist] : catalog->GetChecklist()) {
            const bool completed = !avatar->IsXpEventNew(event);
            // The completed-only filter drops unfinished events. With it off, finished and
            // unfinished events are both listed and told apart by IsChecked.
            if ((completedOnly && !completed) || !PassesMeleeFilter(event.Text(), avatar->mEmpire))
                continue;
            UIData* row = Row(hud->Localize(checklist.Text()), false);
            row->SetProperty("IsChecked", completed ? u"true" : u"false");
            const InternedName* message = catalog->FindMessage(event);
            // Keeps the key of the event's message on the row, for OnListboxDoubleClick to show
            // later. An event without a message gets a placeholder key, so each event row has this
            // property.
            row->SetProperty("EventSign",
                             Wide(message != nullptr ? message->Text() : "@XPMessageNotDefined"));
            rows->AddChild(row);
        }
    }
    SetRowWidths(mEventListbox);
}

// Copies the row template's width to each row as text. Refreshing a list creates new rows without
// a width, so this has to run after every rebuild as well as after a resize.
void HUDCharacterPane::SetRowWidths(UIListbox* list)
{
    UITemplate* rowTemplate = list != nullptr ? list->GetRowTemplate() : nullptr;
    UIDataSource* rows = list != nullptr ? list->GetDataSource() : nullptr;
    if (rowTemplate == nullptr || rows == nullptr)
        return;
    const UIString width = Wide(std::to_string(rowTemplate->GetSize().x));
    for (UIData* row : rows->GetItems())
        row->SetProperty("Width", width);
}

void HUDCharacterPane::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget == nullptr || widget != mEventListbox || mCompletedOn == nullptr || !mCompletedOn->IsChecked())
        return;
    UIData* selected = mEventListbox->GetSelectedData();
    HUD* hud = Owner();
    HUDExclamation* popup = hud != nullptr ? hud->GetExclamation() : nullptr;
    std::string key;
    // The heading row has no EventSign, so double-clicking it ends here.
    if (selected == nullptr || popup == nullptr || !selected->GetPropertyNarrow("EventSign", key))
        return;
    // A popup still open is closed before its text and hold time are replaced, then shown again
    // with the new message.
    popup->Close(true);
    popup->SetHelpText(InternedName(key.c_str()).Text());
    popup->SetHoldMs(kMessageHoldMs);
    popup->SetVisible(true);
}

void HUDCharacterPane::OnPagePacked(UIWidget* widget)
{
    HUDWindow::OnPagePacked(widget);
    if (widget == nullptr || widget != mCharacterPage)
        return;
    for (UIListbox* list : {mCertificationsListbox, mEventListbox}) {
        UITemplate* rowTemplate = list != nullptr ? list->GetRowTemplate() : nullptr;
        if (rowTemplate == nullptr)
            continue;
        // The order matters: the template takes the list's new width, SetRowWidths reads it from
        // the template, and the cache is cleared last so that rows laid out at the old width are
        // not used again.
        rowTemplate->SetSize({list->GetWidth(), rowTemplate->GetSize().y});
        SetRowWidths(list);
        list->ClearTemplateCache();
    }
}
