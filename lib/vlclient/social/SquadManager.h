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

#include <array>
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
class UIImageStyle;
class WaypointSlot;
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
    // The leader's squad waypoint set or removed (type 132): for this squad only; slots 0..3 only.
    virtual void HandleWaypointEvent(SquadWaypointEventMessage& message);

    // ---- Waypoints (SquadManagerWaypoints.cpp) ----------------------------------------------------
    // Slots 0..3 are the squad's shared waypoints, 4 the personal one, 5..10 the help waypoints and 11 the
    // interior one; any other slot is ignored. The squad's records live in the squad, the others here.
    // The record of a slot (null: none).
    virtual const SquadWaypoint* GetWaypoint(int32_t slot);
    // Slot 4's icon while the personal waypoint exists, else null.
    virtual OHI_UIOverlayObject* GetPersonalWaypointIcon();
    // Clears the mark of the twelve icons.
    virtual void UnmarkWaypointIcons();
    // A slot set or removed with its setter; setHere false: the server's copy, which is ignored for the
    // player's own waypoint that this client set.
    virtual void SetWaypoint(int32_t slot, const Vector3d& position, int32_t zoneId, uint32_t setter,
                             bool setHere);
    virtual void RemoveWaypoint(int32_t slot, uint32_t setter, bool setHere);
    // The personal waypoint (slot 4) in the plane; a local waypoint of slot 4 to 11. False with zeros while
    // the slot is empty.
    virtual bool GetPersonalWaypoint(float& x, float& y, int32_t& zoneId);
    virtual bool GetLocalWaypoint(int32_t slot, Vector3d& position, int32_t& zoneId);
    // The overhead map and the game controller: a squad slot placed or cleared for the squad (the leader of
    // command rank 1 or more only; each sends the squad waypoint request), a local slot 4..11 set or removed.
    virtual void PlaceWaypoint(int32_t slot, int32_t zoneId, const Vector3d& position);
    virtual void ClearWaypoint(int32_t slot);
    virtual void SetLocalWaypoint(int32_t slot, const Vector3d& position, int32_t zoneId);
    virtual void RemoveLocalWaypoint(int32_t slot);
    // The first squad slot without a record; the slot of the oldest squad waypoint (order 0). False without
    // a squad, or when none is found.
    virtual bool FindFreeSquadWaypointSlot(int32_t& slot);
    virtual bool FindOldestSquadWaypointSlot(int32_t& slot);
    // The radar's: the number picture of a slot's kind (null past slot 11 or without the overhead map), its
    // map colour (white past slot 11).
    UIImageStyle* GetWaypointLabelImage(int32_t slot);
    uint32_t GetWaypointColour(int32_t slot) const { return GetWaypointColourOf(slot); }
    static uint32_t GetWaypointColourOf(int32_t slot);
    // The slot's map items (null past slot 11).
    const WaypointSlot* GetWaypointSlot(int32_t slot) const;
    // Every frame: the icons follow the records; the world effects of the current zone are renewed where a
    // slot changed, or all of them with force.
    void PlaceWaypointIcons();
    void UpdateWaypointEffects(bool force);
    // After the world's effects were all removed.
    void RefreshWaypointEffects() { UpdateWaypointEffects(true); }
    // ---- end of waypoints -------------------------------------------------------------------------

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
    // The twelve slots' items and the local records of slots 4..11 (index slot - 4).
    std::array<std::unique_ptr<WaypointSlot>, 12> m_waypointSlots;
    std::array<std::unique_ptr<SquadWaypoint>, 8> m_localWaypoints;
    // Whether the player may place the squad's waypoints: in the squad, its leader, command rank 1 or more.
    bool MayPlaceSquadWaypoints();
    void SendWaypointRequest(int32_t action, int32_t slot, int32_t zoneId, const Vector3d& position);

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
