// The phased map load over a recording engine, with the map contents written by our own writer into a
// temporary file database: the prefetch, continent and virtual-space phases with their texts and
// percentages, water and ocean placement, object heights and names, warpgates, flair from the object
// lists, the release of the previous map, and refused or missing maps.
#include "WorldTestWorld.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/FatalErrorRecorder.h"
#include "utils/SinCosTables.h"
#include "vlengine/MapContents.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WaypointCommands.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

// The name index counts from 0 into the contents' names, while the instance index counts from 1
// and uses 0 for no name: with four names, instance 4 picks the last. The scale is set to one
// here, and fields not set keep the record's own defaults.
MapObjectRecord Record(uint16_t nameIndex, int16_t instanceIndex, const Vector3d& position)
{
    MapObjectRecord record;
    record.nameIndex = nameIndex;
    record.instanceIndex = instanceIndex;
    record.position = position;
    record.scale = {1, 1, 1};
    return record;
}

class VorlaneEngineLoadTest : public ::testing::Test {
protected:
    // Runs once before this suite's first test. Tests written with plain TEST, such as the pack
    // bit test below, belong to another suite and do not get it.
    static void SetUpTestSuite() { BuildSinCosTables(); }

    // A continent with the given sections, every one with a mesh at its own fix-up.
    MapContents& Contents(const char* map)
    {
        // Assigning a new object drops the sections, lakes and names of an earlier call, so one
        // test can describe two maps in turn. The 6.5 comes back as the world's sea level and as
        // the height of the shoreline.
        contents = MapContents(map);
        contents.headerValue1 = 6.5f;
        return contents;
    }
    // The assertion leaves only this helper, so after a failed write the test goes on without the
    // refresh. The refresh comes second so that the database can see the file just written.
    void Write()
    {
        ASSERT_TRUE(contents.Write(files.directory.Path()));
        files.Refresh();
    }
    std::vector<std::string> Load(const char* map)
    {
        std::vector<std::string> texts;
        // The first text comes from LoadMap and has no percentage; the later ones come from
        // StepAll as "text|percent". A null here means that the load has nothing to step through,
        // and the result stays empty.
        const char* first = rig.world.LoadMap(InternedName(map));
        if (first == nullptr)
            return texts;
        texts.push_back(first);
        for (const std::string& text : rig.StepAll())
            texts.push_back(text);
        return texts;
    }
    // The prefix is matched as plain text. An empty one finds every placed mesh, "tree" finds
    // tree0 to tree19, and a trailing space, as in "map20_oc ", restricts it to that exact name.
    std::vector<std::string> Placed(const std::string& prefix)
    {
        return rig.log.Starting("PlaceMesh " + prefix);
    }

    // The members are built in this order and destroyed in reverse, so the file database exists
    // before the rig's world and is still there when the world goes.
    testkit::DiskFileDatabase files;
    WorldRig rig;
    MapContents contents;
};

