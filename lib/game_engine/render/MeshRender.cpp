// The registered mesh draw queue, its overlay pass and the queue the engine starts with.
#include "game_engine/render/MeshRender.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"

namespace {

MeshRender* g_queue = nullptr;

// The queue the engine runs with until the mesh batches are built: nothing is ever queued in it, so its
// flushes draw nothing.
class EmptyMeshRender final : public MeshRender {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshrender;

    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
};

} // namespace

MeshRender* MeshRender::Get()
{
    return g_queue;
}

MeshRender* MeshRender::Install(MeshRender* queue)
{
    MeshRender* previous = g_queue;
    g_queue = queue;
    return previous;
}

MeshRender* MeshRender::Create()
{
    MyMem* memory = MyMem::Get();
    MeshRender* queue = memory ? memory->New<EmptyMeshRender>() : nullptr;
    if (queue)
        Install(queue);
    return queue;
}

void MeshRender::BeginOverlayPass(uint32_t colour)
{
    RenderCore* core = RenderCore::Get();
    if (core)
        core->SetWorldTransform(nullptr);
    overlayActive = 1;
    overlayOpen = 1;
    if (core)
        core->PushRenderState(RS_ALPHA | RS_ZBIAS | RS_LIGHTING | RS_TFACTOR, RS_ZWRITE | RS_ALPHATEST,
                              colour, 1024.0f, 1, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
}

void MeshRender::EndOverlayPass()
{
    Flush();
    if (RenderCore* core = RenderCore::Get())
        core->PopRenderState();
    overlayActive = 0;
    overlayOpen = 0;
}
