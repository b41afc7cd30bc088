// The certification terminal's pane: its texts, the countdown and the events that reload it.
#include "vlclient/terminals/HUDCertification.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIRectangle.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/vehicles/ClientTerminal.h"

#include <algorithm>
#include <cstdio>

namespace {

// Drives the certification pane from three sides: showing the page, events of the user and the
// frame's Update. They meet in Reload, which refills the list, selects the first real row and then
// redraws the buttons, description, points and countdown; the selection comes first because the
// description is built from it. The texts come from localized templates filled with certification
// names. Open enters the pane in the object manager's update set and Detach takes it out, so that
// no frame reaches a pane that is gone.
constexpr int32_t kCertificationUserEvents[] = {kEventObjectDeleted, kEventObjectDestroyed,
                                                kEventCertificationChanged, kEventNeutralizeTimerStarted,
                                                kEventCertificationPointsSet};
// What follows a warning: a line break, the text colour set back to white and another line break.
constexpr std::u16string_view kWarningEnd = u"\n\\#FFFFFF\n";

UIString CertWiden(std::string_view text)
{
    return UIString(text.begin(), text.end());
}

} // namespace

HUDCertification::HUDCertification(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services)
    : HUDBuySellPane(terminal, std::move(services), kPagePath, kHelpTopic)
{
}

HUDCertification::~HUDCertification()
{
    // A virtual call in a destructor runs this class's own version, so the pane leaves the update
    // set while its members still exist.
    Detach();
}

std::span<const int32_t> HUDCertification::UserEvents() const
{
    return kCertificationUserEvents;
}

bool HUDCertification::Open(const UIPoint& position)
{
    const bool opened = HUDBuySellPane::Open(position);
    ClientGameObjectManager* manager = mServices->GetObjectManager();
    // Joins only with a page bound and only once. The manager is remembered so that Detach leaves
    // the same set that was joined.
    if (GetPanePage() != nullptr && manager != nullptr && mUpdateSet == nullptr) {
        manager->AddUpdatable(this);
        mUpdateSet = manager;
    }
    return opened;
}

void HUDCertification::BindMore(UIPage& page)
{
    mUnlearnTime = static_cast<UIText*>(page.GetObjectFromPath("UnlearnTime", UITypeText));
    mUnlearnFrame = static_cast<UIRectangle*>(page.GetObjectFromPath("UnlearnRect", UITypeRectangle));
}

// With these null, UpdateUnlearnTime returns at once.
void HUDCertification::ForgetMore()
{
    mUnlearnTime = nullptr;
    mUnlearnFrame = nullptr;
}

void HUDCertification::Detach()
{
    // Clearing the pointer makes a second call harmless, which matters because the destructor
    // calls Detach again.
    if (mUpdateSet != nullptr) {
        mUpdateSet->RemoveUpdatable(this);
        mUpdateSet = nullptr;
    }
    HUDBuySellPane::Detach();
}

void HUDCertification::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != GetPanePage())
        return;
    StartUse();
    Reload();
    // Reload has just drawn the countdown, so the next step is measured from here.
    mLastStepMs = mServices->NowMilliseconds();
}

void HUDCertification::OnHide(UIWidget* widget)
{
    if (widget != nullptr && widget == GetPanePage())
        EndUse();
}

void HUDCertification::Reload()
{
    RefreshList();
    // Finds the first row that is not a heading, since a heading names no certification. With a
    // heading in row 0 and a certification in row 1 the result is 1; with no rows, or headings
    // only, it stays -1.
    int32_t first = -1;
    if (const UIDataSource* rows = mWidgets.unacquiredRows) {
        const auto& items = rows->GetItems();
        for (size_t row = 0; row < items.size() && first < 0; ++row) {
            std::string heading;
            if (!items[row]->GetPropertyNarrow(TerminalRowKeys::kIsHeading, heading) || heading != "true")
                first = static_cast<int32_t>(row);
        }
    }
    SelectRows(first);
    UpdateButtons();
    UpdateItemInfo();
    UpdateAvailableCurrency();
    UpdateUnlearnTime();
}

void HUDCertification::OnUserEvent(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventCertificationChanged:
    case kEventNeutralizeTimerStarted:
        Reload();
        break;
    // A change of points should not lose the user's place, but Reload moves the selection to the
    // first row. The list and index are therefore noted before it and set again after it. The
    // other events handled here keep the new selection.
    case kEventCertificationPointsSet: {
        UIListbox* lists[] = {mWidgets.unacquiredList, mWidgets.acquiredList};
        UIListbox* selected = nullptr;
        int32_t index = -1;
        // The unacquired list is looked at first and wins if both lists have a selection.
        for (UIListbox* list : lists) {
            if (list != nullptr && list->GetSelectedIndex() >= 0 && selected == nullptr) {
                selected = list;
                index = list->GetSelectedIndex();
            }
        }
        Reload();
        if (selected != nullptr)
            selected->SetSelectedIndex(index);
        break;
    }
    default:
        break;
    }
}

