// The game controller's map load, one step per frame, over recording parts, a scripted world whose phased
// load takes a few frames, a recording HUD and a world client that keeps what is sent: the offline and
// online sequences, the checksum check, refused names and id ranges, zoning, the offline training, and the
// offline map's pads seated in their buildings and its orbital shuttle.
#include "GameControllerFixture.h"
#include "game_engine/core/EngineHandle.h"
#include "game_objects/model/GameObjectTypes.h"
#include "utils/DatabaseManager.h"
#include "utils/IdPool.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlengine/MapQuery.h"
#include "vlengine/VorlaneEngine.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// A world whose load takes loadSteps steps after its first; its object tree is a handle of its own (the
// map objects found in it are none: the world engine is null).
class ScriptedWorld final : public VorlaneEngine {
public:
    ScriptedWorld(Journal& journal, MapQuery& query)
        : VorlaneEngine(nullptr, nullptr, &query), m_journal(journal)
    {
        objectsTree = &m_tree;
    }
    const char* LoadMap(InternedName name) override
    {
        m_journal.push_back(std::string("world LoadMap ") + name.Text());
        m_remaining = loadSteps;
        return "loading";
    }
    const char* LoadMapStep(int32_t* percent) override
    {
        *percent = 50;
        if (m_remaining == 0)
            return nullptr;
        --m_remaining;
        m_journal.push_back("world LoadMapStep");
        return "loading";
    }
    int loadSteps = 3;

private:
    Journal& m_journal;
    EngineHandle m_tree{nullptr, EHT_QUAD_TREE};
    int m_remaining = 0;
};

class MapLoadParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    VorlaneEngine* GetWorld(bool create) override
    {
        if (create && world == nullptr)
            world = std::make_unique<ScriptedWorld>(*journal, query);
        return world.get();
    }
    bool IsWorldConnected() override { return connected; }
    void ShowLoadingScreen() override { journal->push_back("ui ShowLoadingScreen"); }
    void ShowLoadingPage() override { journal->push_back("ui ShowLoadingPage"); }
    void CloseLoadingScreen() override { journal->push_back("ui CloseLoadingScreen"); }
    void OnLoginComplete() override { journal->push_back("ui OnLoginComplete"); }
    void SetTrainingOption(bool training) override
    {
        journal->push_back("option training " + std::to_string(training));
    }
    bool GetOfflineTrainingMission(OfflineTrainingMission& out) override
    {
        if (!training)
            return false;
        out = mission;
        return true;
    }
    void ExtractBuildingPaths(const std::vector<GameObject*>& buildings) override
    {
        journal->push_back("paths " + std::to_string(buildings.size()));
    }
    void MergeNameTable() override { journal->push_back("names Merge"); }
    void ExecuteCommand(const char* line) override { journal->push_back(std::string("run ") + line); }
    int32_t GetZoneId(const std::string& zone) override
    {
        return zone == "home2" ? 12 : zone == "z5" ? 5 : 0;
    }
    bool IsMapViewShown() override { return mapViewShown; }
    void ToggleMapView(bool force) override
    {
        journal->push_back("ui ToggleMapView " + std::to_string(force));
    }

    Journal* journal = nullptr;
    MapQuery query;
    std::unique_ptr<ScriptedWorld> world;
    bool connected = false;
    bool training = false;
    bool mapViewShown = false;
    OfflineTrainingMission mission;
};

class GameMapLoadTest : public ::testing::Test {
protected:
    GameMapLoadTest()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("game_properties");
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        Timer::Instance();
        parts.journal = &journal;
        parts.hud = &hud;
        parts.comm = &comm;
        parts.strings.Parse("@Enter_zone=You enter %s.\n");
        comm.Init(false);
        game = std::make_unique<VorlaneGame>(parts);
        journal.clear();
    }
    ~GameMapLoadTest() override
    {
        game.reset();
        parts.world.reset();
        // The loads made the process's file database over the test's working folder; the test ends it.
        DatabaseManager::Destroy();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    // Frames until the load ends (at most the limit); the frames it took.
    int RunLoad(int limit = 200)
    {
        int frames = 0;
        while (game->GetLoadMapRequest() != nullptr && frames < limit) {
            game->ProcessLoadMap();
            ++frames;
        }
        return frames;
    }
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    int Sent(int type) const { return int(std::count(comm.types.begin(), comm.types.end(), type)); }

    testkit::FakeTimerClock clock;
    testkit::CapturingLogSink log;
    CommandParser commands;
    testkit::DefinitionsFixture definitions;
    Journal journal;
    MapLoadParts parts{journal, definitions.Database(), clock};
    RecordingHud hud{journal};
    WatchedComm comm;
    std::unique_ptr<VorlaneGame> game;
};

