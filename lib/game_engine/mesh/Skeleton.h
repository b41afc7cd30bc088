// A mesh system's bone hierarchy at one level of detail, with the mesh entries that ride on it.
#pragma once

#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ChunkWriter;
class Mesh;
class MeshRecordReader;
class MeshSystem;
class UberMeshReader;
class UberMeshWriter;

// One bone: its name, its parent (-1 for a root) and its reference key.
struct SkeletonBone {
    SkeletonBone() { key.rotation = {0.0f, 0.0f, 0.0f, 0.0f}; }

    InternedName name;
    int32_t parent = -1;
    BoneKey key;
};

// A mesh of the system deformed by the whole skeleton (bone -1) or riding on one bone.
struct MeshEntry {
    // The value of the trailing decimal digits of a name longer than two characters; 0 otherwise.
    void ParseLevel();

    InternedName meshName;
    int32_t level = 0;
    int32_t boneIndex = -1;
    Mesh* mesh = nullptr; // the system's mesh of that name, or null
};

// Skeletons are named by level: "Bip01" is level 0, any other name takes the value of its last two
// characters when both are digits. Names read from files are lower-cased; so is the name of a skeleton made
// from bone records, so that it reads back under the same name.
//
// Reading is in two steps, so that a damaged record can be dropped before anything else sees it: ReadRecord
// takes the stored values and checks them, Attach binds the entries to the system's meshes and lays the
// addendum's edits over the bones.
class Skeleton {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Skeleton;
    // Bytes of the smallest stored bone: an empty name, the parent and the 17 words of the key.
    static constexpr uint32_t kMinBoneBytes = 1 + 4 + 68;
    // Bytes of the smallest stored mesh entry: an empty name and the bone index.
    static constexpr uint32_t kMinEntryBytes = 1 + 4;
    // Numbers of the bones made for the embedded effects of the skeleton's addendum package.
    static constexpr int32_t kFirstEffectBone = 500;

    Skeleton() = default;
    // A copy of the bones under the name (Engine3d::AddSkeleton); prints each bone to standard output.
    Skeleton(const char* name, const SkeletonBone* bones, int32_t count);

    // Reads one stored skeleton (the mesh file's layout through a chunk body, or the uber mesh record, whose
    // entries are announced by a flag word) with the positions less dx and dy. False, with a log line, when
    // the record is damaged: a bone count the bytes left cannot hold, a parent that is neither -1 nor an
    // earlier bone, an entry bone outside -1 .. bone count - 1, or a record cut short.
    bool ReadRecord(MeshRecordReader& reader, bool hasEntries, float dx, float dy);
    bool ReadUberRecord(MeshRecordReader& reader);
    // Appends the values ReadRecord took, in the uber mesh's record form.
    void WriteUberRecord(UberMeshWriter& writer) const;
    // Binds the entries to the system's meshes, sets the level and applies the addendum edits.
    void Attach(MeshSystem& system);

    // The skeleton as a mesh file stores it (chunk "skeletons" 2.1); prints each bone to standard output.
    void Write(ChunkWriter& writer) const;

    // The first bone of that name and its reference position and rotation; false when there is none.
    bool FindBone(InternedName name, Vector3d& position, Quaternion& rotation) const;
    // The index of the first bone of that name; -1 when there is none.
    int32_t FindBoneIndex(InternedName name) const;
    // The bone's frame under the world matrix (the parents are not consulted): its position and its x axis.
    void GetBoneWorld(int32_t boneIndex, const Matrix& world, Vector3d& position, Vector3d& direction) const;
    Mesh* GetFirstEntryMesh() const { return entries.empty() ? nullptr : entries.front().mesh; }
    // True when a bone's name begins "ef_".
    bool HasEffectBone() const;

    // Appends the skeleton's report lines.
    void Report(std::string& text) const;
    // Three rows per bone, then three per mesh entry.
    int32_t DescribeRows(std::vector<const char*>& rows) const;

    // The level a skeleton of that name has.
    static int32_t LevelOfName(const char* name);

    InternedName name;
    std::vector<SkeletonBone> bones;
    std::vector<MeshEntry> entries;
    // Named values a skeleton built at run time carries beside its bones.
    std::vector<std::pair<InternedName, int32_t>> overrides;
    int32_t level = 0;

private:
    bool ReadBones(MeshRecordReader& reader, int32_t count, float dx, float dy);
    bool ReadEntries(MeshRecordReader& reader, int32_t count);
    bool Check() const;
    void ApplyAddendum(MeshSystem& system);

    bool m_hasEntries = false;
};

// Appends "%s%02d" of the name and the level.
InternedName NameWithLevel(InternedName name, int32_t level);
