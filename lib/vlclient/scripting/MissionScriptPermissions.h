// The mission script engine's action locks and awaited use, as the offline game's use key consults them.
#pragma once

#include "vlclient/game/MissionPermissions.h"

// Answers from the engine (made on first use): a pair is permitted while the lock list holds it (names
// compare with case); the expected prompt and type are the awaited use kind and object type.
class MissionScriptPermissions final : public MissionPermissions {
public:
    // The program's one.
    static MissionScriptPermissions& Instance();

    bool IsPermitted(std::string_view key, int32_t value) override;
    int32_t GetExpectedPrompt() override;
    int32_t GetExpectedType() override;
    void ClearAwaitedUse() override;
};
