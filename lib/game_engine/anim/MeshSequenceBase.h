// What every mesh sequence of one mesh system shares: the level skeletons and their mesh bindings, the
// deformed mesh of each level with the bones that drive it, and the level-of-detail curve.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

class CollisionRepresentation;
class LodCurve;
class Mesh;
class MeshSkeleton;
class MeshSystem;

// A mesh drawn with a level: deformed by the whole skeleton (skeleton bone -1), or riding on one bone.
struct LodMeshBinding {
    int32_t skeletonBone = -1;
    int32_t rootBone = 0; // 0 for a deformed mesh
    InternedName boneName{"null"};
    Mesh* mesh = nullptr;
};

// One level of detail: its skeleton (owned by the base) and the meshes bound to it.
struct MeshSequenceLod {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsequencelod;

    MeshSkeleton* skeleton = nullptr;
    std::vector<LodMeshBinding> bindings;
};

// Made once per mesh-system name and kept for the life of the engine. A base whose mesh system is missing
// is invalid.
class MeshSequenceBase {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsequencebase;
    static constexpr int32_t kLevels = 10;

    // Takes the mesh system of the name from the mesh factory and its curve from the curve factory (made
    // when missing), and builds a level skeleton per skeleton of the system whose level is 0 to 9 and not
    // taken yet (in name order).
    explicit MeshSequenceBase(InternedName meshSystemName);
    ~MeshSequenceBase();
    MeshSequenceBase(const MeshSequenceBase&) = delete;
    MeshSequenceBase& operator=(const MeshSequenceBase&) = delete;

    bool IsValid() const { return meshSystem != nullptr; }
    MeshSequenceLod* GetLevelRecord(int32_t level) const
    {
        return level >= 0 && level < kLevels ? m_records[size_t(level)].get() : nullptr;
    }
    MeshSkeleton* GetLevelSkeleton(int32_t level) const;
    Mesh* GetLevelDeformedMesh(int32_t level) const
    {
        return level >= 0 && level < kLevels ? m_deformedMeshes[size_t(level)] : nullptr;
    }
    // One byte per root bone, 1 for the bones that drive the level's deformation; null without a deformed
    // mesh for the level.
    const uint8_t* GetActiveBoneMask(int32_t level) const;

    InternedName name{"null"};
    MeshSystem* meshSystem = nullptr;
    int32_t levelCount = 0;
    int32_t rootBoneCount = 0;
    bool hasLevelMeshes = false;
    LodCurve* levelCurve = nullptr;
    CollisionRepresentation* collision = nullptr;
    int32_t deformable = 0;

private:
    void BuildLevels();
    void BuildMasks();

    std::unique_ptr<MeshSequenceLod> m_records[kLevels];
    std::unique_ptr<MeshSkeleton> m_skeletons[kLevels];
    Mesh* m_deformedMeshes[kLevels] = {};
    std::vector<uint8_t> m_masks[kLevels];
};