TEST(TexturePrefetchTest, PackBits)
{
    // A pack's group is told from the start of its name without regard to case: "lm_tunnels" and
    // "LM_x" both give 128. The last row is the fallback, where a name of no known group gives 2.
    const std::pair<const char*, int32_t> cases[] = {
        {"lm_tunnels", 128}, {"LM_x", 128},    {"tex_fx", 64},  {"bridges", 0x4000}, {"Effects", 1024},
        {"english", 1},      {"flora", 256},   {"loose", 4096}, {"objects", 16},     {"rocks", 512},
        {"samples", 2048},   {"soldiers", 32}, {"vehicles", 8}, {"weapons", 4},      {"anything", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(VorlaneEngine::TexturePackBit(c.first), c.second) << c.first;
}

TEST_F(VorlaneEngineLoadTest, FirstLoadPrefetchesThirtySevenPacksThenStartsThePhases)
{
    // Built with false, this rig still has the texture prefetch ahead of it, whereas loads on the
    // fixture's rig start directly with the map's own phases.
    WorldRig fresh(false);
    fresh.engine.textureMemory = 48000000; // 48 MB: at most the low level
    fresh.host.prefetchLevel = 4;
    Contents("map05");
    Write();
    int32_t percent = 0;
    const char* first = fresh.world.LoadMap(InternedName("map05"));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "PreLoading Textures effects");
    EXPECT_EQ(fresh.host.prefetchLevel, 1);
    std::vector<std::string> texts;
    // LoadMap has already handled the first pack, so 36 more steps make 37. The last of them
    // registers its pack too, but returns the closing text instead of the pack's name.
    for (int call = 2; call <= 37; ++call)
        texts.push_back(fresh.world.LoadMapStep(&percent));
    EXPECT_EQ(texts.front(), "Registering Textures bridges");
    EXPECT_EQ(texts.back(), "prefetch complete");
    EXPECT_EQ(percent, 100);
    const std::vector<std::string> packs = fresh.log.Starting("RegisterTexturePack ./pack/");
    ASSERT_EQ(packs.size(), 37u);
    // The number after the file is the pack's bit from TexturePackBit: 1024 for effects, 16384 for
    // bridges, 4 for weapons. The last field is the preload flag; at level 1 the effects pack
    // alone has it, which is why its text says "PreLoading".
    EXPECT_EQ(packs[0], "RegisterTexturePack ./pack/dds_effects_dxt5.fat 1024 0 1");
    EXPECT_EQ(packs[1], "RegisterTexturePack ./pack/dds_bridges_dxt1.fat 16384 0 0");
    EXPECT_EQ(packs[36], "RegisterTexturePack ./pack/dds_weapons_dxt1.fat 4 0 0");
    // No tree may exist yet, as the map's phases wait until every pack has been registered.
    EXPECT_EQ(fresh.log.Count("CreateQuadTree"), 0u);
    // The 38th call runs phase 1.
    EXPECT_STREQ(fresh.world.LoadMapStep(&percent), "Map Initialization Startup for map05");
    EXPECT_EQ(percent, 0);
    EXPECT_FALSE(fresh.prefetch.IsPending());
}

TEST_F(VorlaneEngineLoadTest, PrefetchLevelByTextureMemory)
{
    // The resulting level is the lower of the host's option and what the texture memory allows.
    // With 140999999 bytes and option 1 the option wins and gives 1; with 64999999 bytes and
    // option 4 the memory wins and also gives 1. The neighbouring values 64999999 and 65000000,
    // and 140999999 and 141000000, sit on the two sides of a threshold.
    const struct {
        uint32_t bytes;
        int32_t option;
        int32_t level;
        int preloaded;
    } cases[] = {{32999999, 4, 0, 0},  {64999999, 4, 1, 1},   {65000000, 3, 2, 29},
                 {140999999, 1, 1, 1}, {141000000, 3, 3, 34}, {500000000, 4, 4, 37}};
    for (const auto& c : cases) {
        // Each row needs its own log and its own prefetch: the log is counted below, and a
        // prefetch that has been walked to its end would have no packs left for the next row.
        WorldLog log;
        FakeWorldEngine engine(log);
        FakeWorldHost host(log);
        engine.textureMemory = c.bytes;
        host.prefetchLevel = c.option;
        host.features = 0x10000; // every pack in its DXT5 file
        TexturePrefetch prefetch;
        int32_t percent = 0;
        // A null text marks the end of the packs, so the empty body is enough to walk through them
        // all.
        while (prefetch.Step(&engine, &host, &percent) != nullptr) {
        }
        EXPECT_EQ(host.prefetchLevel, c.level) << c.bytes;
        int preloaded = 0;
        for (const std::string& line : log.Starting("RegisterTexturePack"))
            preloaded += line.back() == '1';
        EXPECT_EQ(preloaded, c.preloaded) << c.bytes;
        // The weapons pack is the last in the order, so finding it exactly once shows that the
        // walk reached its end at every level, even where nothing was preloaded.
        EXPECT_EQ(log.Count("RegisterTexturePack ./pack/dds_weapons_dxt5.fat"), 1u);
    }
}

TEST_F(VorlaneEngineLoadTest, ContinentPhasesWithTheirTextsAndPercentages)
{
    Contents("map05");
    // With 100 sections a percentage equals a count, so the 64 beside "Loaded MapData" stands for
    // 64 sections done when that step returned. The remaining 36 are finished before the water
    // text appears.
    for (int i = 0; i < 100; ++i)
        contents.sections.push_back(i);
    contents.waterSections = {1};
    contents.names = {InternedName("tower")};
    contents.objects = {Record(0, 0, {10, 20, 30})};
    Write();
    // Only section 0 gets a mesh. The other 99 have none, and the load must still run to its end.
    rig.engine.AddMesh("map050000");
    rig.engine.fixups["map050000"] = {0, 0};
    rig.engine.AddMesh("tower", true);
    const std::vector<std::string> texts = Load("map05");
    // The single object is also the last, so its step goes straight on to the ground cover text
    // and no "Loaded Building" line appears. The sky phase reports 0 again before the final 100.
    EXPECT_EQ(texts, (std::vector<std::string>{"Map Initialization Startup for map05", "Loaded MapData|64",
                                               "Loading Water Sections|100", "Loading Lakes|100",
                                               "Loading Ocean|100", "Loading Map Objects|100",
                                               "Parsing GroundCover|100", "Loading 0 pieces of flair.|100",
                                               "Loading Sky|0", "Level Load Complete|100"}));
    EXPECT_EQ(rig.world.loadPhase, VorlaneEngine::kLoaded);
    EXPECT_FLOAT_EQ(rig.world.seaLevel, 6.5f);
    // The first two trees cover the map's 8192 units. The third reaches 2048 further on each side,
    // from -2048 to 8192 + 2048 = 10240, which leaves room for the ocean around the map.
    EXPECT_EQ(rig.log.Starting("CreateQuadTree"),
              (std::vector<std::string>{"CreateQuadTree tree1(0 0 8192 8192 8)",
                                        "CreateQuadTree tree2(0 0 8192 8192 5)",
                                        "CreateQuadTree tree3(-2048 -2048 10240 10240 5)"}));
    // The query has to hold the very same handles as the world, since it would otherwise search
    // trees that the map was not placed in.
    EXPECT_EQ(rig.query.mapObjectsTree, rig.world.objectsTree);
    EXPECT_EQ(rig.query.waterTree, rig.world.waterTree);
    EXPECT_STREQ(rig.query.mapName.Text(), "map05");
    EXPECT_EQ(Placed("map050000"), (std::vector<std::string>{"PlaceMesh map050000 1 0 0 0"}));
    EXPECT_TRUE(rig.log.Has("SetTimeOfDayTable map01"));
    EXPECT_TRUE(rig.log.Has("SetTimeOfDayRate 20"));
    EXPECT_TRUE(rig.log.Has("SetTimeOfDay 36000"));
    EXPECT_TRUE(rig.log.Has("weather CreateSkyDome skydome1"));
    int32_t percent = 0;
    // Once the load has finished, a further step returns null, which is how a caller's stepping
    // loop knows when to stop.
    EXPECT_EQ(rig.world.LoadMapStep(&percent), nullptr);
}

TEST_F(VorlaneEngineLoadTest, WaterSectionsOnlyOutsideTheFirstThirteenContinents)
{
    // The three names surround the limit: 13 is the last continent without water sections, written
    // in capitals to show that case does not matter, and 14 is the first one that has them.
    for (const char* map : {"map05", "MAP13", "map14"}) {
        WorldRig local;
        rig.log.lines.clear();
        Contents(map);
        // Section 33 becomes "_oc0101" in the mesh name: with 32 sections of 256 units in a row,
        // 33 = 1 * 32 + 1, so row and column are both 1, in line with the fix-up of 256, 256.
        contents.waterSections = {33};
        Write();
        const std::string water = std::string(map) + "_oc0101";
        local.engine.AddMesh(water);
        local.engine.fixups[water] = {256, 256};
        local.world.LoadMap(InternedName(map));
        local.StepAll();
        const bool placed = local.log.Has("PlaceMesh " + water + " 10000 256 256 0");
        EXPECT_EQ(placed, std::string(map) == "map14") << map;
    }
}

TEST_F(VorlaneEngineLoadTest, LakesShorelinesAndTheOceanRing)
{
    Contents("map20");
    // "lake_a" reaches its mesh through an alias and is logged under the mesh's real name.
    // "lake_b" has neither a mesh nor an alias, and is passed over without ending the load.
    contents.lakes = {InternedName("lake_a"), InternedName("lake_b")};
    Write();
    rig.engine.AddMesh("lake_real");
    rig.engine.aliases["lake_a"] = "lake_real";
    rig.engine.fixups["lake_real"] = {5, 6};
    rig.engine.AddMesh("map20_shoreline_0102");
    rig.engine.fixups["map20_shoreline_0102"] = {256, 512};
    rig.engine.AddMesh("map20_oc");
    rig.engine.userData["map20_oc"] = {8192, 8192};
    Load("map20");
    EXPECT_EQ(Placed("lake"), (std::vector<std::string>{"PlaceMesh lake_real 10000 5 6 0"}));
    // The shoreline goes into the third tree directly, not through PlaceMesh, and stands at the
    // sea level of 6.5. Lakes, shoreline and ocean share one run of ids: 10000, 10001, then 10002
    // for the first ocean tile.
    EXPECT_EQ(rig.log.Starting("AddQuadTree"),
              (std::vector<std::string>{"AddQuadTree tree3(-2048 -2048 10240 10240 5) "
                                        "map20_shoreline_0102 10001 256 512 6.5"}));
    // 48 x 48 tiles of 256 from -2048, less the 32 x 32 inside the map.
    const std::vector<std::string> ocean = Placed("map20_oc ");
    // That is 2304 - 1024 = 1280 tiles.
    EXPECT_EQ(ocean.size(), 48u * 48u - 32u * 32u);
    EXPECT_EQ(ocean.front(), "PlaceMesh map20_oc 10002 -2048 -2048 0");
    EXPECT_EQ(rig.world.mapSizeX, 8192);
    // One entry each for the lake, the shoreline and the ocean: a mesh placed 1280 times is still
    // listed once.
    EXPECT_EQ(rig.world.loadedMeshes.size(), 3u);
}

TEST_F(VorlaneEngineLoadTest, OceanUserDataOfAnotherSizeKeepsTheMapSizeAndPlacesNoRing)
{
    Contents("map20");
    Write();
    rig.engine.AddMesh("map20_oc");
    // Three values instead of two make the user data unusable as a map size. The 4096 differs from
    // the default of 8192, so a size taken over by mistake would show in the last check.
    rig.engine.userData["map20_oc"] = {4096, 4096, 0};
    Load("map20");
    EXPECT_TRUE(Placed("map20_oc").empty());
    EXPECT_EQ(rig.world.mapSizeX, 8192);
}

TEST_F(VorlaneEngineLoadTest, ObjectHeightsNamesAndWarpgates)
{
    Contents("map05");
    contents.names = {InternedName("mainbase_a"), InternedName("warpgate"), InternedName("rock"),
                      InternedName("gate_one")};
    // The last record's name index, 9, lies beyond the four names. The third and fourth cover the
    // two ways to a generated name: no instance name at all, and an instance name equal to the
    // object's own.
    contents.objects = {Record(0, 0, {10, 10, 10}), Record(1, 4, {20, 20, 20}), Record(2, 0, {30, 30, 30}),
                        Record(2, 3, {40, 40, 40}), Record(2, 4, {50, 50, 50}), Record(9, 0, {60, 60, 60})};
    Write();
    // The fix-up belongs to object 3 only: its height becomes 30 + 1.0 + 0.2 = 31.2, while the
    // other rocks get just the 0.2. The main base is raised by 0.4 and the warpgate not at all.
    rig.engine.heightFixups[3] = 1.0f;
    testkit::CapturingLogSink logSink;
    Load("map05");
    // Each object once, where it stands, as the ground is not (a tiled space repeats only the ground).
    EXPECT_EQ(
        rig.log.Starting("PlaceObject "),
        (std::vector<std::string>{"PlaceObject mainbase_a 1 10 10 10.4", "PlaceObject warpgate 2 20 20 20",
                                  "PlaceObject rock 3 30 30 31.2", "PlaceObject rock 4 40 40 40.2",
                                  "PlaceObject rock 5 50 50 50.2", "PlaceObject domea 6 20 20 20"}));
    EXPECT_EQ(Placed(""), std::vector<std::string>{});
    EXPECT_TRUE(rig.log.Has("GetObjectHeightFixup map05 3"));
    // Instance names: none or the object's own name give "<name>_<n>"; the later "gate_one" replaces the
    // earlier.
    EXPECT_EQ(rig.world.mapObjects.size(), 4u);
    EXPECT_EQ(rig.world.mapObjects.count(InternedName("mainbase_a_1")), 1u);
    EXPECT_EQ(rig.world.mapObjects.count(InternedName("rock_3")), 1u);
    EXPECT_EQ(rig.world.mapObjects.count(InternedName("rock_4")), 1u);
    EXPECT_EQ(rig.world.mapObjects.at(InternedName("gate_one")).id, 5);
    // The record that names no entry is skipped with an Error line.
    EXPECT_TRUE(logSink.Contains("Map object 6 names no entry of the 4 names"));
    // The dome's placement id keys the gate's decal site.
    ASSERT_NE(rig.world.warpgateDecals->Find(7), nullptr);
    EXPECT_FLOAT_EQ(rig.world.warpgateDecals->Find(7)->position.x, 20.0f);
}

TEST_F(VorlaneEngineLoadTest, ObjectsStopAtEachMeshLoadedFromDisk)
{
    Contents("map05");
    contents.names = {InternedName("hut"), InternedName("shed")};
    // A step ends when a mesh had to be loaded: after the first of four objects at 25 percent and
    // after the second at 50. The last two reuse loaded meshes, so the same step runs on into the
    // next phase.
    contents.objects = {Record(0, 0, {}), Record(1, 0, {}), Record(1, 0, {}), Record(0, 0, {})};
    Write();
    rig.engine.AddMesh("hut", true);
    rig.engine.AddMesh("shed", true);
    const std::vector<std::string> texts = Load("map05");
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 5, texts.begin() + 8),
              (std::vector<std::string>{"Loaded Building: hut|25", "Loaded Building: shed|50",
                                        "Parsing GroundCover|100"}));
}

