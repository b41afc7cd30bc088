// Tests of the engine's material members on a whole engine with a compiled material list, and of the
// failure results every resource member gives for a bad handle.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"

#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The entries are shaped for the tests: two_stage leaves a gap between its textures and has a zero
// tile rate, and the two wall names differ in case so that prefix searches can show they ignore
// it.
const char* kMaterials =
    "mat_begin two_stage\nmat_texture1 bark\nmat_texture3 moss\nmat_tilerate 0\nmat_end\n"
    "mat_begin Wall_Brick\nmat_surface wall\nmat_end\n"
    "mat_begin wall_stone\nmat_end\n"
    "mat_begin floor_tile\nmat_end\n";

// The list is compiled before the engine exists, so the engine reads it through the test's file source.
class Engine3dMaterialMembersTest : public ::testing::Test {
protected:
    // The engine is held by pointer so that it can be made in the body, after the list is
    // compiled. As a plain member it would be constructed before the body ran.
    Engine3dMaterialMembersTest()
    {
        files.Compile("materials", "mat_begin", kMaterials);
        engine = std::make_unique<testkit::TestEngine>(nullptr, &testkit::TestEngine::kSmallPools);
    }

    // The first dereference gives the TestEngine, whose arrow operator reaches the engine's own
    // members.
    EngineHandle* Locate(const char* name) { return (*engine)->LocateMaterial(InternedName(name)); }

