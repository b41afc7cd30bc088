// Loads arbitrary bytes as a ".ubr" uber mesh file through the mesh factory, then decodes every pool of every
// system it created and walks their triangles as the collision structures do.
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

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
        // Every walked triangle names its own section. Its corners are decoded from the shared streams on
        // demand, and a damaged stream answers none.
        const MeshSection* found = system.FindSection(mesh, section);
        if (found == nullptr || !found->vertexPool)
            __builtin_trap();
        Vector3d corners[3];
        system.GetTrianglePositions(found, a, b, c, corners);
    }
    MeshSystem& system;
};

void Check(MeshSystem& system)
{
    for (const auto& [name, mesh] : system.meshes)
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            MeshSection* section = mesh->GetSection(i);
            if (!section)
                __builtin_trap();
            const auto* vertices = static_cast<const uint8_t*>(section->GetVertexData());
            for (uint16_t index : section->Indices())
                if (section->vertexPool && (index >= section->vertexCount || !vertices))
                    __builtin_trap();
        }
    Walk walk(system);
    system.WalkIndexedTriangles(walk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory(32 << 20, {0, 2048, 1024, 64, 0, 0, 0, 0, 0});
    static VertexBufferManager manager;
    static QuietHost host;
    static Materials materials;
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("uberfuzz" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    SetLogSink(&sink);
    SetEngineHost(&host);
    VertexBufferManager::Install(&manager);
    const std::string file = folder + "/fuzz.ubr";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    {
        MeshFactory factory;
        // The file is found by name in the working folder, as the engine finds it.
        UberMesh uber(InternedName("fuzz"));
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        uber.Load(false);
        std::filesystem::current_path(cwd);
        for (MeshSystem* system : uber.LoadedSystems())
            Check(*system);
    }
    if (manager.GetReferencesInUse() != 0)
        __builtin_trap();
    return 0;
}
