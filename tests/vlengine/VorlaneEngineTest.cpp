// The world controller's commands run through the command parser against a recording engine, host and map
// script: argument counts, queued and placed objects, building scripts linked under the parser's
// restriction, the clock digits, building lighting, the script editor and the map bounds.
#include "vlengine/VorlaneEngine.h"

#include "WeatherTestKit.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/RecordingWorldEngine.h"
#include "utils/ResourceDatabase.h"
#include "utils/SinCosTables.h"
#include "vlengine/MapQuery.h"
#include "vlengine/MapScript.h"
#include "vlengine/MaterialLister.h"
#include "vlengine/TriangleWeb.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The format attribute needs a declaration of its own, since GCC does not accept it there on a
// definition. With it the compiler checks the arguments of each call against the format text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // A text longer than 511 characters is cut short by vsnprintf, which still ends it with a
    // zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Writes every call it receives.
class RecordingScript final : public MapScript {
public:
    explicit RecordingScript(std::vector<std::string>& calls) : m_calls(calls) {}
    int32_t PlaceMesh(EngineHandle*, InternedName mesh, int32_t id, const Vector3d& p, const Vector3d& scale,
                      const int32_t angles[3]) override
    {
        m_calls.push_back(Format("PlaceMesh %s %d at %g %g %g scale %g angles %d %d %d", mesh.Text(), id, p.x,
                                 p.y, p.z, scale.x, angles[0], angles[1], angles[2]));
        // The return value is the next free id. A step of 3 instead of 1 shows whether the world
        // takes over this value or merely counts up by itself: after 10000 the next mesh must get
        // 10003.
        return id + 3;
    }
    int32_t PlaceObject(EngineHandle*, InternedName mesh, int32_t id, const Vector3d& p,
                        const Vector3d& scale, const int32_t angles[3]) override
    {
        m_calls.push_back(Format("PlaceObject %s %d at %g %g %g scale %g angles %d %d %d", mesh.Text(), id,
                                 p.x, p.y, p.z, scale.x, angles[0], angles[1], angles[2]));
        return id + 3;
    }
    void AttachEditor(EngineHandle*) override { m_calls.push_back("AttachEditor"); }
    const char* GetEditorStatus() override { return "status line"; }
    void AddScriptObject(InternedName name, InternedName type, const Vector3d& p,
                         const int32_t angles[3]) override
    {
        // Only the third angle is written, the turn about the vertical axis.
        m_calls.push_back(Format("AddScriptObject %s %s at %g %g %g yaw %d", name.Text(), type.Text(), p.x,
                                 p.y, p.z, angles[2]));
    }
    void SelectNearest(const Vector3d& p) override
    {
        m_calls.push_back(Format("SelectNearest %g %g", p.x, p.y));
    }
    void MoveSelected(const Vector3d& p, const int32_t angles[3]) override
    {
        m_calls.push_back(Format("MoveSelected %g %g yaw %d", p.x, p.y, angles[2]));
    }
    void DeleteSelected() override { m_calls.push_back("DeleteSelected"); }
    void SaveScript() override { m_calls.push_back("SaveScript"); }

private:
    // The list belongs to the caller and is held by reference, so what was recorded can still be
    // read after the world has dropped its script.
    std::vector<std::string>& m_calls;
};

class RecordingHost final : public WorldHost {
public:
    void SetDetailFloraLevel(int32_t level) override
    {
        calls.push_back(Format("SetDetailFloraLevel %d", level));
    }
    bool ToggleWorkingSetAnalysis() override
    {
        workingSet = !workingSet;
        // Returns the state after the switch, so the first call gives true.
        return workingSet;
    }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d& p, int32_t state) override
    {
        calls.push_back(Format("SetNearestBuildingLighting %g %g %d", p.x, p.y, state));
    }
    // The host supplies no script; the fixture puts its recording one into the world directly.
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }
    std::vector<std::string> calls;
    bool workingSet = false;
};

class TestWorld final : public VorlaneEngine {
public:
    TestWorld(WorldEngine* engine, WorldHost* host, MapQuery* query) : VorlaneEngine(engine, host, query) {}
    // The commands' tests only see which loads were asked for; the load itself has its own tests.
    const char* LoadMap(InternedName name) override
    {
        loads.emplace_back(name.Text());
        return nullptr;
    }
    std::vector<std::string> loads;
};

