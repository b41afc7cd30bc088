// The outfit manager's handling of the server's outfit messages: membership answers, outfit events, member
// events, the player's standing and the listing of all outfits.
#include "vlclient/social/OutfitManager.h"

#include "messages/OutfitMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/HUDOutfitPane.h"

#include <algorithm>

namespace {

// The texts of the error codes 1 to 20; the name goes with 5 and 7.
constexpr const char* kErrorKeys[] = {
    "@OutfitError",
    "@OutfitErrorNotInitialized",
    "@OutfitErrorNoPlayer",
    "@OutfitErrorSamePlayer",
    "@OutfitErrorAlreadyInvited",
    "@OutfitErrorAlreadyCreatingOutfit",
    "@OutfitErrorAlreadyInOutfit",
    "@OutfitErrorDifferentEmpires",
    "@OutfitErrorNotInSameOutfit",
    "@OutfitErrorTooManyOutfits",
    "@OutfitErrorTooManyMembers",
    "@OutfitErrorNotOutfitLeader",
    "@OutfitErrorNotOutfitOfficer",
    "@OutfitErrorNotOutfitMember",
    "@OutfitErrorNotInvited",
    "@OutfitErrorNameIsInvalid",
    "@OutfitErrorNameAlreadyTaken",
    "@OutfitErrorNotSquadLeader",
    "@OutfitErrorNotEnoughSquadMembers",
    "@OutfitErrorSquadMembersInOutfit",
};

// Reasons of a rejected or cancelled invitation; 3 is reported by nothing.
constexpr int32_t kReasonTimedOut = 2;
constexpr int32_t kReasonSilent = 3;
constexpr int32_t kReasonDisconnected = 4;

// The key of a reason, or null for the silent one.
const char* ByReason(int32_t reason, const char* timedOut, const char* disconnected, const char* other)
{
    // An unknown reason falls back to the general text. Callers test the returned key, so null
    // prints nothing.
    switch (reason) {
    case kReasonTimedOut:
        return timedOut;
    case kReasonSilent:
        return nullptr;
    case kReasonDisconnected:
        return disconnected;
    default:
        return other;
    }
}

} // namespace

// The result code picks the path: 1 to 20 prints an error text and ends, 0 goes on to
// HandleResponseKind, and other codes are dropped without a line.
void OutfitManager::HandleMembershipResponse(OutfitMembershipResponseMessage& message)
{
    const int32_t code = message.GetResult();
    if (code >= 1 && code <= 20) {
        // The table starts at code 1, so code 5 reads index 4, "@OutfitErrorAlreadyInvited". The
        // range check above has to follow the table's length.
        const char* key = kErrorKeys[code - 1];
        if (code == 5 || code == 7)
            PrintText(key, message.GetName());
        else
            PrintText(key);
        return;
    }
    if (code == 0)
        HandleResponseKind(message);
}

