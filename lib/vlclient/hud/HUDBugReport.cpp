// The bug report form.
#include "vlclient/hud/HUDBugReport.h"

#include "game_objects/model/GameObject.h"
#include "ui/core/UIData.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/BugReportLists.h"

#include <cstdlib>

namespace {

// Both limits count UTF-16 units and are applied twice: Attach gives them to the text boxes as
// maximum lengths, and Submit cuts the trimmed text to them again before filling the record.
constexpr size_t kBriefUnits = 128;
constexpr size_t kDetailedUnits = 2048;

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\n' || unit == u'\t';
}

// Narrows a start/end pair from both sides and copies what lies between. For "  a b\n" start stops
// at 2 and end at 5, giving "a b" with the inner blank kept. In an empty or all-blank text the two
// meet, so the result is empty, which is how Validate and Submit detect a missing description.
UIString Trimmed(const UIString& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// Entry 0 of each list counts as no choice, as does a negative index. A box the page lacks returns
// false here, so Validate passes it, but ChosenCode gives -1 for it and Submit then refuses the
// report.
bool NoneChosen(const UIDropdownbox* box)
{
    return box != nullptr && box->GetSelectedItemIndex() < 1;
}

// The chosen item's property, read through the list's code; -1 without a chosen item.
int32_t ChosenCode(const UIDropdownbox* box, const char* property, int32_t (*code)(InternedName),
                   std::string* name = nullptr, UIData** chosen = nullptr)
{
    // Uses the same index test as NoneChosen, so an entry Validate turns down never yields a code
    // here.
    if (box == nullptr || box->GetSelectedItemIndex() < 1)
        return -1;
    UIData* item = box->GetSelectedData();
    std::string value;
    if (item == nullptr || !item->GetPropertyNarrow(property, value))
        return -1;
    // The optional outputs are written only once the property has been read; on the -1 returns
    // above they keep the caller's values, which is why Submit starts its item at null.
    if (name != nullptr)
        *name = value;
    if (chosen != nullptr)
        *chosen = item;
    return code(InternedName(value.c_str()));
}

// Parses the leading number of the box's text. Units outside ASCII become '?', where strtof stops,
// so "12" followed by an accented letter still reads as 12. Text that does not start with a number
// gives 0, as does a missing box.
float ReadFloat(const UITextbox* box)
{
    if (box == nullptr)
        return 0.0f;
    std::string narrow;
    for (char16_t unit : box->GetLocalText())
        narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return std::strtof(narrow.c_str(), nullptr);
}

} // namespace

HUDBugReport::HUDBugReport()
{
    mShowsCursor = true;
    mFocusFollowsPointer = true;
}

HUDBugReport::~HUDBugReport()
{
    // Takes this object off the widgets' callback lists before it goes away. After a Detach the
    // pointers are already null and this does nothing.
    ForgetWidgets();
}