class VorlaneEngineTest : public ::testing::Test {
protected:
    // The world gets its script and its objects tree by hand, because no map is ever loaded here
    // and the placing commands need both.
    VorlaneEngineTest()
    {
        BuildSinCosTables();
        world.mapLoader = std::make_unique<RecordingScript>(scriptCalls);
        world.objectsTree = objects;
    }
    void Run(const std::string& line) { files.parser.ExecuteLine(line); }

    // The order of these members matters: the query takes the engine's address, the world takes
    // those of the engine, host and query, and the parser has to exist before the world registers
    // its commands.
    testkit::DiskFileDatabase files; // its parser is the global one the world registers with
    testkit::RecordingWorldEngine engine;
    RecordingHost host;
    MapQuery query{&engine};
    TestWorld world{&engine, &host, &query};
    EngineHandle* objects = engine.NewHandle();
    std::vector<std::string> scriptCalls;
};

TEST_F(VorlaneEngineTest, MapCommandsTakeExactlyOneSafeName)
{
    EXPECT_EQ(&world, VorlaneEngine::Instance());
    // No name, two names and a name with a path in it are all refused. The fake server command
    // accepts any words and starts no load.
    Run("vle_map");
    Run("vle_map map01 map02");
    Run("vle_map ../map01");
    Run("vle_fakeserver whatever you like");
    EXPECT_TRUE(world.loads.empty());
    Run("vle_map map01");
    Run("vle_virtualspace vr_training");
    EXPECT_EQ((std::vector<std::string>{"map01", "vr_training"}), world.loads);
}

TEST_F(VorlaneEngineTest, ExactObjectsQueueDuringTheObjectListsAndArePlacedOtherwise)
{
    engine.AddMeshSystem("tower");
    // Eleven arguments: the mesh, an id, then three values each for position, scale and rotation.
    // The id of 5 is not used; the world numbers the objects itself.
    const char* line = "vle_exactobject tower 5 1 2 3 2 2 2 0 0 4096";
    Run("vle_exactobject earthshrubb 5 1 2 3 1 1 1 0 0 0");
    // One argument short, so the whole line is dropped.
    Run("vle_exactobject tower 5 1 2 3 2 2 2 0 0");
    EXPECT_TRUE(scriptCalls.empty());

    // During this phase the same line only fills the queue and no script call is made. The shrub
    // is left out of the queue however its name is written, so one entry remains.
    world.loadPhase = VorlaneEngine::kObjectListPhase;
    Run(line);
    Run("vle_exactobject EarthShrubB 5 1 2 3 1 1 1 0 0 0");
    ASSERT_EQ(1u, world.flairQueue.size());
    EXPECT_TRUE(scriptCalls.empty());
    const MapObjectPlacement& queued = world.flairQueue[0];
    EXPECT_EQ(10000, queued.id);
    EXPECT_FLOAT_EQ(2.0f, queued.scale.y);
    EXPECT_EQ(4096, queued.rotation[2]);
    // The fourth row of the matrix holds the translation, so its third value is the z of 3.
    EXPECT_FLOAT_EQ(3.0f, queued.transform.m[3][2]);

    // In any phase but that of the object lists the mesh is placed at once. The id is set back
    // because the queued object has already used 10000.
    world.loadPhase = 8;
    world.nextFlairId = 10000;
    Run(line);
    Run(line);
    EXPECT_EQ((std::vector<std::string>{"PlaceMesh tower 10000 at 1 2 3 scale 2 angles 0 0 4096",
                                        "PlaceMesh tower 10003 at 1 2 3 scale 2 angles 0 0 4096"}),
              scriptCalls);
    EXPECT_EQ(10006, world.nextFlairId);
    // Not with an unknown mesh, without an objects tree or inside a virtual space.
    Run("vle_exactobject wall 5 1 2 3 2 2 2 0 0 4096");
    // With a virtual space present, even the line that worked before has to be ignored, so the
    // count stays at two.
    world.virtualSpaceTree = engine.NewHandle();
    Run(line);
    EXPECT_EQ(2u, scriptCalls.size());
}

