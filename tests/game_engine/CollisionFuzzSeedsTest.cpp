// The seed corpora of the collision representation and mesh BSP fuzz targets, made by our own writers: ".crp"
// files from the build path, mesh_bsp chunks from the tree's build, and the uber forms their loaders copy
// out. The test checks the checked-in seeds against what the writers make now; VL_WRITE_FUZZ_SEEDS=1 in the
// environment writes them instead.
#include "CollisionTestKit.h"
#include "MemoryUberMesh.h"
#include "SyntheticMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "utils/ChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct Seed {
    std::string target, name, contents;
};

// The fuzz target loads its representation under the name "seed", so the seed files are saved under that
// name, from inside a scratch folder.
class ScratchFolder {
public:
    explicit ScratchFolder(const testkit::TempDir& dir) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir.Path());
    }
    ~ScratchFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

void AddCube(CollisionRepresentation& rep, const char* primitive, const Matrix* transform = nullptr)
{
    const Vector3d c[9] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1},
                           {1, -1, 1},   {-1, 1, 1},  {1, 1, 1},   {1, 1, 1}};
    for (int i = 0; i < 9; i += 3)
        transform ? rep.Add(InternedName(primitive), c[i], c[i + 1], c[i + 2], *transform)
                  : rep.Add(InternedName(primitive), c[i], c[i + 1], c[i + 2]);
}

// One primitive a file: the order of several in a file follows the interned names' addresses, which differ
// from run to run.
void AddRepresentationSeeds(std::vector<Seed>& seeds)
{
    testkit::TempDir dir;
    ScratchFolder inside(dir);
    collisiontest::DiskChunkFiles files;

    Matrix turned;
    turned.SetRotationFromRadians(0.0f, 0.0f, 1.5707964f);
    turned.m[3][0] = 5.0f;
    Matrix moved = IdentityMatrix;
    moved.m[0][0] = moved.m[1][1] = moved.m[2][2] = 2.0f;
    moved.m[3][2] = 40.0f;
    const struct {
        const char* file;
        const char* primitive;
        const Matrix* fitted; // the oriented box's space
        const Matrix* saved;  // the transform of the save
        bool uber;
    } shapes[] = {{"sphere.crp", "cdsph_ball", nullptr, nullptr, false},
                  {"cylinder.crp", "cdcyl_post", nullptr, nullptr, false},
                  {"box.crp", "wall", nullptr, nullptr, false},
                  {"triangles.crp", "cdtri_ramp", nullptr, nullptr, true},
                  {"null.crp", "cdnul_mark", nullptr, nullptr, false},
                  {"oriented_box.crp", "cdbox_crate", &turned, nullptr, true},
                  {"moved_triangles.crp", "cdtri_hull", nullptr, &moved, false}};
    for (const auto& shape : shapes) {
        CollisionRepresentation rep(InternedName("seed"));
        AddCube(rep, shape.primitive, shape.fitted);
        rep.Save(shape.saved);
        seeds.push_back({"CollisionRepresentation", shape.file, collisiontest::ReadWholeFile("seed.crp")});
        if (!shape.uber)
            continue;
        testmesh::MemoryUberMesh uber;
        CollisionRepresentation loaded(InternedName("seed"));
        loaded.Load(&uber);
        seeds.push_back({"CollisionRepresentation", std::string(shape.file) + ".uber",
                         std::string(uber.bytes.begin(), uber.bytes.end())});
    }
}

void AddMeshBspSeeds(std::vector<Seed>& seeds)
{
    testkit::TempDir dir;
    testmesh::SyntheticMeshSystem mesh("seed");
    testmesh::AddFuzzSeedTriangles(mesh);
    const auto build = [&](const char* file) {
        MeshSystemAABB tree(mesh);
        ChunkWriter writer;
        writer.Open(dir.File(file), true);
        tree.Build(writer);
        writer.Close();
        return collisiontest::ReadWholeFile(dir.File(file));
    };
    const std::string tree = build("tree.msh");
    seeds.push_back({"MeshBsp", "tree.msh", tree});

    auto data = std::make_unique<uint8_t[]>(tree.size());
    std::copy(tree.begin(), tree.end(), data.get());
    ChunkReader reader(InternedName("tree.msh"), std::move(data), static_cast<uint32_t>(tree.size()), true);
    testmesh::MemoryUberMesh uber;
    MeshSystemAABB loaded(mesh);
    loaded.Load(reader, &uber, 0.0f, 0.0f);
    seeds.push_back({"MeshBsp", "tree.uber", std::string(uber.bytes.begin(), uber.bytes.end())});

    MeshSystemAABB::SetBuildLimits(1000, 20, 2.0f);
    seeds.push_back({"MeshBsp", "one_leaf.msh", build("leaf.msh")});
    MeshSystemAABB::SetBuildLimits(30, 20, 2.0f);
}

TEST(CollisionFuzzSeeds, MatchWhatOurWritersMake)
{
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    std::vector<Seed> seeds;
    AddRepresentationSeeds(seeds);
    AddMeshBspSeeds(seeds);
    MeshFaceCache::Release();

    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : seeds) {
        ASSERT_FALSE(seed.contents.empty()) << seed.name;
        const std::string path = testkit::FixturesDir() + "/fuzz/" + seed.target + "/" + seed.name;
        if (write) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            collisiontest::WriteWholeFile(path, seed.contents);
        }
        EXPECT_EQ(collisiontest::ReadWholeFile(path), seed.contents) << path;
    }
}

} // namespace