TEST_F(GameMapLoadTest, OfflineLoadMapRunsThirtyStepsWithTheWorldLoadRepeatingStepThree)
{
    commands.Execute("vlc_loadmap map05 z5");
    ASSERT_NE(game->GetLoadMapRequest(), nullptr);
    EXPECT_TRUE(game->IsMapLoadPending());
    // Step 1 holds the frame's game work; the next ones let it run.
    EXPECT_FALSE(game->ProcessLoadMap());
    EXPECT_TRUE(game->ProcessLoadMap());
    // 30 steps and the three frames in which the world was still loading.
    EXPECT_EQ(RunLoad() + 2, 33);
    EXPECT_EQ(game->GetLoadMapRequest(), nullptr);
    EXPECT_TRUE(game->IsMapLoaded());
    EXPECT_TRUE(game->IsLoadFinished());
    EXPECT_TRUE(game->IsChecksumOk());
    EXPECT_EQ(game->GetMapName(), "map05");
    EXPECT_EQ(game->GetZoneId(), 5);
    EXPECT_TRUE(game->GetObjectManager()->IsCombatAllowed());
    const std::vector<std::string> order = {"ui ShowLoadingScreen",
                                            "world LoadMap map05",
                                            "ui OnLoginComplete",
                                            "paths 0",
                                            "ui CloseLoadingScreen",
                                            "hud chat key @enter_pvp",
                                            "run vle_fakeserver",
                                            "names Merge"};
    std::vector<std::string> seen;
    for (const std::string& line : journal)
        if (std::find(order.begin(), order.end(), line) != order.end())
            seen.push_back(line);
    EXPECT_EQ(seen, order);
    EXPECT_EQ(Lines("hud chat You enter ").size(), 1u);
    EXPECT_EQ(Lines("world LoadMapStep").size(), 3u);
    EXPECT_EQ(Sent(65), 1); // the server hears that the map is loaded
    EXPECT_TRUE(log.Contains("Map 'map05' loaded"));
    // A 40000 + 10000 projectile range, pre-filled.
    EXPECT_EQ(game->GetLocalProjectileIds()->AllocateId(), 40000);
}

TEST_F(GameMapLoadTest, OnlineLoadWaitsForTheConnectionAndForThePlayersObject)
{
    game->OnLoginConnectionOpened();
    ASSERT_FALSE(game->IsOffline());
    game->RequestLoadMap("map05", "z5", 100, 10, false, false, 0xFFFFFFFFu);
    // Without the world connection the load takes its first step only, then waits.
    EXPECT_FALSE(game->ProcessLoadMap());
    EXPECT_EQ(game->GetLoadMapRequest()->step, 1);
    EXPECT_FALSE(game->ProcessLoadMap());
    EXPECT_EQ(game->GetLoadMapRequest()->step, 1);
    parts.connected = true;
    for (int frame = 0; frame < 20; ++frame)
        game->ProcessLoadMap();
    // Without a controlled object the load stays at step 4: each frame takes it there and back.
    EXPECT_EQ(game->GetLoadMapRequest()->step, 3);
    EXPECT_EQ(Lines("world LoadMapStep").size(), 3u);
    EXPECT_EQ(Sent(65), 1);
    EXPECT_EQ(Lines("run vle_fakeserver").size(), 0u);
    parts.objects->Create("soldier", 7);
    game->SetPlayerObject(7);
    EXPECT_LE(RunLoad(), 27);
    EXPECT_EQ(game->GetLoadMapRequest(), nullptr);
    EXPECT_EQ(Lines("hud chat key @enter_nopvp").size(), 1u);
}