// Texts.

int32_t HUDCertification::TextEmpire() const
{
    // The empire of the terminal, not that of the user, picks the wording; without a terminal
    // object the neutral value is used.
    return TerminalObject() != nullptr ? TerminalObject()->mEmpire : GameObject::kEmpireNone;
}

UIString HUDCertification::GetCertificationText(const std::string& name)
{
    return Localize(GetCertificationTextKey(InternedName(name.c_str()), TextEmpire()));
}

UIString HUDCertification::GetCertificationDescription(const std::string& name)
{
    return Localize(GetCertificationDescriptionKey(InternedName(name.c_str()), TextEmpire()));
}

UIString HUDCertification::GetHasPrerequisiteText(const std::string& name)
{
    const Avatar* avatar = UserAvatar();
    const CertificationSet* held = avatar != nullptr ? avatar->GetCertifications() : nullptr;
    if (held == nullptr)
        return {};
    // Only the first missing prerequisite is named, even when several are missing. The result is
    // empty without a user, without a certification set or when nothing is missing.
    const std::vector<InternedName> missing = held->GetMissingPrerequisites(InternedName(name.c_str()));
    if (missing.empty())
        return {};
    return FormatTypedText(Localize("@CertificationHasPrerequisite"),
                           {TextArgument(GetCertificationText(missing.front().Text()))}, kMessageTextUnits);
}

UIString HUDCertification::GetIsPrerequisiteText(const std::string& name)
{
    const Avatar* avatar = UserAvatar();
    const CertificationSet* held = avatar != nullptr ? avatar->GetCertifications() : nullptr;
    if (held == nullptr)
        return {};
    // The counterpart of GetHasPrerequisiteText: it names the first certification that
    // GetDependents reports, and is empty when there is none.
    const std::vector<InternedName> dependents = held->GetDependents(InternedName(name.c_str()));
    if (dependents.empty())
        return {};
    return FormatTypedText(Localize("@CertificationIsPrerequisite"),
                           {TextArgument(GetCertificationText(dependents.front().Text()))}, kMessageTextUnits);
}

// Prerequisites are stored per certification, so the reverse question is answered by searching the
// prerequisites of each other certification. What the user holds plays no part.
UIString HUDCertification::GetPrerequisiteForText(const std::string& name)
{
    const InternedName certification(name.c_str());
    std::vector<InternedName> names;
    GetAllCertificationNames(names);
    UIString text;
    for (InternedName other : names) {
        if (other == certification)
            continue;
        const std::vector<InternedName>& prerequisites = GetPrerequisites(other);
        if (std::find(prerequisites.begin(), prerequisites.end(), certification) == prerequisites.end())
            continue;
        // The heading is added with the first match only, so a certification that no other needs
        // gives an empty text. Two matches give the heading and two indented lines.
        if (text.empty())
            text = u"\n\n" + Localize("@CertificationPrerequisiteMessage");
        text += u"\n  " + GetCertificationText(other.Text());
    }
    return text;
}

UIString HUDCertification::GetConfirmBuyText(const std::string& name)
{
    return FormatTypedText(Localize("@ConfirmBuyCertification"), {TextArgument(GetCertificationText(name))},
                           kMessageTextUnits);
}

UIString HUDCertification::GetConfirmSellText(const std::string& name)
{
    const Avatar* avatar = UserAvatar();
    // Dividing by 60.0 keeps the fraction: 90 minutes become 1.5 hours. Without a user it is 0.
    const double hours = avatar != nullptr ? avatar->GetNeutralizeMinutes() / 60.0 : 0.0;
    return FormatTypedText(Localize("@ConfirmNeutralizeCertification"),
                           {TextArgument(hours), TextArgument(GetCertificationText(name))}, kMessageTextUnits);
}

// For 3725 seconds hours is 1, minutes is 125 / 60 = 2 and 5 seconds remain, giving "1:02:05"; 125
// seconds give "2:05". The largest input, 4294967295, gives "1193046:28:15", which fits the
// buffer.
std::string HUDCertification::FormatCountdown(uint32_t seconds)
{
    const uint32_t hours = seconds / 3600;
    const uint32_t minutes = (seconds - hours * 3600) / 60;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", hours, minutes, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", minutes, seconds % 60);
    return text;
}

