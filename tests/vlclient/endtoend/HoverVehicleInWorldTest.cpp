// A hover vehicle in the running program with the loopback world server: the world server makes one and
// seats the player's soldier in its driver's seat; the program's object is the hover vehicle, and the
// player's keys drive it over the ground on its pads' physics.
#include "support/WorldServerTest.h"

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
#include <fstream>
#include <string>

namespace {

const std::string kToken = "e2e-token-hover-vehicle-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 321;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kHoverFrom{46.0f, 40.0f, 1.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// A hover class; its physics template, packed beside the shipped ones, floats a hull on four pads.
constexpr const char* kHover = "twomanhoverbuggy";

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    auto& hover = adb.Section(kHover);
    const std::string h = kHover;
    hover.Line("add_resource " + h)
        .Line("add_property " + h + " type hovervehicle")
        .Line("add_property " + h + " usesphysics true")
        .Line("add_property " + h + " physics " + h)
        .Line("add_property " + h + " maxforward 36")
        .Line("add_property " + h + " maxspeed 36")
        .Line("add_property " + h + " strafespeed 18")
        .Line("add_property " + h + " hover_animzoffset -0.5")
        .Line("add_property " + h + " hover_animzoffsettime 0.5")
        .Line("add_property " + h + " mountpoint1_name driver")
        .Line("add_property " + h + " mountpoint1_isdriver true")
        .Line("add_property " + h + " mountpoint2_name passenger");
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        hover.Line("add_property " + h + " wheel" + n + "_model mount_" + corners[i])
            .Line("add_property " + h + " wheel" + n + "_bonename pad_" + corners[i]);
    }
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
        {
            std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
            physics << "\nphys_model " << kHover << "\n"
                    << "phys_box root 800 2.0 3.6 0.8 0 0 1.2\nphys_cookie hull\nphys_material metal\n";
            const char* corners[] = {"fl", "fr", "rl", "rr"};
            const float xs[] = {-0.9f, 0.9f, -0.9f, 0.9f};
            const float ys[] = {1.2f, 1.2f, -1.2f, -1.2f};
            for (int i = 0; i < 4; ++i)
                physics << "phys_sphere pad_" << corners[i] << " 20 0.4 " << xs[i] << " " << ys[i] << " 0.4\n"
                        << "phys_cookie dirt_pad_" << corners[i] << "\nphys_material metal\n";
            for (const char* corner : corners)
                physics << "phys_springwheel mount_" << corner << " root pad_" << corner << "\n";
        }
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
    EXPECT_GT(driven.y - start.y, 3.0f) << "from (" << start.x << ", " << start.y << ") to (" << driven.x << ", "
                                        << driven.y << ")";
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
