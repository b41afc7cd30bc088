// The seed corpus of the mesh-file fuzz target, written by our own builder and mesh-file writer. Meshes are
// saved in interned-name order, which differs between runs, so the test checks that every checked-in seed
// loads as a valid system rather than comparing bytes; VL_WRITE_FUZZ_SEEDS=1 in the environment writes them.
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/UberMesh.h"

#include "MeshTestKit.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace meshtest;

// Keeps a small set of mesh systems described as builder functions and checks that the seed files
// made from them load. When writing is asked for, a builder fills a system, the system is saved to
// the working directory and the result is copied into the fixtures folder. The checked-in file is
// then put in the world's directory and loaded from there. The second test sends the same builders
// through the uber mesh writer, and each file gets its own MeshWorld so that nothing carries over.
struct Seed {
    const char* name;
    // Fills a system the caller has just created and leaves saving to the caller, so both tests
    // can use it.
    std::function<void(MeshSystem&)> build;
};

// A seed's name serves as system name and file stem, and the uber test picks seeds by it. A
// renamed seed must be renamed in that test's list too, or the pack is written without it.
std::vector<Seed> Seeds()
{
    return {
        {"unlit_strips",
         [](MeshSystem& system) {
             // Six unit squares in a row, two triangles each with the same winding. Neighbours
             // share an edge, so the 36 corners fall on only 14 positions.
             for (int i = 0; i < 6; ++i) {
                 const UnlitVertex a = Unlit(float(i), 0, 0), b = Unlit(float(i + 1), 0, 0),
                                   c = Unlit(float(i), 1, 0), d = Unlit(float(i + 1), 1, 0);
                 system.AddTri("Floor", "Tile", VertexFormat::kUnlit, &a, &b, &c);
                 system.AddTri("Floor", "Tile", VertexFormat::kUnlit, &c, &b, &d);
             }
             const LitVertex la = Lit(0, 0, 3, 0xFF00FF00), lb = Lit(1, 0, 3, 0xFFFF0000),
                             lc = Lit(0, 1, 3, 0);
             system.AddTri("Lamp", "Glow", VertexFormat::kLit, &la, &lb, &lc);
             system.AddTriLOD("Far", "Tile", VertexFormat::kUnlit, &la, &lb, &lc, 3);
         }},
        {"parts",
         [](MeshSystem& system) {
             const ThinVertex a{0, 0, 0, 0, 0}, b{1, 0, 0, 1, 0}, c{0, 1, 0, 0, 1};
             system.AddTri("Body", "Cloth", VertexFormat::kThin, &a, &b, &c);
             const RawVertex ra{0, 0, 1}, rb{1, 0, 1}, rc{0, 1, 1};
             system.AddTri("Body", "Shadow", VertexFormat::kRaw, &ra, &rb, &rc);
             // Zeroed first, so the fields not set below have a defined value in the saved file.
             // Only x varies, which puts the corners on one line and gives a triangle without
             // area.
             FatVertex f[3] = {};
             for (int i = 0; i < 3; ++i)
                 f[i].x = float(i);
             system.AddTri("Body", "Detail", VertexFormat::kFat, &f[0], &f[1], &f[2]);
             DeformVertex d[3] = {};
             for (int i = 0; i < 3; ++i) {
                 d[i].y = float(i);
                 // Gives bones 0, 1, 0, which stays within the two bones of the skeleton added
                 // below.
                 d[i].firstBone = uint8_t(i % 2);
                 d[i].weight = 0.5f;
             }
             system.AddTri("Skin", "Flesh", VertexFormat::kDeform, &d[0], &d[1], &d[2]);
             const float outline[9] = {0, 0, 0, 2, 0, 0, 2, 2, 0};
             // The count is in points, not floats: three points take the nine values.
             system.AddContour(3, outline);
             system.SetUserData(4, "data");
             SkeletonBone bones[2];
             bones[0].name = InternedName("pelvis");
             bones[1].name = InternedName("ef_glow");
             // A parent is an index into the same array, so this bone hangs from the pelvis.
             bones[1].parent = 0;
             auto* skeleton = MyMem::Get()->New<Skeleton>("bip01", bones, 2);
             skeleton->entries.push_back({InternedName("skin"), 0, -1, nullptr});
             skeleton->entries.push_back({InternedName("body"), 0, 1, nullptr});
             system.AddSkeleton(skeleton);
         }},
        {"map42",
         [](MeshSystem& system) {
             const UnlitVertex a = Unlit(500, 600, 0), b = Unlit(520, 600, 0), c = Unlit(500, 640, 4);
             system.AddTri("Land", "Grass", VertexFormat::kUnlit, &a, &b, &c);
         }},
    };
}

TEST(MeshFileFuzzSeeds, LoadAsValidSystems)
{
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    const std::string folder = testkit::FixturesDir() + "/fuzz/MeshFile/";
    for (const Seed& seed : Seeds()) {
        MeshWorld world;
        const std::string file = std::string(seed.name) + ".msh";
        if (write) {
            MeshSystem* system = world.Create(seed.name);
            seed.build(*system);
            ASSERT_TRUE(system->Save(false));
            std::filesystem::create_directories(folder);
            // The bare file name works as the source because Save writes to the working directory.
            // Without overwrite_existing the copy would fail on a seed that is already there.
            std::filesystem::copy_file(file, folder + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        world.dir.Write(file, collisiontest::ReadWholeFile(folder + file));
        MeshSystem* loaded = world.Get(seed.name);
        ASSERT_NE(loaded, nullptr) << seed.name;
        // A file can load and still bring no meshes, so a non-null system alone is not enough.
        EXPECT_FALSE(loaded->meshes.empty()) << seed.name;
    }
}

// The uber mesh file's seeds pack the same systems, two in one file and each alone.
TEST(MeshFileFuzzSeeds, UberFilesLoadTheirSystems)
{
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    const std::string folder = testkit::FixturesDir() + "/fuzz/UberMeshFile/";
    const struct {
        const char* file;
        std::vector<const char*> systems;
    } files[] = {{"pair", {"unlit_strips", "parts"}}, {"relative", {"map42"}}};
    for (const auto& f : files) {
        MeshWorld world;
        const std::string file = std::string(f.file) + ".ubr";
        if (write) {
            UberMesh writer{InternedName(f.file)};
            for (const Seed& seed : Seeds())
                for (const char* name : f.systems)
                    if (std::string(seed.name) == name) {
                        // Add is given only a name, so the system has to be built and saved before
                        // it is packed.
                        MeshSystem* system = world.Create(seed.name);
                        seed.build(*system);
                        ASSERT_TRUE(system->Save(false));
                        ASSERT_TRUE(writer.Add(InternedName(seed.name)));
                    }
            ASSERT_TRUE(writer.Save());
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(file, folder + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        world.dir.Write(file, collisiontest::ReadWholeFile(folder + file));
        // Drops the systems built while writing, so that the ones counted below come from the uber
        // file.
        world.ReleaseAll();
        UberMesh reader{InternedName(f.file)};
        ASSERT_TRUE(reader.Load(false)) << f.file;
        // Load also returns true when a system inside the file was refused, so the count is what
        // shows that each one arrived: two for the pair, one for the other.
        EXPECT_EQ(reader.LoadedSystems().size(), f.systems.size()) << f.file;
    }
}

} // namespace
