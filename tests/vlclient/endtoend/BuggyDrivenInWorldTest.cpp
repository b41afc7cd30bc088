// A buggy driven by the player in the running program with the loopback world server: the training map is
// given a shallow lake in its water map, and the world server seats the player's soldier at the buggy's
// controls. W drives it from the grass onto the lake: a class that wants water gathers the lake into its
// collision zone and floats at the water line; one that does not runs on the lake's bed under the water. On
// the grass, the turn keys swapped in one frame turn it the other way at once. Driven into a carrier, it
// takes the player's zone along.
#include "support/WorldServerTest.h"

#include "support/VehicleClasses.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MountMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/ZoneGridFiles.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBuggyGuid = 324;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kBuggyFrom{46.0f, 40.0f, 0.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The buggy class on the shipped template of its name.
constexpr const char* kBuggy = "two_man_assault_buggy";
// The water map's cells, and the lake: the columns west of x 128, from y 64 north.
constexpr int32_t kCellSize = 16;
constexpr int32_t kLakeColumns = 8;
constexpr int32_t kLakeFirstRow = 4;
constexpr int32_t kLakeLastRow = 40;
constexpr float kLakeShore = 64.0f;
// The lake's surface above the training map's flat ground: shallower than the wheels are high, so that they
// climb onto it at the shore.
constexpr float kSurface = 0.3f;

// The training map's water map: dry but for the lake.
bool WriteLake(const std::string& folder)
{
    const int32_t side =
        TrainingMapWriter::kSectionsPerSide * static_cast<int32_t>(TrainingMapWriter::kSectionSize);
    const int32_t cells = side / kCellSize;
    testkit::WaterLayer layer;
    layer.palette = {kSurface};
    for (int32_t row = 0; row < cells; ++row) {
        if (row >= kLakeFirstRow && row <= kLakeLastRow)
            layer.rows.push_back({{1, 0, kLakeColumns}, {0, 0, cells - kLakeColumns}});
        else
            layer.rows.push_back({{0, 0, cells}});
    }
    std::ofstream file(folder + "/" + TrainingMapWriter::kMapName + ".water", std::ios::binary);
    const std::string bytes = testkit::WaterFile(side, kCellSize, layer);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

class BuggyDrivenInWorldTest : public endtoend::WorldServerTest {
protected:
    void TearDown() override
    {
        for (SDL_Scancode key : {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_D})
            testkit::HeadlessClient::HoldKey(key, false);
        WaterHeightManager::Instance() = WaterHeightManager{};
    }
    void Enter(const std::string& token, bool wantsWater, const Vector3d& at = kBuggyFrom)
    {
        // The program starts in a fresh process: no water map of an earlier test's run on the same map.
        WaterHeightManager::Instance() = WaterHeightManager{};
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        // Its radius sizes the collision zone the world's geometry and water are gathered into.
        endtoend::DefineBuggy(adb, kBuggy, {"radius 3", wantsWater ? "wantswater true" : "wantswater false"});
        entry.playerGuid = kSoldierGuid;
        entry.createRecords =
            endtoend::CreateRecords(adb, {{"soldier", kSoldierGuid, kSoldierAt}, {kBuggy, kBuggyGuid, at}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(token, adb, WriteLake);
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    // Drives the buggy from the grass well onto the lake; its ride height on land and out on the lake, and
    // whether its wheels' probes found it running in the water there.
    void DriveOntoTheLake(float& onLand, float& onLake, bool& inWater)
    {
        int frame = 0;
        int lakeFrames = 0;
        const testkit::StepTrace trace = RunInWorld(
            entry,
            {"the world server seats the soldier at the buggy's controls", "W drives it onto the lake",
             "it runs on over the lake"},
            [&](testkit::StepTrace& t) {
                GameObject* soldier = Object(kSoldierGuid);
                GameObject* buggy = Object(kBuggyGuid);
                if (soldier == nullptr || buggy == nullptr)
                    return;
                ++frame;
                switch (t.Next()) {
                case 4:
                    if (frame == 20) {
                        MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                        client.world.SendRecords({&seat});
                    }
                    if (t.Check(soldier->mParent == buggy && frame > 60)) {
                        onLand = buggy->mPosition.z;
                        testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                    }
                    break;
                case 5:
                    t.Check(buggy->mPosition.y > kLakeShore + 12.0f);
                    break;
                case 6:
                    onLake = buggy->mPosition.z;
                    if (auto* own = dynamic_cast<ClientVehicle*>(buggy->mClientObject))
                        inWater =
                            inWater || (own->GetVehicleStateFlags() & ClientVehicle::kStateInWater) != 0;
                    t.Check(++lakeFrames >= 20);
                    break;
                default:
                    break;
                }
            },
            kMaxFrames, kFrameMs);
        RecordProperty("reached", trace.Describe());
        EXPECT_EQ(exitCode, 0);
        ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    }

    Entry entry;
};

TEST_F(BuggyDrivenInWorldTest, ABuggyThatWantsWaterFloatsAtTheWaterLine)
{
    ASSERT_NO_FATAL_FAILURE(Enter("e2e-token-buggy-floats-0123456789", true));
    float onLand = 0.0f;
    float onLake = 0.0f;
    bool inWater = false;
    ASSERT_NO_FATAL_FAILURE(DriveOntoTheLake(onLand, onLake, inWater));
    EXPECT_NEAR(onLake - onLand, kSurface, 0.1f) << "on land at " << onLand << ", on the lake at " << onLake;
}

TEST_F(BuggyDrivenInWorldTest, ABuggyThatWantsNoWaterRunsOnTheLakeBed)
{
    ASSERT_NO_FATAL_FAILURE(Enter("e2e-token-buggy-sinks-01234567890", false));
    float onLand = 0.0f;
    float onLake = 0.0f;
    bool inWater = false;
    ASSERT_NO_FATAL_FAILURE(DriveOntoTheLake(onLand, onLake, inWater));
    EXPECT_NEAR(onLake, onLand, 0.1f);
}

TEST_F(BuggyDrivenInWorldTest, TurnKeysSwappedInOneFrameTurnItTheOtherWayWithinHalfASecond)
{
    // On the grass east of the lake.
    ASSERT_NO_FATAL_FAILURE(Enter("e2e-token-buggy-steers-0123456789", false, {200.0f, 40.0f, 0.5f}));
    constexpr int kTurnFrames = 30;
    int frame = 0;
    int stepFrame = 0;
    int32_t previousYaw = 0;
    int leftTurn = 0;
    int framesToTurnBack = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls", "W gets it going",
         "A turns it one way", "A let go and D pressed in one frame: it turns the other way"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            if (soldier == nullptr || buggy == nullptr)
                return;
            ++frame;
            // The yaw's change this frame, wrapped to a signed turn.
            int32_t turn = (buggy->mOrientation.z - previousYaw) & 16383;
            turn = turn >= 8192 ? turn - 16384 : turn;
            previousYaw = buggy->mOrientation.z;
            switch (t.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == buggy && frame > 60)) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                    stepFrame = frame;
                }
                break;
            case 5:
                if (t.Check(frame >= stepFrame + 30)) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_A, true);
                    stepFrame = frame;
                }
                break;
            case 6:
                leftTurn = turn;
                if (t.Check(frame >= stepFrame + kTurnFrames && turn != 0)) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_A, false);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_D, true);
                    stepFrame = frame;
                }
                break;
            case 7:
                if (t.Check((turn > 0) != (leftTurn > 0) && turn != 0))
                    framesToTurnBack = frame - stepFrame;
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_NE(leftTurn, 0);
    // 0.5 s at 50 ms a frame.
    EXPECT_GE(framesToTurnBack, 1);
    EXPECT_LE(framesToTurnBack, 10);
}

