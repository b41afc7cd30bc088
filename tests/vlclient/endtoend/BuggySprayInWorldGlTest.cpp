// The training buggy driven into the training grounds' lake in the running program's own frame: the program
// with its window (SDL's offscreen driver over Mesa) and the loopback world server on the training map with
// the classes, effects and water it ships. The world server seats the player's soldier at the buggy's
// controls beside the lake, W drives it in, and its wheels throw up their water spray: each side's spray is
// switched on where that wheel runs, and is drawn there. On the flat grass it meets nothing to report as an
// impact, and its wheels rest on the ground. Loaded into a carrier's bay, it is no longer drawn, nor is the
// player who rides in it.
#include "support/WorldServerTest.h"

#include "support/WaterSpray.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/effects/Effect.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AttachmentMessages.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "testkit/vlclient/TrainingClasses.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientCargoBay.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Grounds = TrainingGroundsWriter;

const std::string kToken = "e2e-token-buggy-spray-01234567890";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBuggyGuid = 410;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The buggy where the vehicles lesson puts it, facing north toward the lake; the soldier beside it.
const Vector3d kBuggyAt = Grounds::kBuggyAt;
const Vector3d kSoldierAt = Grounds::kBuggyAt + Vector3d{-3.0f, 0.0f, 1.0f};
// How near to a wheel's place on the screen its spray is looked for, and how many pixels of it must show.
constexpr int kNear = 100;
constexpr int kSprayedPixels = 200;
// The wheels' bones, in the order of the spray's members.
const std::array<const char*, 4> kWheels = {"wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"};

// The soldier and the training map's own classes.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = testkit::TrainingClasses();
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    return adb;
}

class BuggySprayInWorldGlTest : public endtoend::WorldServerTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        WaterHeightManager::Instance() = WaterHeightManager{};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {Grounds::kBuggy, kBuggyGuid, kBuggyAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
        client.headless = false;
    }
    void TearDown() override
    {
        testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
        WaterHeightManager::Instance() = WaterHeightManager{};
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
};

using endtoend::EffectSlot;
using endtoend::GiveFocus;
using endtoend::Lit;
using endtoend::SprayNear;

