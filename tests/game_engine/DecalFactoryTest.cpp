// Decals on a terrain tile of a real quadtree: the list's packages, the choice of material by surface, the
// effect fired, merged splats, the projection clipped to a texture cell, and fading, expiry and drawing as
// the frame reaches them.
#include "game_engine/effects/DecalFactory.h"

#include "KeywordListFiles.h"
#include "RenderFakes.h"
#include "WorldTestKit.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/effects/Decal.h"
#include "game_engine/effects/DecalMaterial.h"
#include "game_engine/effects/DecalPackage.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/SurfaceTypeProvider.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Rand.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// The floor tile is the square (100, 100) to (110, 110) at height 0.
constexpr float kFloorX = 105.0f;
constexpr float kFloorY = 105.0f;
// Above and behind the floor, which it sees whole.
const Vector3d kEye{kFloorX, kFloorY - 10, 20};

// The position is ignored, so one value set in type before the call stands for the whole map. The
// factory is handed a bare pointer to this object, so a test that registers one on its stack must
// unregister it before returning.
class FixedSurface final : public SurfaceTypeProvider {
public:
    int32_t GetSurfaceType(const Vector3d&) override { return type; }
    int32_t type = 7;
};

// Keeps the render states in force at the last draw.
class StatesAtDraw final : public platform::RecordingDevice {
public:
    platform::GfxResult DrawIndexedPrimitiveUP(platform::PrimitiveType type, uint32_t minIndex,
                                               uint32_t count, uint32_t primitives, const void* indices,
                                               platform::Format format, const void* vertices,
                                               uint32_t stride) override
    {
        // The binding is a reference, so GetRenderState writes straight into the map. The states
        // are read before the call is passed on, and a further draw would overwrite them, which
        // leaves the values of the last draw.
        for (auto& [state, value] : atDraw)
            GetRenderState(state, value);
        return RecordingDevice::DrawIndexedPrimitiveUP(type, minIndex, count, primitives, indices, format,
                                                       vertices, stride);
    }
    // The starting value 9 is one that the drawing test expects for no state. If no draw comes
    // through, or a state is not filled in, the comparison of the whole map fails instead of
    // passing on a leftover 0 or 1.
    std::map<platform::RenderStateId, uint32_t> atDraw = {{platform::RenderStateId::AlphaBlendEnable, 9},
                                                          {platform::RenderStateId::ZWriteEnable, 9},
                                                          {platform::RenderStateId::FogEnable, 9},
                                                          {platform::RenderStateId::AlphaTestEnable, 9},
                                                          {platform::RenderStateId::SrcBlend, 9},
                                                          {platform::RenderStateId::DestBlend, 9},
                                                          {platform::RenderStateId::ZBias, 9},
                                                          {platform::RenderStateId::TextureFactor, 9}};
};

