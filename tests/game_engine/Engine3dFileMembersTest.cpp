// Tests of the engine's flat-file and uber-file members on a whole engine: flat files built, saved, opened
// and searched; uber meshes of built mesh systems; the uber animation set's states.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/VertexFormat.h"

#include "FlatPackBuilders.h"
#include "MeshTestKit.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a lookup into a string that can be compared, with "<null>" for a name that is not found.
// The string is built from the returned length and not up to a zero byte, so binary files compare
// in full. If the member found the file but left length at -1, the huge size would make
// std::string throw.
std::string Located(Engine3d& engine, EngineHandle* flatFile, const char* name)
{
    int32_t length = -1;
    const uint8_t* bytes = engine.LocateFlatFile(flatFile, InternedName(name), length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size_t(length)) : "<null>";
}

TEST(Engine3dFileMembersTest, AFlatFileBuiltSavedAndOpenedGivesBackEachFile)
{
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    // The explicit 4 keeps all the bytes; without it the string would end at the leading zero and
    // be empty.
    const std::string binary("\0\1\2\xff", 4);
    engine.host.files = {
        {"one.txt", "first file"}, {"two.bin", binary}, {"three.txt", std::string(3000, 'z')}};

    EngineHandle* built = engine->CreateFlatFile("bundle.fat");
    ASSERT_NE(built, nullptr);
    for (const char* name : {"one.txt", "two.bin", "three.txt"})
        EXPECT_EQ(engine->AddToFlatFile(built, name), 1) << name;
    // A file that cannot be read adds 0, and the count of 3 from the save shows that it left no
    // entry.
    EXPECT_EQ(engine->AddToFlatFile(built, "absent.txt"), 0);
    EXPECT_EQ(engine->SaveFlatFile(built), 3);
    EXPECT_TRUE(engine->ReleaseFlatFile(built));
    EXPECT_FALSE(engine->ReleaseFlatFile(built)) << "a released handle fails its check";

    int32_t result = -1;
    // The result is the number of files in the pack, so 0 doubles as the failure value in the next
    // test.
    EngineHandle* opened = engine->OpenFlatFile("bundle.fat", result);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(result, 3);
    for (const auto& [name, bytes] : engine.host.files)
        EXPECT_EQ(Located(*engine, opened, name.c_str()), bytes) << name;
    EXPECT_EQ(Located(*engine, opened, "absent.txt"), "<null>");
    int32_t length = -1;
    EXPECT_EQ(engine->LocateFlatFile(opened, InternedName("absent.txt"), length), nullptr);
    // A miss clears length as well as returning null, so a caller never keeps the length of an
    // earlier lookup.
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(engine->ReleaseFlatFile(opened));
}

TEST(Engine3dFileMembersTest, AFlatFileThatDoesNotOpenLeavesNothingBehind)
{
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    // The baseline is taken once the engine is up, so the comparison covers only what the failed
    // open took and gave back.
    const int64_t blocks = MyMem::Get()->GetLiveBlocks();
    int32_t result = -1;
    EXPECT_EQ(engine->OpenFlatFile("missing.fat", result), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MyMem::Get()->GetLiveBlocks(), blocks);
}

// The bytes of a streamed pack stay the flat file's own while other packs are read.
TEST(Engine3dFileMembersTest, AStreamedFlatFileKeepsItsLocatedBytesUntilItsNextCall)
{
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    // Both packs hold a file named "x" but with different bytes, so a buffer shared between them
    // would show up as the wrong text.
    ASSERT_EQ(flatpacks::WritePack(engine.host, "a.fat", {{"x", "bytes of a"}}, false), 1);
    ASSERT_EQ(flatpacks::WritePack(engine.host, "b.fat", {{"x", "other bytes"}}, false), 1);
    FlatFile a("a.fat"), b("b.fat");
    ASSERT_EQ(a.Open(FileMemory::kStreamed), 1);
    ASSERT_EQ(b.Open(FileMemory::kStreamed), 1);
    int32_t length = 0;
    // The pointer is kept and not copied on purpose: the bytes must survive the lookup in the
    // other pack that follows.
    const uint8_t* kept = engine->LocateFlatFile(a.GetHandle(), InternedName("x"), length);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(b.LocateFlatFile(InternedName("x"), length), nullptr) << "a read through the shared window";
    // The 10 is the size of "bytes of a". The length variable can't be used, since the lookup in
    // the second pack has overwritten it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), 10), "bytes of a");
}

