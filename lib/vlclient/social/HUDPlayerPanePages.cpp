// The player pane's friends and squad pages: their button states, the add-friend dialog and the
// confirmations of a friend's removal, a promotion, a removal from the squad and leaving it.
#include "vlclient/social/HUDPlayerPane.h"

#include "game_objects/model/GameObject.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIListbox.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/SquadManager.h"

#include <cstdlib>
#include <string>

namespace {

// The flags of the shared dialogs: OK and Cancel; a text to type.
constexpr uint32_t kOKCancelDialog = 2;
constexpr uint32_t kTextDialog = 4;

// Null widgets are accepted here and in Show, so the update methods can run before the page's
// controls are bound.
void Enable(UIWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->SetEnabled(on);
}

void Show(UIWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->SetVisible(on);
}

// A decimal id as the squad rows write it; false for anything else.
bool ParseId(const UIString& text, int32_t& id)
{
    // Eleven characters is the length of the longest 32-bit value, "-2147483648".
    if (text.empty() || text.size() > 11)
        return false;
    std::string narrow;
    for (char16_t unit : text) {
        // Checked before narrowing, because the cast keeps just the low byte: U+0131 would
        // otherwise become 0x31, the digit 1.
        if (unit > 0x7f)
            return false;
        narrow.push_back(static_cast<char>(unit));
    }
    char* end = nullptr;
    const long value = std::strtol(narrow.c_str(), &end, 10);
    // Refuses text without digits, text with a rest such as "12x", where strtol stops at the x,
    // and values that a 64-bit long can hold but an int32_t cannot.
    if (end == narrow.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

} // namespace

// ---- the friends page
// --------------------------------------------------------------------------------------

void HUDPlayerPane::SetNoFriendsText()
{
    if (mNoFriendsText != nullptr)
        mNoFriendsText->SetVisible(mFriendSource == nullptr || mFriendSource->GetItems().empty());
}

void HUDPlayerPane::UpdateFriendButtons()
{
    Enable(mAddFriendButton, true);
    Enable(mMonitorFriendsButton, true);
    Enable(mDeleteFriendButton, mFriendListbox != nullptr && mFriendListbox->GetSelectedData() != nullptr);
}

void HUDPlayerPane::ShowFriendsPage()
{
    SetNoFriendsText();
    // The selection is cleared before the buttons are updated, so the page opens with its delete
    // button off.
    if (mFriendListbox != nullptr)
        mFriendListbox->SetSelectedIndex(-1);
    UpdateFriendButtons();
}

void HUDPlayerPane::OpenAddFriendDialog()
{
    if (!mAddFriendDialog.Show(kTextDialog, u"@AddNewFriendToFriendList"))
        return;
    // The cast gives null when the dialog has no input or one of another type. Both texts are
    // emptied because the shared dialog may still hold an earlier entry.
    if (auto* box = dynamic_cast<UITextbox*>(mAddFriendDialog.GetInput())) {
        box->SetText(UIString());
        box->SetLocalText(UIString());
        box->SetFocus();
    }
}

// Each kind has its own binding, so the answer to one question is not taken for another's. The
// dialog is first shown with the plain key; a name, if there is one, is then formatted into the
// text of the top dialog, which has to be open by that time.
void HUDPlayerPane::OpenConfirmation(Confirm kind, const char* key, const UIString* name)
{
    DialogBinding& binding = mConfirmations[static_cast<int>(kind)];
    const std::string narrow(key);
    if (!binding.Show(kOKCancelDialog, UIString(narrow.begin(), narrow.end())) || name == nullptr)
        return;
    // The name is the text's one argument, never part of its format.
    UIText* text = nullptr;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->GetTopDialog(nullptr, &text);
    if (text != nullptr)
        text->SetLocalText(FormatTypedText(Localize(key), {TextArgument(*name)}, kMessageTextUnits));
}

// This just asks; no friend is removed here. Without a selected, named row no dialog opens.
void HUDPlayerPane::ConfirmRemoveFriend()
{
    UIData* row = mFriendListbox != nullptr ? mFriendListbox->GetSelectedData() : nullptr;
    UIString name;
    if (row == nullptr || !row->GetProperty("Internationalize", name) || name.empty())
        return;
    OpenConfirmation(Confirm::RemoveFriend, "@ConfirmRemoveFriend", &name);
}

// ---- the squad page
// ----------------------------------------------------------------------------------------

bool HUDPlayerPane::SelectedMemberId(int32_t& id) const
{
    UIData* row = mSquadListbox != nullptr ? mSquadListbox->GetSelectedData() : nullptr;
    UIString text;
    // The id is held as text in the row, so a missing property and unreadable digits both end in
    // false.
    return row != nullptr && row->GetProperty("DatabaseID", text) && ParseId(text, id);
}

void HUDPlayerPane::UpdateSquadButtons()
{
    GameObject* player = GetPlayerObject();
    if (player == nullptr || !player->IsKindOf(kGameObjectTypeAvatar))
        return;
    SquadManager* squads = GetSquadManager();
    // inSquad implies a squad manager, so the conditions below that begin with inSquad may use the
    // pointer.
    const bool inSquad = squads != nullptr && squads->IsInSquad();
    const bool leader = inSquad && squads->IsLeader(squads->GetPlayerCharacterId());
    bool otherSelected = false;
    if (mSquadListbox != nullptr && mSquadListbox->GetSelectedData() != nullptr) {
        int32_t id = 0;
        // A row whose id cannot be read counts as another member's.
        otherSelected = !SelectedMemberId(id) || id != squads->GetPlayerCharacterId();
    }
    const bool hasHost = inSquad && squads->HasVoiceHost();
    const bool isHost = inSquad && squads->IsLocalPlayerVoiceHost();
    const bool inVoice = inSquad && squads->IsLocalPlayerInVoice();
    const bool hostingPending = squads != nullptr && squads->IsHostingPending();
    const bool joiningPending = squads != nullptr && squads->IsJoiningPending();
    Enable(mPromoteButton, leader && otherSelected);
    Enable(mKickButton, leader && otherSelected);
    Enable(mLeaveButton, inSquad);
    Enable(mMiniButton, inSquad);
    // Start and stop swap visibility on whether this player is the host. While another member
    // hosts, start stays visible but disabled. The join pair below works the same way, with the
    // extra need for a host to join.
    Enable(mVoiceHostStart, inSquad && !hasHost && !hostingPending);
    Show(mVoiceHostStart, !isHost);
    Enable(mVoiceHostStop, isHost);
    Show(mVoiceHostStop, isHost);
    Enable(mVoiceJoinStart, hasHost && !inVoice && !joiningPending);
    Show(mVoiceJoinStart, !inVoice);
    Enable(mVoiceJoinStop, inVoice);
    Show(mVoiceJoinStop, inVoice);
}

void HUDPlayerPane::ShowSquadPage()
{
    if (mSquadListbox != nullptr)
        mSquadListbox->SetSelectedIndex(-1);
    UpdateSquadButtons();
}

// Runs for the question and again for the action, because the selection, the leadership or the
// squad may have changed while the dialog was open. The outputs have meaning only when it returns
// true.
bool HUDPlayerPane::ChooseMember(int32_t& id, UIString& name)
{
    SquadManager* squads = GetSquadManager();
    GameObject* player = GetPlayerObject();
    if (squads == nullptr || !squads->IsInSquad() || player == nullptr ||
        !player->IsKindOf(kGameObjectTypeAvatar) || !squads->IsLeader(squads->GetPlayerCharacterId()))
        return false;
    // An unreadable id is refused here, although UpdateSquadButtons enables the buttons for such a
    // row. The player's own id is refused too; leaving has its own method.
    if (!SelectedMemberId(id) || id == squads->GetPlayerCharacterId())
        return false;
    const ClientSquadMember* member = squads->FindMember(id);
    if (member == nullptr)
        return false;
    name = member->GetName();
    return true;
}

// With ask set, this opens the question; without it, the promotion is carried out on the member
// selected at that moment, not on one remembered from the question.
void HUDPlayerPane::PromoteSelectedMember(bool ask)
{
    int32_t id = 0;
    UIString name;
    if (!ChooseMember(id, name))
        return;
    if (ask)
        OpenConfirmation(Confirm::Promote, "@ConfirmPromoteNewSquadLeader", &name);
    else
        GetSquadManager()->PromoteMember(id);
}

void HUDPlayerPane::KickSelectedMember(bool ask)
{
    int32_t id = 0;
    UIString name;
    if (!ChooseMember(id, name))
        return;
    // The same two steps as for a promotion: a question that names the member, then the removal
    // itself.
    if (ask)
        OpenConfirmation(Confirm::Kick, "@ConfirmKickSquadMember", &name);
    else
        GetSquadManager()->RemoveMember(id);
}

// Unlike a removal by the leader, this needs neither leadership nor a selected row. It removes the
// player's own id, and the question takes no name.
void HUDPlayerPane::LeaveSquad(bool ask)
{
    SquadManager* squads = GetSquadManager();
    GameObject* player = GetPlayerObject();
    if (squads == nullptr || !squads->IsInSquad() || player == nullptr ||
        !player->IsKindOf(kGameObjectTypeAvatar))
        return;
    if (ask)
        OpenConfirmation(Confirm::Leave, "@ConfirmLeaveSquad", nullptr);
    else
        squads->RemoveMember(squads->GetPlayerCharacterId());
}