// The player's zone: the world server seats the player's soldier at a buggy's controls (the buggy is not a
// zone of its own to its rider) and W drives it into a carrier standing ahead, which the server alone moves;
// the buggy and its rider take the carrier's zone, the game controller's zone follows them, and a soldier
// standing outside fades from the player's view.
const std::string kZoneToken = "e2e-token-player-zone-0123456789";
constexpr uint16_t kCarrierGuid = 325;
constexpr uint16_t kBystanderGuid = 326;
// W drives the buggy north (+y), into the carrier, whose hold reaches well above it.
const Vector3d kCarrierAt{46.0f, 80.0f, 0.5f};
const Vector3d kBystanderAt{30.0f, 40.0f, 2.0f};

// On the buggy test's world, without its lake.
class PlayerZoneInVehicleInWorldTest : public BuggyDrivenInWorldTest {
protected:
    void SetUp() override
    {
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        endtoend::DefineBuggy(adb, kBuggy, {"radius 3"});
        adb.Section("carrier")
            .Line("add_resource carrier")
            .Line("add_property carrier type vehicle")
            .Line("add_property carrier radius 8");
        SetUpEntry(entry, kZoneToken, adb, kSoldierGuid,
                   {{"soldier", kSoldierGuid, kSoldierAt},
                    {kBuggy, kBuggyGuid, kBuggyFrom},
                    {"carrier", kCarrierGuid, kCarrierAt},
                    {"soldier", kBystanderGuid, kBystanderAt}});
    }
};

TEST_F(PlayerZoneInVehicleInWorldTest, ACarrierTakingThePlayersBuggyInMovesThePlayersZoneAndTheFadeFollows)
{
    int frame = 0;
    int32_t zoneSeated = -1;
    int32_t buggyZone = -1;
    float bystanderBefore = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls", "W drives the buggy into the carrier",
         "the game controller's zone is the carrier's", "the soldier outside fades from view"},
        [&](testkit::StepTrace& steps) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* bystander = Object(kBystanderGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (soldier == nullptr || buggy == nullptr || bystander == nullptr ||
                bystander->mClientObject == nullptr || game == nullptr)
                return;
            ++frame;
            switch (steps.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (steps.Check(soldier->mParent == buggy && frame > 60)) {
                    zoneSeated = game->GetPlayerZone();
                    bystanderBefore = bystander->mClientObject->GetOpacityScale();
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                break;
            case 5:
                if (steps.Check(buggy->mPosition.y > kCarrierAt.y - 10.0f))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                break;
            case 6:
                if (steps.Check(game->GetPlayerZone() == kCarrierGuid) && buggy->mClientObject != nullptr)
                    buggyZone = buggy->mClientObject->GetZone();
                break;
            default:
                steps.Check(bystander->mClientObject->GetOpacityScale() < 0.5f);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(zoneSeated, 0) << "the buggy is not a zone of its own to its rider";
    EXPECT_FLOAT_EQ(bystanderBefore, 1.0f);
    EXPECT_EQ(buggyZone, kCarrierGuid);
}

} // namespace
