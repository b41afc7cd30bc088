// A hover vehicle on the map's water in the running program with the loopback world server: the training map
// is given a lake in its water map, the world server seats the player's soldier at the hover vehicle's
// controls, and W drives it from the grass onto the lake. With every pad over water deeper than its drag
// depth its drive falls to its water share and, past its underwater lifespan, stops; the world server's
// oxygen state of the vehicle running out drowns it: its pads' collision zone leaves the water once, and it
// no longer wants water.
#include "support/WorldServerTest.h"

#include "support/TrainingLake.h"
#include "support/VehicleClasses.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "physics/PhysicsZone.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-hover-water-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 322;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kHoverFrom{46.0f, 40.0f, 1.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// A hover class: the physics gives its pads the hover contact rule by the name.
constexpr const char* kHover = "twomanhoverbuggy";
// The world's physics gives a vehicle no water to float on: the hull rides over the lake's flat bed, and the
// lake's surface lies where it rides (its origin 0.9 above the ground), deeper than its drag depth 0.5.
constexpr float kSurface = 0.9f;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineHoverVehicle(adb, kHover,
                                 {"wantswater true", "water_maxdragdepth 0.5", "water_maxspeedpercentage 0.4",
                                  "water_maxspeedpercentage_hover_secondstil 2", "water_underwaterlifespan 4",
                                  "water_underwaterlifespanrecovery 8"});
    return adb;
}

// The training map's water map: dry but for the lake.
bool WriteLake(const std::string& folder)
{
    return endtoend::TrainingLake::Write(folder, kSurface);
}

class HoverVehicleWaterInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        // The program starts in a fresh process: no water map of an earlier test's run on the same map.
        WaterHeightManager::Instance() = WaterHeightManager{};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {kHover, kHoverGuid, kHoverFrom}});
        ASSERT_FALSE(entry.createRecords.empty());
        // The hull and its four pads hang below the vehicle's origin, which so rides above the ground. The
        // physics reads its templates once a process, at the first program run.
        endtoend::AppendHoverTemplate(client.dir.File("physics.lst"), kHover, -0.6f, -1.0f);
        SetUpWorld(kToken, Definitions(), WriteLake);
    }
    void TearDown() override { WaterHeightManager::Instance() = WaterHeightManager{}; }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // The engine zone the hover vehicle's physics gathers the world's geometry in, or null.
    static CollisionZone* PadZone(ClientHoverVehicle& vehicle)
    {
        Physics* physics = vehicle.GetPhysics();
        PhysicsZone* zone = physics != nullptr ? physics->GetCollisionZone() : nullptr;
        return zone != nullptr && zone->HasZone() ? CheckHandle<CollisionZone>(zone->Handle(), "PadZone")
                                                  : nullptr;
    }

    Entry entry;
    int frame = 0;
};

TEST_F(HoverVehicleWaterInWorldTest, OverTheLakeItSlowsToItsShareStopsPastItsLifespanAndDrownsOnce)
{
    // The zone state of a vehicle whose pads float on the water (it gathers water too); the program's
    // vehicles gather none, so the zone is given it here to show the drowning take the water away.
    const int32_t floatingState = PhysicsZone::StateFlags(true, true);
    constexpr float kFull = 10.0f; // "maxforward" 36 km/h
    int oxygenAt = 0;
    int drownedAt = 0;
    float rideOnLand = 0.0f;
    float worstShare = 0.0f;
    int shareSamples = 0;
    float stoppedAt = 0.0f;
    Vector3d stoppedPlace;
    bool keyHeld = false;
    int32_t zoneAfterDrowning = -1;
    bool wantsWaterBefore = false;
    bool wantsWaterAfter = true;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the hover vehicle's controls",
         "W drives it onto the lake: every pad over deep water",
         "its drive falls linearly to its water share over the ramp time",
         "past its underwater lifespan it stops on the water",
         "the world server's oxygen state of it runs out: it drowns",
         "a later frame leaves its zone as it is"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hover = Object(kHoverGuid);
            auto* vehicle =
                hover != nullptr ? dynamic_cast<ClientHoverVehicle*>(hover->mClientObject) : nullptr;
            if (soldier == nullptr || vehicle == nullptr)
                return;
            ++frame;
            const float deepTime = vehicle->GetDeepWaterTime();
            const float drive = vehicle->GetDesiredVelocity().Length();
            switch (t.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kHoverGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == hover && vehicle->GetQueuedRiderCount() == 0)) {
                    rideOnLand = hover->mPosition.z;
                    wantsWaterBefore = vehicle->WantsWater();
                    keyHeld = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                break;
            case 5:
                t.Check(vehicle->IsOverDeepWater());
                break;
            case 6:
                // Sampled after the frame's steps: the drive is that of the deep water time now.
                worstShare = std::max(
                    worstShare, std::fabs(drive - kFull * (1.0f - 0.6f * std::min(deepTime, 2.0f) / 2.0f)));
                ++shareSamples;
                t.Check(deepTime > 2.0f);
                break;
            case 7:
                if (deepTime <= 4.0f) {
                    EXPECT_NEAR(drive, 0.4f * kFull, 0.05f) << "held at its share until the lifespan";
                    break;
                }
                EXPECT_EQ(drive, 0.0f) << "past the lifespan at " << deepTime;
                if (stoppedAt == 0.0f)
                    stoppedAt = deepTime;
                if (deepTime > stoppedAt + 1.0f && t.Check(vehicle->GetSpeed() < 0.1f))
                    stoppedPlace = hover->mPosition;
                break;
            case 8:
                if (oxygenAt == 0) {
                    if (CollisionZone* zone = PadZone(*vehicle))
                        zone->SetState(floatingState);
                    // A quarter of its 4 s of air left, counting down.
                    OxygenStateMessage oxygen(kSoldierGuid, 1.0f, false);
                    oxygen.SetVehicle(kHoverGuid, 0.25f, true);
                    if (client.world.SendRecords({&oxygen}))
                        oxygenAt = frame;
                    break;
                }
                if (t.Check(vehicle->IsDrowned())) {
                    drownedAt = frame;
                    CollisionZone* zone = PadZone(*vehicle);
                    zoneAfterDrowning = zone != nullptr ? zone->GetState() : -1;
                    wantsWaterAfter = vehicle->WantsWater();
                    if (zone != nullptr)
                        zone->SetState(floatingState);
                }
                break;
            case 9:
                if (frame >= drownedAt + 10) {
                    CollisionZone* zone = PadZone(*vehicle);
                    t.Check(zone != nullptr && zone->GetState() == floatingState);
                }
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(keyHeld);
    EXPECT_NEAR(rideOnLand, kSurface, 0.1f) << "the lake's surface lies where the hull rides";
    EXPECT_TRUE(wantsWaterBefore);
    // A line from the full drive down to 0.4 of it over 2 s, sampled every 50 ms.
    EXPECT_GE(shareSamples, 30);
    EXPECT_LT(worstShare, 0.2f);
    // Stopped on the lake, not at its shore.
    EXPECT_GT(stoppedPlace.y, 64.0f + 4.0f);
    EXPECT_LT(stoppedAt, 4.2f);
    // 1 s of air at 50 ms a frame; then its pads' zone gathers no water, and it wants none.
    EXPECT_NEAR(drownedAt - oxygenAt, 20, 3);
    EXPECT_EQ(zoneAfterDrowning, ClientHoverVehicle::kDrownedZoneState);
    EXPECT_FALSE(wantsWaterAfter);
}

} // namespace