// Member order matters here: memory stands before terrain, whose initializer allocates from it,
// and journal stands before materials, which takes it in its constructor. EffectFactory is held by
// pointer because SetUp first writes the lists and then makes it.
class DecalFactoryTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EngineSinTable::Build(); }
    void SetUp() override
    {
        // A fixed seed makes the random choices the same on each run, so a failure can be
        // repeated.
        platform::SRand(1);
        meshes.AddTile("floor");
        // The mesh named floor must have been added to the directory before it is placed here. The
        // offset (100, 100, 0) moves the tile to the place that kFloorX and kFloorY are the middle
        // of.
        terrain->AddQuadTree(InternedName("floor"), 1, {100, 100, 0}, worldtest::kUnitScale,
                             worldtest::kNoRotation);
        universe.SetStructures(nullptr, terrain->GetHandle(), nullptr, nullptr);
        files.Compile("light3d", "lc_begin", "lc_begin lamp\nlc_end\n");
        files.Compile("effects", "ef_begin", "ef_begin spark\nef_lifespan 1\nef_end\n");
        effects = std::make_unique<EffectFactory>();
        LookFrom(kEye, {kFloorX, kFloorY, 0});
        // The numbers tie these materials to the keywords of the decal lists: glass in a list is
        // read as 9 and soldier as 15. The floor's 7 is named by none of the lists below, and 1 is
        // the ground type for which the factory turns to the surface provider.
        for (auto [material, type] : {std::pair{&floor, 7}, {&glass, 9}, {&soldier, 15}, {&ground, 1}})
            material->surfaceType = type;
    }
    // The decals go first, while the effects and the terrain they were projected on still exist.
    // The terrain is a raw pointer into memory, so it is given back here, before the memory member
    // itself is destroyed.
    void TearDown() override
    {
        decals.ClearAllDecals();
        effects.reset();
        memory.Delete(terrain);
        MeshFaceCache::Release();
    }

    void LookFrom(const Vector3d& eye, const Vector3d& target)
    {
        core.SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 0, 1);
        core.SetProjection(1.2f, 1.0f, 0.1f, 1000.0f);
    }
    // The text is served through the host as a file and then parsed. The loop afterwards gives the
    // fake factory's materials their map keys as names, because FadeDecalsNear finds decals by
    // material name. A failed ASSERT_TRUE leaves just this function: the naming is skipped and the
    // calling test goes on.
    void Load(const std::string& text)
    {
        host.files["decals.lst"] = text;
        ASSERT_TRUE(decals.LoadList());
        for (auto& [name, material] : materials.materials)
            material->name = InternedName(name.c_str());
    }
    // An unknown name is recorded as a failure, and the fixture's empty package is returned in its
    // place, so callers can bind a reference without a null check and the remaining expectations
    // still run.
    DecalPackage& Package(const char* name)
    {
        DecalPackage* package = decals.GetPackage(InternedName(name));
        EXPECT_NE(package, nullptr) << name;
        return package ? *package : empty;
    }
    // A ray straight down onto the floor at (x, y), hitting a surface of the material.
    static RaytraceTask Down(Material& surface, float x = kFloorX, float y = kFloorY)
    {
        // The task is filled in by hand as if a trace had run. The triangle is the same half of
        // the tile whatever x and y are: a hit at (109, 109) lies outside it but in its plane.
        // hitObject is left alone, so a test that wants a soldier hit sets it on the returned
        // task.
        RaytraceTask hit;
        hit.Begin({x, y, 2}, {x, y, -2}, kRaytraceTerrain);
        hit.hitFlag = true;
        hit.hitPoint = {x, y, 0};
        RaytraceResultSlot& slot = hit.results[RaytraceTask::kTerrainSlot];
        slot.hitMaterial = surface.GetHandle();
        slot.hitPoint = hit.hitPoint;
        slot.hitTriangle[0] = {100, 100, 0};
        slot.hitTriangle[1] = {110, 100, 0};
        slot.hitTriangle[2] = {100, 110, 0};
        // This marks the terrain slot as the one that holds a result. Without it the values
        // written to the slot above would not be announced to the reader of the task.
        hit.resultKinds = kResultTerrain;
        return hit;
    }
    // The hit is taken by value so that a temporary from Down can be passed while PlaceDecal still
    // gets the address of a live object. The result tells whether a mark was made or extended: it
    // is false for a package that merely fires its effect.
    bool Place(const char* package, RaytraceTask hit)
    {
        const int32_t angles[3] = {0, 0, 0};
        return decals.PlaceDecal(decals.GetPackage(InternedName(package)), &hit, hit.hitPoint, angles);
    }
    std::vector<Decal*> Live()
    {
        // The pointers are borrowed from the factory and hold until it removes the decal, so the
        // list is gathered afresh after each change. Tests with several decals sort or search it
        // instead of relying on its order.
        std::vector<Decal*> live;
        decals.ForEachDecal([&](Decal& decal) { live.push_back(&decal); });
        return live;
    }
    // The texture coordinates of every vertex of the decal.
    static std::vector<std::pair<float, float>> Coordinates(Decal& decal)
    {
        std::vector<std::pair<float, float>> uv;
        for (int i = 0; i < decal.GetPieceCount(); ++i) {
            // GetPiece hands out a const piece, and the cast is there to call Vertex on its
            // buffer. Nothing is written through it.
            auto& piece = const_cast<Decal::Piece&>(decal.GetPiece(i));
            for (int32_t v = 0; v < piece.vertexCount; ++v)
                uv.emplace_back(piece.vertices.Vertex(v)->u, piece.vertices.Vertex(v)->v);
        }
        return uv;
    }

    testkit::CapturingLogSink log;
    testkit::RecordingEngineHost host;
    MyMem memory{32 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    EngineLog engineLog{"engine3d.txt"};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials{journal};
    worldtest::MeshDirectory meshes;
    Universe universe;
    QuadTree* terrain = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 5);
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RenderCore core;
    LightFactory lights;
    std::unique_ptr<EffectFactory> effects;
    DecalFactory decals;
    Material floor, glass, soldier, ground;
    DecalPackage empty{InternedName("empty")};
};

