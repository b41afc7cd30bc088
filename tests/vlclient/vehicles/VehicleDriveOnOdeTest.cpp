// The drive model on real ODE: a four-wheeled vehicle made by the client object manager over the physics
// factory, placed after it was made as the world server places it, driven by its seated player's keys: it
// stays where it was placed until a key is pressed, Forward speeds it up along its nose, a turning key bends
// its way, Backward with the vehicle rolling brakes it to a stop well before it would have rolled out, and
// the same drive in a fresh physics world goes the same way to the bit.
#include "support/OdeDrivingFixture.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.05f;

// A chassis on four tyred wheels, its nose along +y: the front pair steers (a car wheel's steering is locked
// unless the template frees it), the rear pair drives, all four brake. The ground is of the default material,
// and the default pair is frictionless: the tyres' pair with it gives the wheels their grip.
constexpr const char* kQuadTemplates = R"(
phys_material_interaction tyre
phys_material_dimensions 2
phys_material_friction 3000
phys_material_secondaryslip 0.002

phys_model quad
phys_box root 900 2.0 3.6 0.8 0 0 0.9
phys_cookie chassis
phys_com_offset 0 0 -0.3
phys_sphere wheel_fl 40 0.45 -0.9 1.2 0.45
phys_material tyre
phys_sphere wheel_fr 40 0.45 0.9 1.2 0.45
phys_material tyre
phys_sphere wheel_rl 40 0.45 -0.9 -1.2 0.45
phys_material tyre
phys_sphere wheel_rr 40 0.45 0.9 -1.2 0.45
phys_material tyre
phys_carwheel axle_fl root wheel_fl
phys_carwheel_locksteering false
phys_carwheel_steers true
phys_carwheel_brakes true
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_fr root wheel_fr
phys_carwheel_locksteering false
phys_carwheel_steers true
phys_carwheel_brakes true
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_rl root wheel_rl
phys_carwheel_drives true
phys_carwheel_brakes true
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_rr root wheel_rr
phys_carwheel_drives true
phys_carwheel_brakes true
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
)";

const Vector3d kPlacedAt{10.0f, 20.0f, 0.5f};

// Frames with the keys held.
struct Phase {
    int frames;
    std::vector<int32_t> keys;
};

// The vehicle after each frame of a drive.
struct Sample {
    Vector3d position;
    float forwardSpeed;
};

class VehicleDriveOnOde : public testkit::OdeDrivingFixture {
protected:
    VehicleDriveOnOde()
    {
        // The templates above beside the shipped key maps.
        UseShippedKeyMaps();
        DrivingFixture::dir.Write(PhysicsFactory_C::kScript, kQuadTemplates);
        FreshWorld();
        testkit::DefinitionsFixture& quad = definitions.Define("quad");
        quad.Set("type", "vehicle")
            .Set("usesphysics", "true")
            .Set("physics", "quad")
            .Set("maxforward", "36")
            .Set("secondstofullthrottle", "1")
            .Set("throttletorque", "4000")
            .Set("braketorque", "8000")
            .Set("maxwheelwhenstopped", "30")
            .Set("maxwheelatfullspeed", "10")
            .Set("secondstomaxwheel", "0.5")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
        NameWheels(quad, "axle_", "wheel_");
    }

    // A new vehicle in a fresh physics world, placed, the player seated at its wheel, driven through the
    // phases: one frame of keys, the vehicle's update, then the physics step.
    std::vector<Sample> Drive(ClientAvatar& avatar, const std::vector<Phase>& phases)
    {
        FreshWorld();
        ClientVehicle* vehicle = MakeVehicle("quad");
        EXPECT_NE(vehicle, nullptr);
        if (vehicle == nullptr)
            return {};
        vehicle->GetGameObject()->SetPosition(kPlacedAt);
        Seat(avatar, *vehicle);
        // The player is the game's controlled object: the step keeps the physics around him.
        game.player = &avatar;
        vehicle->SetControlled(true);
        EXPECT_TRUE(vehicle->GetPhysics() != nullptr && vehicle->GetPhysics()->IsActive());
        std::vector<Sample> samples;
        for (const Phase& phase : phases)
            for (int i = 0; i < phase.frames; ++i) {
                Frame(avatar, phase.keys);
                vehicle->Update(kFrame);
                factory->Process(kFrame);
                samples.push_back({vehicle->GetGameObject()->mPosition, vehicle->GetForwardSpeed()});
            }
        vehicle->GetGameObject()->RemoveChild(avatar.GetGameObject());
        game.player = nullptr;
        Remove(*vehicle);
        return samples;
    }
};

