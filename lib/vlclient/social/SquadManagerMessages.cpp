// The squad manager's handling of the world server's squad replies, member events and member states.
#include "messages/SquadMessages.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/ClientSquadFactory.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"

#include <array>

namespace {

// The keys of the refusals, by result 1..11, and whether each names the player.
struct Refusal {
    const char* key;
    bool withName;
};
// A refusal is found by its position: result 4 reads index 3, "@SquadErrorAlreadyInvited", and
// prints the name with it. Inserting an entry shifts the text of each result behind it.
constexpr std::array<Refusal, 11> kRefusals = {{
    {"@SquadError", false},
    {"@SquadErrorNoPlayer", false},
    {"@SquadErrorSamePlayer", false},
    {"@SquadErrorAlreadyInvited", true},
    {"@SquadErrorAlreadyInSquad", true},
    {"@SquadErrorDifferentEmpires", false},
    {"@SquadErrorNotInSameSquad", false},
    {"@SquadErrorTooManySquads", false},
    {"@SquadErrorTooManyMembers", false},
    {"@SquadErrorNotSquadLeader", false},
    {"@SquadErrorNotInvited", false},
}};

// The key of a rejection or cancellation by its reason.
const char* ByReason(int32_t reason, const char* timedOut, const char* disconnected, const char* other)
{
    if (reason == SquadMembershipResponseMessage::kReasonTimedOut)
        return timedOut;
    if (reason == SquadMembershipResponseMessage::kReasonDisconnected)
        return disconnected;
    return other;
}

} // namespace

// No member is added or removed here: that happens when the member events reach HandleSquadEvent.
void SquadManager::HandleSquadReply(SquadMembershipResponseMessage& message)
{
    const int32_t result = message.GetError();
    // Keeps the index below inside the table: 0 is success, 1 to 11 are refusals, and other values
    // are dropped without a text.
    if (result < 0 || result > static_cast<int32_t>(kRefusals.size()))
        return;
    const UIString& name = message.GetName();
    if (result > 0) {
        const Refusal& refusal = kRefusals[result - 1];
        if (refusal.withName)
            PrintMessage(refusal.key, name);
        else
            PrintMessage(refusal.key);
        return;
    }
    const uint32_t me = static_cast<uint32_t>(GetPlayerCharacterId());
    const bool actor = me == message.GetActor();
    // A player who is both counts as the actor alone, so at most one of the two is true and a
    // self-removal ends in the actor's branch.
    const bool target = !actor && me == message.GetTarget();
    const int32_t reason = message.GetReason();
    HUD* hud = m_host->GetHud();
    auto hideInvitation = [hud] {
        if (hud != nullptr)
            hud->HideSquadInvitation();
    };
    switch (message.GetAction()) {
    case SquadMembershipResponseMessage::kInvite:
        if (actor)
            PrintMessage("@SquadResponseLeaderInvited", name);
        else if (target && hud != nullptr)
            hud->ShowSquadInvitation(name);
        break;
    // Here the actor is the invited player and the target the one who invited him; for an
    // invitation or a cancellation it is the other way round.
    case SquadMembershipResponseMessage::kAccept:
        if (actor) {
            PrintMessage("@SquadResponseMemberAcceptedInvitation");
            hideInvitation();
            m_host->TriggerXpEvent("xpe_join_squad");
        } else if (target) {
            PrintMessage("@SquadResponseLeaderAcceptedInvitation", name);
            m_host->TriggerXpEvent("xpe_form_squad");
        }
        break;
    case SquadMembershipResponseMessage::kReject:
        if (actor) {
            PrintMessage("@SquadResponseMemberRejectedInvitation");
            hideInvitation();
        } else if (target) {
            PrintMessage(ByReason(reason, "@SquadResponseLeaderRejectedInvitationTimedOut",
                                  "@SquadResponseLeaderRejectedInvitationDisconnected",
                                  "@SquadResponseLeaderRejectedInvitation"),
                         name);
        }
        break;
    case SquadMembershipResponseMessage::kCancel:
        // A cancellation that names no target is passed over, even for its actor.
        if (message.GetTarget() == 0)
            break;
        if (actor) {
            PrintMessage("@SquadResponseLeaderCancelledInvitation", name);
        } else if (target) {
            hideInvitation();
            PrintMessage(ByReason(reason, "@SquadResponseMemberCancelledInvitationTimedOut",
                                  "@SquadResponseMemberCancelledInvitationDisconnected",
                                  "@SquadResponseMemberCancelledInvitation"),
                         name);
        }
        break;
    case SquadMembershipResponseMessage::kKick:
        if (actor) {
            // A player who removed himself sees nothing here.
            if (me != message.GetTarget())
                PrintMessage("@SquadResponseLeaderKicked", name);
        } else if (target) {
            PrintMessage("@SquadResponseMemberKicked", name);
            hideInvitation();
        }
        break;
    // The target is not looked at: each receiver other than the actor reads the member's text and
    // loses an open invitation.
    case SquadMembershipResponseMessage::kDisband:
        if (actor) {
            PrintMessage("@SquadResponseLeaderDisbanded");
        } else {
            PrintMessage("@SquadResponseMemberDisbanded");
            hideInvitation();
        }
        break;
    default:
        break;
    }
}