TEST_F(DecalFactoryTest, TheListBuildsPackagesAndIgnoresLinesOutOfPlace)
{
    // The first line comes before a decal_begin and must create nothing. The last block is left
    // open without decal_end, yet its package is still counted at the end of the test.
    Load("decal_material stray\n"
         "decal_begin marks\n"
         "decal_size 3\n" // no material open yet
         "decal_exclude GLASS water bogus\n"
         "decal_material tex_a tex_b\n"
         "decal_include soldier\n"
         "decal_cell 4\n"
         "decal_range 20\n"
         "decal_spacing 0.5 extra\n"
         "decal_color 80ff0000\n"
         "decal_keep now\n"
         "decal_material NONE\n"
         "decal_cell 5\n"
         "decal_color ff00\n"
         "decal_material atlas\n"
         "decal_cell 16\n"
         "decal_width_height 2 3\n"
         "decal_effect spark\n"
         "decal_end\n"
         "decal_begin marks\n" // the second block of a name rebuilds its package
         "decal_material rebuilt\n"
         "decal_end\n"
         "decal_begin other\n");
    // The reference is kept over the second Load below, so the test also relies on a reload
    // refilling the same package object instead of replacing it.
    DecalPackage& marks = Package("marks");
    EXPECT_TRUE(marks.excludedTypes.empty()) << "rebuilt";
    ASSERT_EQ(marks.materials.size(), 1u);
    EXPECT_EQ(marks.materials[0]->textureNames[0], InternedName("rebuilt"));
    ASSERT_EQ(marks.materials[0]->textures.size(), 1u) << "decal_end resolves the names";

    // This is the first block once more, now as the last word on its name, so its contents can be
    // checked. An effect name that does not exist is added after the good one.
    Load("decal_begin marks\n"
         "decal_size 3\n"
         "decal_exclude GLASS water bogus\n"
         "decal_material tex_a tex_b\n"
         "decal_include soldier\n"
         "decal_cell 4\n"
         "decal_range 20\n"
         "decal_spacing 0.5 extra\n"
         "decal_color 80ff0000\n"
         "decal_keep now\n"
         "decal_material NONE\n"
         "decal_cell 5\n"
         "decal_color ff00\n"
         "decal_material atlas\n"
         "decal_cell 16\n"
         "decal_width_height 2 3\n"
         "decal_effect spark\n"
         "decal_effect no_such_effect\n"
         "decal_end\n");
    // Keywords are matched whatever their case, and a word that is not known is stored as type 0
    // instead of being dropped, so three words give three entries.
    EXPECT_EQ(marks.excludedTypes, (std::vector<int32_t>{9, 20, 0}));
    ASSERT_EQ(marks.materials.size(), 3u);
    const DecalMaterial& first = *marks.materials[0];
    // kSizeGiven is missing because decal_size 3 came before a material was open. kKeep is set
    // although its line carries an extra word, unlike the spacing line, which is refused for one.
    EXPECT_EQ(first.flags, DecalMaterial::kIncludeList | DecalMaterial::kFourCells | DecalMaterial::kKeep);
    EXPECT_EQ(first.includedTypes, std::vector<int32_t>{15});
    // The range is stored ready for use: 20 gives 20 * 20 = 400 and 1 / 20 = 0.05. The spacing
    // keeps its default of 0.2, squared 0.04, where an accepted 0.5 would have given 0.25.
    EXPECT_FLOAT_EQ(first.rangeSquared, 400.0f);
    EXPECT_FLOAT_EQ(first.reciprocalRange, 0.05f);
    EXPECT_FLOAT_EQ(first.spacingSquared, 0.04f) << "a line of another size is ignored";
    // The colour is written as alpha, red, green, blue in hexadecimal but stored with alpha last:
    // 80ff0000 gives red 255 / 255 = 1 in colour[0] and alpha 128 / 255 in colour[3].
    EXPECT_FLOAT_EQ(first.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(first.colour[1], 0.0f);
    EXPECT_FLOAT_EQ(first.colour[3], 128.0f / 255.0f);
    EXPECT_EQ(first.textures.size(), 2u);

    const DecalMaterial& none = *marks.materials[1];
    EXPECT_EQ(none.flags, DecalMaterial::kNone) << "cell 5 leaves the whole texture";
    // ff00 is read as 0000ff00, so alpha, red and blue are 0 and green is 1.
    EXPECT_FLOAT_EQ(none.colour[3], 0.0f) << "missing high digits are zero";
    EXPECT_FLOAT_EQ(none.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(none.colour[1], 1.0f);

    const DecalMaterial& atlas = *marks.materials[2];
    EXPECT_EQ(atlas.flags,
              DecalMaterial::kSixteenCells | DecalMaterial::kSizeGiven | DecalMaterial::kHasEffect);
    // The line with the unknown effect came last, and it must leave the effect found before it in
    // place.
    EXPECT_NE(atlas.effect, nullptr);

    int32_t count = 0;
    const InternedName* names = decals.GetPackageNames(count);
    // The two are marks and other. The second list does not mention other, so loading a list adds
    // to the packages and does not drop those from before.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[2], InternedName()) << "terminated";
    EXPECT_EQ(decals.GetPackage(InternedName("stray")), nullptr);
}

TEST_F(DecalFactoryTest, ExclusionComesBeforeTheEffectAndNoneOnlyFires)
{
    Load("decal_begin bullet\ndecal_exclude glass\ndecal_material hole\ndecal_effect spark\ndecal_end\n"
         "decal_begin puff\ndecal_material none\ndecal_effect spark\ndecal_end\n");
    // The false result alone would not tell an excluded surface from a none material, since both
    // leave no mark. The effect count is what separates them: 0 here, against one more for puff
    // below.
    EXPECT_FALSE(Place("bullet", Down(glass)));
    EXPECT_EQ(effects->GetLiveEffectCount(), 0) << "an excluded surface fires nothing";
    EXPECT_TRUE(Place("bullet", Down(floor)));
    EXPECT_EQ(effects->GetLiveEffectCount(), 1);
    EXPECT_EQ(decals.GetLiveCount(), 1);

    EXPECT_FALSE(Place("puff", Down(floor, 102, 102)));
    EXPECT_EQ(effects->GetLiveEffectCount(), 2) << "none fires its effect";
    EXPECT_EQ(decals.GetLiveCount(), 1) << "and leaves no mark";

    decals.SetDecalMode(0);
    EXPECT_FALSE(Place("bullet", Down(floor, 108, 108)));
    EXPECT_EQ(decals.GetLiveCount(), 1) << "decals switched off";
}

TEST_F(DecalFactoryTest, HitObjectsAreSoldiersAndSoldierSurfacesWithoutOneAreVehicles)
{
    // The dust material has no include list and stands last, so it takes the hits that neither
    // blood nor sparks is meant for.
    Load("decal_begin impact\n"
         "decal_material blood\ndecal_include soldier\n"
         "decal_material sparks\ndecal_include vehicle\n"
         "decal_material dust\n"
         "decal_end\n");
    const Material* blood = materials.materials["blood"].get();
    const Material* sparks = materials.materials["sparks"].get();
    const Material* dust = materials.materials["dust"].get();

    // A bare handle with no object behind it is enough: its presence in hitObject turns a hit on
    // the floor, type 7, into a soldier hit.
    EngineHandle pack{nullptr, EHT_SPHERE_PACK};
    RaytraceTask onSoldier = Down(floor, 101, 101);
    onSoldier.hitObject = &pack;
    ASSERT_TRUE(Place("impact", onSoldier));
    // The surface says soldier but no object was hit, so the decal is chosen as for a vehicle and
    // gets sparks instead of blood.
    ASSERT_TRUE(Place("impact", Down(soldier, 109, 101)));
    ASSERT_TRUE(Place("impact", Down(floor, 101, 109)));

    // Terrain asks the map what lies there.
    FixedSurface map;
    map.type = 16;
    decals.SetSurfaceTypeProvider(&map);
    ASSERT_TRUE(Place("impact", Down(ground, 109, 109)));
    // The map is a local of this test, so the factory must let go of it before it leaves scope.
    // With no provider the answer falls back to 1.
    decals.SetSurfaceTypeProvider(nullptr);
    EXPECT_EQ(decals.GetSurfaceType({}), 1);

    // The key sorts by x and then by y, since y / 1000 stays below the gap in x: (101, 101) gives
    // 101.101, (101, 109) gives 101.109, and (109, 101) gives 109.101. The order in which the
    // factory visits its decals therefore does not matter.
    std::vector<std::pair<float, const Material*>> placed;
    for (Decal* decal : Live())
        placed.emplace_back(decal->GetCentre().x + decal->GetCentre().y / 1000, decal->GetTexture());
    std::sort(placed.begin(), placed.end());
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].second, blood);
    EXPECT_EQ(placed[1].second, dust);
    EXPECT_EQ(placed[2].second, sparks);
    EXPECT_EQ(placed[3].second, sparks) << "the map's vehicle surface";
}

