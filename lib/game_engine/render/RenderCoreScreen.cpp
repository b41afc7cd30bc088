// The renderer's two-dimensional drawing: the flush of the sprite and screen pipelines and screen line
// strips.
#include "game_engine/render/RenderCore.h"

#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/SpritePipeline.h"
#include "platform/gfx/Device.h"

// Draws the two-dimensional layer on top of the scene. Queued sprites are flushed first and screen
// items second, both under one pushed state block that the closing pop takes off again. Screen
// line strips take the other path: they bind a material and go to the device at once, so they are
// not ordered with the queues.
void RenderCore::RenderPipelines()
{
    // Blend factors 5 and 6 are PushRenderState's own defaults; without their bits in the set mask
    // these arguments have no effect.
    PushRenderState(RS_ALPHA | RS_CULLNONE, RS_ZWRITE | RS_FOG | RS_LIGHTING | RS_CULLCW | RS_CULLCCW,
                    0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    // Sprite vertices are in world coordinates.
    SetWorldTransform(nullptr);
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (SpritePipeline* sprites = SpritePipeline::Get()) {
        if (monitor)
            monitor->StartTimer(PT_SPRITE);
        sprites->Flush();
        if (monitor)
            monitor->StopTimer(PT_SPRITE);
    }
    if (ScreenPipeline* screen = ScreenPipeline::Get()) {
        if (monitor)
            monitor->StartTimer(PT_SCREEN);
        screen->Flush();
        if (monitor)
            monitor->StopTimer(PT_SCREEN);
    }
    PopRenderState();
}

void RenderCore::DrawScreenLines(int count, const ScreenVertex* vertices)
{
    if (count < 2 || !vertices || screenDrawSuppressed || !m_device)
        return;
    if (!m_nullMaterial)
        if (MaterialFactory* materials = MaterialFactory::Get())
            m_nullMaterial = materials->GetMaterial(InternedName("null"));
    BindMaterial(m_nullMaterial, nullptr);
    m_device->SetVertexFormat(ScreenVertex::kFvf);
    // A strip of n vertices has n - 1 lines, so 4 vertices draw 3.
    m_device->DrawPrimitiveUP(platform::PrimitiveType::LineStrip, static_cast<uint32_t>(count - 1), vertices,
                              sizeof(ScreenVertex));
}
