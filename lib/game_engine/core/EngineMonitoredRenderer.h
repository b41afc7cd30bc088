// The renderer's side of what the performance monitor switches and reads.
#pragma once

#include "game_engine/core/MonitoredRenderer.h"

// Forwards the layer switches to the renderer's debug flags, the mesh queue's switches and the renderer's
// screen-draw suppression, and reads the frame's triangles from the renderer and the live effects from the
// effect factory. Each call reaches whichever of them exists at the time.
class EngineMonitoredRenderer final : public MonitoredRenderer {
public:
    void SetDebugFlags(uint32_t flags) override;
    void ClearDebugFlags(uint32_t flags) override;
    void SetMeshRenderFlags(uint32_t flags) override;
    void ClearMeshRenderFlags(uint32_t flags) override;
    void SetScreenDrawSuppressed(bool suppressed) override;
    int GetFrameTriangleCount() override;
    int GetLiveEffectCount() override;
};
