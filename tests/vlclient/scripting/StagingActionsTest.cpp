// The respawn, drop-pod, zone, waypoint, map and hot-spot actions run as script lines against the host's
// respawn choices, session, squad manager and zone data.
#include "MissionScriptFixture.h"

#include "messages/MapOverlayMessages.h"
#include "testkit/vlclient/StillClientObject.h"
#include "utils/CommandHandler.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/RespawnChoices.h"
#include "vlclient/scripting/MapEvents.h"
#include "vlclient/scripting/RespawnEvents.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The player's waypoints of kinds 4 and 11, kept as the squad manager keeps them.
class WaypointSquads final : public SquadManager {
public:
    void SetWaypoint(int32_t slot, const Vector3d& position, int32_t zoneId, uint32_t, bool) override
    {
        // The slot history is kept apart from the stored waypoints, so a test can still see which
        // kinds were placed after one has been removed. Any slot other than 4 is stored as the
        // high one.
        set.push_back(slot);
        (slot == 4 ? ground : high) = {true, position, zoneId};
    }
    bool GetPersonalWaypoint(float& x, float& y, int32_t& zoneId) override
    {
        // Only the ground waypoint is answered here, and without its height. The outputs are
        // written even when none is set, so the return value decides whether they mean anything.
        x = ground.position.x;
        y = ground.position.y;
        zoneId = ground.zone;
        return ground.present;
    }
    bool GetLocalWaypoint(int32_t slot, Vector3d& position, int32_t& zoneId) override
    {
        const Waypoint& waypoint = slot == 4 ? ground : high;
        position = waypoint.position;
        zoneId = waypoint.zone;
        return waypoint.present;
    }
    void RemoveLocalWaypoint(int32_t slot) override { (slot == 4 ? ground : high) = {}; }

    struct Waypoint {
        bool present = false;
        Vector3d position;
        int32_t zone = 0;
    };
    Waypoint ground, high;
    std::vector<int32_t> set;
};

// The zone data's hot-spot updates, recorded.
class HotSpotRecorder final : public ClientZoneDataManager {
public:
    void OnHotSpotUpdate(HotspotUpdateMessage& message) override
    {
        zone = message.GetZoneId();
        // Clearing first keeps the points of the latest message only, so a count of four means
        // four in one update and not a sum over several.
        points.clear();
        for (size_t i = 0; i < message.GetHotSpotCount(); ++i) {
            float x = 0.0f, y = 0.0f;
            message.GetHotSpot(i, x, y);
            points.emplace_back(x, y);
        }
    }
    uint32_t zone = 0;
    std::vector<std::pair<float, float>> points;
};

// The drop pod's client side, noting its launches.
class LaunchRecordingPod final : public ClientFlightVehicle {
public:
    explicit LaunchRecordingPod(GameObject* generic) : ClientFlightVehicle(generic, nullptr) {}
    // Launches are counted instead of carried out, which lets a test check the exact frame in
    // which the launch is asked for.
    void LaunchDropPod() override { ++launches; }
    int launches = 0;
};

// Takes "ic_create" and "ic_setempire" and records each line's words.
class RecordingStagingConsole final : public CommandHandler {
public:
    RecordingStagingConsole()
    {
        AddToken(InternedName("ic_create"), 0);
        AddToken(InternedName("ic_setempire"), 1);
        // The map load command is taken as well, so a "$zone" line ends up as a recorded line that
        // the zone test can look at.
        AddToken(InternedName("vlc_loadmap"), 2);
    }
    // The command's own name is the first word of each recorded line. Nothing is carried out, so a
    // test that needs the result of a command has to make it itself.
    void CommandCallback(int, const std::vector<std::string>& args) override { lines.push_back(args); }
    std::vector<std::vector<std::string>> lines;
};

class StagingActionsTest : public testkit::MissionScriptFixture {
protected:
    StagingActionsTest()
    {
        definitions.Define("pod").Set("type", "flightvehicle");
        player = build.MakeAvatar("soldier", MissionScript::kOfflineAvatarId);
        host.player = player;
        host.respawnChoices = &choices;
        host.squads = &squads;
        host.zoneData = &zoneData;
        // Zone 7 is the current zone throughout; the scripts below use 7 for "here" and other
        // numbers for elsewhere.
        host.zoneId = 7;
        objects.StartObservingEvent(&progress, 145);
    }
    ~StagingActionsTest() override { objects.StopObservingEvent(&progress, 145); }
    // Starts the lines, held open at their end so the script's end does not reset the objects.
    void Start(const std::string& lines) { StartScript("$begin lesson\n" + lines + "$wait 100000\n$sync\n"); }
    // The index counts events, not lines. The lines used here make one event each, so the two
    // agree, and at() throws if a script made fewer events than expected.
    ScriptEvent* Event(size_t index) { return engine->rootEvent->GetChildren().at(index); }
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            engine->Update(0.05f);
    }

    Avatar* player = nullptr;
    RespawnChoices choices;
    WaypointSquads squads;
    HotSpotRecorder zoneData;
    RecordingStagingConsole console;
};

