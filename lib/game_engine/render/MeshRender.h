// The per-frame queue of mesh sections, as the renderer's scene and frame steps reach it.
#pragma once

// The one mesh draw queue registers itself here while it lives; without one the renderer's scene end has
// nothing to flush.
class MeshRender {
public:
    virtual ~MeshRender() = default;

    // Draws the queued opaque, deformed and overlay work.
    virtual void Flush() = 0;
    // Draws the queued translucent work, farthest first.
    virtual void FlushSorted() = 0;
    // Starts the transient-matrix ring again; once per frame.
    virtual void ResetMatrixRing() = 0;
    // Zeroes the count of batches drawn this frame; once per frame.
    virtual void ResetBatchCounter() = 0;

    // The registered queue, or null.
    static MeshRender* Get();
    // Registers a queue (null removes it); returns the previous one.
    static MeshRender* Install(MeshRender* queue);
};