void SquadManager::HandleSquadEvent(SquadMemberEventMessage& message)
{
    const int32_t kind = message.GetEvent();
    if (kind == SquadMemberEventMessage::kAdd) {
        HandleAdd(message);
        return;
    }
    // kAdd has been handled above, so the range left covers the kinds that need a member already
    // in a slot.
    if (kind < SquadMemberEventMessage::kAdd || kind > SquadMemberEventMessage::kChangeOutfitId)
        return;
    // An event for a character not in the slots has no effect; a change that comes before its
    // member's kAdd is not kept for later.
    ClientSquadMember* member = FindMemberInSlots(static_cast<int32_t>(message.GetCharacter()));
    if (member == nullptr)
        return;
    switch (kind) {
    case SquadMemberEventMessage::kDelete:
        HandleDelete(*member);
        break;
    case SquadMemberEventMessage::kPromote:
        HandlePromote(*member);
        break;
    case SquadMemberEventMessage::kChangeWing:
        member->SetWing(message.GetWing());
        RebuildSquadList();
        break;
    case SquadMemberEventMessage::kChangeZone:
        member->SetZone(message.GetZone());
        RebuildSquadList();
        break;
    case SquadMemberEventMessage::kChangeOutfitId:
        member->SetOutfitId(static_cast<int32_t>(message.GetOutfitId()));
        // No row property holds the outfit, so the list needs no rebuild.
        m_host->RefreshOutfitButton();
        break;
    default:
        break;
    }
}

void SquadManager::HandleAdd(SquadMemberEventMessage& message)
{
    const int32_t characterId = static_cast<int32_t>(message.GetCharacter());
    // A repeated add is ignored; it would otherwise set a known member's health and position back
    // to the starting values.
    if (FindMemberInSlots(characterId) != nullptr)
        return;
    ClientSquadMember* member = AddMember(message.GetSquad(), characterId);
    if (member == nullptr)
        return;
    member->SetName(message.GetName());
    // Set before the rebuild below, which finds members by slot.
    member->SetSlot(message.GetId());
    member->SetWing(message.GetWing());
    member->SetZone(message.GetZone());
    member->SetOutfitId(static_cast<int32_t>(message.GetOutfitId()));
    // No health or armour is read from the event: both start full and hold until HandleSquadState
    // delivers values for this member.
    member->SetHealth(SquadMember::kFullHealth);
    member->SetArmor(SquadMember::kFullHealth);
    member->SetPosition(0.0f, 0.0f, 0.0f);
    if (IsInSquad()) {
        if (characterId != GetPlayerCharacterId()) {
            PrintMessage("@SquadEventJoined", member->GetName());
        } else {
            PrintMessage("@SquadEventYouJoined");
            if (HUD* hud = m_host->GetHud())
                hud->SetSquadListVisible(true);
            // A player who enters as leader keeps the setting as it was.
            if (!member->IsLeader())
                m_host->SetLookingForSquad(false);
        }
    }
    RebuildSquadList();
    m_host->RefreshOutfitButton();
}

void SquadManager::HandleDelete(ClientSquadMember& member)
{
    const bool isPlayer = member.GetId() == GetPlayerCharacterId();
    // Whatever reads the member has to come before the delete below: its name for the text, and
    // DisconnectVoice, which looks up the player's own member.
    if (IsInSquad()) {
        if (!isPlayer) {
            PrintMessage("@SquadEventLeft", member.GetName());
        } else {
            // Leaves voice first when the player's member is connected.
            DisconnectVoice();
            PrintMessage("@SquadEventYouLeft");
            if (HUD* hud = m_host->GetHud())
                hud->SetSquadListVisible(false);
        }
    }
    if (member.GetSquad() == m_squad.get()) {
        if (isPlayer)
            m_isMember = false;
        delete &member; // leaves the squad
        // The count is taken after the member has left, so removing the last one ends the squad
        // too.
        if (m_squad->GetMemberCount() < 1)
            DeleteSquad();
    }
    RebuildSquadList();
    m_host->RefreshOutfitButton();
}

void SquadManager::HandlePromote(ClientSquadMember& member)
{
    if (IsInSquad()) {
        if (member.GetId() == GetPlayerCharacterId())
            PrintMessage("@SquadEventYouPromoted");
        else
            PrintMessage("@SquadEventPromoted", member.GetName());
    }
    // Slot 0 is walked first by RebuildSquadList, so the promoted member's row moves to the top
    // with a "MemberID" of 1.
    member.SetSlot(0);
    RebuildSquadList();
    m_host->RefreshOutfitButton();
}

void SquadManager::HandleSquadState(SquadStateMessage& message)
{
    // The message's squad is compared with the low 16 bits of the id: a squad 0x12345 answers to
    // 0x2345.
    if (m_squad == nullptr || static_cast<uint16_t>(m_squad->GetId()) != message.GetSquad())
        return;
    for (int32_t place = 0; place < message.GetCount(); ++place) {
        const SquadStateMessage::Member* entry = message.GetMember(place);
        if (entry == nullptr)
            continue;
        // Entries for characters not in the slots are skipped, and the rest still apply.
        ClientSquadMember* member = FindMemberInSlots(static_cast<int32_t>(entry->character));
        if (member == nullptr)
            continue;
        member->SetHealth(entry->health);
        member->SetArmor(entry->armor);
        member->SetPosition(entry->position.x, entry->position.y, entry->position.z);
        member->SetStatus(entry->valueA, entry->valueB, entry->waypoint,
                          {entry->waypointPosition.x, entry->waypointPosition.y, entry->waypointPosition.z});
    }
    // Once after all entries, and without a rebuild, as no one joined or left. Each call also runs
    // CountSpeaking for the members it finds, so calling it per entry would count several times.
    RefreshSquadListValues();
}
