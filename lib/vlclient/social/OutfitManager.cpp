// The outfit manager: its lifetime, the frame, the player's requests, the standing queries and its chat
// lines.
#include "vlclient/social/OutfitManager.h"

#include "messages/OutfitMessages.h"
#include "ui/core/UIDataSource.h"
#include "utils/LogSink.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDSoldierManagement.h"
#include "vlclient/social/OutfitRankRules.h"
#include "vlclient/social/OutfitTextRules.h"
#include "vlclient/social/Squad.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadMember.h"

namespace {

// Ties the player's own outfit to the server, the squad and the panes. Requests are packed into
// messages that carry the player's character id and change nothing here; the held outfit changes
// when the server's messages reach the handlers. The frame compares pane visibility with the flags
// last sent, and redraws a dirty listing once no burst is running. Queries about rights in the
// held outfit hand the player's member id and rank to the rank rules.
OutfitManager* s_instance = nullptr;

} // namespace

OutfitManager* OutfitManager::Instance()
{
    return s_instance;
}

OutfitManager::OutfitManager(std::unique_ptr<OutfitManagerHost> host)
    : m_host(host != nullptr ? std::move(host) : CreateProgramOutfitManagerHost())
{
    // The first manager wins: one made while another lives is not reached through Instance(), and
    // its destructor leaves the pointer alone.
    if (s_instance == nullptr)
        s_instance = this;
}

OutfitManager::~OutfitManager()
{
    // Released while the registry base still exists, since an outfit leaves its registry when it
    // dies. The listing holds raw pointers owned by this manager, so it needs the explicit delete.
    m_outfit.reset();
    DeleteListing();
    if (s_instance == this)
        s_instance = nullptr;
}

bool OutfitManager::Initialize()
{
    OutfitRegistry::Initialize();
    m_memberSource = m_host->FindDataSource(kMemberListPath);
    m_creationSource = m_host->FindDataSource(kCreationListPath);
    m_titleSource = m_host->FindDataSource(kTitleListPath);
    m_listingSource = m_host->FindDataSource(kListingPath);
    for (UIDataSource* source : {m_memberSource, m_creationSource, m_titleSource, m_listingSource}) {
        if (source != nullptr)
            source->Clear();
    }
    // The indexes hold pointers to rows of the sources just cleared, so they are emptied along
    // with them.
    m_memberRows.clear();
    m_creationRows.clear();
    m_listingRows.clear();
    return true;
}

void OutfitManager::Update(float /*seconds*/)
{
    // Many adds and removes between two frames cost one compaction and one redraw. Compacting
    // comes first so that the redraw meets no empty slots.
    if (m_listingDirty && !m_receivingListing) {
        CompactListing();
        RefreshListing(false);
        m_listingDirty = false;
    }
    HUD* hud = m_host->GetHud();
    // Without a held outfit the panes count as closed: losing the outfit while one is open sends a
    // close, and gaining one sends an open.
    const bool panesOpen = m_outfit != nullptr && hud != nullptr &&
                           (hud->IsOutfitPaneVisible() || hud->IsOutfitCreationPaneVisible());
    if (panesOpen != m_lastPanesOpen) {
        m_lastPanesOpen = panesOpen;
        SendOutfitPanesOpen(panesOpen);
    }
    const bool listOpen = hud != nullptr && hud->IsOutfitListPaneVisible();
    if (listOpen != m_lastListPaneOpen) {
        m_lastListPaneOpen = listOpen;
        SendListPaneOpen(listOpen);
    }
}

void OutfitManager::Reset()
{
    DeleteOutfit();
    RefreshMemberList(false);
    RefreshCreationList(false);
}

void OutfitManager::DeleteOutfit()
{
    m_outfit.reset();
}

PlayerOutfit* OutfitManager::CreateOutfit(int32_t id)
{
    // The new outfit registers itself before the assignment destroys an older one, so callers drop
    // the old one first; otherwise both would exist for a moment.
    m_outfit = std::make_unique<PlayerOutfit>(this, id);
    // An outfit whose id did not take is still kept and returned, so callers get a non-null result
    // either way.
    if (m_outfit->GetId() != id)
        LogWrite(LOG_ERROR, "OutfitManager", "CreateOutfit", "Outfit %d is held without a registry entry",
                 id);
    return m_outfit.get();
}

void OutfitManager::DeleteAllMembers()
{
    if (m_outfit == nullptr)
        return;
    // The slot count does not shrink on the way, because a removed member only empties its slot.
    // Deleting the null of an empty slot does nothing.
    for (int32_t slot = 0; slot < m_outfit->GetSlotCount(); ++slot)
        delete m_outfit->GetMember(slot);
}

void OutfitManager::DeleteListing()
{
    for (OutfitListingEntry* entry : m_listingEntries)
        delete entry;
    // Vector and map point at the same entries, so neither may outlive the other's clearing.
    m_listingEntries.clear();
    m_listingById.clear();
}

