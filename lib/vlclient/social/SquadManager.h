// The client's model of the player's squad: it mirrors the squad the world server keeps, sends the player's
// squad requests, turns the server's replies and member events into chat lines and fills the squad list
// rows. It also carries squad voice chat, as the voice client's listener.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"
#include "vlclient/social/ClientSquad.h"
#include "vlclient/social/ClientSquadFactory.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/VoiceEventListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SquadMemberEventMessage;
class SquadMembershipResponseMessage;
class SquadStateMessage;
class SquadWaypointEventMessage;
class OHI_UIOverlayObject;
class SquadWaypoint;
class UIData;
class UIDataSource;
class VoiceClient;

class SquadManager : public VoiceEventListener {
public:
    // The squad list refresh period, in seconds.
    static constexpr float kListRefreshSeconds = 0.2f;
    static constexpr const char* kSquadListPath = "/DataSources.SquadList";

    // The request kinds of the membership request (type 111).
    enum Request : int32_t {
        kRequestInvite = 0,
        kRequestAccept = 1,
        kRequestReject = 2,
        kRequestCancel = 3,
        kRequestRemove = 4,
        kRequestPromote = 5,
        kRequestDisband = 6,
    };

    // The process's manager: the first one made, until it is destroyed.
    static SquadManager* Instance();

    // Null host: the program's; null factory: the client records.
    explicit SquadManager(std::unique_ptr<SquadManagerHost> host = nullptr,
                          std::unique_ptr<ClientSquadFactory> factory = nullptr);
    ~SquadManager() override;
    SquadManager(const SquadManager&) = delete;
    SquadManager& operator=(const SquadManager&) = delete;

    // The game controller: finds the squad list data source and fills it; the frame; the world connection
    // closed (every member and the squad go, the rows are emptied).
    virtual void BindSquadList();
    virtual void Update(float seconds);
    virtual void ResetSquad();

    // The player's requests; each sends one membership request and changes nothing here.
    virtual void InvitePlayer(int32_t characterId);
    void InviteByName(const UIString& name);
    virtual void AcceptInvitation();
    virtual void RejectInvitation();
    void CancelInvitationOf(const UIString& name);
    void CancelInvitation();
    virtual void RemoveMember(int32_t characterId);
    // A member of the name in any letter case is named by id, else the server looks the name up.
    void RemoveByName(const UIString& name);
    void PromoteMember(int32_t characterId);
    void PromoteByName(const UIString& name);
    void Disband();
    void Leave();

    // The world server's squad messages.
    virtual void HandleSquadReply(SquadMembershipResponseMessage& message); // type 112
    virtual void HandleSquadEvent(SquadMemberEventMessage& message);        // type 113
    virtual void HandleSquadState(SquadStateMessage& message);              // type 119
    // Squad waypoints come with the waypoint slots; until then the event is ignored.
    virtual void HandleWaypointEvent(SquadWaypointEventMessage& /*message*/) {} // type 132
    // A local waypoint of a kind (4 to 10, the server's notices of places) at a position of a zone; placed
    // with the waypoint slots, until then ignored.
    virtual void AddLocalWaypoint(int32_t /*kind*/, const Vector3d& /*position*/, int32_t /*zoneId*/) {}
    // Waypoints, as the overhead map reaches them (the waypoint slots fill these in): the record of a slot
    // 0..11, the personal waypoint's marker, and clearing every waypoint highlight.
    virtual const SquadWaypoint* GetWaypoint(int32_t /*slot*/) { return nullptr; }
    virtual OHI_UIOverlayObject* GetPersonalWaypointIcon() { return nullptr; }
    virtual void UnmarkWaypointIcons() {}
    // Waypoints as the offline mission script sets and reads them (the waypoint slots fill these in): a slot
    // set with its place, zone and setter; the personal waypoint (slot 4) in the plane; a local waypoint of
    // slot 4 to 11; a local waypoint removed. The readers answer false with zeros while a slot is empty.
    virtual void SetWaypoint(int32_t /*slot*/, const Vector3d& /*position*/, int32_t /*zoneId*/,
                             uint32_t /*setter*/, bool /*setHere*/)
    {
    }
    virtual bool GetPersonalWaypoint(float& x, float& y, int32_t& zoneId)
    {
        x = y = 0.0f;
        zoneId = 0;
        return false;
    }
    virtual bool GetLocalWaypoint(int32_t /*slot*/, Vector3d& position, int32_t& zoneId)
    {
        position = {};
        zoneId = 0;
        return false;
    }
    virtual void RemoveLocalWaypoint(int32_t /*slot*/) {}
    // Waypoints as the overhead map places them (the waypoint slots fill these in): a squad slot 0..3 placed
    // or cleared for the squad (the leader only), a local slot 4..11 set, the first free squad slot and the
    // slot of the oldest squad waypoint (false: none).
    virtual void PlaceWaypoint(int32_t /*slot*/, int32_t /*zoneId*/, const Vector3d& /*position*/) {}
    virtual void ClearWaypoint(int32_t /*slot*/) {}
    virtual void SetLocalWaypoint(int32_t /*slot*/, const Vector3d& /*position*/, int32_t /*zoneId*/) {}
    virtual bool FindFreeSquadWaypointSlot(int32_t& slot)
    {
        slot = 0;
        return false;
    }
    virtual bool FindOldestSquadWaypointSlot(int32_t& slot)
    {
        slot = 0;
        return false;
    }

