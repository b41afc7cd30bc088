// Building and saving the soldier's placeholder body.
#include "vlengine/SoldierFigureWriter.h"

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
#include <cstring>
#include <vector>

namespace {

// A bone at its place on the standing figure (model space, z up, feet at 0), under its parent.
struct FigureBone {
    const char* name;
    int32_t parent;
    Vector3d at;
};

// The bones the body's parts ride on and the bones the soldier's code looks up: the head the separate head
// hangs by, the spine and limbs the armour pieces hang by, the toes the hip height is measured from and the
// footsteps bone the shield hangs by.
constexpr std::array<FigureBone, 21> kBones{{
    {"bip01", -1, {0, 0, 0.95f}},
    {"bip01_pelvis", 0, {0, 0, 0.95f}},
    {"bip01_spine", 1, {0, 0, 1.05f}},
    {"bip01_spine1", 2, {0, 0, 1.2f}},
    {"bip01_neck", 3, {0, 0, 1.4f}},
    {"bip01_head", 4, {0, 0, 1.45f}},
    {"bip01_l_thigh", 1, {0, 0.1f, 0.9f}},
    {"bip01_l_calf", 6, {0, 0.1f, 0.5f}},
    {"bip01_l_foot", 7, {0, 0.1f, 0.08f}},
    {"bip01_l_toe0", 8, {0.12f, 0.1f, 0}},
    {"bip01_r_thigh", 1, {0, -0.1f, 0.9f}},
    {"bip01_r_calf", 10, {0, -0.1f, 0.5f}},
    {"bip01_r_foot", 11, {0, -0.1f, 0.08f}},
    {"bip01_r_toe0", 12, {0.12f, -0.1f, 0}},
    {"bip01_l_upperarm", 4, {0, 0.22f, 1.38f}},
    {"bip01_l_forearm", 14, {0, 0.23f, 1.1f}},
    {"bip01_l_hand", 15, {0, 0.23f, 0.82f}},
    {"bip01_r_upperarm", 4, {0, -0.22f, 1.38f}},
    {"bip01_r_forearm", 17, {0, -0.23f, 1.1f}},
    {"bip01_r_hand", 18, {0, -0.23f, 0.82f}},
    {"bip01_footsteps", 0, {0, 0, 0}},
}};

// One box of the figure (model space, as it stands in the skeleton's reference pose) and its bone.
struct FigurePart {
    const char* mesh;
    int32_t bone;
    Vector3d low;
    Vector3d high;
    uint32_t colour;
};

constexpr uint32_t kUniform = SoldierFigureWriter::kUniformColour;
constexpr uint32_t kSkin = SoldierFigureWriter::kSkinColour;
constexpr uint32_t kBoot = SoldierFigureWriter::kBootColour;

constexpr std::array<FigurePart, 14> kParts{{
    {"soldier_pelvis", 1, {-0.12f, -0.16f, 0.82f}, {0.12f, 0.16f, 1.0f}, kUniform},
    {"soldier_torso", 3, {-0.13f, -0.18f, 1.0f}, {0.13f, 0.18f, 1.4f}, kUniform},
    {"soldier_head", 5, {-0.1f, -0.09f, 1.41f}, {0.1f, 0.09f, SoldierFigureWriter::kHeight}, kSkin},
    {"soldier_l_thigh", 6, {-0.08f, 0.03f, 0.5f}, {0.08f, 0.17f, 0.88f}, kUniform},
    {"soldier_l_calf", 7, {-0.07f, 0.04f, 0.08f}, {0.07f, 0.16f, 0.5f}, kUniform},
    {"soldier_l_boot", 8, {-0.08f, 0.04f, 0}, {0.17f, 0.16f, 0.08f}, kBoot},
    {"soldier_r_thigh", 10, {-0.08f, -0.17f, 0.5f}, {0.08f, -0.03f, 0.88f}, kUniform},
    {"soldier_r_calf", 11, {-0.07f, -0.16f, 0.08f}, {0.07f, -0.04f, 0.5f}, kUniform},
    {"soldier_r_boot", 12, {-0.08f, -0.16f, 0}, {0.17f, -0.04f, 0.08f}, kBoot},
    {"soldier_l_upperarm", 14, {-0.06f, 0.18f, 1.1f}, {0.06f, 0.28f, 1.4f}, kUniform},
    {"soldier_l_forearm", 15, {-0.05f, 0.19f, 0.82f}, {0.05f, 0.27f, 1.1f}, kUniform},
    {"soldier_r_upperarm", 17, {-0.06f, -0.28f, 1.1f}, {0.06f, -0.18f, 1.4f}, kUniform},
    {"soldier_r_forearm", 18, {-0.05f, -0.27f, 0.82f}, {0.05f, -0.19f, 1.1f}, kUniform},
    {"soldier_hands", 16, {-0.05f, 0.19f, 0.72f}, {0.05f, 0.27f, 0.82f}, kSkin},
}};

// The tables lay the figure out facing +x with his left at +y; a body model faces -y with his left at +x.
Vector3d Turned(const Vector3d& at)
{
    return {at.y, -at.x, at.z};
}

// The box's six faces, each wound both ways so that it shows from every side whatever the culling.
void AddBox(Engine3d& engine, EngineHandle* system, const FigurePart& part)
{
    const Vector3d a = Turned(part.low);
    const Vector3d b = Turned(part.high);
    const Vector3d low{std::min(a.x, b.x), std::min(a.y, b.y), a.z};
    const Vector3d high{std::max(a.x, b.x), std::max(a.y, b.y), b.z};
    const auto corner = [&](int i) {
        return LitVertex{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z,
                         part.colour, 0.0f, 0.0f};
    };
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& face : kFaces) {
        const LitVertex v[4] = {corner(face[0]), corner(face[1]), corner(face[2]), corner(face[3])};
        for (const auto& [a, b, c] : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
            engine.AddTri(system, part.mesh, SoldierFigureWriter::kMaterial, VertexFormat::kLit, &v[a], &v[b],
                          &v[c]);
            engine.AddTri(system, part.mesh, SoldierFigureWriter::kMaterial, VertexFormat::kLit, &v[c], &v[b],
                          &v[a]);
        }
    }
}

