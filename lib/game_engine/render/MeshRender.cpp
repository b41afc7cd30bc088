// The registered mesh draw queue, its overlay pass and the queue the engine starts with.
#include "game_engine/render/MeshRender.h"

#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/EngineMeshRender.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"

namespace {

// Holds the one registered mesh queue and brackets the overlay pass around it. Install only swaps
// the pointer and hands back the previous one. BeginOverlayPass and EndOverlayPass must be paired,
// since one pushes a render state that the other pops.
MeshRender* g_queue = nullptr;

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
    MeshRender* queue = memory ? memory->New<EngineMeshRender>() : nullptr;
    // Deformed sections are batched by material from now on.
    static DynamicMeshUnlitVertexMaker batchMaker;
    // The maker is a function static, so the installed pointer stays valid after this call
    // returns.
    DynamicBatchMaker::Install(&batchMaker);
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
    // The flush comes first, while the blended state is still pushed and the overlay list still
    // open.
    Flush();
    if (RenderCore* core = RenderCore::Get())
        core->PopRenderState();
    overlayActive = 0;
    overlayOpen = 0;
}