TEST_F(VorlaneEngineLoadTest, ObjectListsQueueFlairPlacedSixteenLoadsAStep)
{
    Contents("map05");
    Write();
    std::string list;
    // Twenty lines here and one in the ground cover list make the 21 pieces. After the first 16
    // the text shows 16 * 100 / 21 = 76 percent, and the other five fit into the next step.
    for (int i = 0; i < 20; ++i) {
        const std::string mesh = "tree" + std::to_string(i);
        rig.engine.AddMesh(mesh, true);
        list += "vle_exactobject " + mesh + " x 1 2 3 1 1 1 0 0 0\n";
    }
    list += "vle_map map09\n"; // another handler's command or a load: not while the lists run
    files.Add("objects_map05.lst", list);
    files.Add("groundcover_map05.lst", "vle_exactobject tree0 x 4 5 6 1 1 1 0 0 0\n");
    const std::vector<std::string> texts = Load("map05");
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 6, texts.end()),
              (std::vector<std::string>{"Loading 21 pieces of flair.|100", "Loading Ground Cover|76",
                                        "Loading Sky|0", "Level Load Complete|100"}));
    EXPECT_EQ(Placed("tree").size(), 21u);
    // The ground cover line is read last, so it gets the twenty-first id, 10000 + 20. The "x" in
    // the id's place of the command has no effect on the numbering.
    EXPECT_EQ(Placed("tree0").back(), "PlaceMesh tree0 10020 4 5 6");
    EXPECT_STREQ(rig.world.mapName.Text(), "map05");
    EXPECT_TRUE(rig.world.flairQueue.empty());
}

