// A vehicle class's "aggregateinertiafactors" in the running program with the loopback world server: the
// world server seats the player's soldier in a hover vehicle standing still, whose hull is one aggregate
// body, and the mouse, moved well to the right, steers it round for two seconds. The body's hold turns it
// with at most its yaw strength, so a class whose factors make the hull heavy to turn comes round no faster
// than that torque over its inertia allows, while one on the default factors turns as the key asks. The
// classes differ only in their factors.
#include "support/VehicleClasses.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MountMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 326;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kHoverAt{46.0f, 40.0f, 0.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int kTurnFrames = 40;
constexpr float kTurnSeconds = kTurnFrames * kFrameMs / 1000.0f;
// A mouse motion far enough to put the steering hard over, where it stays.
constexpr int32_t kMouseSteer = 4000;
// The shipped hover template's name (its contact rules go by it), reshaped below with an aggregate hull.
constexpr const char* kHover = "twomanhoverbuggy";
// The hull (one box, the aggregate's only member, so its size is the aggregate's) and the vehicle's mass.
constexpr float kHullX = 2.0f, kHullY = 3.6f;
constexpr float kMass = 800.0f + 4 * 20.0f;
// The turn the class asks for standing still ("maxwheelwhenstopped", in degrees a second), and the most
// torque the hold turns the hull with (its yaw strength 0.5 of the hold's full 100000).
constexpr float kTurnDegrees = 30.0f;
constexpr float kYawTorque = 0.5f * 100000.0f;
constexpr float kUnitsPerDegree = 16384.0f / 360.0f;

struct Case {
    float factor;
    // Whether the factor leaves the hull light enough to turn as the key asks.
    bool turnsAsAsked;
};

class VehicleInertiaInWorldTest : public endtoend::WorldServerTest,
                                  public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        const std::string factors = std::to_string(GetParam().factor);
        endtoend::DefineHoverVehicle(
            adb, kHover, {"radius 3", "aggregateinertiafactors " + factors + " " + factors + " " + factors});
        // The shipped template with its hull made the one member of an aggregate, whose inertia the factors
        // scale; the pads stay bodies of their own on their joints.
        std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
        physics << "\nphys_model " << kHover << "\nphys_box root 800 " << kHullX << " " << kHullY
                << " 0.8 0 0 1.1\nphys_cookie hull\nphys_material metal\nphys_com_offset 0 0 -0.3\n"
                << "phys_aggregate hull\n";
        physics.close();
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            adb, {{"soldier", kSoldierGuid, kSoldierAt}, {kHover, kHoverGuid, kHoverAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld("e2e-token-vehicle-inertia-012345", adb);
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    static int32_t Signed(int32_t angle)
    {
        const int32_t wrapped = angle & 16383;
        return wrapped >= 8192 ? wrapped - 16384 : wrapped;
    }

    Entry entry;
};

TEST_P(VehicleInertiaInWorldTest, TheHullTurnsAsItsInertiaFactorsAllow)
{
    int frame = 0;
    int turning = 0;
    int32_t before = 0;
    int32_t after = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the hover vehicle's controls",
         "the mouse steers it round for two seconds"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hover = Object(kHoverGuid);
            if (soldier == nullptr || hover == nullptr)
                return;
            ++frame;
            switch (t.Next()) {
            case 4:
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kHoverGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == hover && frame > 80)) {
                    before = hover->mOrientation.z;
                    testkit::HeadlessClient::MoveMouse(kMouseSteer, 0);
                }
                break;
            case 5:
                if (t.Check(++turning >= kTurnFrames))
                    after = hover->mOrientation.z;
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();

    const float turned = static_cast<float>(std::abs(Signed(after - before)));
    const float asked = kTurnDegrees * kUnitsPerDegree * kTurnSeconds;
    const float factor = GetParam().factor;
    const float inertia = kMass * (kHullX * kHullX + kHullY * kHullY) * factor;
    const float radians = 0.5f * kYawTorque / inertia * kTurnSeconds * kTurnSeconds;
    const float allowed = std::min(radians * 8192.0f / 3.14159265f, asked);
    if (GetParam().turnsAsAsked)
        EXPECT_GT(turned, 0.75f * asked) << "factor " << factor;
    else
        EXPECT_LT(turned, 1.25f * allowed) << "factor " << factor << ": at most " << allowed;
    EXPECT_GT(turned, 0.0f);
}

// The default factors (a twelfth), and factors of 40: 480 times the default's inertia.
INSTANTIATE_TEST_SUITE_P(Factors, VehicleInertiaInWorldTest,
                         ::testing::Values(Case{1.0f / 12.0f, true}, Case{40.0f, false}));

} // namespace
