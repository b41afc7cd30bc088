// The squad manager, as the world-server client hands it squad messages.
#pragma once

class SquadMembershipResponseMessage;
class SquadMemberEventMessage;
class SquadStateMessage;
class SquadWaypointEventMessage;

class SquadManager {
public:
    virtual ~SquadManager() = default;
    virtual void HandleSquadReply(SquadMembershipResponseMessage& message) = 0; // type 112
    virtual void HandleSquadEvent(SquadMemberEventMessage& message) = 0;        // type 113
    virtual void HandleSquadState(SquadStateMessage& message) = 0;              // type 119
    virtual void HandleWaypointEvent(SquadWaypointEventMessage& message) = 0;   // type 132
};