TEST_F(GameMapLoadTest, ChecksumMatchesWhenTheServerSendsMinusOneOrTheSameValue)
{
    game->ProcessLoadMap(); // nothing queued: nothing happens
    const int32_t local = int32_t(game->GetObjectManager()->ComputeMapObjectChecksum());
    struct Case {
        uint32_t server;
        bool ok;
    };
    for (const Case& c :
         {Case{0xFFFFFFFFu, true}, Case{uint32_t(local), true}, Case{uint32_t(local + 5), false}}) {
        journal.clear();
        game->RequestLoadMap("map05", "z5", 100, 10, true, false, c.server);
        RunLoad();
        EXPECT_EQ(game->IsChecksumOk(), c.ok) << c.server;
        EXPECT_EQ(Lines("hud chat key @InvalidDataChecksumMessage").size(), c.ok ? 0u : 1u);
    }
    char mismatch[160];
    std::snprintf(mismatch, sizeof(mismatch),
                  "Invalid checksum detected.  Local checksum %08d.  Server checksum %08d", local, local + 5);
    EXPECT_TRUE(log.Contains(mismatch));
    EXPECT_TRUE(log.Contains("Local checksum"));
}

TEST_F(GameMapLoadTest, HostileNamesAreRefusedAndProjectileRangesClamped)
{
    for (const auto& names : {std::pair<const char*, const char*>{"../map05", "z5"},
                              {"map05\nbatch x", "z5"},
                              {"map05", "z5/../x"},
                              {"", "z5"}}) {
        game->RequestLoadMap(names.first, names.second, 100, 10, true, false, 0);
        EXPECT_EQ(game->GetLoadMapRequest(), nullptr) << names.first;
    }
    EXPECT_TRUE(log.Contains("Refused the map"));
    EXPECT_TRUE(Lines("ui ShowLoadingScreen").empty());

    game->RequestLoadMap("map05", "z5", 0, 10, true, false, 0);
    EXPECT_EQ(game->GetLoadMapRequest()->idBase, 1);
    EXPECT_EQ(game->GetLocalProjectileIds()->AllocateId(), 1);
    game->RequestLoadMap("map05", "z5", 60000, 10000, true, false, 0);
    EXPECT_EQ(game->GetLoadMapRequest()->idCount, 5536);
    EXPECT_TRUE(log.Contains("clamped"));
    // A new request replaces the one pending, from its first step.
    game->ProcessLoadMap();
    game->RequestLoadMap("map06", "z5", 100, 10, true, false, 0);
    EXPECT_EQ(game->GetLoadMapRequest()->step, 0);
    EXPECT_EQ(game->GetLoadMapRequest()->mapName, "map06");
}

TEST_F(GameMapLoadTest, BeginZoningClearsTheZoneAndShowsTheLoadingPageWithoutALoad)
{
    game->RequestLoadMap("map05", "z5", 100, 10, true, false, 0);
    RunLoad();
    ASSERT_EQ(game->GetZoneId(), 5);
    parts.mapViewShown = true;
    journal.clear();
    game->OnBeginZoning();
    EXPECT_EQ(journal, (Journal{"ui ToggleMapView 1", "ui ShowLoadingPage"}));
    EXPECT_EQ(game->GetZoneName(), "");
    EXPECT_EQ(game->GetZoneId(), 0);
    EXPECT_EQ(game->GetLoadMapRequest(), nullptr);
}

TEST_F(GameMapLoadTest, OfflineTrainingPlacesTheAvatarAtItsEmpirePoint)
{
    parts.training = true;
    parts.mission.map = "Home";
    parts.mission.empire = 1;
    parts.mission.empirePoints[1] = {1, 2, 3};
    parts.mission.empireYaws[1] = 4096;
    parts.mission.point = {9, 9, 9};
    game->RequestLoadMap("map05", "home2", 100, 10, false, true, 0);
    EXPECT_TRUE(game->IsInSanctuary());
    RunLoad();
    EXPECT_EQ(Lines("run "),
              (Journal{"run ic_create avatar 1.000000 2.000000 3.000000 15010", "run ic_setempire 15010 nc",
                       "run ic_setgender 15010 m", "run ic_setarmortype 15010 lite", "run ic_setface 15010 1",
                       "run vlc_current 15010"}));
    EXPECT_EQ(Lines("option training").back(), "option training 1");
}

