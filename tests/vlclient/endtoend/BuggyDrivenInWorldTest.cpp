// A buggy driven by the player in the running program with the loopback world server: the training map is
// given a shallow lake in its water map, and the world server seats the player's soldier at the buggy's
// controls. W drives it from the grass onto the lake: a class that wants water gathers the lake into its
// collision zone and floats at the water line; one that does not runs on the lake's bed under the water. On
// the grass, the turn keys swapped in one frame turn it the other way at once. Loaded into a carrier's bay,
// it takes the player's zone along, and from outside it is hidden once the bay's door shuts. In deep water,
// one that cannot float drowns once when the world server's air for it runs out.
#include "support/WorldServerTest.h"

#include "support/TrainingLake.h"
#include "support/VehicleClasses.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/AttachmentMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/MountMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBuggyGuid = 324;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kBuggyFrom{46.0f, 40.0f, 0.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The buggy class on the shipped template of its name.
constexpr const char* kBuggy = "two_man_assault_buggy";
constexpr float kLakeShore = endtoend::TrainingLake::kSouthShore;
// The lake's surface above the training map's flat ground: shallower than the wheels are high, so that they
// climb onto it at the shore.
constexpr float kSurface = 0.3f;

class BuggyDrivenInWorldTest : public endtoend::WorldServerTest {
protected:
    void TearDown() override
    {
        for (SDL_Scancode key : {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_D})
            testkit::HeadlessClient::HoldKey(key, false);
        WaterHeightManager::Instance() = WaterHeightManager{};
    }
    void Enter(const std::string& token, bool wantsWater, const Vector3d& at = kBuggyFrom,
               const std::vector<std::string>& more = {}, float surface = kSurface)
    {
        // The program starts in a fresh process: no water map of an earlier test's run on the same map.
        WaterHeightManager::Instance() = WaterHeightManager{};
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        // Its radius sizes the collision zone the world's geometry and water are gathered into.
        std::vector<std::string> properties = {"radius 3",
                                               wantsWater ? "wantswater true" : "wantswater false"};
        properties.insert(properties.end(), more.begin(), more.end());
        endtoend::DefineBuggy(adb, kBuggy, properties);
        entry.playerGuid = kSoldierGuid;
        entry.createRecords =
            endtoend::CreateRecords(adb, {{"soldier", kSoldierGuid, kSoldierAt}, {kBuggy, kBuggyGuid, at}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(token, adb, [surface](const std::string& folder) {
            return endtoend::TrainingLake::Write(folder, surface);
        });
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

// The player's zone: the world server seats the player's soldier at a buggy's controls beside a parked
// carrier (a vehicle with a hold, its hull 8 units about its middle): he is outside its hold and keeps the
// world in view. The server then loads the buggy into the carrier's bay: the buggy and its rider are in the
// hold, the game controller's zone follows them, and another soldier out in the world fades from the
// player's view while the carrier stays in it.
const std::string kZoneToken = "e2e-token-player-zone-0123456789";
constexpr uint16_t kCarrierGuid = 325;
constexpr uint16_t kBystanderGuid = 326;
const Vector3d kCarrierAt{46.0f, 80.0f, 0.5f};
// Ten units east of the carrier's middle: beside its hull, well within twelve units of it.
const Vector3d kBesideCarrier{56.0f, 80.0f, 0.5f};
const Vector3d kBystanderAt{49.0f, 38.0f, 2.0f};
// The carrier's pilot seat is its slot 0, its bay slot 1.
constexpr uint16_t kBaySlot = 1;

// On the buggy test's world, without its lake, drawn (SDL's offscreen driver over Mesa): the objects have
// their meshes, whose alpha the engine draws them with.
class PlayerZoneInVehicleInWorldTest : public BuggyDrivenInWorldTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    // The player's soldier where given, the buggy beside the carrier, and another soldier far from both.
    void Place(const Vector3d& soldierAt)
    {
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        endtoend::DefineLiteArmours(adb);
        endtoend::DefineBuggy(adb, kBuggy, {"radius 3"});
        // An aircraft with a pilot's seat and a cargo bay, standing on the ground.
        adb.Section("carrier")
            .Line("add_resource carrier")
            .Line("add_property carrier type flightvehicle")
            .Line("add_property carrier radius 8")
            .Line("add_property carrier mountpoint1_name pilot")
            .Line("add_property carrier mountpoint1_isdriver true")
            .Line("add_property carrier cargomountpoint1_name bay")
            .Line("add_property carrier cargomountzone1_location 0 -6 0");
        SetUpEntry(entry, kZoneToken, adb, kSoldierGuid,
                   {{"soldier", kSoldierGuid, soldierAt},
                    {kBuggy, kBuggyGuid, kBesideCarrier},
                    {"carrier", kCarrierGuid, kCarrierAt},
                    {"soldier", kBystanderGuid, kBystanderAt, endtoend::DressLightTrooper}});
        client.headless = false;
    }
    // The offscreen window has the keyboard as a player's window has it.
    static bool GiveFocus()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        return SDL_PushEvent(&event) == 1;
    }
    // The alpha the engine draws the object's first mesh with; -1 without one.
    static int32_t DrawnAlpha(GameObject* object)
    {
        EngineHandle* mesh =
            object->mClientObject != nullptr ? object->mClientObject->GetMeshSequence(0) : nullptr;
        const MeshSequence* sequence =
            mesh != nullptr ? CheckHandle<MeshSequence>(mesh, "DrawnAlpha") : nullptr;
        return sequence != nullptr ? sequence->GetAlpha() : -1;
    }
    // The world server puts the buggy in the carrier's bay.
    bool LoadBuggy()
    {
        ObjectAttachMessage attach(kCarrierGuid, kBuggyGuid, kBaySlot);
        return client.world.SendRecords({&attach});
    }
};

TEST_F(PlayerZoneInVehicleInWorldTest, BesideACarrierThePlayerKeepsTheWorldAndCarriedInItsHoldHeIsInside)
{
    ASSERT_NO_FATAL_FAILURE(Place({56.0f, 76.0f, 2.0f}));
    int frame = 0;
    int32_t zoneStanding = -1;
    int32_t zoneSeated = -1;
    float bystanderBefore = -1.0f;
    int32_t bystanderAlphaBefore = -1;
    int32_t buggyZone = -1;
    int32_t bystanderAlphaAfter = -1;
    float carrierAfter = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls beside the parked carrier",
         "the world server loads the buggy into the carrier's bay",
         "the game controller's zone is the carrier's",
         "the soldier outside fades from view, the carrier stays in it"},
        [&](testkit::StepTrace& steps) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* bystander = Object(kBystanderGuid);
            GameObject* carrier = Object(kCarrierGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (soldier == nullptr || buggy == nullptr || bystander == nullptr || carrier == nullptr ||
                bystander->mClientObject == nullptr || carrier->mClientObject == nullptr || game == nullptr)
                return;
            ++frame;
            switch (steps.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                // A second on his feet beside the carrier: two of the tracker's evaluations.
                if (frame == 20) {
                    zoneStanding = game->GetPlayerZone();
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (steps.Check(soldier->mParent == buggy && frame > 60)) {
                    zoneSeated = game->GetPlayerZone();
                    bystanderBefore = bystander->mClientObject->GetOpacityScale();
                    bystanderAlphaBefore = DrawnAlpha(bystander);
                    LoadBuggy();
                }
                break;
            case 5:
                steps.Check(buggy->mParent == carrier);
                break;
            case 6:
                if (steps.Check(game->GetPlayerZone() == kCarrierGuid) && buggy->mClientObject != nullptr)
                    buggyZone = buggy->mClientObject->GetZone();
                break;
            default:
                bystanderAlphaAfter = DrawnAlpha(bystander);
                carrierAfter = carrier->mClientObject->GetOpacityScale();
                steps.Check(bystander->mClientObject->GetOpacityScale() < 0.5f && bystanderAlphaAfter < 128);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(zoneStanding, 0) << "a soldier standing beside the carrier is not in its hold";
    EXPECT_EQ(zoneSeated, 0) << "nor is one in a buggy beside it";
    EXPECT_FLOAT_EQ(bystanderBefore, 1.0f);
    EXPECT_EQ(bystanderAlphaBefore, 255);
    EXPECT_EQ(buggyZone, kCarrierGuid);
    EXPECT_FLOAT_EQ(carrierAfter, 1.0f) << "the carrier stays in view from its hold";
}

// The chat window's status area, where the game's own lines go, narrowed.
std::string ChatArea()
{
    VorlaneUI* ui = VorlaneUI::Get();
    auto* area =
        ui != nullptr ? static_cast<UIText*>(ui->FindObject("hud.Chat.OutputStatus", UITypeText)) : nullptr;
    std::string out;
    if (area != nullptr)
        for (char16_t unit : area->GetLocalText())
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Driven into the lake deeper than its drag depth, a buggy that cannot float runs on the bed at its water
// share; the world server's oxygen state of it running out drowns it: it stops, and the player reads so
// once. The client tells the world server nothing of it: the server keeps the vehicle's air.
TEST_F(BuggyDrivenInWorldTest, ABuggyThatCannotFloatDrownsOnceWhenTheServersAirRunsOut)
{
    constexpr float kDeep = 1.5f;
    ASSERT_NO_FATAL_FAILURE(Enter("e2e-token-buggy-drowns-012345678", false, kBuggyFrom,
                                  {"water_maxdragdepth 0.5", "water_maxspeedpercentage 0.3",
                                   "water_underwaterlifespan 2", "water_underwaterlifespanrecovery 8"},
                                  kDeep));
    const std::string kDrowned = "Vehicle is disabled due to water";
    int frame = 0;
    int oxygenAt = 0;
    int drownedAt = 0;
    float speedAfter = -1.0f;
    size_t linesAfter = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls", "W drives it into the lake",
         "the world server's oxygen state of it runs out: it drowns", "it stays drowned and stopped"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            auto* own = buggy != nullptr ? dynamic_cast<ClientVehicle*>(buggy->mClientObject) : nullptr;
            if (soldier == nullptr || own == nullptr)
                return;
            ++frame;
            const bool drowned = (own->GetVehicleStateFlags() & ClientVehicle::kStateDisabledByWater) != 0;
            switch (t.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == buggy && frame > 60))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                if (t.Check(buggy->mPosition.y > kLakeShore + 8.0f)) {
                    // A quarter of its 2 s of air left, counting down.
                    OxygenStateMessage oxygen(kSoldierGuid, 1.0f, false);
                    oxygen.SetVehicle(kBuggyGuid, 0.25f, true);
                    if (client.world.SendRecords({&oxygen}))
                        oxygenAt = frame;
                }
                break;
            case 6:
                if (!drowned) {
                    EXPECT_EQ(Occurrences(ChatArea(), kDrowned), 0u) << "before it drowned";
                }
                if (t.Check(drowned))
                    drownedAt = frame;
                break;
            case 7:
                speedAfter = own->GetSpeed();
                linesAfter = Occurrences(ChatArea(), kDrowned);
                t.Check(drowned && frame >= drownedAt + 40);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // 0.5 s of air at 50 ms a frame.
    EXPECT_NEAR(drownedAt - oxygenAt, 10, 3);
    EXPECT_EQ(linesAfter, 1u) << ChatArea();
    EXPECT_LT(speedAfter, 0.5f) << "W still held, the drowned buggy has stopped";
}

} // namespace