TEST_F(DecalFactoryTest, NearbyHitsExtendADecalAndHitsWithinTheSpacingAddNothing)
{
    Load("decal_begin bullet\ndecal_material hole\ndecal_end\n"
         "decal_begin ageing\ndecal_material hole\ndecal_fade 5\ndecal_end\n");
    ASSERT_TRUE(Place("bullet", Down(floor)));
    EXPECT_FALSE(Place("bullet", Down(floor, kFloorX + 0.1f, kFloorY))) << "within the spacing of 0.2";
    EXPECT_TRUE(Place("bullet", Down(floor, kFloorX + 1.0f, kFloorY)));
    ASSERT_EQ(decals.GetLiveCount(), 1) << "the second splat joins the first decal";
    EXPECT_EQ(Live()[0]->GetSplats().size(), 2u);
    EXPECT_TRUE(Place("bullet", Down(floor, kFloorX - 4.5f, kFloorY)));
    EXPECT_EQ(decals.GetLiveCount(), 2) << "farther than 4 units: a decal of its own";

    // Both hits fall on the very same point, where a plain package would refuse the second for the
    // spacing. Each makes its own decal, which brings the two from before to four.
    EXPECT_TRUE(Place("ageing", Down(floor)));
    EXPECT_TRUE(Place("ageing", Down(floor)));
    EXPECT_EQ(decals.GetLiveCount(), 4) << "fading decals never merge";

    // From (155, 105, 5) to the hit at (101, 101, 0) is about 54 units, more than the default
    // range of 40, so the hit is refused because of the camera.
    LookFrom({kFloorX + 50, kFloorY, 5}, {kFloorX, kFloorY, 0});
    EXPECT_FALSE(Place("bullet", Down(floor, 101, 101))) << "beyond the range of 40";
}

