// The training buggy and hover vehicle on the training grounds in the running program's own frame. Standing on
// the grass, each one's wheels (the hover vehicle's pads) meet the ground where its class says they do. The
// world server seats the player's soldier at its controls beside the lake and W drives it in: its wheels or
// pads run on the water and throw up their spray, switched on at each of them and drawn there; over the flat
// grass it throws up no water and reports no impact.
#include "support/TrainingVehicleWorldTest.h"
#include "support/WaterSpray.h"

#include "game_engine/effects/Effect.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlclient/vehicles/ClientWheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using Grounds = TrainingGroundsWriter;
using endtoend::EffectSlot;
using endtoend::GiveFocus;
using endtoend::Lit;
using endtoend::SprayNear;

// How near to a wheel's place on the screen its spray is looked for, and how many pixels of it must show.
constexpr int kNear = 100;
constexpr int kSprayedPixels = 200;

// A training vehicle as these tests place it: its class and object number, the bones of its wheels or pads in
// the order of its spray's members, the radius its class gives them, and the token its world runs under.
struct TrainingVehicle {
    const char* name;
    const char* className;
    uint16_t guid;
    std::array<const char*, 4> wheels;
    float wheelRadius;
    const char* token;
};

// Named in test lists by its name alone.
void PrintTo(const TrainingVehicle& vehicle, std::ostream* out)
{
    *out << vehicle.name;
}

const TrainingVehicle kVehicles[] = {
    {"Buggy", Grounds::kBuggy, 410, {"wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"}, Grounds::kBuggyWheelRadius,
     "e2e-token-buggy-spray-01234567890"},
    {"Hover", Grounds::kHover, 411, {"pad_fl", "pad_fr", "pad_rl", "pad_rr"}, Grounds::kHoverPadRadius,
     "e2e-token-hover-spray-0123456789"},
};

class TrainingVehicleSprayInWorldGlTest : public endtoend::TrainingVehicleWorldTest,
                                          public ::testing::WithParamInterface<TrainingVehicle> {
protected:
    void SetUp() override
    {
        const TrainingVehicle& vehicle = GetParam();
        SetUpPlaced(vehicle.token, Definitions(),
                    {{"soldier", kSoldierGuid, kSoldierAt}, {vehicle.className, vehicle.guid, kVehicleAt}});
    }
    ClientVehicle* Vehicle() const
    {
        GameObject* object = Object(GetParam().guid);
        return object != nullptr ? dynamic_cast<ClientVehicle*>(object->mClientObject) : nullptr;
    }
};

// Each wheel's lowest point, its centre lowered by the class's wheel radius (where the wheel tells the ground
// from the water), lies on the grass, and the radius is the one the physics gives the wheel.
TEST_P(TrainingVehicleSprayInWorldGlTest, OnTheGrassItsWheelsMeetTheGroundWhereItsClassSaysTheyDo)
{
    const TrainingVehicle& vehicle = GetParam();
    int frame = 0;
    std::array<float, 4> radius{};
    std::array<float, 4> physical{};
    std::array<float, 4> lowest{};
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the vehicle has stood on the grass for two seconds, its wheels on their physics"},
        [&](testkit::StepTrace& t) {
            ClientVehicle* own = Vehicle();
            Physics* physics = own != nullptr ? own->GetPhysics() : nullptr;
            if (physics == nullptr || ++frame < 40 || own->GetWheels().size() != vehicle.wheels.size())
                return;
            for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
                const ClientWheel& wheel = *own->GetWheels()[i];
                if (wheel.boneModel == nullptr || wheel.GetDefinition() == nullptr)
                    return;
                Vector3d centre;
                physics->GetPartPosition(wheel.boneModel, centre);
                radius[i] = wheel.GetDefinition()->radius;
                physical[i] = wheel.size;
                lowest[i] = centre.z - radius[i];
            }
            t.Check(true);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        SCOPED_TRACE(vehicle.wheels[i]);
        EXPECT_FLOAT_EQ(radius[i], vehicle.wheelRadius);
        EXPECT_NEAR(physical[i], radius[i], 1e-4f);
        // The grass is the map's flat ground at height 0. The buggy's wheel bodies settle 0.14 into it under
        // its weight in the present physics (its joints and contacts yield); a unit-tall wheel or pad would
        // reach 0.55 or 0.6 further down.
        EXPECT_NEAR(lowest[i], 0.0f, 0.2f);
    }
}

