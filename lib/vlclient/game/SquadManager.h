// The squad manager, as the world-server client hands it squad messages.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"

#include <cstdint>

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
};