float Distance(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST_F(BuggySprayInWorldGlTest, DrivenIntoTheLakeTheBuggyThrowsUpSprayAtItsWheels)
{
    int frame = 0;
    int lakeFrames = 0;
    bool litOnLand = false;
    size_t impacts = 0;
    std::array<Vector3d, 4> spray{};
    std::array<Vector3d, 4> wheels{};
    std::array<bool, 4> lit{};
    std::array<int, 4> sprayed{};
    testkit::ProgramScreen picture;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls", "W drives it into the lake",
         "running through the water, its wheels' spray is on and drawn"},
        [&](testkit::StepTrace& t) {
            client.ReleaseTappedKey();
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            ClientGameObject* own = buggy != nullptr ? buggy->mClientObject : nullptr;
            if (soldier == nullptr || own == nullptr)
                return;
            ++frame;
            const bool onLake = buggy->mPosition.y > Grounds::kLakeLowY + 4.0f;
            // Every wheel on the grass: the front ones 1.2 ahead of the middle.
            const bool onGrass = buggy->mPosition.y + 2.0f < Grounds::kLakeLowY;
            switch (t.Next()) {
            case 4:
                // The window is given the focus, as a player's click would: an offscreen window never gets
                // it.
                if (frame == 1)
                    GiveFocus();
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                // Seated, T turns the chase camera on, which sees the wheels.
                if (soldier->mParent == buggy && frame == 50)
                    client.TapKey(SDL_SCANCODE_T);
                if (t.Check(soldier->mParent == buggy && frame > 60))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                if (onGrass) {
                    const std::vector<int>& types = client.world.ReceivedTypes();
                    impacts = size_t(std::count(types.begin(), types.end(), int(PPT_GROUNDVEHICLEIMPACT)));
                }
                for (size_t i = 0; onGrass && i < kWheels.size(); ++i)
                    litOnLand = litOnLand || Lit(EffectSlot(*own, "spray_water" + std::to_string(i + 1)));
                t.Check(onLake);
                break;
            case 6: {
                Physics* physics = own->GetPhysics();
                bool all = physics != nullptr;
                for (size_t i = 0; i < kWheels.size(); ++i) {
                    const EffectPackageEffect* slot = EffectSlot(*own, "spray_water" + std::to_string(i + 1));
                    lit[i] = Lit(slot);
                    all = all && lit[i];
                    if (lit[i])
                        spray[i] = slot->instance->worldPosition;
                    if (physics != nullptr)
                        physics->GetPartPosition(physics->FindModelById(InternedName(kWheels[i])), wheels[i]);
                }
                // A few frames with every side's spray on, then the picture.
                lakeFrames = all ? lakeFrames + 1 : 0;
                // The wheels and the hull hide much of the spray; some of it shows around each side's wheels.
                if (lakeFrames >= 5 && t.Check(picture.Read()))
                    for (size_t i = 0; i < kWheels.size(); ++i)
                        sprayed[i] = SprayNear(picture, spray[i], kNear);
                break;
            }
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(std::string(keep) + ".spray.ppm");
    EXPECT_FALSE(litOnLand) << "no spray on the grass";
    EXPECT_EQ(impacts, 0u) << "driving over the flat grass hits nothing";
    for (size_t i = 0; i < kWheels.size(); ++i) {
        EXPECT_TRUE(lit[i]) << kWheels[i];
        EXPECT_LT(Distance(spray[i], wheels[i]), 0.5f)
            << kWheels[i] << " spray at " << spray[i].x << " " << spray[i].y << " " << spray[i].z
            << ", wheel at " << wheels[i].x << " " << wheels[i].y << " " << wheels[i].z;
    }
    // Each side's front or rear wheel shows its spray around it.
    EXPECT_GT(std::max(sprayed[0], sprayed[2]), kSprayedPixels)
        << "left, " << sprayed[0] << " " << sprayed[2];
    EXPECT_GT(std::max(sprayed[1], sprayed[3]), kSprayedPixels)
        << "right, " << sprayed[1] << " " << sprayed[3];
}

// Standing on the flat grass, the buggy's wheels meet the ground where its class says they do: each wheel's
// lowest point, its centre lowered by the class's wheel radius (where the wheel tells the ground from the
// water), lies on the ground, and the radius is the one the physics rolls the wheel on.
TEST_F(BuggySprayInWorldGlTest, OnTheGrassTheBuggysWheelsMeetTheGroundWhereItsClassSaysTheyDo)
{
    int frame = 0;
    std::array<float, 4> radius{};
    std::array<float, 4> rolled{};
    std::array<float, 4> lowest{};
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the buggy has stood on the grass for two seconds, its wheels on their physics"},
        [&](testkit::StepTrace& t) {
            GameObject* buggy = Object(kBuggyGuid);
            auto* own = buggy != nullptr ? dynamic_cast<ClientVehicle*>(buggy->mClientObject) : nullptr;
            Physics* physics = own != nullptr ? own->GetPhysics() : nullptr;
            if (physics == nullptr || ++frame < 40 || own->GetWheels().size() != kWheels.size())
                return;
            for (size_t i = 0; i < kWheels.size(); ++i) {
                const ClientWheel& wheel = *own->GetWheels()[i];
                if (wheel.boneModel == nullptr || wheel.GetDefinition() == nullptr)
                    return;
                Vector3d centre;
                physics->GetPartPosition(wheel.boneModel, centre);
                radius[i] = wheel.GetDefinition()->radius;
                rolled[i] = wheel.size;
                lowest[i] = centre.z - radius[i];
            }
            t.Check(true);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    for (size_t i = 0; i < kWheels.size(); ++i) {
        SCOPED_TRACE(kWheels[i]);
        EXPECT_FLOAT_EQ(radius[i], Grounds::kBuggyWheelRadius);
        EXPECT_NEAR(rolled[i], radius[i], 1e-4f);
        // The grass is the map's flat ground at height 0. The wheels' bodies settle 0.14 into it under the
        // buggy's weight in the present physics (its joints and contacts yield): a unit-tall wheel would
        // reach 0.55 further down.
        EXPECT_NEAR(lowest[i], 0.0f, 0.2f);
    }
}

// The training buggy beside a carrier on the grass; the player's soldier stands south of them, facing them,
// beyond the reach of the carrier's hold. The world server loads the buggy into the carrier's bay: carried
// there (a bay is no seat, whose occupant shows), the engine no longer draws the buggy, while it draws the
// carrier. A closed hold hides its cargo with whoever rides in it from every viewer, the rider himself
// included: the carrier's own hull is what surrounds a carried vehicle, so a player who rides into the bay
// in his buggy sees neither it nor his soldier until it is unloaded.
const std::string kCarrierToken = "e2e-token-carried-buggy-012345678";
constexpr uint16_t kCarrierGuid = 420;
// The carrier's pilot seat is its slot 0, its bay slot 1.
constexpr uint16_t kBaySlot = 1;

// A quarter turn from the world's x axis: facing north.
bool FaceNorth(GameObject& soldier)
{
    soldier.mOrientation.z = 4096;
    return true;
}

class CarriedBuggyInWorldGlTest : public BuggySprayInWorldGlTest {
protected:
    void SetUp() override
    {
        testkit::AdbWriter adb = Definitions();
        // An aircraft with a pilot's seat and a cargo bay, its hull 8 units about its middle, drawn with the
        // training aircraft's figure.
        adb.Section("carrier")
            .Line("add_resource carrier")
            .Line("add_property carrier type flightvehicle")
            .Line("add_property carrier radius 8")
            .Line(std::string("add_property carrier meshsequence ") + Grounds::kAircraft)
            .Line("add_property carrier mountpoint1_name pilot")
            .Line("add_property carrier mountpoint1_isdriver true")
            .Line("add_property carrier cargomountpoint1_name bay");
        WaterHeightManager::Instance() = WaterHeightManager{};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            adb, {{"soldier", kSoldierGuid, kBuggyAt + Vector3d{0, -12, 1}, FaceNorth},
                  {Grounds::kBuggy, kBuggyGuid, kBuggyAt},
                  {"carrier", kCarrierGuid, kBuggyAt + Vector3d{-10, 0, 0}}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kCarrierToken, adb);
        client.headless = false;
    }
    // Whether the engine drew the object's first mesh in the last frames.
    static bool Drawn(GameObject* object)
    {
        EngineHandle* mesh =
            object->mClientObject != nullptr ? object->mClientObject->GetMeshSequence(0) : nullptr;
        const MeshSequence* sequence = mesh != nullptr ? CheckHandle<MeshSequence>(mesh, "Drawn") : nullptr;
        bool translucent = false;
        return sequence != nullptr && sequence->WasDrawnRecently(translucent);
    }
    // Whether the object is marked to be drawn (the test's soldier has no figure of his own to draw).
    static bool ToBeDrawn(GameObject* object)
    {
        return object->mClientObject != nullptr &&
               (object->mClientObject->GetClientFlags() & ClientGameObject::kFlagDraw) != 0;
    }
};

TEST_F(CarriedBuggyInWorldGlTest, ABuggyLoadedIntoTheBayIsHiddenFromThePlayerOutside)
{
    int frame = 0;
    int hiddenFrames = 0;
    bool carrierDrawn = true;
    int32_t zoneAfter = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the empty buggy beside the carrier is drawn", "the world server loads it into the carrier's bay",
         "the bay's door shuts", "the buggy is no longer drawn; the carrier is"},
        [&](testkit::StepTrace& t) {
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* carrier = Object(kCarrierGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (buggy == nullptr || carrier == nullptr || game == nullptr)
                return;
            ++frame;
            CargoMountPoint* bay = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(kBaySlot);
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                t.Check(frame > 40 && Drawn(buggy) && Drawn(carrier));
                break;
            case 5: {
                ObjectAttachMessage attach(kCarrierGuid, kBuggyGuid, kBaySlot);
                t.Check(client.world.SendRecords({&attach}));
                break;
            }
            case 6:
                t.Check(buggy->mParent == carrier && ClientCargoBay::Of(bay) != nullptr &&
                        ClientCargoBay::Of(bay)->IsClosed());
                break;
            default:
                hiddenFrames = Drawn(buggy) ? 0 : hiddenFrames + 1;
                carrierDrawn = carrierDrawn && Drawn(carrier);
                zoneAfter = game->GetPlayerZone();
                t.Check(hiddenFrames >= 10);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(carrierDrawn);
    EXPECT_EQ(zoneAfter, 0) << "the player stays outside the hold";
}

TEST_F(CarriedBuggyInWorldGlTest, ARiderLoadedIntoTheBayInHisBuggySeesNeitherItNorHimself)
{
    int frame = 0;
    int hiddenFrames = 0;
    bool carrierDrawn = true;
    int32_t zoneAfter = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls; the chase camera shows the buggy",
         "the world server loads the buggy into the carrier's bay", "the bay's door shuts",
         "neither the buggy nor its rider is drawn; the carrier is, and the player's zone is the carrier's"},
        [&](testkit::StepTrace& t) {
            client.ReleaseTappedKey();
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* carrier = Object(kCarrierGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (soldier == nullptr || buggy == nullptr || carrier == nullptr || game == nullptr)
                return;
            ++frame;
            CargoMountPoint* bay = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(kBaySlot);
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (soldier->mParent == buggy && frame == 50)
                    client.TapKey(SDL_SCANCODE_T);
                t.Check(soldier->mParent == buggy && frame > 70 && Drawn(buggy) && ToBeDrawn(soldier));
                break;
            case 5: {
                ObjectAttachMessage attach(kCarrierGuid, kBuggyGuid, kBaySlot);
                t.Check(client.world.SendRecords({&attach}));
                break;
            }
            case 6:
                t.Check(buggy->mParent == carrier && soldier->mParent == buggy &&
                        ClientCargoBay::Of(bay) != nullptr && ClientCargoBay::Of(bay)->IsClosed());
                break;
            default:
                hiddenFrames = Drawn(buggy) || ToBeDrawn(soldier) ? 0 : hiddenFrames + 1;
                carrierDrawn = carrierDrawn && Drawn(carrier);
                zoneAfter = game->GetPlayerZone();
                t.Check(hiddenFrames >= 10);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(carrierDrawn);
    EXPECT_EQ(zoneAfter, kCarrierGuid) << "the rider is in the carrier's hold";
}

} // namespace
