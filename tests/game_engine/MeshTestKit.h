// Shared pieces of the mesh-system tests: the engine parts a mesh system needs, installed for one test in a
// temporary working folder; vertex builders; and a chunk-file editor to damage files our own writer made.
#pragma once

#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"

#include "CollisionTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace meshtest {

// Every material asked for exists, made once per name.
class NamedMaterials final : public MaterialFactory {
public:
    NamedMaterials() : MaterialFactory(Bare{}) { m_previous = Install(this); }
    ~NamedMaterials() override { Install(m_previous); }

    Material* GetMaterial(InternedName name) override
    {
        auto& slot = materials[name.Text()];
        if (!slot) {
            slot = std::make_unique<Material>();
            slot->name = name;
        }
        return slot.get();
    }

    std::map<std::string, std::unique_ptr<Material>> materials;

private:
    MaterialFactory* m_previous;
};

// Works in a fresh temporary folder: mesh files are written there by Save and read back from there.
class MeshWorld {
public:
    MeshWorld() : MeshWorld(MyMem::PoolCapacities{16, 512, 256, 64, 0, 0, 0, 0, 0}) {}
    // With pools of those capacities (the world quadtree's leaves and nodes need theirs).
    explicit MeshWorld(const MyMem::PoolCapacities& pools) : memory(64 << 20, pools)
    {
        EngineSinTable::Build();
        m_previousManager = VertexBufferManager::Install(&manager);
        char cwd[4096];
        m_previousDir = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
        if (chdir(dir.Path().c_str()) != 0)
            m_previousDir.clear();
    }
    ~MeshWorld()
    {
        ReleaseAll();
        VertexBufferManager::Install(m_previousManager);
        if (!m_previousDir.empty() && chdir(m_previousDir.c_str()) != 0)
            m_previousDir.clear();
    }

    // Releases every system, built or registered.
    void ReleaseAll()
    {
        built.clear();
        factory.ReleaseAll();
    }

    // A system built at run time; released with the world.
    MeshSystem* Create(const char* name)
    {
        MeshSystem* system = factory.CreateMeshSystem(InternedName(name), false);
        built.emplace_back(system, Releaser{&factory});
        return system;
    }
    MeshSystem* Get(const char* name)
    {
        bool newlyLoaded = false;
        return factory.GetMeshSystem(InternedName(name), newlyLoaded);
    }

    MyMem memory;
    VertexBufferManager manager;
    NamedMaterials materials;
    collisiontest::DiskChunkFiles files;
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink log;
    testkit::TempDir dir;
    MeshFactory factory;

private:
    struct Releaser {
        MeshFactory* factory;
        void operator()(MeshSystem* system) const { factory->ReleaseMeshSystem(system); }
    };
    std::vector<std::unique_ptr<MeshSystem, Releaser>> built;
    VertexBufferManager* m_previousManager = nullptr;
    std::string m_previousDir;
};

inline UnlitVertex Unlit(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    return UnlitVertex{x, y, z, 0.0f, 0.0f, 1.0f, u, v};
}

inline LitVertex Lit(float x, float y, float z, uint32_t colour)
{
    return LitVertex{x, y, z, colour, 0.0f, 0.0f};
}

// A square of one colour 10 units ahead (y), facing the camera, centred at x = left, half a side wide.
inline void AddSquare(MeshSystem& system, const char* mesh, const char* material, float left, float half,
                      uint32_t colour)
{
    const LitVertex a = Lit(left - half, 10, half, colour), b = Lit(left + half, 10, half, colour),
                    c = Lit(left - half, 10, -half, colour), d = Lit(left + half, 10, -half, colour);
    ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kLit, &a, &c, &b));
    ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kLit, &b, &c, &d));
}

// The chunks of a chunk file, to be changed and written back.
struct Chunk {
    std::string name;
    uint8_t major = 0;
    uint8_t minor = 0;
    std::string body;
};

inline std::vector<Chunk> ParseChunks(const std::string& bytes)
{
    std::vector<Chunk> chunks;
    size_t at = 22; // past the root chunk
    while (at + 22 <= bytes.size()) {
        Chunk chunk;
        chunk.name = std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 16));
        chunk.major = static_cast<uint8_t>(bytes[at + 16]);
        chunk.minor = static_cast<uint8_t>(bytes[at + 17]);
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 18, 4);
        chunk.body = bytes.substr(at + 22, length);
        chunks.push_back(chunk);
        at += 22 + length;
    }
    return chunks;
}

inline std::string ChunkHeader(const std::string& name, uint8_t major, uint8_t minor, uint32_t length)
{
    std::string header(22, '\0');
    std::memcpy(header.data(), name.data(), std::min<size_t>(name.size(), 15));
    header[16] = static_cast<char>(major);
    header[17] = static_cast<char>(minor);
    std::memcpy(header.data() + 18, &length, 4);
    return header;
}

inline std::string WriteChunks(const std::vector<Chunk>& chunks)
{
    std::string bytes = ChunkHeader("chunky", 1, 0, static_cast<uint32_t>(chunks.size()));
    for (const Chunk& chunk : chunks)
        bytes += ChunkHeader(chunk.name, chunk.major, chunk.minor, static_cast<uint32_t>(chunk.body.size())) +
                 chunk.body;
    return bytes;
}

inline Chunk* FindChunk(std::vector<Chunk>& chunks, const std::string& name, int nth = 0)
{
    for (Chunk& chunk : chunks)
        if (chunk.name == name && nth-- == 0)
            return &chunk;
    return nullptr;
}

inline void PutInt(std::string& body, size_t at, int32_t value)
{
    std::memcpy(body.data() + at, &value, 4);
}

inline int32_t GetInt(const std::string& body, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, body.data() + at, 4);
    return value;
}

// Offset of the word after the material name of a "meshsection" body: flags, then index, mesh number,
// portal space, format, bounds, index count, indices.
inline size_t SectionWords(const std::string& body)
{
    return body.find('\0') + 1;
}

} // namespace meshtest