TEST_F(DecalFactoryTest, TheProjectionIsClippedToOneTextureCell)
{
    struct Case {
        const char* cell;
        float size;
    } cases[] = {{"5", 1.0f}, {"4", 0.5f}, {"16", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Clearing first makes Live()[0] the decal placed in this round, and keeps the earlier
        // round's mark at the same point from refusing it for the spacing.
        decals.ClearAllDecals();
        Load(std::string("decal_begin mark\ndecal_material hole\ndecal_size 2\ndecal_cell ") + c.cell +
             "\ndecal_end\n");
        ASSERT_TRUE(Place("mark", Down(floor)));
        Decal& decal = *Live()[0];
        ASSERT_EQ(decal.GetPieceCount(), 1) << "one tile, one transform";
        const auto uv = Coordinates(decal);
        ASSERT_GE(uv.size(), 4u);
        // The limits start outside 0 to 1 on the wrong side, so the first vertex replaces all
        // four.
        float u0 = 2, v0 = 2, u1 = -1, v1 = -1;
        for (auto [u, v] : uv) {
            u0 = std::min(u0, u), u1 = std::max(u1, u);
            v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        EXPECT_NEAR(u1 - u0, c.size, 1e-4f) << "the whole cell is covered";
        EXPECT_NEAR(v1 - v0, c.size, 1e-4f);
        // Which cell is taken is left to chance, so the test asks for a multiple of the cell size:
        // with size 0.25 a lower edge of 0.5 leaves 0. Together with the width checked above, that
        // pins the coordinates to exactly one cell.
        EXPECT_NEAR(std::fmod(u0, c.size), 0.0f, 1e-4f) << "and nothing beyond it";
        EXPECT_NEAR(std::fmod(v0, c.size), 0.0f, 1e-4f);
        // The 2 x 2 mark lies on the floor around the hit.
        EXPECT_NEAR(decal.GetBounds().minimum.x, kFloorX - 1, 1e-3f);
        EXPECT_NEAR(decal.GetBounds().maximum.y, kFloorY + 1, 1e-3f);
        EXPECT_EQ(decal.GetBounds().maximum.z, 0.0f);
    }
}

TEST_F(DecalFactoryTest, UnseenWorldDecalsGoAfterTenSecondsUnlessKept)
{
    Load("decal_begin plain\ndecal_material a\ndecal_end\n"
         "decal_begin kept\ndecal_material b\ndecal_keep\ndecal_end\n"
         "decal_begin forever\ndecal_material c\ndecal_infinite\ndecal_end\n");
    ASSERT_TRUE(Place("plain", Down(floor, 101, 101)));
    ASSERT_TRUE(Place("kept", Down(floor, 105, 105)));
    ASSERT_TRUE(Place("forever", Down(floor, 109, 109)));
    // The camera looks up and away from the floor.
    LookFrom({kFloorX, kFloorY, 3}, {kFloorX, kFloorY + 10, 30});
    // The camera stands within 7 units of the decals, far inside their range, so being out of
    // sight is the sole cause at work. Two frames reach exactly 10 seconds, which is not yet too
    // long; the half second after them passes the limit.
    decals.RenderDecals(5.0f);
    decals.RenderDecals(5.0f);
    EXPECT_EQ(decals.GetLiveCount(), 3) << "10 seconds unseen";
    decals.RenderDecals(0.5f);
    EXPECT_EQ(decals.GetLiveCount(), 2);
    for (Decal* decal : Live())
        EXPECT_NE(decal->GetPackage()->name, InternedName("plain"));

    // Seen again, the time starts over; out of range a world decal goes even when kept.
    LookFrom(kEye, {kFloorX, kFloorY, 0});
    decals.RenderDecals(0.1f);
    for (Decal* decal : Live())
        EXPECT_EQ(decal->GetTimeUnseen(), 0.0f);
    LookFrom({kFloorX + 60, kFloorY, 5}, {kFloorX, kFloorY, 0});
    decals.RenderDecals(0.1f);
    EXPECT_EQ(decals.GetLiveCount(), 0);
}

TEST_F(DecalFactoryTest, StrengthFadesTheLevelAndNearbyOperationsFindTheirDecals)
{
    Load("decal_begin bullet\ndecal_material hole\ndecal_color ff204080\ndecal_end\n");
    ASSERT_TRUE(Place("bullet", Down(floor, 101, 101)));
    ASSERT_TRUE(Place("bullet", Down(floor, 109, 109)));
    // The package name does not match, but the material name does, and that is enough. Taking 60
    // from the full strength of 100 leaves 40.
    EXPECT_TRUE(decals.FadeDecalsNear(InternedName("other"), InternedName("hole"), {101, 101, 0}, 2, 60));
    Decal* faded = nullptr;
    for (Decal* decal : Live())
        if (decal->GetCentre().x < 105)
            faded = decal;
    ASSERT_NE(faded, nullptr);
    EXPECT_FLOAT_EQ(faded->GetStrength(), 40.0f);

    // Down at 1 a second from 1 to 0.4; the alpha follows the level and the distance.
    decals.RenderDecals(0.3f);
    EXPECT_NEAR(faded->GetLevel(), 0.7f, 1e-5f);
    // Half a second more would take the level from 0.7 to 0.2, but it stops at the strength's 0.4.
    decals.RenderDecals(0.5f);
    EXPECT_NEAR(faded->GetLevel(), 0.4f, 1e-5f);
    // From (105, 95, 20) to (101, 101, 0) is the root of 452, about 21.3, so the alpha is about
    // 0.4 * (1 - 0.53) = 0.19.
    const float distance = std::sqrt(kEye.DistanceSquared({101, 101, 0}));
    EXPECT_NEAR(faded->GetColour()[3], 0.4f * (1.0f - distance / 40.0f), 1e-5f);
    EXPECT_NEAR(faded->GetColour()[0], 32.0f / 255.0f, 1e-6f);

    // Taking 100 from the remaining 40 ends at 0, not below. The level then needs 0.4 seconds to
    // get there: 0.2 is left after the first frame, and the second removes the decal.
    faded->ReduceStrength(100);
    decals.RenderDecals(0.2f);
    EXPECT_EQ(decals.GetLiveCount(), 2) << "still fading out";
    decals.RenderDecals(0.3f);
    EXPECT_EQ(decals.GetLiveCount(), 1) << "gone at level 0";

    // The decal left is at (109, 109). A wrong package name misses it, and so does a point 2 units
    // away, while one half a unit away finds it. The count is taken after another frame.
    EXPECT_FALSE(decals.RemoveDecalsNear(InternedName("other"), {109, 109, 0}));
    EXPECT_FALSE(decals.RemoveDecalsNear(InternedName("bullet"), {107, 109, 0}));
    EXPECT_TRUE(decals.RemoveDecalsNear(InternedName("bullet"), {109.5f, 109, 0}));
    decals.RenderDecals(0.1f);
    EXPECT_EQ(decals.GetLiveCount(), 0);
}

TEST_F(DecalFactoryTest, DrawingPushesTheDecalStatesAndDrawsEachPieceInItsColour)
{
    StatesAtDraw device;
    core.SetDevice(&device);
    Load("decal_begin bullet\ndecal_material hole\ndecal_color ff204080\ndecal_end\n");
    ASSERT_TRUE(Place("bullet", Down(floor)));
    ASSERT_TRUE(core.BeginScene());
    decals.RenderDecals(0.1f);
    core.EndScene();
    ASSERT_EQ(device.Draws().size(), 1u) << "one piece";
    EXPECT_GE(device.Draws()[0].primCount, 2u);
    const Decal& decal = *Live()[0];
    // The eye is about 22.4 units away, so at full level the alpha is 1 - 22.4 / 40 = 0.44, which
    // rounds to 112 of 255 and makes the texture factor 0x70204080.
    const uint32_t alpha = uint32_t(std::lround(decal.GetColour()[3] * 255.0f));
    using platform::RenderStateId;
    // The mark is blended over the floor and leaves the depth buffer as it was. It lies in the
    // floor's own plane, so the depth bias is what lets it win against the floor. Its colour
    // travels in the texture factor, with alpha in the top byte.
    const std::map<RenderStateId, uint32_t> expected = {
        {RenderStateId::AlphaBlendEnable, 1}, {RenderStateId::ZWriteEnable, 0},
        {RenderStateId::FogEnable, 0},        {RenderStateId::AlphaTestEnable, 0},
        {RenderStateId::SrcBlend, 5},         {RenderStateId::DestBlend, 6},
        {RenderStateId::ZBias, 16},           {RenderStateId::TextureFactor, alpha << 24 | 0x204080}};
    EXPECT_EQ(device.atDraw, expected);
    // The device is a local of this test and is destroyed before the fixture's core, so the core
    // must drop its pointer here.
    core.SetDevice(nullptr);
}

} // namespace