std::string Describe(const Sample& s)
{
    return "(" + std::to_string(s.position.x) + ", " + std::to_string(s.position.y) + ", " +
           std::to_string(s.position.z) + ") at " + std::to_string(s.forwardSpeed);
}

} // namespace

TEST_F(VehicleDriveOnOde, ForwardSpeedsItUpATurnBendsItBackwardBrakesItAndARerunMatchesToTheBit)
{
    ClientAvatar& avatar = Player();
    constexpr int kRest = 60;
    constexpr int kForward = 60;
    constexpr int kTurn = 20;
    constexpr int kBrake = 30;
    const std::vector<Phase> braked{
        {kRest, {}}, {kForward, {kKeyW}}, {kTurn, {kKeyW, kKeyD}}, {kBrake, {kKeyS}}, {40, {}}};
    const std::vector<Phase> coasted{{kRest, {}}, {kForward, {kKeyW}}, {kTurn, {kKeyW, kKeyD}}, {kBrake, {}}};
    const std::vector<Sample> run = Drive(avatar, braked);
    ASSERT_EQ(run.size(), size_t(kRest + kForward + kTurn + kBrake + 40));
    const auto at = [&](int frame) { return run[size_t(frame) - 1]; };

    // At rest it stays where it was placed, settled on its wheels.
    EXPECT_NEAR(at(kRest).position.x, kPlacedAt.x, 0.05f) << Describe(at(kRest));
    EXPECT_NEAR(at(kRest).position.y, kPlacedAt.y, 0.05f) << Describe(at(kRest));
    EXPECT_NEAR(at(kRest).position.z, at(kRest - 10).position.z, 0.01f) << Describe(at(kRest));
    EXPECT_NEAR(at(kRest).forwardSpeed, 0.0f, 0.05f);

    // Forward: faster and faster at first, several units along its nose (+y), hardly across.
    const int driven = kRest + kForward;
    EXPECT_GT(at(kRest + 20).forwardSpeed, at(kRest + 10).forwardSpeed + 0.5f) << Describe(at(kRest + 20));
    EXPECT_GT(at(driven).forwardSpeed, 3.0f) << Describe(at(driven));
    EXPECT_GT(at(driven).position.y - at(kRest).position.y, 5.0f) << Describe(at(driven));
    EXPECT_NEAR(at(driven).position.x, at(kRest).position.x, 0.5f) << Describe(at(driven));

    // Turn Right bends its way toward +x.
    const int turned = driven + kTurn;
    const float across = (at(turned).position.x - at(driven).position.x) -
                         (at(driven).position.x - at(driven - kTurn).position.x);
    EXPECT_GT(across, 0.15f) << Describe(at(driven)) << " / " << Describe(at(turned));

    // Backward while it rolls brakes it to a stand within a second and a half; let go, it stays, but for the
    // chassis rocking back on its springs. Coasting instead, it still rolls at the same moment.
    const int braking = turned + kBrake;
    EXPECT_NEAR(at(braking).forwardSpeed, 0.0f, 0.1f) << Describe(at(braking));
    EXPECT_LT(std::sqrt(at(braking + 40).position.DistanceSquared(at(braking).position)), 0.1f)
        << Describe(at(braking)) << " / " << Describe(at(braking + 40));
    EXPECT_NEAR(at(braking + 40).forwardSpeed, 0.0f, 0.05f);
    const std::vector<Sample> coast = Drive(avatar, coasted);
    ASSERT_EQ(coast.size(), size_t(braking));
    EXPECT_GT(coast.back().forwardSpeed, at(braking).forwardSpeed + 1.0f) << Describe(coast.back());

    // The same drive again, from the same place in a fresh world, goes the same way to the bit.
    const std::vector<Sample> again = Drive(avatar, braked);
    ASSERT_EQ(again.size(), run.size());
    for (size_t i = 0; i < run.size(); ++i)
        ASSERT_EQ(std::memcmp(&again[i].position, &run[i].position, sizeof(Vector3d)), 0)
            << "frame " << i + 1 << ": " << Describe(again[i]) << " against " << Describe(run[i]);
}
