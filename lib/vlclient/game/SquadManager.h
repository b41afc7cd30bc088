// The squad manager, as the world-server client hands it squad messages.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"

#include <cstdint>
#include <string>

class SquadMembershipResponseMessage;
class SquadMemberEventMessage;
class SquadStateMessage;
class SquadWaypointEventMessage;

class SquadManager {
public:
    virtual ~SquadManager() = default;
    // Made by the game controller: its start, frame and session reset.
    virtual bool Initialize() { return true; }
    virtual void Update(float /*seconds*/) {}
    virtual void Reset() {}
    // Resets the squad state shared by every session (the squad voice).
    virtual void ResetShared() {}
    virtual void HandleSquadReply(SquadMembershipResponseMessage& message) = 0; // type 112
    virtual void HandleSquadEvent(SquadMemberEventMessage& message) = 0;        // type 113
    virtual void HandleSquadState(SquadStateMessage& message) = 0;              // type 119
    virtual void HandleWaypointEvent(SquadWaypointEventMessage& message) = 0;   // type 132

    // One member of the player's squad as the squad list and the chat name it.
    struct Member {
        uint16_t guid = 0;
        UIString name;
    };
    // The member at the number (0..9); false when there is none.
    virtual bool GetMember(int32_t /*number*/, Member& /*out*/) { return false; }
    // A local squad waypoint of a kind (4 to 10, the server's notices of places) at a position of a zone.
    virtual void AddLocalWaypoint(int32_t /*kind*/, const Vector3d& /*position*/, int32_t /*zoneId*/) {}
    // The player's answer to a squad invitation: the membership request with action 1 (accept) or 2.
    virtual void AcceptInvitation() {}
    virtual void RejectInvitation() {}
    // Joins the squad's voice server and reports the outcome in the chat.
    virtual void ConnectVoice() {}

    // Squad voice hosting, asked for by the player's voice chat commands; each prints its own outcome.
    // Hosts the squad's voice server on this machine at the port.
    virtual void HostVoice(uint32_t /*port*/) {}
    // Names a voice server running elsewhere as the squad's host.
    virtual void HostRemoteVoice(const std::string& /*address*/, uint32_t /*port*/) {}
    // Ends the squad's voice hosting after the player's server was stopped.
    virtual void KillVoiceHost() {}
    // The server's voice host of the squad: the host's member slot (-1: the host is gone), address and port.
    virtual void HandleVoiceHostInfo(int32_t /*hostSlot*/, const std::string& /*address*/, int32_t /*port*/) {}
};