TEST_F(VorlaneEngineTest, BuildingScriptsAreNumberedAndRunUnderTheParsersRestriction)
{
    // A handler outside the world, whose counter shows whether a building script can reach
    // commands other than the world's own.
    struct Probe final : CommandHandler {
        Probe() { AddToken(InternedName("probe"), 0); }
        void CommandCallback(int, const std::vector<std::string>&) override { ++calls; }
        int calls = 0;
    } probe;
    // The three lines test one thing each: a foreign command that must not run, an object placed
    // relative to the building, and a command of the world that must still run.
    const std::string body = "probe\nvle_relativeobject ext_pad 10 0 0 9 9 9 0 0 100\nvle_map map02\n";
    files.directory.Write("vt_building_ab_1.lst", body);
    files.directory.Write("vt_building_ab_2.lst", "vle_relativeobject crate 0 5 1 9 9 9 1 2 3\n");
    files.directory.Write("gate_script.lst", "vle_relativeobject crate 0 0 0 9 9 9 0 0 0\n");
    files.Refresh();
    // The building stands at z 7 and the pad's offset is 0, so without the ground height the pad
    // would end up at 7. A result of 42 can come only from the ground.
    engine.groundHeights[{float(100), float(30)}] = 42.0f;

    MapObjectPlacement building;
    building.name = InternedName("vt_building_base");
    building.position = {100, 20, 7};
    // 4096 is a quarter of a full turn of 16384. The script's own angle is added to it: 4096 + 100
    // = 4196.
    building.rotation[2] = 4096;
    building.transform = MapObjectPlacement::TransformOf(building.position, building.rotation);
    // Links look up this key, the name of the instance, and not the name of the mesh stored in the
    // placement.
    world.mapObjects[InternedName("VT_A")] = building;

    // An unknown object and a missing script name both leave the queue empty. Neither uses up a
    // script number, as the valid link below still gets the file ending in _1.
    Run("vle_link VT_B vt_building_abcdef");
    Run("vle_link VT_A");
    EXPECT_TRUE(world.flairQueue.empty());
    // Run from a list that already allows the probe: the building script may not, and the list's
    // restriction comes back afterwards. The world's own commands run in the script.
    files.parser.SetSecureHandlers(&world, &probe);
    Run("vle_link VT_A vt_building_abcdef");
    EXPECT_EQ(&world, files.parser.SecureHandler1());
    EXPECT_EQ(&probe, files.parser.SecureHandler2());
    files.parser.SetSecureHandlers(nullptr, nullptr);
    EXPECT_EQ(0, probe.calls);
    EXPECT_EQ((std::vector<std::string>{"map02"}), world.loads);
    ASSERT_EQ(1u, world.flairQueue.size());
    // A quarter turn about z takes (10, 0, 0) to (0, 10, 0); an "ext_" mesh stands on the ground.
    const MapObjectPlacement& pad = world.flairQueue[0];
    // Objects from building scripts are numbered from 5000, apart from the flair that starts at
    // 10000.
    EXPECT_EQ(5000, pad.id);
    EXPECT_NEAR(100.0f, pad.position.x, 1e-3f);
    EXPECT_NEAR(30.0f, pad.position.y, 1e-3f);
    EXPECT_NEAR(42.0f, pad.position.z, 1e-3f);
    EXPECT_EQ(4196, pad.rotation[2]);

    // The second run of any "vt_building" script is its _2 file; a script without its file runs nothing.
    world.flairQueue.clear();
    // The queue ends with two entries. The first link runs the _2 file; the second is the third
    // building script, has no file and adds nothing; the gate script matches no numbered kind and
    // is opened under its plain name.
    Run("vle_link VT_A vt_building_abcdef");
    Run("vle_link VT_A Vt_Building_xy");
    Run("vle_link VT_A gate_script");
    ASSERT_EQ(2u, world.flairQueue.size());
    // The quarter turn takes (0, 5) to (-5, 0), so x is 100 - 5 = 95. The height is 7 + 1 = 8, as
    // a mesh without "ext_" is not set on the ground.
    EXPECT_NEAR(95.0f, world.flairQueue[0].position.x, 1e-3f);
    EXPECT_NEAR(8.0f, world.flairQueue[0].position.z, 1e-3f);
    EXPECT_EQ(4099, world.flairQueue[0].rotation[2]);
    EXPECT_NEAR(100.0f, world.flairQueue[1].position.x, 1e-3f);
    EXPECT_STREQ("vt_building_base", world.linkedObject.name.Text());

    char name[VorlaneEngine::kScriptNameSize];
    // Up to three characters after the kind are kept, then the run number is added: "_Ha" and
    // "_1". Each kind has its own count, so this one starts at 1 although three "vt_building"
    // scripts have been run.
    world.MakeScriptName("Orbital_Building_Hangar", name);
    EXPECT_STREQ("Orbital_Building_Ha_1", name);
    world.MakeScriptName("vt_building", name);
    // The fourth number, because the run whose file was missing counted as well. With nothing
    // after the kind there is nothing to cut.
    EXPECT_STREQ("vt_building_4", name);
    world.MakeScriptName("gate", name);
    EXPECT_STREQ("gate", name);
}