TEST_F(VorlaneEngineLoadTest, VirtualSpaceLoadsInOneStep)
{
    rig.engine.AddMesh("orbital_station");
    int32_t percent = 0;
    EXPECT_STREQ(rig.world.LoadMap(InternedName("orbital_station")), "Loading Virtual Space orbital_station");
    EXPECT_EQ(rig.world.LoadMapStep(&percent), nullptr);
    EXPECT_EQ(rig.log.Starting("CreateQuadTree"),
              (std::vector<std::string>{"CreateQuadTree tree1(0 0 2048 2048 4)"}));
    EXPECT_EQ(rig.query.virtualSpaceTree, rig.world.virtualSpaceTree);
    // The mesh stands in the middle of the 2048 wide space, at 1024, 1024, and at height 100. Part
    // positions are relative to that point, so the spawn part's x of 1 comes out as 1025 below.
    EXPECT_TRUE(rig.log.Has("PlaceMesh orbital_station 1 1024 1024 100"));
    EXPECT_TRUE(rig.log.Has("weather CreateSkyDome skydome1"));
    EXPECT_EQ(rig.log.Count("RegisterTexturePack"), 0u);
    Vector3d part;
    int32_t angles[3];
    rig.engine.parts["orbital_station:spawn"] = {1, 2, 3};
    EXPECT_TRUE(rig.world.GetVirtualSpacePart(InternedName("spawn"), part, angles));
    EXPECT_FLOAT_EQ(part.x, 1025.0f);
    // A missing part returns false but still writes the position: x becomes 1024 - 8 = 1016. A
    // caller must not expect its old value to survive the failure.
    EXPECT_FALSE(rig.world.GetVirtualSpacePart(InternedName("nowhere"), part, angles));
    EXPECT_FLOAT_EQ(part.x, 1016.0f);
}