TEST_F(StagingActionsTest, SpawnPointsAreOfferedAndWithdrawnInTheCurrentZone)
{
    // Type 5 gets a place first because type 3 borrows it when its own line gives 0 0 0.
    choices.positions[5] = {50, 60, 70};
    Start("$change_spawn_point 3 1 0 0 0\n$change_spawn_point 4 1 0 0 0\n$change_spawn_point 2 1 5 5 5\n"
          "$change_spawn_point 2 0 5 5 5\n$change_spawn_point 6 1 1 1 1\n");
    Frames(8);
    // Type 3 without a place takes type 5's; type 4 keeps (0, 0, 0).
    EXPECT_EQ(choices.positions[3].x, 50.0f);
    EXPECT_EQ(choices.positions[3].z, 70.0f);
    EXPECT_EQ(choices.positions[4].x, 0.0f);
    EXPECT_EQ(choices.zoneIds[3], 7);
    // Withdrawn: the unset place and the bit cleared; type 6 changes nothing.
    EXPECT_EQ(choices.positions[2].x, RespawnChoices::UnsetPosition().x);
    // Bits 3 and 4 remain, 8 + 16 = 24. Type 2 was offered and then withdrawn, so its bit is gone
    // again, and type 6 never set one.
    EXPECT_EQ(choices.availableMask, (1u << 3) | (1u << 4));
    engine->Reset();
}

TEST_F(StagingActionsTest, TheRespawnWaitHoldsUntilItsChoiceIsTaken)
{
    Start("$show_respawn\n$wait_on_respawn 2\n");
    Frames(3);
    EXPECT_EQ(host.mapViewToggles, (std::vector<bool>{true})) << "the map opens, forced";
    // The wait publishes its argument in this field and then holds. Moving the field from 2 to 7
    // below plays the part of the map's handler and releases it.
    EXPECT_EQ(engine->allowedRespawnType, 2);
    EXPECT_EQ(engine->currentEvent, Event(1));
    engine->allowedRespawnType = 7; // the map's handler took the choice
    Frames(1);
    EXPECT_NE(engine->currentEvent, Event(1));
    engine->Reset();
}

TEST_F(StagingActionsTest, TheDropPodMapWaitsForTheDropStageAndThePodLaunchesInItsSecondFrame)
{
    // Were this old flag not dropped when the map opens, the wait would end within the four frames
    // that follow. Only the flag set again afterwards may release it.
    engine->event147Received = true; // left by an earlier drop
    Start("$show_droppod_ui 9\n$launch_droppod\n");
    Frames(4);
    EXPECT_EQ(std::count(progress.ids.begin(), progress.ids.end(), 145), 1);
    EXPECT_EQ(engine->currentEvent, Event(0)) << "an earlier drop's stage does not count";
    engine->event147Received = true;
    Frames(1);
    EXPECT_EQ(engine->dropZoneId, 9);
    EXPECT_EQ(engine->currentEvent, Event(1));

    // The pod the "ic_create" line makes, and the player's client side.
    GameObject* pod = build.Make("pod", LaunchDropPodEvent::kDropPodGuid);
    LaunchRecordingPod podClient(pod);
    pod->mClientObject = &podClient;
    ClientGameObject playerClient(player);
    player->mClientObject = &playerClient;
    host.playerClient = &playerClient;
    // The chosen empire reaches the commands: 1 becomes the word "nc" in the "ic_setempire" line.
    OfflineTraining::Create()->empire = 1;
    Frames(1);
    EXPECT_EQ(console.lines, (std::vector<std::vector<std::string>>{
                                 {"ic_create", "droppod", "1000", "1000", "1000", "12000", "1"},
                                 {"ic_setempire", "12000", "nc"}}));
    EXPECT_EQ(player->mParent, pod) << "seated in the first frame";
    EXPECT_EQ(podClient.launches, 0);
    Frames(1);
    EXPECT_EQ(podClient.launches, 1) << "launched in the second";
    // The script is reset while both client objects are alive. They are locals of this test and
    // the game objects outlive them, so the links are cleared before they go out of scope.
    engine->Reset();
    player->RemoveFromParent();
    player->mClientObject = nullptr;
    pod->mClientObject = nullptr;
}

