// The registered sprite pipeline and the one the engine starts with.
#include "game_engine/render/SpritePipeline.h"

#include "game_engine/core/MyMem.h"

namespace {

SpritePipeline* g_instance = nullptr;

// The pipeline the engine runs with until sprite batches are built: no batch is ever active.
class EmptySpritePipeline final : public SpritePipeline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Spritepipeline;

    void Flush() override {}
};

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
    SpritePipeline* instance = memory ? memory->New<EmptySpritePipeline>() : nullptr;
    if (instance)
        Install(instance);
    return instance;
}