TEST_F(VorlaneEngineLoadTest, SameMapTwiceFreesAndRegistersNothingButRebuilds)
{
    Contents("map05");
    contents.sections = {0};
    Write();
    rig.engine.AddMesh("map050000");
    rig.engine.fixups["map050000"] = {0, 0};
    Load("map05");
    EXPECT_EQ(rig.log.Starting("RegisterTexturePack"),
              (std::vector<std::string>{"RegisterTexturePack ./maps/map05_dxt1.fat 32768 0 0"}));
    EXPECT_EQ(rig.log.Starting("AddTexturePack"),
              (std::vector<std::string>{"AddTexturePack 32768 dds_map05.fat"}));
    // Clearing the log makes the counts below cover the second load alone.
    rig.log.lines.clear();
    Load("map05");
    EXPECT_EQ(rig.log.Count("UnloadMeshSystem"), 0u);
    EXPECT_EQ(rig.log.Count("FreeMapMaterials"), 0u);
    EXPECT_EQ(rig.log.Count("RegisterTexturePack"), 0u);
    // Meshes, materials and texture packs are kept for the same map, but its three trees are
    // released and built anew, so every section has to be placed again.
    EXPECT_EQ(rig.log.Count("ReleaseQuadTree"), 3u);
    EXPECT_EQ(rig.log.Count("CreateQuadTree"), 3u);
    EXPECT_EQ(Placed("map050000").size(), 1u);

    // Another continent frees the first one's meshes and materials.
    Contents("map06");
    Write();
    rig.log.lines.clear();
    Load("map06");
    EXPECT_EQ(rig.log.Starting("UnloadMeshSystem"), (std::vector<std::string>{"UnloadMeshSystem map050000"}));
    EXPECT_EQ(rig.log.Starting("FreeMapMaterials"),
              (std::vector<std::string>{"FreeMapMaterials map05+map050000 map050000"}));
    EXPECT_EQ(rig.log.Count("RegisterTexturePack ./maps/map06_dxt1.fat"), 1u);
}

