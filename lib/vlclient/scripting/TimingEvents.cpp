// "$sync" and "$wait".
#include "vlclient/scripting/TimingEvents.h"

#include "vlclient/scripting/MissionScript.h"

// Paces a script through the engine's shared countdown: a wait sets it and finishes at once, and a
// sync then holds the walk until it reads 0.
bool SyncEvent::Update()
{
    return MissionScript::Instance()->countdownMs != 0;
}

void SyncEvent::Finish()
{
    MissionScript* engine = MissionScript::Instance();
    engine->FlushPending();
    engine->StopAllWinks();
}

std::string SyncEvent::Describe()
{
    return "Waiting On: ";
}

bool WaitEvent::Update()
{
    // Negative durations become 0, because a sync ends at exactly 0.
    MissionScript::Instance()->countdownMs = durationMs < 0 ? 0 : durationMs;
    return false;
}

std::string WaitEvent::Describe()
{
    return std::string(GetName().Text()) + " Wait Time: " + std::to_string(static_cast<uint32_t>(durationMs));
}