TEST_F(StagingActionsTest, ZonesLoadAndTheWaitEndsOnceInTheZoneWithNoLoadPending)
{
    // The player is in zone 7 from the start, so the pending load is the only thing that can hold
    // the wait.
    host.mapLoadPending = true;
    Start("$zone 7\n$wait_until_zone 7\n$show_mission_selection\n");
    Frames(4);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.front().front(), "vlc_loadmap");
    EXPECT_EQ(engine->currentEvent, Event(1));
    host.mapLoadPending = false;
    // Set by hand so that the mission selection has a running flag to clear; it must also show its
    // page once.
    OfflineTraining::Create()->running = true;
    Frames(3);
    EXPECT_FALSE(OfflineTraining::Get()->running);
    EXPECT_EQ(host.pagesShown, (std::vector<std::string>{"selectmissionoffline"}));
    engine->Reset();
}

TEST_F(StagingActionsTest, WaypointsOnTheGroundCountInThePlaneAndHighOnesInSpace)
{
    player->SetPosition({0, 0, 0});
    testkit::StillClientObject playerClient(player);
    host.playerClient = &playerClient;
    // Another zone's waypoint is not placed; a height makes kind 11.
    Start("$set_waypoint 1 1 8\n$set_waypoint 0 0 50 7\n$wait_waypoint 10\n");
    Frames(5);
    // The first line has three numbers, x, y and zone 8, and is skipped. The second has four, so
    // 50 is a height and the waypoint goes to kind 11.
    EXPECT_EQ(squads.set, (std::vector<int32_t>{11}));
    EXPECT_EQ(engine->currentEvent, Event(2)) << "50 units up is not within 10";
    // At height 45 the distance is 5, inside the radius of 10. Only the height changed, so for a
    // high waypoint the vertical distance counts.
    player->SetPosition({0, 0, 45});
    Frames(1);
    EXPECT_NE(engine->currentEvent, Event(2));
    EXPECT_FALSE(squads.high.present) << "reaching it removes it";
    engine->Reset();

    // A radius of 0 never ends by distance.
    squads.ground = {true, {0, 0, 0}, 7};
    // The player is straight above this waypoint, so the flat distance is already 0, yet a radius
    // of 0 does not accept it.
    Start("$wait_waypoint 0\n");
    Frames(5);
    EXPECT_EQ(engine->currentEvent, Event(0));
    engine->Reset();
}

TEST_F(StagingActionsTest, TheKeyLocationMarksFourHotSpotsWithItselfLast)
{
    Start("$set_key_location 0 3000 3000 0\n");
    Frames(3);
    // The script line contains no 7, so the zone in the message is the host's current one.
    EXPECT_EQ(zoneData.zone, 7u);
    ASSERT_EQ(zoneData.points.size(), 4u);
    EXPECT_EQ(zoneData.points[3], std::make_pair(3000.0f, 3000.0f));
    // The other three points are checked by range only: each coordinate lies from 0 to 1000 above
    // that of the key location.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(zoneData.points[i].first, 3000.0f);
        EXPECT_LE(zoneData.points[i].first, 4000.0f);
        EXPECT_GE(zoneData.points[i].second, 3000.0f);
        EXPECT_LE(zoneData.points[i].second, 4000.0f);
    }
    engine->Reset();
}

TEST_F(StagingActionsTest, BuildingOwnersAreReadFromThePlayersEmpireWhenTheLineIsRead)
{
    struct Case {
        int32_t playerEmpire;
        int32_t code;
        int32_t owner;
    };
    const Case cases[] = {{GameObject::kEmpireVS, 4, GameObject::kEmpireNC},
                          {GameObject::kEmpireTR, 4, GameObject::kEmpireVS},
                          {GameObject::kEmpireNC, 3, GameObject::kEmpireNC},
                          {GameObject::kEmpireNC, 1, GameObject::kEmpireNC},
                          {GameObject::kEmpireNC, 9, GameObject::kEmpireNone}};
    for (const Case& c : cases) {
        // The empire is set before the line is read, and no frame runs before the check, so the
        // owner must be fixed during reading. Code 4 shows that it is relative: it gives NC for a
        // VS player but VS for a TR player.
        player->SetEmpire(c.playerEmpire);
        Start("$building_info Ceryshen " + std::to_string(c.code) + " 3\n");
        EXPECT_EQ(static_cast<BuildingInfoEvent*>(Event(0))->empire, c.owner) << c.code;
        engine->Reset();
    }
    // Without a player there is no empire to start from, so even code 4, which named an owner
    // above, gives none.
    host.player = nullptr;
    Start("$building_info Ceryshen 4 3\n");
    EXPECT_EQ(static_cast<BuildingInfoEvent*>(Event(0))->empire, GameObject::kEmpireNone);
    engine->Reset();
}

} // namespace