void HUDCertification::UpdateItemInfo()
{
    UIText* info = mWidgets.itemInfo;
    if (info == nullptr)
        return;
    UIString text;
    std::string name;
    bool held = false;
    const Avatar* avatar = UserAvatar();
    // In another mode, without a user or without a selection the text stays empty, and setting it
    // below clears the old one.
    if (GetMode() == 0 && avatar != nullptr && SelectedName(name, held)) {
        const InternedName certification(name.c_str());
        const CertificationSet* set = avatar->GetCertifications();
        // At most one warning is shown. For a held certification being permanent comes before
        // being needed by others; for one not held a missing prerequisite comes before a lack of
        // points. With a cost of 3, having 2 points warns and having 3 does not.
        if (held) {
            if (IsDefaultCertification(certification))
                text = Localize("@CertificationIsPermanent") + UIString(kWarningEnd);
            else if (set != nullptr && !set->HasNoDependents(certification))
                text = GetIsPrerequisiteText(name) + UIString(kWarningEnd);
        } else if (set != nullptr && !set->HasPrerequisitesFor(certification)) {
            text = GetHasPrerequisiteText(name) + UIString(kWarningEnd);
        } else if (avatar->GetCertificationPoints() < GetCertificationCost(certification)) {
            text = Localize("@CertificationNotEnoughPoints") + UIString(kWarningEnd);
        }
        text += GetCertificationDescription(name);
        text += GetPrerequisiteForText(name);
    }
    info->SetText(text);
    // Otherwise a shorter text could open at the scroll position left by a longer one.
    info->SetScrollLocation(UIPoint{0, 0});
}

void HUDCertification::UpdateAvailableCurrency()
{
    UIText* currency = mWidgets.currency;
    if (currency == nullptr)
        return;
    const Avatar* avatar = UserAvatar();
    // With nobody using the terminal the line is blank rather than showing zero points.
    if (GetTerminal() == nullptr || GetTerminal()->GetUser() == nullptr) {
        currency->SetLocalText(UIString());
        return;
    }
    // In modes other than 0 the line is still written, with 0 points.
    const int32_t points = GetMode() == 0 && avatar != nullptr ? avatar->GetCertificationPoints() : 0;
    currency->SetLocalText(
        FormatTypedText(Localize("@CertificationAvailableCredits"), {TextArgument(points)}, kMessageTextUnits));
}

void HUDCertification::UpdateUnlearnTime()
{
    if (mUnlearnTime == nullptr || mUnlearnFrame == nullptr)
        return;
    const Avatar* avatar = UserAvatar();
    const bool running = GetMode() == 0 && avatar != nullptr && avatar->IsNeutralizing();
    if (running) {
        const UIString countdown = CertWiden(FormatCountdown(avatar->GetNeutralizeRemaining()));
        mUnlearnTime->SetLocalText(FormatTypedText(Localize("@CertificationUnlearnTimeRemaining"),
                                                   {TextArgument(countdown)}, kMessageTextUnits));
    } else {
        mUnlearnTime->SetLocalText(UIString());
    }
    // Text and frame share one condition, so neither is left on the screen without the other.
    mUnlearnTime->SetVisible(running);
    mUnlearnFrame->SetVisible(running);
}

// Buying offline.

void HUDCertification::BuyOffline(const std::string& name)
{
    GameObject* player = mServices->GetPlayerObject();
    // The certification is added directly to the player's avatar. The type test must come before
    // the cast, as the player's object may be of another kind.
    if (player != nullptr && player->IsKindOf(kGameObjectTypeAvatar))
        static_cast<Avatar*>(player)->AddCertification(InternedName(name.c_str()));
}

// The frame.

void HUDCertification::Update(const Timer& /*timer*/)
{
    UpdateAt(mServices->NowMilliseconds());
}

void HUDCertification::UpdateAt(uint32_t nowMs)
{
    const Avatar* user = UserAvatar();
    const GameObject* terminal = TerminalObject();
    if (user == nullptr || terminal == nullptr)
        return;
    const Vector3d& a = terminal->mPosition;
    const Vector3d& b = user->mPosition;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Squared lengths are compared, which saves a square root. Offsets of 3 and 4 give 25, which
    // is not over the limit, so the panes stay open at exactly 5 units. Height counts as well.
    if (dx * dx + dy * dy + dz * dz > kMaxUseDistanceSquared) {
        CloseAllPanes();
        // Leave at once: no member of this pane is used after the panes have been closed.
        return;
    }
    // The distance test above runs on each call; only what follows is limited. The unsigned
    // difference stays right when the clock wraps, and 800 ms exactly is still too early.
    if (nowMs - mLastStepMs <= kStepMs)
        return;
    mLastStepMs = nowMs;
    if (user->IsNeutralizing()) {
        UpdateUnlearnTime();
        // Remembers that a countdown was seen running, so that its end causes one Reload and later
        // steps do nothing.
        mCountdownShown = true;
    } else if (mCountdownShown) {
        mCountdownShown = false;
        Reload();
    }
}