// The skeleton with each part's mesh bound to its bone; bone keys are relative to the parent, unrotated.
bool AddSkeleton(EngineHandle* handle)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "SoldierFigureWriter");
    MyMem* memory = MyMem::Get();
    if (system == nullptr || memory == nullptr)
        return false;
    std::vector<SkeletonBone> bones(kBones.size());
    for (size_t i = 0; i < kBones.size(); ++i) {
        const FigureBone& from = kBones[i];
        bones[i].name = InternedName(from.name);
        bones[i].parent = from.parent;
        const Vector3d at = Turned(from.at);
        bones[i].key.position = from.parent < 0 ? at : at - Turned(kBones[size_t(from.parent)].at);
        bones[i].key.rotation = Quaternion{};
    }
    Skeleton* skeleton =
        memory->New<Skeleton>(SoldierFigureWriter::kSkeletonName, bones.data(), int32_t(bones.size()));
    if (skeleton == nullptr)
        return false;
    for (const FigurePart& part : kParts) {
        MeshEntry entry;
        entry.meshName = InternedName(part.mesh);
        entry.boneIndex = part.bone;
        entry.mesh = system->FindMesh(entry.meshName);
        skeleton->entries.push_back(entry);
    }
    return system->AddSkeleton(skeleton);
}

} // namespace

bool SoldierFigureWriter::Write(Engine3d& engine, const std::string& name, std::string& error)
{
    EngineHandle* system = engine.CreateMeshSystem(InternedName(name.c_str()), false);
    if (system == nullptr) {
        error = "could not make the mesh system " + name;
        return false;
    }
    for (const FigurePart& part : kParts)
        AddBox(engine, system, part);
    bool saved = AddSkeleton(system);
    saved = saved && engine.SaveMeshSystem(system, false, 0);
    engine.ReleaseMeshSystem(system);
    if (!saved || !platform::IsRegularFile(name + ".msh")) {
        error = "could not save " + name + ".msh";
        return false;
    }
    return true;
}
