// A model of one box riding the root bone of a chain of bones, built and saved with the engine's own
// authoring members where the engine's file reads find it.
#pragma once

#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testkit {

// Bone i + 1 sits boneStep above bone i in the reference pose; the box's faces are wound both ways with the
// material "paint", and saved with their triangle tree (what ray tests walk). False when a step fails.
inline bool SaveSkinnedBoxModel(Engine3d& engine, KeywordListFiles& files, const char* name,
                                const Vector3d& low, const Vector3d& high, uint32_t colour,
                                const std::vector<const char*>& boneNames, float boneStep)
{
    EngineHandle* system = engine.CreateMeshSystem(InternedName(name), false);
    if (system == nullptr)
        return false;
    const auto at = [&](int i) {
        return Vector3d{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    };
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    bool added = true;
    for (const auto& face : kFaces)
        for (bool reversed : {false, true}) {
            LitVertex v[4];
            for (int i = 0; i < 4; ++i) {
                const Vector3d corner = at(face[reversed ? 3 - i : i]);
                v[i] = LitVertex{corner.x, corner.y, corner.z, colour, 0.0f, 0.0f};
            }
            added = engine.AddTri(system, name, "paint", VertexFormat::kLit, &v[0], &v[1], &v[2]) && added;
            added = engine.AddTri(system, name, "paint", VertexFormat::kLit, &v[0], &v[2], &v[3]) && added;
        }
    std::vector<SkeletonBone> bones(boneNames.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].name = InternedName(boneNames[i]);
        bones[i].parent = int32_t(i) - 1;
        bones[i].key.position = {0.0f, 0.0f, i == 0 ? 0.0f : boneStep};
        bones[i].key.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    auto* skeleton = MyMem::Get()->New<Skeleton>("Bip01", bones.data(), int32_t(bones.size()));
    if (skeleton == nullptr)
        return false;
    skeleton->entries = {{InternedName(name), 0, 0, nullptr}};
    added = static_cast<MeshSystem*>(system->object)->AddSkeleton(skeleton) && added;
    added = engine.SaveMeshSystem(system, false, 1) && added;
    engine.ReleaseMeshSystem(system);
    std::ifstream file(std::string(name) + ".msh", std::ios::binary);
    if (!file)
        return false;
    files.dir.Write(std::string(name) + ".msh", std::string(std::istreambuf_iterator<char>(file), {}));
    return added;
}

} // namespace testkit