TEST_F(VorlaneEngineTest, ClockDigitsAreClampedAndOnlyChangedDigitsForced)
{
    for (const char* material : {"clock_7+null", "clock_3+null", "clock_0+null", "clock_1+null"})
        engine.AddMaterial(material);
    // The values are limited to 0 to 99: 125 becomes 99 and -3 becomes 0. Clock materials 0 and 1
    // show the first value, 3 and 7 the second.
    world.SetClockDigits(125, -3);
    const std::vector<std::string> first(engine.calls.end() - 4, engine.calls.end());
    EXPECT_EQ((std::vector<std::string>{
                  "ForceTexture clock_7+null 1 clock_0", "ForceTexture clock_3+null 1 clock_0",
                  "ForceTexture clock_0+null 1 clock_9", "ForceTexture clock_1+null 1 clock_9"}),
              first);
    engine.calls.clear();
    // Going from 00 to 05 changes only the last digit, so one texture is forced. Repeating the
    // same values below adds no call.
    world.SetClockDigits(99, 5);
    EXPECT_EQ((std::vector<std::string>{"ForceTexture clock_7+null 1 clock_5"}), engine.calls);
    world.SetClockDigits(99, 5);
    EXPECT_EQ(1u, engine.calls.size());
}

TEST_F(VorlaneEngineTest, BuildingLightingAndTheOptionCommands)
{
    // The building nearest to the camera is meant, so its x and y appear in each recorded call.
    engine.cameraPosition = {7, 8, 9};
    // No word gives state 1, "hacked" 2 and "offline" 3. The comparison respects case, so "HACKED"
    // counts as an unknown word and gives 0. A second word makes the command invalid, and nothing
    // is recorded for it.
    Run("building_change");
    Run("building_change hacked");
    Run("building_change HACKED");
    Run("building_change offline");
    Run("building_change hacked now");
    Run("vle_detail 3");
    Run("vle_detail");
    EXPECT_EQ(
        (std::vector<std::string>{"SetNearestBuildingLighting 7 8 1", "SetNearestBuildingLighting 7 8 2",
                                  "SetNearestBuildingLighting 7 8 0", "SetNearestBuildingLighting 7 8 3",
                                  "SetDetailFloraLevel 3"}),
        host.calls);
    Run("working_set");
    EXPECT_TRUE(host.workingSet);
    Run("working_set");
    EXPECT_FALSE(host.workingSet);

    // Only id 12 leads to a mesh state, so the test with 11 finds nothing to light.
    engine.meshStateIds[12] = engine.NewHandle(EHT_MESH_STATE);
    Run("script_test 11");
    Run("script_test 12");
    EXPECT_EQ("SetInteriorLighting power_down 2", engine.calls.back());

    engine.pickedBuilding = 44;
    engine.pickBounds[1] = {1, 2, 3};
    // The flag starts at a value other than 0 so that a reset can be seen. It is cleared when the
    // selection moves to another building and left alone when the same one is picked again.
    world.selectionFlag = 5;
    Run("select_building");
    EXPECT_EQ(44, world.selectedBuilding);
    EXPECT_FLOAT_EQ(2.0f, world.selectionBounds[1].y);
    EXPECT_EQ(0, world.selectionFlag);
    world.selectionFlag = 5;
    Run("select_building");
    EXPECT_EQ(5, world.selectionFlag);
    // Picking nothing is reported as 0 by the engine but stored as -1 by the world.
    engine.pickedBuilding = 0;
    Run("select_building");
    EXPECT_EQ(-1, world.selectedBuilding);
}