TEST_F(VorlaneEngineLoadTest, UberMeshOptionReleasesTheUberMeshInsteadOfUnloading)
{
    // This test sets both the feature bit and debug flag 13 before the first load, so that the
    // first map is loaded with its uber mesh and the second has one to release. The materials are
    // freed in this mode as well.
    rig.host.features = VorlaneEngine::kFeatureUberMesh;
    rig.host.debugFlags = 1u << 13;
    Contents("map05");
    contents.sections = {0};
    Write();
    rig.engine.AddMesh("map050000");
    Load("map05");
    EXPECT_TRUE(rig.log.Has("LoadUberMesh uber_map05 1"));
    Contents("map06");
    Write();
    rig.log.lines.clear();
    Load("map06");
    EXPECT_EQ(rig.log.Count("UnloadMeshSystem"), 0u);
    EXPECT_TRUE(rig.log.Has("ReleaseUberMesh uber_map05"));
    EXPECT_TRUE(rig.log.Has("FreeMapMaterials map05+map050000 map050000"));
}

TEST_F(VorlaneEngineLoadTest, ANewLoadClearsWaypointsAndGates)
{
    rig.world.waypoints->AddWaypoint(InternedName("w"), {}, 0x20, 0);
    rig.world.warpgateDecals->Add(3, {});
    rig.engine.AddMesh("sanctuary_x");
    // No step follows, so the waypoints and gates must already be gone when LoadMap returns.
    rig.world.LoadMap(InternedName("sanctuary_x"));
    EXPECT_EQ(rig.world.waypoints->Count(), 0u);
    EXPECT_EQ(rig.world.warpgateDecals->Count(), 0u);
}

