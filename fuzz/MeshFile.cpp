// Loads arbitrary bytes as a ".msh" mesh file through the mesh factory, then walks what was loaded: every
// section's indices against its vertices, every skeleton's parents and mesh entries, and the triangle walk
// the collision structures use.
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Serves the input as every file asked for.
class InputFile final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName, uint32_t& length) override
    {
        // Exactly sized, so that an over-read shows under the sanitizers.
        auto copy = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
        if (size > 0)
            std::memcpy(copy.get(), data, size);
        length = static_cast<uint32_t>(size);
        return size > 0 ? std::move(copy) : nullptr;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Fatal reports return, as a test host's do.
class QuietHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
};

class Materials final : public MaterialFactory {
public:
    Materials() : MaterialFactory(Bare{}) { Install(this); }
    Material* GetMaterial(InternedName name) override
    {
        auto& slot = materials[name.Text()];
        if (!slot)
            slot = std::make_unique<Material>();
        return slot.get();
    }
    std::map<const char*, std::unique_ptr<Material>> materials;
};

class Walk final : public GeometryCallback {
public:
    explicit Walk(MeshSystem& walked) : system(walked) {}
    void OnIndexedTriangle(uint16_t mesh, uint16_t section, uint16_t a, uint16_t b, uint16_t c) override
    {
        Vector3d corners[3];
        if (!system.GetTrianglePositions(system.FindSection(mesh, section), a, b, c, corners))
            __builtin_trap(); // every walked triangle lies in its section's vertices
    }
    MeshSystem& system;
};

void Check(MeshSystem& system)
{
    for (const auto& [name, mesh] : system.meshes)
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            MeshSection* section = mesh->GetSection(i);
            if (!section)
                __builtin_trap(); // a loaded mesh has every section of its count
            const auto* vertices = static_cast<const uint8_t*>(section->GetVertexData());
            for (uint16_t index : section->Indices())
                if (section->vertexPool && (index >= section->vertexCount || !vertices))
                    __builtin_trap();
        }
    for (const auto& [name, skeleton] : system.skeletons) {
        for (size_t i = 0; i < skeleton->bones.size(); ++i)
            if (skeleton->bones[i].parent >= static_cast<int32_t>(i))
                __builtin_trap();
        for (const MeshEntry& entry : skeleton->entries)
            if (entry.boneIndex >= static_cast<int32_t>(skeleton->bones.size()))
                __builtin_trap();
    }
    Walk walk(system);
    system.WalkIndexedTriangles(walk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory(32 << 20, {0, 2048, 1024, 16, 0, 0, 0, 0, 0});
    static VertexBufferManager manager;
    static QuietHost host;
    static InputFile input;
    static Materials materials;
    if (size > 0xFFFFFFFFu)
        return 0;
    SetLogSink(&sink);
    SetEngineHost(&host);
    VertexBufferManager::Install(&manager);
    ChunkReader::SetFileSource(&input);
    input.data = data;
    input.size = size;
    {
        MeshFactory factory;
        bool newlyLoaded = false;
        if (MeshSystem* system = factory.GetMeshSystem(InternedName("fuzz"), newlyLoaded))
            Check(*system);
    }
    if (manager.GetReferencesInUse() != 0)
        __builtin_trap();
    return 0;
}
