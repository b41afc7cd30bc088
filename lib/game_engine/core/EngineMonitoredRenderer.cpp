// The performance monitor's link to the renderer, the mesh queue and the effect factory.
#include "game_engine/core/EngineMonitoredRenderer.h"

#include "game_engine/effects/EffectFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"

void EngineMonitoredRenderer::SetDebugFlags(uint32_t flags)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetRenderFlags(flags);
}

void EngineMonitoredRenderer::ClearDebugFlags(uint32_t flags)
{
    if (RenderCore* core = RenderCore::Get())
        core->ClearRenderFlags(flags);
}

void EngineMonitoredRenderer::SetMeshRenderFlags(uint32_t flags)
{
    if (MeshRender* queue = MeshRender::Get())
        queue->switches |= flags;
}

void EngineMonitoredRenderer::ClearMeshRenderFlags(uint32_t flags)
{
    if (MeshRender* queue = MeshRender::Get())
        queue->switches &= ~flags;
}

void EngineMonitoredRenderer::SetScreenDrawSuppressed(bool suppressed)
{
    if (RenderCore* core = RenderCore::Get())
        core->screenDrawSuppressed = suppressed ? 1 : 0;
}

int EngineMonitoredRenderer::GetFrameTriangleCount()
{
    // The monitor's frame step runs after the end of frame has moved the count to the previous frame's.
    return RenderCounters::previousPrimitives;
}

int EngineMonitoredRenderer::GetLiveEffectCount()
{
    const EffectFactory* effects = EffectFactory::Get();
    return effects ? effects->GetLiveEffectCount() : 0;
}