// Both parties can get the same answer. The first id is the one who acted, the second the other
// side, and each gets wording for his part; a player who is neither gets no text.
void OutfitManager::HandleResponseKind(OutfitMembershipResponseMessage& message)
{
    const int32_t me = GetPlayerCharacterId();
    const bool actor = static_cast<int32_t>(message.GetFirstId()) == me;
    // When both ids are the player's, he counts as the actor alone.
    const bool other = !actor && static_cast<int32_t>(message.GetSecondId()) == me;
    const UIString& name = message.GetName();
    HUD* hud = m_host->GetHud();
    // These numbers are not the MembershipRequest kinds: an accepted invitation is 2 here, while
    // the request to accept is 3.
    switch (message.GetAction()) {
    case 0:
        if (hud != nullptr)
            hud->ShowOutfitCreationPane();
        break;
    case 1:
        if (actor)
            PrintText("@OutfitResponseLeaderInvited", name);
        else if (other && hud != nullptr)
            hud->ShowOutfitInvitation(name);
        break;
    case 2:
        if (actor) {
            if (hud != nullptr)
                hud->HideOutfitInvitation();
            PrintText("@OutfitResponseMemberAcceptedInvitation");
            m_host->TriggerXpEvent("xpe_join_outfit");
        } else if (other) {
            PrintText("@OutfitResponseLeaderAcceptedInvitation", name);
            m_host->TriggerXpEvent("xpe_form_outfit");
        }
        break;
    case 3:
        if (actor) {
            PrintText("@OutfitResponseMemberRejectedInvitation");
        } else if (other && m_outfit != nullptr) {
            // The key lives only inside the condition, so the silent reason skips the print. This
            // text also needs a held outfit, unlike the one for a cancelled invitation below.
            if (const char* key =
                    ByReason(message.GetReason(), "@OutfitResponseLeaderRejectedInvitationTimedOut",
                             "@OutfitResponseLeaderRejectedInvitationDisconnected",
                             "@OutfitResponseLeaderRejectedInvitation"))
                PrintText(key, name);
        }
        break;
    case 4:
        // A cancellation that names no second player prints nothing, not even for the actor.
        if (message.GetSecondId() == 0)
            break;
        if (actor) {
            if (m_outfit != nullptr)
                PrintText("@OutfitResponseLeaderCancelledInvitation", name);
        } else if (other) {
            if (const char* key =
                    ByReason(message.GetReason(), "@OutfitResponseMemberCancelledInvitationTimedOut",
                             "@OutfitResponseMemberCancelledInvitationDisconnected",
                             "@OutfitResponseMemberCancelledInvitation"))
                PrintText(key, name);
        }
        break;
    case 5:
        // A player who left (both ids his own) gets no text.
        if (actor && static_cast<int32_t>(message.GetSecondId()) != me)
            PrintText("@OutfitResponseLeaderKicked", name);
        else if (other)
            PrintText("@OutfitResponseMemberKicked", name);
        break;
    default:
        break;
    }
}

void OutfitManager::RefreshAllLists()
{
    RefreshMemberList(false);
    RefreshCreationList(false);
    RefreshTitleList();
}

// A full transfer runs from kBeginBatch through the member events to kEndBatch. In between,
// m_receivingState holds back the list refreshes, so the rows are brought up to date once at the
// end; a lone kState refreshes at once.
void OutfitManager::HandleOutfitEvent(OutfitEventMessage& message)
{
    const int32_t id = static_cast<int32_t>(message.GetOutfitId());
    switch (message.GetAction()) {
    case OutfitEventMessage::kBeginBatch:
        // Members go before the new ones arrive, so that one the server no longer sends does not
        // linger.
        DeleteAllMembers();
        m_receivingState = true;
        // The opening event carries the outfit's state as well, so it is applied like a lone
        // kState, only with the flag already set.
        [[fallthrough]];
    case OutfitEventMessage::kState: {
        // Another id means another outfit, which replaces the held one together with its members.
        // A mere change of id comes as kNewValue.
        if (m_outfit != nullptr && m_outfit->GetId() != id)
            DeleteOutfit();
        if (m_outfit == nullptr) {
            RefreshCreationList(true);
            // Gaining or losing the held outfit marks the listing for a redraw even though its
            // entries are the same.
            m_listingDirty = true;
            CreateOutfit(id);
        }
        m_outfit->SetName(message.GetOutfitName());
        m_outfit->SetMessageOfTheDay(message.GetMessageOfTheDay());
        m_outfit->SetPoints(message.GetPoints());
        m_outfit->SetDecal(static_cast<uint8_t>(message.GetDecal()));
        const OutfitRankTitles& titles = message.GetRankTitles();
        for (int32_t rank = 0; rank < Outfit::kRankCount; ++rank)
            m_outfit->SetTitle(rank, titles[static_cast<size_t>(rank)]);
        // Nothing turns the created flag off again, so an outfit stays created as long as this
        // object lives. The time left sets the deadline only before that.
        if (message.GetFormed())
            m_outfit->SetCreated();
        else
            m_outfit->SetCreationRemaining(message.GetFormationTimeLeft());
        m_outfit->SetFormationDate(message.GetOutfitValue());
        if (!m_receivingState)
            RefreshAllLists();
        // Runs during a batch too, as the button is not among the lists that kEndBatch refreshes.
        RefreshOutfitButton();
        break;
    }
    case OutfitEventMessage::kEndBatch:
        m_receivingState = false;
        RefreshAllLists();
        break;
    case OutfitEventMessage::kGone:
        // An event about another outfit must not take down the held one.
        if (m_outfit == nullptr || m_outfit->GetId() != id)
            break;
        if (HUD* hud = m_host->GetHud()) {
            hud->HideOutfitInvitation();
            hud->HideOutfitPane();
        }
        // Deleted before the refreshes, so that they run with no outfit held.
        DeleteOutfit();
        RefreshAllLists();
        m_listingDirty = true;
        RefreshOutfitButton();
        break;
    case OutfitEventMessage::kNewValue:
        // Renumbers the held outfit instead of replacing it. Later events have to carry the new
        // id, or they are taken for another outfit.
        if (m_outfit != nullptr && m_outfit->GetId() == id)
            m_outfit->ChangeId(static_cast<int32_t>(message.GetNewValue()));
        break;
    default:
        break;
    }
}

