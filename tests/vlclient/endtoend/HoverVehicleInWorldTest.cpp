// A hover vehicle in the running program with the loopback world server: the world server makes one and
// seats the player's soldier in its driver's seat; the program's object is the hover vehicle, and the
// player's keys drive it over the ground on its pads' physics.
#include "support/WorldServerTest.h"

#include "support/VehicleClasses.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MountMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-hover-vehicle-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 321;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kHoverFrom{46.0f, 40.0f, 1.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// A hover class on the shipped physics template: a hull on four pads.
constexpr const char* kHover = "twomanhoverbuggy";

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineHoverVehicle(adb, kHover, {"strafespeed 18", "mountpoint2_name passenger"});
    return adb;
}

class HoverVehicleInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {kHover, kHoverGuid, kHoverFrom}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
    int frame = 0;
};

// Seated by the world server, the driver holds W: the hover vehicle's drive sets the velocity its pads push
// toward along its nose, and it moves that way; Strafe Left (A) ramps its strafe.
TEST_F(HoverVehicleInWorldTest, TheSeatedDriverDrivesTheHoverVehicleWithTheKeys)
{
    constexpr int kSettleFrames = 20;
    constexpr int kDriveFrames = 60;
    int seatedAt = 0;
    bool made = false;
    Vector3d start;
    Vector3d driven;
    Vector3d desired;
    float strafe = 0.0f;
    bool keysPushed = true;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier in the hover vehicle's driver's seat", "W and A held drive it"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hover = Object(kHoverGuid);
            if (soldier == nullptr || hover == nullptr)
                return;
            ++frame;
            auto* vehicle = dynamic_cast<ClientHoverVehicle*>(hover->mClientObject);
            made = vehicle != nullptr;
            if (t.Next() == 4) {
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kHoverGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == hover && static_cast<Vehicle*>(hover)->IsDriver(soldier)))
                    seatedAt = frame;
                return;
            }
            if (vehicle == nullptr)
                return;
            if (frame == seatedAt + kSettleFrames) {
                start = hover->mPosition;
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true) && keysPushed;
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_A, true) && keysPushed;
            }
            if (frame == seatedAt + kSettleFrames + kDriveFrames) {
                driven = hover->mPosition;
                desired = vehicle->GetDesiredVelocity();
                strafe = vehicle->GetStrafeValue();
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false) && keysPushed;
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_A, false) && keysPushed;
                t.Check(true);
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(keysPushed);
    EXPECT_TRUE(made) << "the program makes the hover vehicle's own class";
    // Full throttle: the pads push toward "maxforward" along the nose (y); the strafe has ramped to full.
    EXPECT_NEAR(desired.y, 10.0f, 0.5f);
    EXPECT_NEAR(strafe, 1.0f, 1e-3f);
    EXPECT_GT(driven.y - start.y, 3.0f)
        << "from (" << start.x << ", " << start.y << ") to (" << driven.x << ", " << driven.y << ")";
}

// Seated by the world server, the soldier waits for the hull: it sinks by its class's offset, his seat
// sequence starts once it is down, "hover_animzoffsettime" after he was put in the seat, and the hull rises
// back to rest after.
TEST_F(HoverVehicleInWorldTest, TheHullSinksForTheSeatedSoldierAndRisesAfterHisSeatSequence)
{
    int parentedAt = 0;
    int seatedAt = 0;
    int roseAt = 0;
    float lowest = 0.0f;
    float offsetWhenSeated = 1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier in the hover vehicle",
         "his seat sequence starts with the hull down", "the hull is back at rest"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hover = Object(kHoverGuid);
            if (soldier == nullptr || hover == nullptr)
                return;
            ++frame;
            auto* vehicle = dynamic_cast<ClientHoverVehicle*>(hover->mClientObject);
            auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
            if (vehicle == nullptr || avatar == nullptr)
                return;
            lowest = std::min(lowest, vehicle->GetCameraHeightOffset());
            switch (t.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kHoverGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == hover))
                    parentedAt = frame;
                break;
            case 5:
                if (t.Check(avatar->GetLastSeat() == 1)) {
                    seatedAt = frame;
                    offsetWhenSeated = lowest;
                }
                break;
            case 6:
                if (t.Check(vehicle->GetCameraHeightOffset() == 0.0f && vehicle->GetQueuedRiderCount() == 0))
                    roseAt = frame;
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // 0.5 s of 50 ms frames: about ten frames after the seating, with the hull at its full -0.5.
    EXPECT_NEAR(seatedAt - parentedAt, 10, 2);
    EXPECT_FLOAT_EQ(offsetWhenSeated, -0.5f);
    EXPECT_GT(roseAt, seatedAt);
}

} // namespace
