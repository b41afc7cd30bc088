// Mesh and uber mesh files whose counts name far more than the file holds, or numbers the 16-bit lookups
// can't hold: each is refused with a log line before anything is taken for it. The files are written here
// byte by byte (the uber records through the in-memory stream writer, the mesh file through the chunk editor
// over our own writer's output) and are the seeds of the mesh fuzz targets; VL_WRITE_FUZZ_SEEDS=1 in the
// environment writes them, and every checked-in seed is refused as the fresh bytes are.
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/spatial/GeometryCallback.h"

#include "MemoryUberMesh.h"
#include "MeshTestKit.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace meshtest;

// A mesh system's leading uber record: flags, bounds, placement offset and mesh count.
void WriteSystemHead(testmesh::MemoryUberMesh& scratch, uint32_t flags, int32_t meshCount)
{
    scratch.WriteInt(static_cast<int32_t>(flags | MeshSystem::kNoTriangleTree));
    const float bounds[8] = {};
    scratch.WriteBytes(bounds, sizeof(bounds));
    scratch.WriteInt(meshCount);
}

// One mesh record and the head of its only section, whose index count follows.
void WriteMeshAndSection(testmesh::MemoryUberMesh& scratch, int32_t indexCount)
{
    const float bounds[6] = {};
    scratch.WriteString("hull");
    scratch.WriteString("ship");
    scratch.WriteInt(0); // portal space
    scratch.WriteBytes(bounds, sizeof(bounds));
    scratch.WriteInt(1); // next section index
    scratch.WriteInt(1); // mesh number
    scratch.WriteInt(1); // section count
    scratch.WriteString("paint");
    for (int32_t word : {0, 0, 1, 0, int32_t(VertexFormat::kRaw)})
        scratch.WriteInt(word);
    scratch.WriteBytes(bounds, sizeof(bounds));
    scratch.WriteInt(indexCount);
}

// An uber mesh file of one system named "ship" whose records are the scratch stream, with the private
// stream given (read from the offset given); no vertex streams.
std::string UberFile(const testmesh::MemoryUberMesh& scratch, const std::string& privateBytes = "",
                     uint32_t privateOffset = 0)
{
    std::string bytes = "uber";
    const auto put = [&bytes](uint32_t word) { bytes.append(reinterpret_cast<const char*>(&word), 4); };
    const uint32_t attributes =
        UberMesh::kHeaderBytes + UberMesh::kEntryBytes + uint32_t(privateBytes.size());
    for (uint32_t word : {1u, 1u, 1u, 0u, 0u, 0u, 0u, uint32_t(privateBytes.size()),
                          uint32_t(scratch.bytes.size()), attributes})
        put(word);
    std::string entry(64, '\0');
    entry.replace(0, 4, "ship");
    bytes += entry;
    for (uint32_t word : {0u, 0u, privateOffset, 0u})
        put(word);
    bytes += privateBytes;
    bytes.append(scratch.bytes.begin(), scratch.bytes.end());
    return bytes;
}

std::string BoneCountFile()
{
    testmesh::MemoryUberMesh scratch;
    WriteSystemHead(scratch, MeshSystem::kHasSkeletons, 0);
    scratch.WriteInt(1);
    scratch.WriteString("bip01");
    scratch.WriteInt(INT32_MAX); // bones
    return UberFile(scratch);
}

std::string ContourCountFile()
{
    testmesh::MemoryUberMesh scratch;
    WriteSystemHead(scratch, MeshSystem::kHasContours, 0);
    scratch.WriteInt(1);
    scratch.WriteInt(1 << 30); // points: their 12 bytes each wrap a 32-bit size to 0
    return UberFile(scratch);
}

std::string IndexCountFile()
{
    testmesh::MemoryUberMesh scratch;
    WriteSystemHead(scratch, 0, 1);
    WriteMeshAndSection(scratch, 0x40000000); // twice that is past the int range
    return UberFile(scratch);
}

// One index at an odd offset of the private stream, where it can't be used in place.
std::string OddIndicesFile()
{
    testmesh::MemoryUberMesh scratch;
    WriteSystemHead(scratch, 0, 1);
    WriteMeshAndSection(scratch, 1);
    return UberFile(scratch, std::string(3, '\0'), 1);
}