// A member event can come before its outfit's state. In that case a bare outfit with nothing but
// its id is made here, and a later kState finds it by that id and fills in the rest.
PlayerOutfitMember* OutfitManager::CreateMember(int32_t outfitId, int32_t memberId)
{
    if (m_outfit != nullptr && m_outfit->GetId() != outfitId)
        DeleteOutfit();
    if (m_outfit == nullptr)
        CreateOutfit(outfitId);
    auto* member = new PlayerOutfitMember;
    // The outfit takes ownership only when it accepts the member. One refused, for instance beyond
    // kMaxMemberSlots, still belongs to this method and is deleted here.
    if (!m_outfit->AddMember(member)) {
        delete member;
        return nullptr;
    }
    member->SetId(memberId);
    return member;
}

void OutfitManager::HandleMemberEvent(OutfitMemberEventMessage& message)
{
    const int32_t outfitId = static_cast<int32_t>(message.GetOutfitId());
    const int32_t memberId = static_cast<int32_t>(message.GetCharacterId());
    // Only a member of the held outfit is taken; another outfit's id replaces the held outfit.
    const bool sameOutfit = m_outfit != nullptr && m_outfit->GetId() == outfitId;
    // The downcast relies on CreateMember, which fills the held outfit with PlayerOutfitMember
    // objects; adding another kind of member would break it.
    auto* member = sameOutfit ? static_cast<PlayerOutfitMember*>(m_outfit->FindMember(memberId)) : nullptr;
    if (message.GetAction() == OutfitMemberEventMessage::kRemove) {
        if (member == nullptr)
            return;
        // Both row calls take the member itself, so they have to run before it is deleted.
        RefreshMemberRow(member, true);
        RefreshCreationRow(member, true);
        delete member;
        return;
    }
    if (message.GetAction() != OutfitMemberEventMessage::kAddOrUpdate)
        return;
    // New and known members share the path below, which overwrites name, points, acceptance,
    // inviter, rank and online state.
    if (member == nullptr)
        member = CreateMember(outfitId, memberId);
    if (member == nullptr)
        return;
    member->SetName(message.GetMemberName());
    member->SetPoints(message.GetPoints());
    member->SetAccepted(message.GetMember());
    // The inviter matters only while the invitation is open; it is 0 once the member has joined.
    member->SetInviter(message.GetMember() ? 0 : static_cast<int32_t>(message.GetInviterId()));
    member->SetRank(message.GetRank());
    // The message gives seconds since the member was last on, with 0 for online now, while the
    // member stores a point in time.
    if (const uint32_t seconds = message.GetLastOnline(); seconds != 0) {
        // A time before the calendar's start is kept as its first second, never as "online".
        const int64_t since = Timer::Instance()->GetCalendarTime() - int64_t(seconds);
        // With the calendar at 1000000, 3600 seconds give 996400; with it at 3000, the difference
        // of -600 becomes 1. Signed 64-bit arithmetic lets the value go below zero instead of
        // wrapping to a far future time.
        member->SetLastOnline(static_cast<uint32_t>(std::clamp<int64_t>(since, 1, UINT32_MAX)));
        member->SetOnline(false);
    } else {
        member->SetLastOnline(0);
        member->SetOnline(true);
    }
    // The fields are stored, but the rows wait for kEndBatch, which saves a row update for each
    // member of a large outfit.
    if (m_receivingState)
        return;
    RefreshMemberRow(member, false);
    RefreshCreationRow(member, false);
    HUD* hud = m_host->GetHud();
    HUDOutfitPane* pane = hud != nullptr ? hud->GetOutfitPane() : nullptr;
    // The title list is refreshed only when the changed member is the one selected in the pane.
    if (pane != nullptr && pane->GetSelectedMember() == member)
        RefreshTitleList();
}

