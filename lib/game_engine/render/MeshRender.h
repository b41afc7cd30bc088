// The per-frame queue of mesh sections, as the renderer's scene and frame steps and the engine interface
// reach it.
#pragma once

#include <cstdint>

class CustomMaterial;
class DynamicMeshUnlitVertex;
class Light;
class Material;
class MeshSection;
struct Matrix;

// The one mesh draw queue registers itself here while it lives; without one the renderer's scene end has
// nothing to flush.
class MeshRender {
public:
    // Bits of switches.
    enum Switches : uint32_t {
        kAdmitLandingZone = 0x4, // sections of landing-zone materials are queued
        kSkipDeformed = 0x8,     // deformed sections are not drawn
    };

    virtual ~MeshRender() = default;

    // Draws the queued opaque, deformed and overlay work.
    virtual void Flush() = 0;
    // Draws the queued translucent work, farthest first.
    virtual void FlushSorted() = 0;
    // Starts the transient-matrix ring again; once per frame.
    virtual void ResetMatrixRing() = 0;
    // Zeroes the count of batches drawn this frame; once per frame.
    virtual void ResetBatchCounter() = 0;
    // Queues one section to draw with a transform (null: the identity), a material and an optional override,
    // by the material's render class: opaque work grouped by material, translucent work sorted farthest
    // first, blended work only during an overlay pass. Everything named must live until the flush.
    virtual void Queue(MeshSection* section, const Matrix* transform, Material* material,
                       CustomMaterial* override) = 0;
    // A deformed batch with a pending run, drawn with the opaque work; once per flush.
    virtual void RegisterDeformBatch(DynamicMeshUnlitVertex* batch) = 0;
    // Draws the pending run of every registered deformed batch now.
    virtual void FlushDeformBatches() = 0;
    // A matrix for this frame's queued work, untouched until the ring comes round again.
    virtual Matrix* NextMatrix() = 0;
    // An override record for this frame's queued work; the caller resets it before use.
    virtual CustomMaterial* NextCustomMaterial() = 0;

    // An overlay pass draws what is queued between its two calls blended over the scene: the world transform
    // becomes the identity, the overlay list opens and a blended state with the colour as texture factor is
    // pushed. The end flushes the opaque lists (the overlay list with them), pops the state and closes the
    // list.
    void BeginOverlayPass(uint32_t colour);
    void EndOverlayPass();

    // The registered queue, or null.
    static MeshRender* Get();
    // Registers a queue (null removes it); returns the previous one.
    static MeshRender* Install(MeshRender* queue);
    // Builds the engine's queue through the memory manager and registers it; engine start-up calls it once.
    static MeshRender* Create();

    uint32_t switches = 0;
    uint8_t overlayOpen = 0;   // the overlay list accepts entries
    uint8_t overlayActive = 0; // an overlay pass is in progress
    // The application's frame rate, kept for the statistics line.
    float frameRate = 0.0f;
    // Selects material variants and how many texture stages materials apply (2 for classes 0, 3 and 6).
    int32_t hardwareClass = 0;
    // The slot from which sections queued now read the light set they are drawn with; null for the default.
    Light** lightingSlot = nullptr;
};
