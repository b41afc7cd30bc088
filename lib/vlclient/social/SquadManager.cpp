// The squad manager: its lifetime, the player's requests, the member lookups and its chat lines.
#include "vlclient/social/SquadManager.h"

#include "messages/SocialCommandMessages.h"
#include "utils/LogSink.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/OHI_UIOverlayObject.h"
#include "vlclient/social/ClientSquadFactory.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/SquadWaypoint.h"
#include "vlclient/social/WaypointKind.h"
#include "vlclient/social/WaypointSlot.h"
#include "vlengine/WaypointCommands.h"

namespace {

// Not an owning pointer. While it is set, a further manager leaves it alone; once cleared, only a
// manager constructed afterwards can take it.
SquadManager* s_instance = nullptr;

// The conversions a chat key may hold: "%%", and "%s" (with a flag and width) when a name is passed.
bool TakesOnlyTheName(std::u16string_view format, bool withName)
{
    // With a name, "%-12s" passes: the flag, the digits, then the "s". "%s %s" fails at the second
    // "%s", because the first has used up the name. "%d" and a lone "%" at the end fail either
    // way.
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != u'%')
            continue;
        // Steps off the percent sign; the loop's own increment later steps off the closing "%" or
        // "s".
        ++at;
        if (at < format.size() && format[at] == u'%')
            continue;
        if (at < format.size() && format[at] == u'-')
            ++at;
        while (at < format.size() && format[at] >= u'0' && format[at] <= u'9')
            ++at;
        if (at >= format.size() || format[at] != u's' || !withName)
            return false;
        withName = false; // one argument only
    }
    // A text with no "%s" also passes when a name is given, as the name may go unused.
    return true;
}

} // namespace

SquadManager* SquadManager::Instance()
{
    // Null before the first manager is built and after it is destroyed, so callers must test it.
    return s_instance;
}

SquadManager::SquadManager(std::unique_ptr<SquadManagerHost> host,
                           std::unique_ptr<ClientSquadFactory> factory)
    : m_host(host != nullptr ? std::move(host) : CreateProgramSquadManagerHost()),
      m_factory(factory != nullptr ? std::move(factory) : std::make_unique<ClientSquadFactory>())
{
    if (s_instance == nullptr)
        s_instance = this;
    // Needs m_factory, which the initialiser list has already filled. No squad is made here;
    // AddMember makes it when the first member arrives.
    m_registry = m_factory->CreateRegistry();
    // The array has twelve entries, so kCount must not exceed that, and each entry must be filled
    // because the destructor dereferences them untested.
    for (int32_t slot = 0; slot < WaypointKind::kCount; ++slot)
        m_waypointSlots[static_cast<size_t>(slot)] = std::make_unique<WaypointSlot>(slot);
    AttachVoice();
}

SquadManager::~SquadManager()
{
    // Voice goes first, while the squad and its members still exist for the voice code to look up.
    DetachVoice();
    for (std::unique_ptr<SquadWaypoint>& record : m_localWaypoints)
        record.reset();
    // The effects are removed by slot name, so this has to run while the slot objects are alive.
    // Without a world there is nothing to remove.
    if (WaypointCommands* effects = m_host->GetWaypointEffects()) {
        for (const std::unique_ptr<WaypointSlot>& slot : m_waypointSlots)
            effects->RemoveWaypoint(slot->GetName());
    }
    // The squad leaves the registry as it goes, so the registry deletes nothing twice.
    m_squad.reset();
    m_registry.reset();
    m_listSource = nullptr;
    // A second manager that never became the instance must not clear the pointer to the first.
    if (s_instance == this)
        s_instance = nullptr;
}

void SquadManager::BindSquadList()
{
    m_listSource = m_host->FindSquadList();
    RebuildSquadList();
}

void SquadManager::Update(float seconds)
{
    m_refreshTimer += seconds;
    if (m_refreshTimer >= kListRefreshSeconds) {
        // The timer restarts from zero and drops the overshoot. With frames of 0.15 s the rows
        // refresh at 0.30 s and 0.60 s, and a long frame causes one refresh, not several.
        m_refreshTimer = 0.0f;
        RefreshSquadListValues();
    }
    for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
        if (ClientSquadMember* member = GetMember(slot))
            member->UpdateMapMarkers();
    }
    PlaceWaypointIcons();
    UpdateWaypointEffects(false);
}