TEST_F(VorlaneEngineLoadTest, MissingContentsAreFatalAndHostileNamesLoadNothing)
{
    // The recorder keeps the fatal error's text and lets the test go on, so the code after the
    // error runs too, and the next step must find no load in progress.
    testkit::FatalErrorRecorder fatal;
    rig.world.LoadMap(InternedName("map33"));
    // The text names the missing file and the source file that gave up.
    ASSERT_EQ(fatal.Texts().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this compares a
    // beginning. The line number that follows in the text is left out, as it moves with each edit
    // of the source file.
    EXPECT_EQ(
        fatal.Texts()[0].rfind("FATAL ERROR: Failed to find map contents: " + MapContents::FileName("map33") +
                                   " is missing or damaged\r\n"
                                   "FILE: lib/vlengine/VorlaneEngineLoad.cpp Line ",
                               0),
        0u)
        << fatal.Texts()[0];
    int32_t percent = 0;
    EXPECT_EQ(rig.world.LoadMapStep(&percent), nullptr);

    testkit::CapturingLogSink logSink;
    // A path, a line break followed by a second command, and a space are each refused before
    // anything is asked of the engine, which is why the log has to stay empty as well.
    for (const char* name : {"../map01", "map01\nbatch evil", "map01 x", ""}) {
        rig.log.lines.clear();
        EXPECT_EQ(rig.world.LoadMap(InternedName(name)), nullptr);
        EXPECT_TRUE(rig.log.lines.empty()) << name;
    }
    EXPECT_TRUE(logSink.Contains("Refused the map name"));
}

} // namespace