TEST_P(TrainingVehicleSprayInWorldGlTest, DrivenIntoTheLakeItThrowsUpSprayAtItsWheels)
{
    const TrainingVehicle& vehicle = GetParam();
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
        {"the world server seats the soldier at the vehicle's controls", "W drives it into the lake",
         "running over the water, its wheels' spray is on and drawn"},
        [&](testkit::StepTrace& t) {
            client.ReleaseTappedKey();
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* driven = Object(vehicle.guid);
            ClientVehicle* own = Vehicle();
            if (soldier == nullptr || own == nullptr)
                return;
            ++frame;
            const bool onLake = driven->mPosition.y > Grounds::kLakeLowY + 4.0f;
            // Every wheel on the grass: the front ones 1.2 ahead of the middle.
            const bool onGrass = driven->mPosition.y + 2.0f < Grounds::kLakeLowY;
            // A hover vehicle seats its rider once he has climbed in.
            const auto* hover = dynamic_cast<const ClientHoverVehicle*>(own);
            const bool seated = soldier->mParent == driven && (hover == nullptr || hover->GetQueuedRiderCount() == 0);
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, vehicle.guid, 0);
                    client.world.SendRecords({&seat});
                }
                // Seated, T turns the chase camera on, which sees the wheels.
                if (soldier->mParent == driven && frame == 50)
                    client.TapKey(SDL_SCANCODE_T);
                if (t.Check(seated && frame > 60))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                if (onGrass) {
                    const std::vector<int>& types = client.world.ReceivedTypes();
                    impacts = size_t(std::count(types.begin(), types.end(), int(PPT_GROUNDVEHICLEIMPACT)));
                }
                for (size_t i = 0; onGrass && i < vehicle.wheels.size(); ++i)
                    litOnLand = litOnLand || Lit(EffectSlot(*own, "spray_water" + std::to_string(i + 1)));
                t.Check(onLake);
                break;
            case 6: {
                Physics* physics = own->GetPhysics();
                bool all = physics != nullptr;
                for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
                    const EffectPackageEffect* slot = EffectSlot(*own, "spray_water" + std::to_string(i + 1));
                    lit[i] = Lit(slot);
                    all = all && lit[i];
                    if (lit[i])
                        spray[i] = slot->instance->worldPosition;
                    if (physics != nullptr)
                        physics->GetPartPosition(physics->FindModelById(InternedName(vehicle.wheels[i])),
                                                 wheels[i]);
                }
                // A few frames with every wheel's spray on, then the picture.
                lakeFrames = all ? lakeFrames + 1 : 0;
                // The wheels and the hull hide much of the spray; some of it shows around each side's wheels.
                if (lakeFrames >= 5 && t.Check(picture.Read()))
                    for (size_t i = 0; i < vehicle.wheels.size(); ++i)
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
        picture.Keep(std::string(keep) + "." + vehicle.name + "-spray.ppm");
    EXPECT_FALSE(litOnLand) << "no water spray on the grass";
    EXPECT_EQ(impacts, 0u) << "driving over the flat grass hits nothing";
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        EXPECT_TRUE(lit[i]) << vehicle.wheels[i];
        EXPECT_LT(Distance(spray[i], wheels[i]), 0.5f)
            << vehicle.wheels[i] << " spray at " << spray[i].x << " " << spray[i].y << " " << spray[i].z
            << ", wheel at " << wheels[i].x << " " << wheels[i].y << " " << wheels[i].z;
    }
    // Each side's front or rear wheel shows its spray around it.
    EXPECT_GT(std::max(sprayed[0], sprayed[2]), kSprayedPixels) << "left, " << sprayed[0] << " " << sprayed[2];
    EXPECT_GT(std::max(sprayed[1], sprayed[3]), kSprayedPixels) << "right, " << sprayed[1] << " " << sprayed[3];
}

INSTANTIATE_TEST_SUITE_P(TrainingVehicles, TrainingVehicleSprayInWorldGlTest, ::testing::ValuesIn(kVehicles),
                         [](const ::testing::TestParamInfo<TrainingVehicle>& info) { return info.param.name; });

} // namespace
