// Building and saving a placeholder figure of boxes.
#include "vlengine/BoxFigureWriter.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"

#include <algorithm>
#include <array>

namespace {

// The save option that asks for the triangle tree.
constexpr int32_t kWithTriangleTree = 1;

// The box's six faces, each wound both ways so that it shows from every side whatever the culling.
void AddBox(Engine3d& engine, EngineHandle* system, const char* material, const BoxFigureWriter::Box& box)
{
    // The two corners may be given in either order on each axis: x values of 3 and -1 become low
    // -1 and high 3.
    const Vector3d low{std::min(box.low.x, box.high.x), std::min(box.low.y, box.high.y),
                       std::min(box.low.z, box.high.z)};
    const Vector3d high{std::max(box.low.x, box.high.x), std::max(box.low.y, box.high.y),
                        std::max(box.low.z, box.high.z)};
    // The bits of the index choose the side on each axis: 1 for x, 2 for y, 4 for z. Corner 5 is
    // therefore high x, low y, high z.
    const auto corner = [&](int i) {
        return LitVertex{(i & 1) ? high.x : low.x,
                         (i & 2) ? high.y : low.y,
                         (i & 4) ? high.z : low.z,
                         box.colour,
                         0.0f,
                         0.0f};
    };
    // Each face lists its corners in order around the rim, as in 0, 1, 3, 2; in the order 0, 1, 2,
    // 3 the outline would cross itself and the two triangles would not cover the face.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& face : kFaces) {
        const LitVertex v[4] = {corner(face[0]), corner(face[1]), corner(face[2]), corner(face[3])};
        // Each face is split along the diagonal from its first to its third corner. With both
        // windings that makes 6 x 2 x 2 = 24 triangles a box.
        for (const auto& [a, b, c] : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
            engine.AddTri(system, box.mesh.c_str(), material, VertexFormat::kLit, &v[a], &v[b], &v[c]);
            engine.AddTri(system, box.mesh.c_str(), material, VertexFormat::kLit, &v[c], &v[b], &v[a]);
        }
    }
}

// The skeleton with each box's mesh bound to its bone; bone keys are relative to the parent, unrotated.
bool AddSkeleton(EngineHandle* handle, const std::string& name,
                 const std::vector<BoxFigureWriter::Bone>& from,
                 const std::vector<BoxFigureWriter::Box>& boxes)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "BoxFigureWriter");
    MyMem* memory = MyMem::Get();
    if (system == nullptr || memory == nullptr)
        return false;
    std::vector<SkeletonBone> bones(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        const BoxFigureWriter::Bone& bone = from[i];
        // A parent must come before its children in the list, so bone 2 may name 0, 1 or a
        // negative number for the root. This also rules out cycles and keeps the lookups of the
        // parent in range.
        if (bone.parent >= static_cast<int32_t>(i))
            return false;
        const Quaternion& parentTurn = bone.parent < 0 ? Quaternion{} : from[size_t(bone.parent)].rotation;
        // The key's position is a plain difference in model axes, which is right only while the
        // parent's axes match the model's, so a turned parent is refused.
        if (parentTurn.x != 0.0f || parentTurn.y != 0.0f || parentTurn.z != 0.0f)
            return false;
        bones[i].name = InternedName(bone.name.c_str());
        bones[i].parent = bone.parent;
        // With the parent at height 1.0 and the bone at 1.5, the key holds 0.5.
        bones[i].key.position = bone.parent < 0 ? bone.at : bone.at - from[size_t(bone.parent)].at;
        bones[i].key.rotation = bone.rotation;
    }
    Skeleton* skeleton = memory->New<Skeleton>(name.c_str(), bones.data(), int32_t(bones.size()));
    if (skeleton == nullptr)
        return false;
    for (const BoxFigureWriter::Box& box : boxes) {
        MeshEntry entry;
        entry.meshName = InternedName(box.mesh.c_str());
        entry.boneIndex = box.bone;
        // The mesh is looked up by name, so the boxes' triangles must already be in the system.
        entry.mesh = system->FindMesh(entry.meshName);
        skeleton->entries.push_back(entry);
    }
    return system->AddSkeleton(skeleton);
}

} // namespace

bool BoxFigureWriter::Write(Engine3d& engine, const std::string& name, const std::string& skeleton,
                            const char* material, const std::vector<Bone>& bones,
                            const std::vector<Box>& boxes, std::string& error)
{
    EngineHandle* system = engine.CreateMeshSystem(InternedName(name.c_str()), false);
    if (system == nullptr) {
        error = "could not make the mesh system " + name;
        return false;
    }
    // The boxes go in before the skeleton, which binds their meshes to its bones.
    for (const Box& box : boxes)
        AddBox(engine, system, material, box);
    bool saved = AddSkeleton(system, skeleton, bones, boxes);
    // A refused skeleton skips the save, but the system is released below on either outcome.
    saved = saved && engine.SaveMeshSystem(system, false, kWithTriangleTree);
    engine.ReleaseMeshSystem(system);
    // Success needs both the engine's word and the file on disk.
    if (!saved || !platform::IsRegularFile(name + ".msh")) {
        error = "could not save " + name + ".msh";
        return false;
    }
    return true;
}