// Leaves a one-triangle mesh system, with its corner at x, available to the engine as a .msh file.
// An ASSERT that fails here ends only this helper, and the calling test goes on.
void BuildSystem(testkit::TestEngine& engine, const char* name, float x)
{
    MeshSystem* system = MeshFactory::Get()->CreateMeshSystem(InternedName(name), false);
    ASSERT_NE(system, nullptr);
    const UnlitVertex a = meshtest::Unlit(x, 0, 0), b = meshtest::Unlit(x + 1, 0, 0),
                      c = meshtest::Unlit(x, 1, 0);
    ASSERT_TRUE(system->AddTri("Face", "Paint", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(system->Save(false));
    // Released so that the factory no longer holds the system and whoever wants it next has to
    // load it.
    MeshFactory::Get()->ReleaseMeshSystem(system);
    const std::string file = std::string(name) + ".msh";
    // Save writes to disk while the engine reads through the host, so the bytes are copied across
    // under the same name.
    engine.host.files[file] = testkit::ReadWholeFile(file);
}

TEST(Engine3dFileMembersTest, AnUberMeshOfTwoBuiltSystemsSavesAndLoads)
{
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    engine->InitResources();
    BuildSystem(engine, "left", 0);
    BuildSystem(engine, "right", 5);
    // A name of 63 characters is refused with 0, and the refusal must not spoil the two systems
    // already added.
    const std::string tooLong(63, 'q');

    EngineHandle* writer = engine->CreateUberMesh(InternedName("world"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(engine->AddToUberMesh(writer, InternedName("left")), 1);
    EXPECT_EQ(engine->AddToUberMesh(writer, InternedName("right")), 1);
    EXPECT_EQ(engine->AddToUberMesh(writer, InternedName(tooLong.c_str())), 0);
    EXPECT_EQ(engine->SaveUberMesh(writer), 1);
    EXPECT_TRUE(engine->ReportUberMesh(writer));
    EXPECT_TRUE(engine->ReleaseUberMesh(writer));

    EngineHandle* reader = engine->CreateUberMesh(InternedName("world"));
    EXPECT_EQ(engine->LoadUberMesh(reader, false), 1);
    const auto* uber = static_cast<UberMesh*>(reader->object);
    // Two systems, so the refused name was not saved.
    ASSERT_EQ(uber->LoadedSystems().size(), 2u);
    bool newlyLoaded = false;
    MeshSystem* left = MeshFactory::Get()->GetMeshSystem(InternedName("left"), newlyLoaded);
    ASSERT_NE(left, nullptr);
    // The host also has a separate left.msh, so the kind is what proves that this system came out
    // of the uber mesh.
    EXPECT_EQ(left->kind, MeshSystem::kFromUber);
    EXPECT_TRUE(engine->ReleaseUberMesh(reader));
    EXPECT_EQ(MeshFactory::Get()->Systems().count(InternedName("left")), 0u) << "released with the uber mesh";
}

TEST(Engine3dFileMembersTest, TheStartUpUberMeshLoadsOnlyWhenTheEngineWasGivenItsName)
{
    {
        // The inner block destroys this engine before the next one is made.
        testkit::TestEngine engine;
        EXPECT_FALSE(engine->LoadUberMesh(false));
    }
    testkit::TestEngine engine("start");
    EXPECT_FALSE(engine->LoadUberMesh(true)) << "named, but \"start.ubr\" is missing";
    ASSERT_NE(UberMesh::GetGlobal(), nullptr);
    // Loaded here means tried, not succeeded: it is true although LoadUberMesh has just returned
    // false.
    EXPECT_TRUE(UberMesh::GetGlobal()->IsLoaded()) << "the load was attempted on the start-up uber mesh";
}

TEST(Engine3dFileMembersTest, UberAnimationsAreAddedOnlyWhileASetIsBeingBuilt)
{
    testkit::TestEngine engine;
    // No set has been begun yet, so adding and saving both fail.
    EXPECT_FALSE(engine->AddToUberAnimations(InternedName("walk")));
    EXPECT_FALSE(engine->SaveUberAnimations());
    EXPECT_TRUE(engine->BeginUberAnimations(InternedName("anims")));
    // Even an empty set can be saved. Saving also closes it, which is why the same two calls fail
    // again below.
    EXPECT_TRUE(engine->SaveUberAnimations());
    EXPECT_FALSE(engine->AddToUberAnimations(InternedName("walk")));
    EXPECT_FALSE(engine->SaveUberAnimations());
    EXPECT_TRUE(engine->LoadUberAnimations(InternedName("anims"), true));
}

} // namespace
