// The engine clock and frame number, read from the renderer.
#include "game_engine/anim/AnimationClock.h"

#include "game_engine/render/RenderCore.h"

float AnimationClockSeconds()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0f;
}

int32_t AnimationFrameNumber()
{
    return RenderCounters::frame;
}