// Empties the model from the inside out: members, then the squad, then the waypoints, and the list
// rows last so that they are rebuilt from the emptied state.
void SquadManager::ResetSquad()
{
    if (m_squad != nullptr) {
        const int32_t player = GetPlayerCharacterId();
        for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
            ClientSquadMember* member = GetMember(slot);
            if (member == nullptr)
                continue;
            // The id has to be read before the member is deleted.
            if (member->GetId() == player)
                m_isMember = false;
            delete member;
        }
        // This count relies on each deleted member having left its squad's slots.
        if (m_squad->GetMemberCount() < 1)
            DeleteSquad();
    }
    // Runs without a squad too, since slots 4 and up are held by the manager. Passing true for
    // setHere keeps the player's own waypoints from being skipped as they would be for a server
    // copy.
    for (int32_t slot = 0; slot < WaypointKind::kCount; ++slot)
        RemoveWaypoint(slot, 0, true);
    RebuildSquadList();
}

// Requests.

void SquadManager::SendRequest(int32_t kind, int32_t target, const UIString& name)
{
    // The requester is always the local player. The target is given by id, or by name with id 0;
    // accept, reject and disband carry neither.
    SquadMembershipRequestMessage request;
    request.SetAction(kind);
    request.SetRequesterId(static_cast<uint32_t>(GetPlayerCharacterId()));
    request.SetTargetId(static_cast<uint32_t>(target));
    request.SetPlayerName(name);
    // Without a world connection the request is dropped, with no message to the player.
    if (VlComm* comm = m_host->GetComm())
        comm->SendMessage(request);
}

void SquadManager::InvitePlayer(int32_t characterId)
{
    SendRequest(kRequestInvite, characterId, {});
}

void SquadManager::InviteByName(const UIString& name)
{
    SendRequest(kRequestInvite, 0, name);
}

void SquadManager::AcceptInvitation()
{
    SendRequest(kRequestAccept, 0, {});
}

void SquadManager::RejectInvitation()
{
    SendRequest(kRequestReject, 0, {});
}

void SquadManager::CancelInvitationOf(const UIString& name)
{
    SendRequest(kRequestCancel, 0, name);
}

void SquadManager::CancelInvitation()
{
    SendRequest(kRequestCancel, 0, {});
}

void SquadManager::RemoveMember(int32_t characterId)
{
    SendRequest(kRequestRemove, characterId, {});
}

void SquadManager::RemoveByName(const UIString& name)
{
    if (ClientSquadMember* member = FindMemberByName(name))
        SendRequest(kRequestRemove, member->GetId(), {});
    else
        SendRequest(kRequestRemove, 0, name);
}

void SquadManager::PromoteMember(int32_t characterId)
{
    SendRequest(kRequestPromote, characterId, {});
}

void SquadManager::PromoteByName(const UIString& name)
{
    if (ClientSquadMember* member = FindMemberByName(name))
        SendRequest(kRequestPromote, member->GetId(), {});
    else
        SendRequest(kRequestPromote, 0, name);
}

void SquadManager::Disband()
{
    SendRequest(kRequestDisband, 0, {});
}

void SquadManager::Leave()
{
    // Leaving is a remove request aimed at the player's own id.
    SendRequest(kRequestRemove, GetPlayerCharacterId(), {});
}

// Members.

ClientSquadMember* SquadManager::FindMember(int32_t characterId) const
{
    return FindMemberInSlots(characterId);
}

ClientSquadMember* SquadManager::FindMemberInSlots(int32_t characterId) const
{
    // Every member of the manager's squad is made by its factory.
    return m_squad != nullptr ? static_cast<ClientSquadMember*>(m_squad->FindMemberById(characterId))
                              : nullptr;
}

ClientSquadMember* SquadManager::FindMemberByName(const UIString& name) const
{
    return m_squad != nullptr ? static_cast<ClientSquadMember*>(m_squad->FindMemberByName(name)) : nullptr;
}

ClientSquadMember* SquadManager::GetMember(int32_t slot) const
{
    return m_squad != nullptr ? static_cast<ClientSquadMember*>(m_squad->GetMember(slot)) : nullptr;
}