bool HUDBugReport::Attach(UIPage* page)
{
    // Without a page nothing is bound and the call still reports success.
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mReportPage = page;
    // Looks each widget up by path and type. The rest of the class tests these pointers before
    // use, so a page without one of the widgets still works.
    const auto find = [page](const char* path, int type) { return page->GetObjectFromPath(path, type); };
    mCloseButton = static_cast<UIButton*>(find("CloseButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mOkButton = static_cast<UIButton*>(find("OkButton", UITypeButton));
    mCancelButton = static_cast<UIButton*>(find("CancelButton", UITypeButton));
    mBugType = static_cast<UIDropdownbox*>(find("BugTypeDropdown", UITypeDropdownbox));
    mRepeatable = static_cast<UIDropdownbox*>(find("RepeatableDropdown", UITypeDropdownbox));
    mCurrentLocation = static_cast<UICheckbox*>(find("CurrentLocationCheck", UITypeCheckbox));
    mOtherLocation = static_cast<UICheckbox*>(find("OtherLocationCheck", UITypeCheckbox));
    mLocationList = static_cast<UIDropdownbox*>(find("OtherLocationDropdown", UITypeDropdownbox));
    mLocationX = static_cast<UITextbox*>(find("OtherLocationX", UITypeTextbox));
    mLocationY = static_cast<UITextbox*>(find("OtherLocationY", UITypeTextbox));
    mLocationZ = static_cast<UITextbox*>(find("OtherLocationZ", UITypeTextbox));
    mBrief = static_cast<UITextbox*>(find("BriefDescription", UITypeTextbox));
    mDetailed = static_cast<UITextbox*>(find("DetailedDescription", UITypeTextbox));
    for (UIWidget* widget : std::initializer_list<UIWidget*>{
             mCloseButton, mHelpButton, mOkButton, mCancelButton, mBugType, mRepeatable, mCurrentLocation,
             mOtherLocation, mLocationList, mLocationX, mLocationY, mLocationZ, mBrief, mDetailed})
        if (widget != nullptr)
            widget->AddCallback(this);
    if (mBrief != nullptr)
        mBrief->SetMaxLength(static_cast<int32_t>(kBriefUnits));
    if (mDetailed != nullptr)
        mDetailed->SetMaxLength(static_cast<int32_t>(kDetailedUnits));
    // Has to follow the lookups, since Reset passes over null widgets and would leave the page's
    // own contents in place.
    Reset();
    // This mode holds until the form is first shown; OnShow then switches to taking input while
    // visible.
    mInputFlags = kInputWhileFocused;
    RefreshInputMode();
    mFocusFollowsPointer = true;
    mShowsCursor = true;
    LoadLayout();
    return true;
}

void HUDBugReport::ForgetWidgets()
{
    // This list mirrors the one in Attach. A widget added there must be added here too, or it
    // would keep a callback to this object after the form lets go of it.
    for (UIWidget* widget : std::initializer_list<UIWidget*>{
             mCloseButton, mHelpButton, mOkButton, mCancelButton, mBugType, mRepeatable, mCurrentLocation,
             mOtherLocation, mLocationList, mLocationX, mLocationY, mLocationZ, mBrief, mDetailed})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mCloseButton = mHelpButton = mOkButton = mCancelButton = nullptr;
    mBugType = mRepeatable = mLocationList = nullptr;
    mCurrentLocation = mOtherLocation = nullptr;
    mLocationX = mLocationY = mLocationZ = mBrief = mDetailed = nullptr;
    mReportPage = nullptr;
}

void HUDBugReport::Detach()
{
    // The layout is saved first, while the page is still bound, as the counterpart of LoadLayout
    // at the end of Attach.
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDBugReport::OnFocusChanged(bool focused)
{
    // Keyboard capture follows the window's focus, taken when it is gained and released when it is
    // lost.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(focused);
}

void HUDBugReport::Reset()
{
    for (UIDropdownbox* box : {mBugType, mRepeatable, mLocationList})
        if (box != nullptr) {
            // Index 0 is the entry that NoneChosen treats as no choice, so a freshly reset form
            // fails Validate at its first list.
            box->SetSelectedItemIndex(0);
            box->SetFocused(false);
        }
    // Clears both check boxes, leaves both clickable, and disables the place list and coordinates
    // until the other location is picked.
    SetLocationMode(kNoLocation);
    for (UITextbox* box : {mLocationX, mLocationY, mLocationZ, mBrief, mDetailed})
        if (box != nullptr)
            box->SetLocalText(UIString());
}

// Makes the two check boxes act as a pair of radio buttons: the mode decides both, so at most one
// is checked. The list and coordinate boxes accept input only in kOtherLocation. Their contents
// are not cleared, so switching to the current location and back keeps what was entered.
void HUDBugReport::SetLocationMode(int32_t mode)
{
    if (mCurrentLocation != nullptr) {
        mCurrentLocation->SetChecked(mode == kCurrentLocation);
        // A checked box cannot be unchecked by clicking it again.
        mCurrentLocation->SetGetsInput(mode != kCurrentLocation);
    }
    if (mOtherLocation != nullptr) {
        mOtherLocation->SetChecked(mode == kOtherLocation);
        mOtherLocation->SetGetsInput(mode != kOtherLocation);
    }
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mLocationList, mLocationX, mLocationY, mLocationZ})
        if (widget != nullptr) {
            widget->SetEnabled(mode == kOtherLocation);
            widget->SetGetsInput(mode == kOtherLocation);
        }
    for (UIDropdownbox* box : {mBugType, mRepeatable, mLocationList})
        if (box != nullptr)
            box->SetFocused(false);
}

void HUDBugReport::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Only the window's own page starts a new report; a show notice for another widget must not
    // wipe what the player has typed.
    if (widget != mPage || mPage == nullptr)
        return;
    // The form is emptied before the brief description takes the focus, so the player can type
    // into it at once.
    Reset();
    if (mBrief != nullptr)
        mBrief->SetFocus();
    mInputFlags = kInputWhileVisible;
    RefreshInputMode();
}

