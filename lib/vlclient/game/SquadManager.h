// The squad manager, as the world-server client hands it squad messages.
#pragma once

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
};
