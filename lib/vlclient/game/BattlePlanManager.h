// The battle-plan manager, as the world-server client hands it battle plans.
#pragma once

class BattlePlanMessage;

class BattlePlanManager {
public:
    virtual ~BattlePlanManager() = default;
    // Made by the game controller: its start, frame and session reset.
    virtual bool Initialize() { return true; }
    virtual void Update(float /*seconds*/) {}
    virtual void Reset() {}
    // A battle plan drawn by a squad member (type 178).
    virtual void HandleMessage(BattlePlanMessage& message) = 0;
};