void HUDBugReport::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    // Clears the form on closing as well, whether the report was sent or cancelled.
    if (widget == mPage && mPage != nullptr)
        Reset();
}

void HUDBugReport::OnCheckboxSet(UIWidget* widget)
{
    // The null test matters because a check box the page lacks is a null field, which a null
    // widget would otherwise match.
    if (widget != nullptr && widget == mCurrentLocation)
        SetLocationMode(kCurrentLocation);
    else if (widget != nullptr && widget == mOtherLocation)
        SetLocationMode(kOtherLocation);
}

// Checks run in the order type, repeatability, location, brief, detailed, and stop at the first
// group that fails. The two description checks also move the focus to the empty box. Submit relies
// on none of this and tests its own results again.
bool HUDBugReport::Validate(std::string& errorKey)
{
    if (NoneChosen(mBugType)) {
        errorKey = "@Bug_Err_InvalidBugType";
        return false;
    }
    if (NoneChosen(mRepeatable)) {
        errorKey = "@Bug_Err_InvalidRepeatableOption";
        return false;
    }
    const bool current = mCurrentLocation != nullptr && mCurrentLocation->IsChecked();
    const bool other = mOtherLocation != nullptr && mOtherLocation->IsChecked();
    if (!current && !other) {
        errorKey = "@Bug_Err_LocationNotSpecified";
        return false;
    }
    // The list and coordinates count only when the other location is the one checked; the current
    // location needs no further input.
    if (other && !current) {
        bool failed = false;
        if (NoneChosen(mLocationList)) {
            errorKey = "@Bug_Err_InvalidLocation";
            failed = true;
        }
        for (UITextbox* box : {mLocationX, mLocationY, mLocationZ})
            if (box != nullptr && Trimmed(box->GetLocalText()).empty()) {
                // The loop does not stop at the list's failure, so with no place chosen and a
                // blank coordinate the coordinate key is the one reported.
                errorKey = "@Bug_Err_InvalidLocationCoordinate";
                failed = true;
            }
        if (failed)
            return false;
    }
    if (mBrief != nullptr && Trimmed(mBrief->GetLocalText()).empty()) {
        errorKey = "@Bug_Err_InvalidBriefDescription";
        mBrief->SetFocus();
        return false;
    }
    if (mDetailed != nullptr && Trimmed(mDetailed->GetLocalText()).empty()) {
        errorKey = "@Bug_Err_InvalidDetailedDescription";
        mDetailed->SetFocus();
        return false;
    }
    return true;
}