TEST_F(GameMapLoadTest, AWorldWithoutAnObjectTreeLoadsNoObjectsButFinishes)
{
    game->RequestLoadMap("map05", "z5", 100, 10, true, false, 0);
    game->ProcessLoadMap();
    game->ProcessLoadMap(); // step 2 makes the world
    parts.world->objectsTree = nullptr;
    RunLoad();
    EXPECT_TRUE(log.Contains("Map contained no object quad tree"));
    EXPECT_TRUE(game->IsLoadFinished());
}

TEST_F(GameMapLoadTest, OfflinePadsJoinTheNearestBuildingThatTakesThemAndTheShuttleDocksInItsPad)
{
    // The map names the pad's class in capitals, which must find it. The process's one name table keeps the
    // first spelling of a name for good: the class's own spelling goes in first, so that the capitals stay
    // this test's and never become the pad's name in a later test's engine calls.
    const InternedName padClass("shuttle_pad");
    definitions.Define("map05")
        .Set("num_orbital_shuttles", "1")
        .Set("orbital_shuttle_name", "orbital_shuttle")
        .Set("orbital_shuttle_parent_name", "SHUTTLE_PAD")
        .Set("orbital_shuttle_z_rotation", "3");
    definitions.Define("hangar").Set("type", "building").Set("hasdetachedmountzones", "true");
    definitions.Define("shed").Set("type", "building");
    definitions.Define(padClass.Text()).Set("type", "orbital_shuttle_pad");
    definitions.Define("vehicle_pad").Set("type", "vehicle_creation_pad");
    definitions.Define("orbital_shuttle").Set("type", "flightvehicle");
    game->RequestLoadMap("map05", "z5", 100, 10, true, false, 0);
    game->ProcessLoadMap();
    game->ProcessLoadMap(); // the session is reset: the map's objects come now
    ClientGameObjectManager& objects = *game->GetObjectManager();
    const auto place = [&objects](const char* className, uint16_t guid, float x) {
        GameObject* object = objects.CreateGameObject(InternedName(className), guid, 0);
        EXPECT_NE(object, nullptr) << className;
        if (object != nullptr)
            object->SetPosition({x, 0.0f, 0.0f});
        return object;
    };
    GameObject* hangar = place("hangar", 1, 0.0f);
    GameObject* shed = place("shed", 2, 300.0f);
    GameObject* shuttlePad = place("shuttle_pad", 3, 100.0f);
    GameObject* vehiclePad = place("vehicle_pad", 4, -100.0f);
    // Nearest to the shed, which takes no pads, though the hangar is within reach too.
    GameObject* padByTheShed = place("shuttle_pad", 5, 290.0f);
    GameObject* farPad = place("shuttle_pad", 6, 5000.0f);
    ASSERT_TRUE(hangar && shed && shuttlePad && vehiclePad && padByTheShed && farPad);
    shuttlePad->SetOrientation({0, 0, 1000});
    RunLoad();

    EXPECT_EQ(shuttlePad->mParent, hangar);
    EXPECT_EQ(shuttlePad->mSlotIndex, 1u);
    EXPECT_EQ(vehiclePad->mParent, hangar);
    EXPECT_EQ(vehiclePad->mSlotIndex, 2u);
    EXPECT_EQ(padByTheShed->mParent, nullptr);
    EXPECT_EQ(farPad->mParent, nullptr);
    // Only a pad seated in a building carries a shuttle.
    GameObject* shuttle = objects.GetObject(17000);
    ASSERT_NE(shuttle, nullptr);
    EXPECT_EQ(objects.GetObject(17001), nullptr);
    EXPECT_TRUE(shuttle->IsKindOf(kGameObjectTypeFlightVehicle));
    EXPECT_EQ(shuttle->mParent, shuttlePad);
    EXPECT_EQ(shuttle->mPosition.x, 100.0f);
    EXPECT_EQ(shuttle->mOrientation.z, 1000 + 3 * 45);
}

} // namespace
} // namespace gametest
