// The engine's per-frame draw queue of mesh sections: opaque work grouped by material, translucent work
// sorted by distance, the overlay list, the deformed batches to flush, and the rings of transient matrices
// and override records.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/MeshRenderEntry.h"

#include <cstdint>
#include <memory>

struct Vector3d;

// Fixed arrays throughout: queueing and flushing allocate nothing. A list that fills flushes at once, which
// only changes the drawing order. A material keeps its own list head and the flush generation it was listed
// in, so grouping costs one comparison per section.
class EngineMeshRender final : public MeshRender {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshrender;
    static constexpr int32_t kMaxEntries = 2048;
    static constexpr int32_t kMaxSorted = 2048;
    static constexpr int32_t kMaxOverlay = 256;
    static constexpr int32_t kMaxDeformBatches = 512;
    static constexpr int32_t kMatrixCount = 4000;
    static constexpr int32_t kCustomMaterialCount = 100;
    static constexpr int32_t kLandingZone = 37;
    // The largest squared distance whose shifted key cannot overflow: farther sections share the farthest
    // key.
    static constexpr int64_t kMaxKeyDistance = (INT32_MAX - 255) >> 8;

    // The matrix ring comes from the memory manager (kind "Matrix"), or from the heap without one; every
    // matrix starts as the identity.
    EngineMeshRender();
    ~EngineMeshRender() override;
    EngineMeshRender(const EngineMeshRender&) = delete;
    EngineMeshRender& operator=(const EngineMeshRender&) = delete;

    void Queue(MeshSection* section, const Matrix* transform, Material* material,
               CustomMaterial* override) override;
    void Flush() override;
    void FlushSorted() override;
    void RegisterDeformBatch(DynamicMeshUnlitVertex* batch) override;
    void FlushDeformBatches() override;
    // A wrap within a frame flushes both queues first, since queued entries may point into the ring.
    Matrix* NextMatrix() override;
    CustomMaterial* NextCustomMaterial() override;
    void ResetMatrixRing() override { m_matrixNext = 0; }
    void ResetBatchCounter() override { m_drawnThisFrame = 0; }

    // The key of a translucent section: the squared camera distance of the transform's translation (0 for
    // none), rounded, clamped to kMaxKeyDistance and shifted left by 8, plus the material's sort key; the
    // sort key alone for an explicitly sorted material.
    static int32_t SortKey(const Material& keyMaterial, const Matrix* transform, const Vector3d& camera);
    // Orders translucent entries larger key (farther) first; entries of one key come in no set order.
    static void SortFarthestFirst(MeshRenderEntry** order, int32_t count);

    int32_t GetEntryCount() const { return m_entryCount; }
    int32_t GetSortedCount() const { return m_sortedCount; }
    int32_t GetOverlayCount() const { return m_overlayCount; }
    int32_t GetMaterialCount() const { return m_materialCount; }
    int32_t GetFlushGeneration() const { return m_flushGeneration; }
    int32_t GetDeformGeneration() const { return m_deformGeneration; }
    int32_t GetDrawnThisFrame() const { return m_drawnThisFrame; }

private:
    void Fill(MeshRenderEntry& entry, MeshSection* section, const Matrix* transform, Material* material,
              CustomMaterial* override) const;
    void Place(const MeshRenderEntry& entry);
    void Draw(const MeshRenderEntry& entry);

    int32_t m_flushGeneration = 0;
    int32_t m_sortedCount = 0;
    int32_t m_overlayCount = 0;
    int32_t m_entryCount = 0;
    int32_t m_materialCount = 0;
    int32_t m_customMaterialNext = 0;
    int32_t m_deformGeneration = 0;
    int32_t m_deformBatchCount = 0;
    int32_t m_matrixNext = 0;
    int32_t m_drawnThisFrame = 0;
    Matrix* m_matrices = nullptr;
    std::unique_ptr<Matrix[]> m_heapMatrices;
    Material* m_queuedMaterials[kMaxEntries] = {};
    MeshRenderEntry m_entries[kMaxEntries];
    MeshRenderEntry* m_sortedOrder[kMaxSorted] = {};
    MeshRenderEntry m_sortedEntries[kMaxSorted];
    MeshRenderEntry m_overlayEntries[kMaxOverlay];
    CustomMaterial m_customMaterials[kCustomMaterialCount];
    DynamicMeshUnlitVertex* m_deformBatches[kMaxDeformBatches] = {};
};
