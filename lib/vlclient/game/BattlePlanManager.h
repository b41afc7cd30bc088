// The battle-plan manager, as the world-server client hands it battle plans and the overhead map asks it
// whether plans may be drawn and shown.
#pragma once

#include <cstdint>

class BattlePlanMessage;

// The first manager made is the process-wide one the map window reaches; it stops being so when destroyed.
class BattlePlanManager {
public:
    BattlePlanManager()
    {
        if (sInstance == nullptr)
            sInstance = this;
    }
    virtual ~BattlePlanManager()
    {
        if (sInstance == this)
            sInstance = nullptr;
    }
    BattlePlanManager(const BattlePlanManager&) = delete;
    BattlePlanManager& operator=(const BattlePlanManager&) = delete;
    static BattlePlanManager* Instance() { return sInstance; }

    // Made by the game controller: its start, frame and session reset.
    virtual bool Initialize() { return true; }
    virtual void Update(float /*seconds*/) {}
    virtual void Reset() {}
    // A battle plan drawn by a squad member (type 178).
    virtual void HandleMessage(BattlePlanMessage& message) = 0;

    // The player may draw plans (a commander with editing switched on by the server).
    virtual bool CanEdit() { return false; }
    // Plans of other players may be shown.
    virtual bool IsViewEnabled() { return false; }
    // The drawing tool: 0 none, 1 draw, 2 erase, 3 text.
    virtual void SetTool(int32_t /*tool*/) {}
    virtual int32_t GetTool() { return 0; }

private:
    static inline BattlePlanManager* sInstance = nullptr;
};