// Builds the record from the widgets, using -1 as the mark for anything that could not be
// resolved, and tests for that mark once at the end. Nothing is sent until the type,
// repeatability, location and both descriptions have passed.
bool HUDBugReport::Submit()
{
    BugReportMessage::Record record;
    record.versionMajor = 0;
    record.versionMinor = 1;
    record.versionText = "May  1 2003";
    record.bugType = ChosenCode(mBugType, "TypeName", GetBugTypeCode);
    record.repeat = ChosenCode(mRepeatable, "RepeatName", GetBugRepeatableCode);
    record.location = -1;
    record.locationIndex = 0;
    if (mCurrentLocation != nullptr && mCurrentLocation->IsChecked()) {
        const int32_t zone = GetCurrentZoneValue();
        // Training kind 0 is an ordinary zone value, split into sanctuary (2), orbital station (1)
        // and the rest (0), with the zone as index. Kinds 1, 2 and 3 become locations 4, 5 and 3.
        // Another kind leaves location at -1, so the report is refused below.
        switch (ZoneTable::GetTrainingKind(zone)) {
        case 0:
            record.location = IsSanctuaryZone(zone) ? 2 : IsOrbitalStationZone(zone) ? 1 : 0;
            record.locationIndex = zone;
            break;
        case 1:
            record.location = 4;
            break;
        case 2:
            record.location = 5;
            break;
        case 3:
            record.location = 3;
            break;
        default:
            break;
        }
        // Without a player object the position is sent as a default-constructed vector and the
        // report still goes out.
        if (!GetPlayerPosition(record.position))
            record.position = MessageVector{};
    } else if (mOtherLocation != nullptr && mOtherLocation->IsChecked()) {
        UIData* item = nullptr;
        record.location = ChosenCode(mLocationList, "LocationName", GetBugLocationCode, nullptr, &item);
        switch (record.location) {
        // Location 0 needs a specific zone, named by the chosen item's ZoneName. A missing or
        // empty name, or one that gives no positive id, turns the location back to -1 so the
        // report is refused.
        case 0: {
            std::string zoneName;
            const int32_t id =
                item != nullptr && item->GetPropertyNarrow("ZoneName", zoneName) && !zoneName.empty()
                    ? ZoneTable::GetIdByName(zoneName.c_str())
                    : 0;
            if (id <= 0)
                record.location = -1;
            else
                record.locationIndex = id;
            break;
        }
        case 1:
        case 2:
            // Which sanctuary zone is meant depends on the player's empire, so the list item alone
            // cannot supply the index.
            record.locationIndex = GetEmpireSanctuaryZone(GetPlayerEmpire());
            break;
        case 3:
            // For the training places the index is the training kind, the reverse of the mapping
            // above: location 3 gives kind 3, 4 gives 1 and 5 gives 2.
            record.locationIndex = 3;
            break;
        case 4:
            record.locationIndex = 1;
            break;
        case 5:
            record.locationIndex = 2;
            break;
        default:
            break;
        }
        record.position = {ReadFloat(mLocationX), ReadFloat(mLocationY), ReadFloat(mLocationZ)};
    }
    const UIString brief = mBrief != nullptr ? Trimmed(mBrief->GetLocalText()) : UIString();
    const UIString detailed = mDetailed != nullptr ? Trimmed(mDetailed->GetLocalText()) : UIString();
    if (record.bugType == -1 || record.repeat == -1 || record.location == -1 || brief.empty() ||
        detailed.empty())
        return false;
    // Cutting after trimming means leading blanks do not use up the limit.
    record.summary = std::u16string(brief.substr(0, kBriefUnits));
    record.description = std::u16string(detailed.substr(0, kDetailedUnits));
    SendReport(record);
    return true;
}

void HUDBugReport::ShowError(const std::string& key)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowOKDialogNarrow(key);
}

void HUDBugReport::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCloseButton || widget == mCancelButton) {
        // Closing goes through the HUD when there is one; otherwise the window hides itself.
        if (HUD* hud = GetHUD())
            hud->HideBugReport();
        else
            Hide();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDBugReport", true);
    } else if (widget == mOkButton) {
        std::string errorKey;
        // Validate gives the player a specific message, while a refusal by Submit shows the
        // general one. In both cases the form stays open with its contents for correction, and it
        // closes only after Submit succeeds.
        if (!Validate(errorKey)) {
            ShowError(errorKey);
        } else if (Submit()) {
            if (HUD* hud = GetHUD())
                hud->HideBugReport();
            else
                Hide();
        } else {
            ShowError("@Bug_Err_UnexpectedError");
        }
    }
}

int32_t HUDBugReport::GetCurrentZoneValue()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetZoneId() : 0;
}

bool HUDBugReport::GetPlayerPosition(MessageVector& out)
{
    VorlaneGame* game = VorlaneGame::Get();
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    // The output is left untouched on failure, so the caller must supply its own fallback.
    if (player == nullptr)
        return false;
    out = {player->mPosition.x, player->mPosition.y, player->mPosition.z};
    return true;
}

int32_t HUDBugReport::GetPlayerEmpire()
{
    VorlaneGame* game = VorlaneGame::Get();
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    // -1 stands for no game or no player object.
    return player != nullptr ? player->mEmpire : -1;
}

void HUDBugReport::SendReport(const BugReportMessage::Record& record)
{
    VorlaneUI* ui = VorlaneUI::Get();
    // The connection is reached through the UI, so the null test on ui comes before GetVlComm is
    // called.
    if (VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr)
        comm->SendBugReport(record);
}