TEST_F(VorlaneEngineTest, ScriptEditorCommandsGoToTheMapScriptAtTheViewer)
{
    world.cameraPosition = {10, 20, 30};
    world.cameraAngles[2] = 1000;
    // The type is taken only when exactly two words are given. With one word or with three it
    // falls back to "gameobject", which is why the first and third recorded calls are the same.
    Run("vle_script_object barrel");
    Run("vle_script_object barrel crate");
    Run("vle_script_object barrel crate extra");
    Run("vle_script_nearest");
    Run("vle_script_come_here");
    // Deleting is followed by a new search for the nearest object, so the editor has a fresh
    // selection instead of the one just removed.
    Run("vle_script_delete");
    Run("vle_script_save");
    // The extra word makes the command invalid, so the script is saved once. The second enable
    // command below likewise adds no call, as the editor is already attached.
    Run("vle_script_save now");
    Run("vle_enable_editor");
    Run("vle_enable_editor");
    EXPECT_EQ((std::vector<std::string>{"AddScriptObject barrel gameobject at 10 20 30 yaw 1000",
                                        "AddScriptObject barrel crate at 10 20 30 yaw 1000",
                                        "AddScriptObject barrel gameobject at 10 20 30 yaw 1000",
                                        "SelectNearest 10 20", "MoveSelected 10 20 yaw 1000",
                                        "DeleteSelected", "SelectNearest 10 20", "SaveScript", "AttachEditor",
                                        "SelectNearest 10 20"}),
              scriptCalls);
    EXPECT_TRUE(world.editorEnabled);
    world.CopyEditorStatus();
    EXPECT_STREQ("status line", world.editorStatus);

    // Without a map script the commands do nothing.
    world.mapLoader.reset();
    Run("vle_script_nearest");
    // Still the ten calls from above.
    EXPECT_EQ(10u, scriptCalls.size());
}

TEST_F(VorlaneEngineTest, AddStaticStandsTheMeshOnTheGroundBesideTheViewer)
{
    EngineHandle* terrain = engine.NewHandle();
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    // A flat piece of ground at height 50, covering only the points where x + y is at most 100.
    engine.AddTriangle(terrain, {{0, 0, 50}, {100, 0, 50}, {0, 100, 50}});
    engine.AddMeshSystem("crate", {-1, -1, -2}, {1, 1, 2});
    world.nextStaticId = 5000;
    world.cameraPosition = {9, 9, 80};
    // The mesh reaches 2 below its origin, so it is raised to 50 + 2 = 52 to stand on the ground.
    // It is put one unit along x from the viewer, at 10 instead of 9.
    Run("vle_addstatic crate");
    Run("vle_addstatic nothing");
    // At x 200 there is no ground below, so nothing is placed and no id is used: the next one
    // stays at 5000 + 3.
    world.cameraPosition = {200, 9, 80};
    Run("vle_addstatic crate");
    EXPECT_EQ((std::vector<std::string>{"PlaceMesh crate 5000 at 10 9 52 scale 1 angles 0 0 0"}),
              scriptCalls);
    EXPECT_EQ(5003, world.nextStaticId);
}

// The query outlives the world (the program's is process-wide): a world torn down leaves it naming none of
// its map's trees, which go with their engine, but the dynamic objects' tree stays with its owner.
TEST(VorlaneEngineLifetimeTest, AWorldGoneLeavesTheQueryNoneOfItsMapTrees)
{
    testkit::RecordingWorldEngine engine;
    RecordingHost host;
    MapQuery query{&engine};
    EngineHandle* dynamicObjects = engine.NewHandle();
    {
        TestWorld world{&engine, &host, &query};
        query.SetTerrainAndWaterTrees(engine.NewHandle(), engine.NewHandle());
        query.SetMapObjectsTree(engine.NewHandle());
        query.SetDynamicObjectsTree(dynamicObjects);
    }
    EXPECT_EQ(nullptr, query.terrainTree);
    EXPECT_EQ(nullptr, query.waterTree);
    EXPECT_EQ(nullptr, query.mapObjectsTree);
    EXPECT_EQ(dynamicObjects, query.dynamicObjectsTree);
}