void OutfitManager::HandleMemberUpdate(OutfitMemberUpdateMessage& message)
{
    // Unlike a member event, a standing for an outfit that is not held is dropped and creates
    // nothing.
    if (m_outfit == nullptr || m_outfit->GetId() != static_cast<int32_t>(message.GetOutfitId()))
        return;
    // These values feed the Can queries, which read the player's member id and rank from the
    // outfit.
    m_outfit->SetPlayerStanding(static_cast<int32_t>(message.GetCharacterId()), message.GetRank(),
                                message.GetMember());
    if (!m_receivingState)
        RefreshAllLists();
}

// Entries sit in a vector by slot and in a map by outfit id, and both must change together.
// Nothing is drawn here: changes set m_listingDirty, and Update redraws once no burst is running.
// Adds and removes after kListComplete take the same route.
void OutfitManager::HandleListEvent(OutfitListEventMessage& message)
{
    const int32_t id = static_cast<int32_t>(message.GetOutfitId());
    switch (message.GetAction()) {
    case OutfitListEventMessage::kBeginList:
        // Entries of an earlier transfer go at once, while Update leaves the listing alone until
        // kListComplete clears the flag.
        DeleteListing();
        m_receivingListing = true;
        break;
    case OutfitListEventMessage::kListComplete:
        m_receivingListing = false;
        m_listingDirty = true;
        break;
    case OutfitListEventMessage::kAddOrUpdate: {
        OutfitListingEntry* entry = nullptr;
        if (const auto found = m_listingById.find(id); found != m_listingById.end()) {
            entry = found->second;
        } else {
            // Emptied slots are reused before the listing grows past its limit.
            if (m_listingEntries.size() >= kMaxListingEntries)
                CompactListing();
            // Still full after compacting means 2500 real entries, so the outfit is dropped. With
            // three empty slots the listing shrinks to 2497, and the new entry takes slot 2497.
            if (m_listingEntries.size() >= kMaxListingEntries) {
                LogWrite(LOG_ERROR, "OutfitManager", "HandleListEvent",
                         "Dropped outfit %d: the listing holds %zu outfits", id, kMaxListingEntries);
                return;
            }
            entry = new OutfitListingEntry(id);
            // The size before push_back is the index at which the entry lands.
            entry->slot = static_cast<int32_t>(m_listingEntries.size());
            m_listingById[id] = entry;
            m_listingEntries.push_back(entry);
        }
        // A known outfit is overwritten in place and keeps its slot.
        entry->name = message.GetOutfitName();
        entry->leaderName = message.GetLeaderName();
        entry->memberCount = message.GetMemberCount();
        entry->points = message.GetPoints();
        m_listingDirty = true;
        break;
    }
    case OutfitListEventMessage::kRemove: {
        const auto found = m_listingById.find(id);
        if (found == m_listingById.end())
            break;
        OutfitListingEntry* entry = found->second;
        // The slot is emptied rather than erased, because erasing would shift later entries and
        // make their slot numbers wrong. CompactListing closes the gap and renumbers them.
        if (entry->slot >= 0 && static_cast<size_t>(entry->slot) < m_listingEntries.size())
            m_listingEntries[static_cast<size_t>(entry->slot)] = nullptr;
        entry->slot = -1;
        // The pointer was copied out of the map beforehand, so it can still be deleted after the
        // erase ends the iterator.
        m_listingById.erase(found);
        delete entry;
        m_listingDirty = true;
        break;
    }
    default:
        break;
    }
}
