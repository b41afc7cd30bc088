// The registered sprite pipeline and the one the engine starts with.
#include "game_engine/render/SpritePipeline.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/EngineSpritePipeline.h"

namespace {

// A plain pointer without ownership: Install never deletes the pipeline it replaces but hands it
// back to the caller.
SpritePipeline* g_instance = nullptr;

} // namespace

SpritePipeline* SpritePipeline::Get()
{
    return g_instance;
}

SpritePipeline* SpritePipeline::Install(SpritePipeline* instance)
{
    SpritePipeline* previous = g_instance;
    g_instance = instance;
    return previous;
}

SpritePipeline* SpritePipeline::Create()
{
    MyMem* memory = MyMem::Get();
    SpritePipeline* instance = memory ? memory->New<EngineSpritePipeline>() : nullptr;
    // When there is no memory manager or the allocation fails, the pipeline registered before
    // stays in place.
    if (instance)
        Install(instance);
    return instance;
}