TEST_F(VorlaneEngineTest, MapHelpersAndMaterialsGoThroughTheEngine)
{
    world.CreateMapHelpers();
    ASSERT_NE(nullptr, world.triangleWeb);
    TriangleWeb* web = world.triangleWeb.get();
    // A second call must keep the existing web; comparing the pointers shows that it was not built
    // again.
    world.CreateMapHelpers();
    EXPECT_EQ(web, world.triangleWeb.get());
    // Any phase other than 0 would do here: releasing the trees also has to end a load that is
    // under way, besides dropping the web and the objects tree.
    world.loadPhase = 4;
    world.ReleaseMapTrees();
    EXPECT_EQ(nullptr, world.triangleWeb);
    EXPECT_EQ(nullptr, world.objectsTree);
    EXPECT_EQ(0, world.loadPhase);

    ASSERT_NE(nullptr, world.GetMaterialLister());
    MaterialLister& lister = *world.GetMaterialLister();
    engine.AddMeshSystem("tower");
    EngineHandle* tower = engine.LocateMeshSystem(InternedName("tower"));
    engine.materialLists[tower] = {"stone", "glass"};
    std::vector<InternedName> names;
    // A name that arrives while no listing is running is ignored, and a null mesh lists nothing,
    // so the vector is still empty afterwards.
    lister.OnMaterialName("not collecting");
    lister.ListMeshMaterials(nullptr, &names);
    EXPECT_TRUE(names.empty());
    lister.ListMeshMaterials(tower, &names);
    // The names are appended and the vector is not cleared first: two from the mesh and two from
    // the sequence make four, with "glass" last again.
    lister.ListSequenceMaterials(tower, &names);
    ASSERT_EQ(4u, names.size());
    EXPECT_STREQ("glass", names[3].Text());
    EXPECT_EQ(2u, lister.TraceMeshMaterials(InternedName("tower")));
}

TEST(VorlaneEngineBoundsTest, MapBoundsHaveDefaultsByNameAndResourceOverrides)
{
    // The parser comes first, since the database receives the add_resource and add_property lines
    // through it.
    CommandParser parser;
    ResourceDatabase database{InternedName("game_objects")};
    parser.ExecuteLine("add_resource map77");
    parser.ExecuteLine("add_property map77 MapMinX 100");
    parser.ExecuteLine("add_property map77 MapMaxY 4000.5");
    parser.ExecuteLine("add_resource vr_zone");
    parser.ExecuteLine("add_property vr_zone MapMaxX 256");
    struct Case {
        const char* map;
        // The default is chosen by the start of the name, and case counts: "map01" gets 0 to 8192,
        // but "Map01" gets -512 to 512 like any other name. A property replaces just its own
        // bound, so map77 keeps its minimum y of 0 and maximum x of 8192.
        float minX, minY, maxX, maxY;
    } cases[] = {{"map01", 0, 0, 8192, 8192},
                 {"Map01", -512, -512, 512, 512},
                 {"map77", 100, 0, 8192, 4000.5f},
                 {"vr_zone", -512, -512, 256, 512}};
    for (const Case& c : cases) {
        // Starting at 1, which no case expects, shows that all four bounds are written.
        float bounds[4] = {1, 1, 1, 1};
        VorlaneEngine::GetMapBounds(c.map, &database, bounds[0], bounds[1], bounds[2], bounds[3]);
        EXPECT_EQ((std::vector<float>{c.minX, c.minY, c.maxX, c.maxY}),
                  std::vector<float>(bounds, bounds + 4))
            << c.map;
    }
}

TEST(VorlaneEngineWeatherTest, TheFirstWorldMakesTheWeatherForwardsTheDeviceResetAndDeletesIt)
{
    weathertest::TextureFiles files;
    for (const char* name : {"rain_64x64.dds", "snow_64x64.dds", "duststorm.dds", "partly.dds", "full.dds",
                             "lightning01.dds", "lightning02.dds"})
        files.files[name] = weathertest::SolidDds(0xFFFFFFFF);
    platform::RecordingDevice device;
    weathertest::WeatherEngine engine;
    engine.device = &device;
    ASSERT_EQ(WeatherManager::Instance(), nullptr);
    {
        TestWorld world(&engine, nullptr, nullptr);
        WeatherManager* weather = WeatherManager::Instance();
        ASSERT_NE(weather, nullptr);
        EXPECT_NE(weather->GetRainEmitter(), nullptr);
        {
            // A second world finds the weather already there and uses it. When it goes, the
            // weather must stay, because only the world that made it may delete it.
            TestWorld second(&engine, nullptr, nullptr);
            EXPECT_EQ(WeatherManager::Instance(), weather);
        }
        EXPECT_EQ(WeatherManager::Instance(), weather);

        const size_t live = device.LiveResourceCount(platform::Pool::Default);
        // Without any live resource the checks below would pass even if the reset were never
        // forwarded.
        ASSERT_GT(live, 0u);
        // Direct3D 9 refuses to reset a device while resources in the default pool exist, so the
        // count has to reach zero here and return to the same number after the restore.
        world.InvalidateDeviceObjects();
        EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
        world.RestoreDeviceObjects();
        EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), live);
    }
    EXPECT_EQ(WeatherManager::Instance(), nullptr);
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
}

} // namespace
