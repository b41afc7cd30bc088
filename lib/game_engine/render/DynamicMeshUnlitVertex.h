// A material's batch of deformed (skinned) mesh sections: instances gathered into runs of up to 32 that are
// transformed on the processor into the renderer's dynamic buffers and drawn together, and the translucent
// instances deferred until after the sorted work.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "utils/InternedName.h"

#include <cstdint>

class CustomMaterial;
class MeshSection;

// What a deformed instance reads of its owner, the animated instance whose skin matrices it points at: the
// array in use now (an instance queued with an older array is stale) and the number of bones in it.
class SkinOwner {
public:
    virtual ~SkinOwner() = default;
    virtual const Matrix* GetSkinMatrices() const = 0;
    virtual int32_t GetSkinBoneCount() const = 0;
};

// One instance of a run. For deform-format sections transform is the owner's skin matrices, one per bone;
// for any other format one matrix.
struct DeformInstance {
    uint8_t deformationFlag = 0; // 1: two bones blended per vertex; 0: the first bone only
    const Matrix* transform = nullptr;
    MeshSection* section = nullptr;
    int32_t vertexCount = 0;
    CustomMaterial* customMaterial = nullptr;
    const SkinOwner* owner = nullptr;
};

// Output vertices are 32-byte unlit vertices relative to the camera origin, so single precision holds far
// from the world origin; the run's world matrix is the camera translation, which the renderer takes off
// again. An instance that cannot be written safely is skipped with a log line: more than kMaxVertices
// vertices or kMaxIndices indices, a bone index past its owner's bones, or a vertex format other than deform
// or unlit.
class DynamicMeshUnlitVertex {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Dynamicmeshunlitvertex;
    static constexpr int32_t kRunSize = 32;
    static constexpr int32_t kMaxDeferred = 256;
    static constexpr int32_t kMaxVertices = 8000;
    static constexpr int32_t kMaxIndices = 48000;

    explicit DynamicMeshUnlitVertex(Material* owner);

    // Appends to the run; an instance with an override is drawn in a run of its own. A full run is drawn.
    void AddInstance(const Matrix* transform, MeshSection* section, uint8_t deformationFlag,
                     CustomMaterial* override, const SkinOwner* owner);
    // Keeps a translucent instance for the deferred replay; past kMaxDeferred in a frame it is dropped.
    void AddDeferred(const Matrix* transform, MeshSection* section, uint8_t deformationFlag,
                     CustomMaterial* override, const SkinOwner* owner);
    // Transforms and draws the run, splitting it where the 8,000-vertex buffer would overflow, and empties
    // it. Without dynamic buffers the run is dropped.
    void FlushRun();
    // Replays the deferred instances through runs and empties them.
    void FlushDeferred();
    // Writes one instance's indices (offset by base) and vertices; false when it is skipped. Counts of what
    // was written come back in vertices and indices.
    bool WriteInstance(const DeformInstance& instance, const Vector3d& camera, int32_t base,
                       uint16_t* indexOut, UnlitVertex* vertexOut, int32_t& vertices, int32_t& indices) const;

    int32_t GetRunCount() const { return runCount; }
    int32_t GetDeferredCount() const { return deferredCount; }

    InternedName name;
    Material* material = nullptr;
    int32_t registrationStamp = -1;
    int32_t runCount = 0;
    DeformInstance run[kRunSize];
    int32_t deferredStamp = -1;
    int32_t deferredCount = 0;
    DeformInstance deferred[kMaxDeferred];
    Matrix worldMatrix;

private:
    void Append(const DeformInstance& instance);
};

// Makes the materials' batches through the memory manager (kind "Dynamicmeshunlitvertex"); engine start-up
// installs one with the mesh draw queue.
class DynamicMeshUnlitVertexMaker final : public DynamicBatchMaker {
public:
    DynamicMeshUnlitVertex* Create(Material* material) override;
    void Release(DynamicMeshUnlitVertex* batch) override;
};