// A mesh system with one mesh whose count claims that many sections, and a root chunk that claims the chunks
// for them, in under 200 bytes.
std::string SectionCountFile(int32_t sections)
{
    const auto word = [](int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    const std::string bounds(24, '\0');
    std::string system = "ship" + std::string(1, '\0') + word(MeshSystem::kNoTriangleTree) + bounds + word(1);
    std::string mesh = "hull" + std::string(1, '\0') + "ship" + std::string(1, '\0') + word(0) + bounds +
                       word(0) + word(1) + word(sections);
    std::string bytes = WriteChunks({{"meshsystem", 2, 0, system}, {"mesh", 1, 0, mesh}});
    const uint32_t claimed = uint32_t(sections) + 2;
    std::memcpy(bytes.data() + 18, &claimed, 4);
    return bytes;
}

// The mesh file our writer makes of one triangle, with the mesh number changed.
std::string MeshNumberFile(MeshWorld& world, int32_t number)
{
    MeshSystem* built = world.Create("ship");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    EXPECT_TRUE(built->AddTri("Hull", "Paint", VertexFormat::kUnlit, &a, &b, &c));
    EXPECT_TRUE(built->Save(false));
    std::vector<Chunk> chunks = ParseChunks(world.dir.Read("ship.msh"));
    world.ReleaseAll();
    std::string& body = FindChunk(chunks, "mesh")->body;
    const size_t name = body.find('\0') + 1, system = body.find('\0', name) + 1;
    PutInt(body, system + 4 + 24 + 4, number);
    return WriteChunks(chunks);
}

struct Input {
    const char* target;
    const char* file;
    std::function<std::string(MeshWorld&)> make;
    const char* logLine; // null: the missing sections go to the engine's error path
};

std::vector<Input> Inputs()
{
    return {
        {"UberMeshFile", "bone_count.ubr", [](MeshWorld&) { return BoneCountFile(); },
         "2147483647 bones do not fit the record"},
        {"UberMeshFile", "contour_count.ubr", [](MeshWorld&) { return ContourCountFile(); },
         "1073741824 points of contour 0 do not fit the record"},
        {"UberMeshFile", "index_count.ubr", [](MeshWorld&) { return IndexCountFile(); },
         "1073741824 indices of a section do not fit the private stream"},
        {"UberMeshFile", "odd_indices.ubr", [](MeshWorld&) { return OddIndicesFile(); },
         "the indices of a section lie at an odd offset"},
        {"MeshFile", "section_count.msh", [](MeshWorld&) { return SectionCountFile(218959117); },
         "has number 1 and 218959117 sections"},
        // Fewer than the lookups hold, but more than the bytes left have room for.
        {"MeshFile", "section_bytes.msh", [](MeshWorld&) { return SectionCountFile(60000); }, nullptr},
        {"MeshFile", "mesh_number.msh", [](MeshWorld& world) { return MeshNumberFile(world, 65536); },
         "has number 65536"},
    };
}

// Loads the bytes as the target does and expects them refused as the input says.
void ExpectRefused(MeshWorld& world, const Input& input, const std::string& bytes, const std::string& what)
{
    world.ReleaseAll(); // the factory remembers a failed name and does not try it again
    world.log.Clear();
    world.host.errors.clear();
    const std::string file(input.file);
    const std::string stem = file.substr(0, file.find('.'));
    world.dir.Write(file, bytes);
    if (file.ends_with(".ubr")) {
        UberMesh reader{InternedName(stem.c_str())};
        EXPECT_TRUE(reader.Load(false)) << what;
        EXPECT_TRUE(reader.LoadedSystems().empty()) << what;
    } else {
        EXPECT_EQ(world.Get(stem.c_str()), nullptr) << what;
    }
    if (input.logLine) {
        EXPECT_TRUE(world.log.Contains(input.logLine)) << what;
    } else {
        ASSERT_EQ(world.host.errors.size(), 1u) << what;
        EXPECT_EQ(world.host.errors[0].line, 809) << what;
    }
}

TEST(MeshCountSeeds, CountsPastTheFileAndNumbersPastTheLookupsAreRefused)
{
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Input& input : Inputs()) {
        MeshWorld world;
        const std::string bytes = input.make(world);
        ExpectRefused(world, input, bytes, input.file);
        const std::string seed = testkit::FixturesDir() + "/fuzz/" + input.target + "/" + input.file;
        if (write) {
            std::ofstream out(seed, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        ExpectRefused(world, input, collisiontest::ReadWholeFile(seed), seed);
    }
}

TEST(MeshCountSeeds, TheHighestMeshNumberTheLookupsHoldLoads)
{
    MeshWorld world;
    world.dir.Write("top.msh", MeshNumberFile(world, Mesh::kMaxMeshNumber));
    MeshSystem* system = world.Get("top");
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->FindSection(Mesh::kMaxMeshNumber, 0), nullptr);
}

// Collects the triangles of the walk the triangle tree is built from.
class TriangleWalk final : public GeometryCallback {
public:
    void OnIndexedTriangle(uint16_t mesh, uint16_t section, uint16_t a, uint16_t b, uint16_t c) override
    {
        triangles.push_back({mesh, section, a, b, c});
    }
    std::vector<std::vector<uint16_t>> triangles;
};

TEST(MeshCountSeeds, SectionsWithoutVerticesAreNotWalked)
{
    MeshWorld world;
    MeshSystem* built = world.Create("ship");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    built->AddTri("Hull", "Paint", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("Hull", "Glass", VertexFormat::kUnlit, &a, &c, &b);
    ASSERT_TRUE(built->Save(false));
    std::vector<Chunk> chunks = ParseChunks(world.dir.Read("ship.msh"));
    world.ReleaseAll();
    // The glass section becomes a screen-space one, a format that keeps no vertices.
    for (Chunk& chunk : chunks)
        if (chunk.name == "meshsection" && chunk.body.rfind("glass", 0) == 0)
            PutInt(chunk.body, SectionWords(chunk.body) + 16, VertexFormat::kScreen);
    world.dir.Write("screen.msh", WriteChunks(chunks));
    MeshSystem* system = world.Get("screen");
    ASSERT_NE(system, nullptr);
    TriangleWalk walk;
    system->WalkIndexedTriangles(walk);
    ASSERT_EQ(walk.triangles.size(), 1u);
    const MeshSection* section = system->FindSection(walk.triangles[0][0], walk.triangles[0][1]);
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->materialName, "paint");
}

} // namespace