bool SquadManager::IsLeader(int32_t characterId) const
{
    const ClientSquadMember* member = FindMember(characterId);
    // An id that is not in the squad gives false, as does having no squad.
    return member != nullptr && member->GetSlot() == 0;
}

bool SquadManager::IsMember(int32_t characterId) const
{
    return FindMember(characterId) != nullptr;
}

bool SquadManager::IsLocalPlayerLeader()
{
    return IsLeader(GetPlayerCharacterId());
}

bool SquadManager::CollectMarkedMembers(std::vector<ClientSquadMember*>& out) const
{
    // Cleared before anything else, so a caller never keeps an old selection, even when the result
    // is false.
    out.clear();
    for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
        ClientSquadMember* member = GetMember(slot);
        OHI_UIOverlayObject* marker = member != nullptr ? member->GetMemberMarker() : nullptr;
        if (marker != nullptr && marker->IsSelected() && marker->IsShownInTree(true))
            out.push_back(member);
    }
    // True with an empty list means there is a squad but no member is marked.
    return m_squad != nullptr;
}

void SquadManager::UnmarkMemberIcons()
{
    for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
        ClientSquadMember* member = GetMember(slot);
        if (OHI_UIOverlayObject* marker = member != nullptr ? member->GetMemberMarker() : nullptr)
            marker->SetSelected(false);
    }
}

int32_t SquadManager::GetPlayerCharacterId()
{
    return m_host->GetPlayerCharacterId();
}

ClientSquadMember* SquadManager::AddMember(int32_t squadId, int32_t characterId)
{
    if (m_squad == nullptr)
        m_squad = m_factory->CreateSquad(m_registry.get(), squadId);
    // Only the low 16 bits are compared, so an event for squad 65541 (0x10005) matches a squad
    // with id 5. An event for another squad changes nothing.
    if (static_cast<uint16_t>(m_squad->GetId()) != static_cast<uint16_t>(squadId))
        return nullptr;
    std::unique_ptr<ClientSquadMember> member = m_factory->CreateMember();
    // The unique_ptr keeps the new member until the squad accepts it; releasing it any later would
    // leave two owners.
    if (m_squad->AddMember(member.get())) {
        ClientSquadMember* added = member.release(); // the squad owns it now
        added->SetCharacterId(characterId);
        if (characterId == GetPlayerCharacterId())
            m_isMember = true;
        return added;
    }
    member.reset();
    // A squad made above for this member must not stay behind empty, or GetSquad would report a
    // squad without members.
    if (m_squad->GetMemberCount() < 1)
        DeleteSquad();
    return nullptr;
}

void SquadManager::DeleteSquad()
{
    // The flag goes with the squad, since IsSquadMember reads it without looking at m_squad.
    m_squad.reset();
    m_isMember = false;
}

// Output.

void SquadManager::PrintMessage(const char* key)
{
    HUD* hud = m_host->GetHud();
    if (hud == nullptr || key == nullptr)
        return;
    const UIString format = m_host->Localize(key);
    // The text comes from the string table, so its conversions are checked before formatting: one
    // that asks for a value would have no argument behind it. Such a text is logged and printed
    // unformatted.
    if (!TakesOnlyTheName(format, false)) {
        LogWrite(LOG_ERROR, "SquadManager", "PrintMessage", "the text of %s asks for values it is not given",
                 key);
        hud->PrintToChat(format);
        return;
    }
    hud->PrintToChat(FormatTypedText(format, {}, kMessageTextUnits));
}

void SquadManager::PrintMessage(const char* key, const UIString& name)
{
    HUD* hud = m_host->GetHud();
    if (hud == nullptr || key == nullptr)
        return;
    const UIString format = m_host->Localize(key);
    // Same check as in the other overload, but one "%s" is allowed here because the name is its
    // only argument.
    if (!TakesOnlyTheName(format, true)) {
        LogWrite(LOG_ERROR, "SquadManager", "PrintMessage", "the text of %s asks for more than the name",
                 key);
        hud->PrintToChat(format);
        return;
    }
    hud->PrintToChat(FormatTypedText(format, {TextArgument(name)}, kMessageTextUnits));
}