    // Members; each null (false) without a squad.
    ClientSquadMember* FindMember(int32_t characterId) const;
    ClientSquadMember* FindMemberByName(const UIString& name) const;
    // The member in slot 0..9.
    virtual ClientSquadMember* GetMember(int32_t slot) const;
    virtual bool IsLeader(int32_t characterId) const;
    virtual bool IsMember(int32_t characterId) const;
    bool IsLocalPlayerLeader();
    // The members whose overhead-map marker is marked and shown with all its parents, in slot order; false
    // without a squad.
    bool CollectMarkedMembers(std::vector<ClientSquadMember*>& out) const;
    void UnmarkMemberIcons();

    // The squad (null when none) and whether the player is one of its members.
    ClientSquad* GetSquad() const { return m_squad.get(); }
    bool IsSquadMember() const { return m_isMember; }
    bool IsInSquad() const { return m_squad != nullptr && m_isMember; }
    ClientSquadRegistry* GetRegistry() const { return m_registry.get(); }
    int32_t GetPlayerCharacterId();

    // The key's text with the name as its one string argument, at most 1,024 units, in the chat window. A
    // text asking for anything else prints as it stands.
    void PrintMessage(const char* key);
    void PrintMessage(const char* key, const UIString& name);

private:
    // A member for the event's squad in the first free slot, making the squad first; null for another
    // squad's id or a full squad.
    ClientSquadMember* AddMember(int32_t squadId, int32_t characterId);
    void DeleteSquad();
    ClientSquadMember* FindMemberInSlots(int32_t characterId) const;
    void SendRequest(int32_t kind, int32_t target, const UIString& name);
    // Rebuilds every row in slot order; refreshes the row values that differ.
    void RebuildSquadList();
    void RefreshSquadListValues();
    void FillRow(UIData& row, ClientSquadMember& member);
    void HandleAdd(SquadMemberEventMessage& message);
    void HandleDelete(ClientSquadMember& member);
    void HandlePromote(ClientSquadMember& member);

    std::unique_ptr<SquadManagerHost> m_host;
    std::unique_ptr<ClientSquadFactory> m_factory;
    std::unique_ptr<ClientSquadRegistry> m_registry;
    std::unique_ptr<ClientSquad> m_squad;
    bool m_isMember = false;
    UIDataSource* m_listSource = nullptr;
    float m_refreshTimer = 0.0f;

public:
    // ---- Squad voice ------------------------------------------------------------------------------
    // The voice share: host, kill, connect and disconnect, the server's voice host information and
    // instructions, the voice client's callbacks, each member's voice flags and the rows' voice status.
    // The player's requests (the voice chat commands, the player pane's buttons, the voice invitation); each
    // prints its outcome. Hosting starts the voice server here and asks the world server to name the player.
    virtual void HostVoice(uint32_t port);
    // Names a voice server running elsewhere (a dotted IPv4 address or a host name) as the squad's host.
    virtual void HostRemoteVoice(const std::string& address, uint32_t port);
    // Ends the player's own hosting: the server is stopped and the world server told.
    virtual void KillVoiceHost();
    // Joins the squad host's voice server under the player's name.
    virtual void ConnectVoice();
    // Leaves it, when the player's member is on it.
    virtual void DisconnectVoice();
    // The server's voice host of the squad: the host's member slot (-1: the host is gone), address and port.
    // A host at an address or port that is not well-formed is ignored.
    virtual void HandleVoiceHostInfo(int32_t hostSlot, const std::string& address, int32_t port);
    // The server's answers to the player's host request (generic actions 5 and 6): accepted, the player
    // joins the new server; refused, the server started for it stops.
    virtual void ReconnectVoice();
    virtual void StopVoiceServer();
    // The squad has a voice host; it is the player's member; the player's member is on the voice server.
    bool HasVoiceHost() const;
    bool IsLocalPlayerVoiceHost();
    bool IsLocalPlayerInVoice();
    // A host request is unanswered; a connection attempt is unreported (the player pane's buttons wait).
    bool IsHostingPending() const { return m_hostingPending; }
    bool IsJoiningPending() const { return m_joiningPending; }
    // Writes each row's "VoiceStatus" that differs.
    void RefreshVoiceStatus();
    void OnVoiceError(int code, const std::string& text) override;
    void OnVoiceConnected() override;
    void OnVoiceDisconnected() override;
    void OnLocalTalkStart() override;
    void OnLocalTalkStop() override;
    void OnRemoteConnected(const std::string& name) override;
    void OnRemoteDisconnected(const std::string& name) override;
    void OnRemoteTalkStart(const std::string& name) override;
    void OnRemoteTalkStop(const std::string& name) override;

private:
    // Registers with the host's voice client at construction and leaves it at destruction.
    void AttachVoice();
    void DetachVoice();
    // The member with the player's character id, or null.
    ClientSquadMember* GetPlayerMember();
    // The checks before a host request; each refusal prints its text.
    bool CanRequestVoiceHost();
    // The remote user's chat line and voice flag.
    void OnRemoteVoiceUser(const char* key, const std::string& name, bool connected);

    VoiceClient* m_voiceListenedTo = nullptr;
    bool m_hostingPending = false;
    bool m_joiningPending = false;
    // ---- end of squad voice -----------------------------------------------------------------------------
};
