// What the performance monitor asks of the renderer and the effect system: layer side effects and frame
// figures.
#pragma once

#include <cstdint>

// The engine wires this to its renderer, mesh renderer and effect factory at start-up. Without one the layer
// switches change only the monitor's mask and the frame figures are 0.
class MonitoredRenderer {
public:
    virtual ~MonitoredRenderer() = default;

    // The renderer's debug flag word.
    virtual void SetDebugFlags(uint32_t flags) = 0;
    virtual void ClearDebugFlags(uint32_t flags) = 0;
    // The mesh renderer's flag word.
    virtual void SetMeshRenderFlags(uint32_t flags) = 0;
    virtual void ClearMeshRenderFlags(uint32_t flags) = 0;
    // True stops the renderer's screen drawing.
    virtual void SetScreenDrawSuppressed(bool suppressed) = 0;

    // Triangles drawn in the frame, and the effects alive (all of the effect factory's instance lists).
    virtual int GetFrameTriangleCount() = 0;
    virtual int GetLiveEffectCount() = 0;
};