    // Members are destroyed in reverse order, so the engine goes first while the files and the log
    // sink still exist. Keep the engine declared last.
    testkit::CapturingLogSink log;
    testkit::KeywordListFiles files;
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(Engine3dMaterialMembersTest, BadHandlesGiveEachMemberItsFailureResult)
{
    Engine3d& e = **engine;
    EngineHandle* crate = Locate("crate");
    ASSERT_NE(crate, nullptr);
    // This check also prepares the loop below: it puts "crate" in the name holder, which the
    // failing calls must then leave alone.
    ASSERT_STREQ(e.GetMaterialName(crate).Text(), "crate");
    EngineHandle* buffer = e.CreateVertexBuffer(2, nullptr, 3, 3);
    ASSERT_NE(buffer, nullptr);

    int32_t wrongType = 0;
    // The handle has a real object address but a type that none of these members accepts, so only
    // the type check can reject it. The object is a bare integer, and using it as a material or
    // buffer would read past it.
    EngineHandle wrong{&wrongType, EHT_MESH};
    // The cast gives both list elements the same pointer type, which the braced list needs to be
    // deduced.
    for (EngineHandle* bad : {static_cast<EngineHandle*>(nullptr), &wrong}) {
        SCOPED_TRACE(bad ? "wrong type" : "null");
        EXPECT_STREQ(e.GetMaterialName(bad).Text(), "crate") << "the holder keeps the last good name";
        EXPECT_EQ(e.GetSurfaceType(bad), 0u);
        EXPECT_FALSE(e.ForceTexture(bad, 0, InternedName("rust")));
        // The outs are declared afresh in each pass, so a write in the first pass can't hide one
        // in the second. Their sum, 7 + 8 + 9, is 24.
        int32_t width = 7, height = 8, pitch = 9;
        EXPECT_EQ(e.LockTexture(bad, width, height, pitch), nullptr);
        EXPECT_EQ(width + height + pitch, 24) << "outs untouched";
        // The buffer is good here and the material is bad. Two lines below the roles are swapped,
        // so each argument's check is tested on its own.
        EXPECT_FALSE(e.RenderVertexBuffer(buffer, bad));
        EXPECT_FALSE(e.RenderVertexBuffer(buffer, bad, 1));
        EXPECT_FALSE(e.RenderVertexBuffer(bad, crate));
        EXPECT_FALSE(e.ReleaseFlatFile(bad));
        EXPECT_EQ(e.AddToFlatFile(bad, "a.txt"), 0);
        EXPECT_EQ(e.SaveFlatFile(bad), 0);
        int32_t length = 5;
        EXPECT_EQ(e.LocateFlatFile(bad, InternedName("a.txt"), length), nullptr);
        EXPECT_EQ(e.AddToUberMesh(bad, InternedName("tank")), 0);
        EXPECT_EQ(e.LoadUberMesh(bad, false), 0);
        EXPECT_EQ(e.SaveUberMesh(bad), 0);
        EXPECT_FALSE(e.ReportUberMesh(bad));
        EXPECT_FALSE(e.ReleaseMaterial(bad));
        EXPECT_FALSE(e.PostDynamicLight(bad));
        EXPECT_STREQ(e.Dissassemble(bad), "");
    }
    // One message from each pass is looked up: this one from the null handle, the next from the
    // mistyped one.
    EXPECT_TRUE(log.Contains("Null Material Pointer Passed to GetSurfaceType"));
    EXPECT_TRUE(log.Contains("Material Pointer Invalid, bogus type field. ForceTexture"));

    // A stage outside the material's four fails; its outs are untouched.
    int32_t width = 3, height = 4;
    // Stages run from 0 to 3, so 4 is the first index past the end and -1 the last before the
    // start. Stage 3 is accepted further down.
    EXPECT_FALSE(e.GetMaterialSize(crate, 4, width, height));
    EXPECT_FALSE(e.GetMaterialSize(crate, -1, width, height));
    EXPECT_EQ(width * height, 12);
    EXPECT_FALSE(e.ForceTexture(crate, 4, InternedName("rust")));
    EXPECT_TRUE(e.GetMaterialSize(crate, 3, width, height));
    EXPECT_EQ(width + height, 0) << "a stage without a texture is 0 x 0";

    // A released material's handle fails every later check.
    EXPECT_TRUE(e.ReleaseMaterial(crate));
    EXPECT_EQ(e.GetSurfaceType(crate), 0u);
    EXPECT_TRUE(e.ReleaseVertexBuffer(buffer));
    // Releasing twice is refused and not repeated, because the first release has already made the
    // handle bad.
    EXPECT_FALSE(e.ReleaseVertexBuffer(buffer));
}

TEST_F(Engine3dMaterialMembersTest, MaterialsAreFoundNamedDescribedAndRetyped)
{
    Engine3d& e = **engine;
    // This has to come first: once a name query has succeeded, a failing one answers with that
    // name instead of "null".
    EXPECT_STREQ(e.GetMaterialName(nullptr).Text(), "null") << "before any good call";
    EngineHandle* wall = Locate("Wall_Brick");
    ASSERT_NE(wall, nullptr);
    // A second lookup of the same name must return the same handle, not a second material.
    EXPECT_EQ(Locate("Wall_Brick"), wall);
    EXPECT_EQ(e.GetSurfaceType(wall), 8u) << "wall";
    // The number set here is read back as a name, then found in the material's text, so all three
    // views must agree on type 42.
    e.SetSurfaceType(wall, 42);
    EXPECT_STREQ(e.GetSurfaceTypeName(int32_t(e.GetSurfaceType(wall))), "lava");
    // Each result is copied into a string at once, because the text is rewritten by the next call.
    EXPECT_NE(std::string(e.Dissassemble(wall)).find("mat_begin Wall_Brick\n"), std::string::npos);
    EXPECT_NE(std::string(e.Dissassemble(wall)).find("mat_surface lava"), std::string::npos)
        << "emptied at each call, so the text is one material's";

    EXPECT_TRUE(e.ForceTexture(wall, 1, InternedName("graffiti")));
    int32_t count = -1;
    const InternedName* textures = e.GetMaterialTextures(InternedName("Wall_Brick"), count);
    // The forced texture is expected at index 1, so at least one entry has to stand in front of
    // it. The assertion guards the array access that follows.
    ASSERT_GE(count, 2);
    EXPECT_STREQ(textures[1].Text(), "graffiti");

    EXPECT_TRUE(e.ReleaseNamedMaterial(InternedName("Wall_Brick")));
    EXPECT_FALSE(e.ReleaseNamedMaterial(InternedName("Wall_Brick")));
}

TEST_F(Engine3dMaterialMembersTest, SurfaceTypesByNameAndNumber)
{
    Engine3d& e = **engine;
    // Names match whatever their case. An unknown name gives 0, the same number as "default", so a
    // caller can't tell the two apart by the result.
    const struct {
        const char* name;
        int32_t number;
    } cases[] = {{"LAVA", 42},   {"lava", 42},      {"default", 0},
                 {"terrain", 1}, {"nocollide", 47}, {"unknown", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(e.GetSurfaceTypeByName(c.name), c.number) << c.name;
    // 47 is the last number with a name of its own here. 48 and -1 fall outside the table and come
    // back as "default".
    EXPECT_STREQ(e.GetSurfaceTypeName(47), "nocollide");
    EXPECT_STREQ(e.GetSurfaceTypeName(48), "default");
    EXPECT_STREQ(e.GetSurfaceTypeName(-1), "default");
}

TEST_F(Engine3dMaterialMembersTest, MaterialTexturesListTheSetStagesAndTheDetailOnlyWithATileRate)
{
    Engine3d& e = **engine;
    int32_t count = -1;
    const InternedName* textures = e.GetMaterialTextures(InternedName("two_stage"), count);
    // The list is packed: stages that aren't set are left out, so moss from mat_texture3 comes at
    // index 1, and the zero tile rate adds no detail entry. An index in this list is therefore not
    // a stage number.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(textures[0].Text(), "bark");
    EXPECT_STREQ(textures[1].Text(), "moss");
}

TEST_F(Engine3dMaterialMembersTest, FindMaterialsKeepsThePreviousListWhenNothingMatches)
{
    Engine3d& e = **engine;
    EngineHandle* brick = Locate("Wall_Brick");
    EngineHandle* stone = Locate("wall_stone");
    // Located only so that a material outside the wall prefix exists, which the first search must
    // leave out.
    Locate("floor_tile");

    int32_t count = 0;
    EngineHandle* const* walls = e.FindMaterials("WALL_", count);
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(count, 2);
    // The handles are copied, since the array belongs to the engine and a later search that
    // matches will change it. The copy is what the kept list is compared with.
    const std::vector<EngineHandle*> found(walls, walls + count);
    // Either order passes, because the search promises the set of matches and not their order.
    EXPECT_TRUE((found == std::vector<EngineHandle*>{brick, stone} ||
                 found == std::vector<EngineHandle*>{stone, brick}));

    EXPECT_EQ(e.FindMaterials("roof", count), nullptr);
    EXPECT_EQ(count, 2) << "the count is left as it was";
    EXPECT_EQ(walls[0], found[0]) << "the previous list is kept";

    walls = e.FindMaterials("floor", count);
    // A search that matches replaces the whole list, so the two walls are gone and one entry
    // remains.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(walls[0], Locate("floor_tile"));
}

TEST_F(Engine3dMaterialMembersTest, MaterialNamesComeFromTheListByPrefixInListOrder)
{
    Engine3d& e = **engine;
    const InternedName* names = nullptr;
    // No material is located in this test, so the names must come from the compiled list itself.
    // FindMaterials, in contrast, returns handles of materials that were located.
    ASSERT_EQ(e.FindMaterialNames("wall_", names), 2);
    EXPECT_STREQ(names[0].Text(), "Wall_Brick");
    EXPECT_STREQ(names[1].Text(), "wall_stone");
    EXPECT_EQ(e.FindMaterialNames("nothing", names), 0);
}

TEST_F(Engine3dMaterialMembersTest, VerifyMaterialsTracesMissingTexturesButNotTerrainTiles)
{
    Engine3d& e = **engine;
    // The three names separate the rule's parts: map01 is a tile, map012 has one character too
    // many, and crate has five characters without being a tile.
    Locate("map01");
    Locate("crate");
    Locate("map012");
    e.VerifyMaterials();
    EXPECT_TRUE(log.Contains("MISSING TEXTURES: crate"));
    EXPECT_TRUE(log.Contains("MISSING TEXTURES: map012")) << "only five-character names are tiles";
    // Whole lines are compared here, because the line for map012 begins with the very text that a
    // line for map01 would have.
    for (const testkit::LoggedLine& line : log.Lines())
        EXPECT_NE(line.text, "MISSING TEXTURES: map01") << "a terrain tile is skipped";
    // The name is used nowhere earlier in the test, so a log line about it can only come from this
    // call.
    Locate("barrel");
    EXPECT_TRUE(log.Contains("NEW MATERIAL: barrel"));
}

} // namespace