void OutfitManager::CompactListing()
{
    // Closes the gaps in place and keeps the order. Writing during the loop is fine because kept
    // never passes the slot being read: A, null, B becomes A in slot 0 and B in slot 1.
    size_t kept = 0;
    for (OutfitListingEntry* entry : m_listingEntries) {
        if (entry == nullptr)
            continue;
        entry->slot = static_cast<int32_t>(kept);
        m_listingEntries[kept++] = entry;
    }
    // The tail still holds old copies of moved pointers; left in, an entry would be deleted twice
    // by DeleteListing.
    m_listingEntries.resize(kept);
}

int32_t OutfitManager::GetPlayerCharacterId()
{
    return m_host->GetPlayerCharacterId();
}

// Requests.

void OutfitManager::SendMembershipRequest(int32_t kind, int32_t target, const UIString& playerName,
                                          int32_t rank, const UIString& outfitName)
{
    // Fields that a kind has no use for travel as 0 or empty text.
    OutfitMembershipRequestMessage request;
    request.SetAction(kind);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    request.SetTargetId(static_cast<uint32_t>(target));
    request.SetPlayerName(playerName);
    // Keeps the rank within 0 to 7, the eight ranks of an outfit.
    request.SetRank(rank & 7);
    request.SetOutfitName(outfitName);
    // While there is no world client the request is dropped, not queued.
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::RequestCreate(const UIString& name, bool fromSquad)
{
    // Sent even when the cleaned name is too short: the server answers with its own refusal.
    UIString normalized;
    NormalizeOutfitName(name, normalized);
    SendMembershipRequest(fromSquad ? kRequestCreateFromSquad : kRequestCreate, 0, {}, 0, normalized);
}

void OutfitManager::RequestCreateFromPane(const UIString& name)
{
    RequestCreate(name, true);
}

void OutfitManager::RequestInvite(const UIString& name)
{
    SendMembershipRequest(kRequestInvite, 0, name);
}

void OutfitManager::AcceptInvitation()
{
    SendMembershipRequest(kRequestAccept, 0, {});
}

void OutfitManager::RejectInvitation()
{
    SendMembershipRequest(kRequestReject, 0, {});
}

void OutfitManager::CancelInvitation(int32_t memberId)
{
    SendMembershipRequest(kRequestCancel, memberId, {});
}

void OutfitManager::CancelInvitation(const UIString& name)
{
    SendMembershipRequest(kRequestCancel, 0, name);
}

void OutfitManager::CancelInvitation()
{
    // Neither an id nor a name is what makes this cover all invitations.
    SendMembershipRequest(kRequestCancel, 0, {});
}

void OutfitManager::Kick(int32_t memberId)
{
    SendMembershipRequest(kRequestKick, memberId, {});
}

void OutfitManager::Kick(const UIString& name)
{
    SendMembershipRequest(kRequestKick, 0, name);
}

void OutfitManager::Leave()
{
    // Leaving is a kick aimed at the player's own character id. The answer then names him as both
    // parties, which HandleResponseKind uses to print nothing.
    SendMembershipRequest(kRequestKick, GetPlayerCharacterId(), {});
}

void OutfitManager::SetMemberRank(int32_t memberId, int32_t rank)
{
    SendMembershipRequest(kRequestSetRank, memberId, {}, rank);
}

// The held outfit keeps its old message until a state event brings the new one.
void OutfitManager::SetMessageOfTheDay(const UIString& text)
{
    OutfitRequestMessage request;
    request.SetAction(kRequestMessageOfTheDay);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    UIString normalized;
    NormalizeMessageOfTheDay(text, normalized);
    request.SetMessage(normalized);
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::SetTitles(const std::array<UIString, Outfit::kRankCount>& titles)
{
    OutfitRequestMessage request;
    request.SetAction(kRequestTitles);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    OutfitRankTitles normalized;
    // All eight titles travel together, each cleaned on its own, so a caller that changes one must
    // pass the other seven as well.
    for (size_t rank = 0; rank < titles.size(); ++rank)
        NormalizeOutfitTitle(titles[rank], normalized[rank]);
    request.SetRankTitles(normalized);
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::SetDecal(int32_t decal)
{
    OutfitRequestMessage request;
    request.SetAction(kRequestDecal);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    // Only the low eight bits are sent, in line with the one-byte decal that Outfit stores.
    request.SetDecal(decal & 0xff);
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::SendOutfitPanesOpen(bool open)
{
    OutfitRequestMessage request;
    request.SetAction(kRequestPanesOpen);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    request.SetOpen(open);
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::SendListPaneOpen(bool open)
{
    OutfitRequestMessage request;
    request.SetAction(kRequestListPaneOpen);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    request.SetOpen(open);
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void OutfitManager::CancelCreation()
{
    if (m_outfit == nullptr)
        return;
    if (!IsLeaderRank(m_outfit->GetPlayerRank())) {
        // An invitee can reject whether or not the outfit is created; leaving and cancelling apply
        // only before that.
        if (!m_outfit->IsPlayerMember())
            RejectInvitation();
        else if (!m_outfit->IsCreated())
            Leave();
        return;
    }
    if (!m_outfit->IsCreated())
        CancelInvitation();
}

// Standing.

bool OutfitManager::HoldsJoinedOutfit() const
{
    // Callers test this first and then use m_outfit without a null check of their own, so the null
    // test has to stay part of it.
    return m_outfit != nullptr && m_outfit->IsCreated() && m_outfit->IsPlayerMember();
}

bool OutfitManager::IsOutfitMember()
{
    return HoldsJoinedOutfit();
}

bool OutfitManager::IsCreatingOutfit()
{
    // Also true for an invitee of an outfit that is already created, as long as he has not joined
    // it.
    return m_outfit != nullptr && !HoldsJoinedOutfit();
}

bool OutfitManager::CanCreateOutfit()
{
    if (m_outfit != nullptr)
        return false;
    SquadManager* squads = m_host->GetSquadManager();
    Squad* squad = squads != nullptr ? squads->GetSquad() : nullptr;
    // A squad can only have come from a manager, so squads is not null once squad has passed the
    // test.
    if (squad == nullptr || !squads->IsSquadMember())
        return false;
    const SquadMember* player = squad->FindMemberById(GetPlayerCharacterId());
    if (player == nullptr || !player->IsLeader() || player->GetOutfitId() != 0)
        return false;
    int32_t withoutOutfit = 0;
    // The player was just found to have no outfit and is counted too, hence more than one. A
    // leader with two squad mates, one of them in an outfit, counts 2 and may create; with both in
    // outfits he counts 1 and may not.
    for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
        const SquadMember* member = squad->GetMember(slot);
        if (member != nullptr && member->GetOutfitId() == 0)
            ++withoutOutfit;
    }
    return withoutOutfit > 1;
}

bool OutfitManager::CanInvite()
{
    return HoldsJoinedOutfit() && CanInviteToOutfit(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank());
}

bool OutfitManager::CanKick(const OutfitMember* member)
{
    return HoldsJoinedOutfit() && member != nullptr &&
           CanKickMember(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank(), member->GetId(),
                         member->GetRank());
}

bool OutfitManager::CanPromote(const OutfitMember* member)
{
    if (!HoldsJoinedOutfit() || member == nullptr || !member->HasAccepted())
        return false;
    // The member's present rank and lower ones are tried as well; a single rank that CanSetRank
    // allows is enough.
    for (int32_t rank = 0; rank < Outfit::kRankCount; ++rank) {
        if (CanSetRank(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank(), member->GetId(),
                       member->GetRank(), rank))
            return true;
    }
    return false;
}

bool OutfitManager::CanLeave()
{
    // Unlike the other rights, this one does not ask for a created and joined outfit, so the leave
    // rule also decides while the outfit is being founded.
    return m_outfit != nullptr && CanLeaveOutfit(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank());
}

bool OutfitManager::CanSetDecal()
{
    // The outfit's points enter this rule, so the answer can change while the player's rank stays
    // the same.
    return HoldsJoinedOutfit() &&
           CanSetOutfitDecal(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank(), m_outfit->GetPoints());
}

bool OutfitManager::CanEditTitles()
{
    return HoldsJoinedOutfit() &&
           CanEditOutfitTitles(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank());
}

bool OutfitManager::CanEditMessage()
{
    return HoldsJoinedOutfit() &&
           CanEditOutfitMessage(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank());
}

void OutfitManager::RefreshOutfitButton()
{
    HUD* hud = m_host->GetHud();
    // The bar is the program's button bar unless a HUD was made without one.
    if (auto* bar =
            dynamic_cast<HUDSoldierManagement*>(hud != nullptr ? hud->GetSoldierManagement() : nullptr))
        bar->RefreshStatsButton();
}

// Chat lines.

void OutfitManager::PrintText(const char* key)
{
    HUD* hud = m_host->GetHud();
    if (hud == nullptr || key == nullptr)
        return;
    // A key missing from the string table still prints, as "(key)".
    hud->PrintToChat(FormatTypedText(m_host->Localize(key), {}, kMessageTextUnits));
}

void OutfitManager::PrintText(const char* key, const UIString& name)
{
    HUD* hud = m_host->GetHud();
    if (hud == nullptr || key == nullptr)
        return;
    hud->PrintToChat(FormatTypedText(m_host->Localize(key), {TextArgument(name)}, kMessageTextUnits));
}
