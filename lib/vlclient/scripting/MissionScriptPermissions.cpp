// The mission script's permissions for the offline use key.
#include "vlclient/scripting/MissionScriptPermissions.h"

#include "vlclient/scripting/MissionScript.h"

#include <algorithm>

// Answers the use key's questions straight from the mission script engine and keeps no state of
// its own, so a changed lock or awaited use counts from the next call.
MissionScriptPermissions& MissionScriptPermissions::Instance()
{
    static MissionScriptPermissions permissions;
    return permissions;
}

bool MissionScriptPermissions::IsPermitted(std::string_view key, int32_t value)
{
    const MissionScript& engine = *MissionScript::Instance();
    // Asked first, so that the bypass permits every pair even with an empty lock list. Without it,
    // an empty list permits nothing.
    if (engine.IsActionLockBypassed())
        return true;
    return std::any_of(
        engine.actionLocks.begin(), engine.actionLocks.end(),
        [&](const MissionScript::ActionLock& lock) { return lock.name == key && lock.value == value; });
}

int32_t MissionScriptPermissions::GetExpectedPrompt()
{
    return MissionScript::Instance()->awaitedUseKind;
}

int32_t MissionScriptPermissions::GetExpectedType()
{
    return MissionScript::Instance()->awaitedUseType;
}

void MissionScriptPermissions::ClearAwaitedUse()
{
    MissionScript& engine = *MissionScript::Instance();
    engine.awaitedUseKind = 0;
    engine.awaitedUseType = 0;
}
