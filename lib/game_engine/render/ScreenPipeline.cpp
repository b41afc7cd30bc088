// The registered screen pipeline and the one the engine starts with.
#include "game_engine/render/ScreenPipeline.h"

#include "game_engine/core/MyMem.h"

namespace {

ScreenPipeline* g_instance = nullptr;

// The pipeline the engine runs with until screen batches are built: no batch is ever active.
class EmptyScreenPipeline final : public ScreenPipeline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Screenpipeline;

    void Flush() override {}
};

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
    ScreenPipeline* instance = memory ? memory->New<EmptyScreenPipeline>() : nullptr;
    if (instance)
        Install(instance);
    return instance;
}
