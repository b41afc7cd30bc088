// The registered screen pipeline and the one the engine starts with.
#include "game_engine/render/ScreenPipeline.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/EngineScreenPipeline.h"

namespace {

// Holds the registered screen pipeline as a plain pointer: Create builds the engine's own, and
// Install swaps the pointer and returns the previous one without deleting it.
ScreenPipeline* g_instance = nullptr;

} // namespace

ScreenPipeline* ScreenPipeline::Get()
{
    return g_instance;
}

ScreenPipeline* ScreenPipeline::Install(ScreenPipeline* instance)
{
    ScreenPipeline* previous = g_instance;
    g_instance = instance;
    return previous;
}

ScreenPipeline* ScreenPipeline::Create()
{
    MyMem* memory = MyMem::Get();
    ScreenPipeline* instance = memory ? memory->New<EngineScreenPipeline>() : nullptr;
    // If allocation fails, the pipeline registered before stays in place.
    if (instance)
        Install(instance);
    return instance;
}
