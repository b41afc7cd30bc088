// The parts' default ray: the engine's immediate trace.
#include "vlclient/game/VorlaneGameParts.h"

#include "game_engine/core/Engine3d.h"

RaytraceTask* VorlaneGameParts::Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                                         int32_t flags)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->Raytrace(from, to, ignoreGuid, flags) : nullptr;
}
