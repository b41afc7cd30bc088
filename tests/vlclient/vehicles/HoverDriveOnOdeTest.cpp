// The hover drive on real ODE: a hover vehicle of the shipped physics template (a hull on four pads), made by
// the client object manager over the physics factory, driven by its seated player: Forward carries it along
// its nose at close to its top speed, the mouse steers it, and the same drive in a fresh physics world goes
// the same way to the bit.
#include "support/OdeDrivingFixture.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.05f;
// The class's top speed forward: 36 km/h.
constexpr float kTopSpeed = 10.0f;
// The shipped template of a hover buggy.
constexpr const char* kHover = "twomanhoverbuggy";
const Vector3d kPlacedAt{10.0f, 20.0f, 0.2f};

struct Phase {
    int frames;
    std::vector<int32_t> keys;
    // The mouse's sideways motion at the phase's start: it moves the steering, which stays where it is put.
    int32_t mouseDx = 0;
};

// The vehicle after each frame of a drive.
struct Sample {
    Vector3d position;
    Vector3d velocity;
    int32_t yaw;
};

class HoverDriveOnOde : public testkit::OdeDrivingFixture {
protected:
    HoverDriveOnOde()
    {
        // The shipped templates and key maps.
        UseShippedKeyMaps();
        std::filesystem::copy_file(ShippedData() + PhysicsFactory_C::kScript,
                                   DrivingFixture::dir.File(PhysicsFactory_C::kScript),
                                   std::filesystem::copy_options::overwrite_existing);
        FreshWorld();
        testkit::DefinitionsFixture& hover = definitions.Define(kHover);
        hover.Set("type", "hovervehicle")
            .Set("usesphysics", "true")
            .Set("physics", kHover)
            .Set("maxforward", "36")
            .Set("maxreverse", "18")
            .Set("maxspeed", "36")
            .Set("secondstofullthrottle", "1")
            .Set("throttletorque", "2000")
            .Set("maxwheelwhenstopped", "90")
            .Set("maxwheelatfullspeed", "45")
            .Set("hover_animzoffset", "-0.5")
            .Set("hover_animzoffsettime", "0.5")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
        NameWheels(hover, "mount_", "pad_");
    }

    // A new hover vehicle in a fresh physics world, placed, the player seated at its controls, driven
    // through the phases: one frame of keys, the vehicle's update, then the physics step.
    std::vector<Sample> Drive(ClientAvatar& avatar, const std::vector<Phase>& phases)
    {
        // The soldier's body belongs to the world about to be replaced; seated, he needs none.
        avatar.ReleasePhysics();
        FreshWorld();
        auto* vehicle = dynamic_cast<ClientHoverVehicle*>(MakeVehicle(kHover));
        EXPECT_NE(vehicle, nullptr);
        if (vehicle == nullptr)
            return {};
        vehicle->GetGameObject()->SetPosition(kPlacedAt);
        Seat(avatar, *vehicle);
        game.player = &avatar;
        vehicle->SetControlled(true);
        EXPECT_TRUE(vehicle->GetPhysics() != nullptr && vehicle->GetPhysics()->IsActive());
        std::vector<Sample> samples;
        for (const Phase& phase : phases) {
            if (phase.mouseDx != 0) {
                MouseState mouse;
                mouse.dx = phase.mouseDx;
                vehicle->OnMouseLook(mouse);
            }
            for (int i = 0; i < phase.frames; ++i) {
                Frame(avatar, phase.keys);
                vehicle->Update(kFrame);
                factory->Process(kFrame);
                Vector3d velocity;
                vehicle->GetPhysics()->GetVelocityVector(velocity);
                GameObject* generic = vehicle->GetGameObject();
                samples.push_back({generic->mPosition, velocity, generic->mOrientation.z});
            }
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
           std::to_string(s.position.z) + ") moving (" + std::to_string(s.velocity.x) + ", " +
           std::to_string(s.velocity.y) + ", " + std::to_string(s.velocity.z) + ") yaw " +
           std::to_string(s.yaw);
}

} // namespace

TEST_F(HoverDriveOnOde, ForwardCarriesItAlongItsNoseNearItsTopSpeedAndARerunMatchesToTheBit)
{
    ClientAvatar& avatar = Player();
    constexpr int kSettle = 40;
    constexpr int kForward = 100;
    const std::vector<Phase> phases{{kSettle, {}}, {kForward, {kKeyW}}};
    const std::vector<Sample> run = Drive(avatar, phases);
    ASSERT_EQ(run.size(), size_t(kSettle + kForward));
    const auto at = [&](int frame) { return run[size_t(frame) - 1]; };

    // At rest, seated, it floats on its pads where it was placed.
    EXPECT_NEAR(at(kSettle).position.x, kPlacedAt.x, 0.1f) << Describe(at(kSettle));
    EXPECT_NEAR(at(kSettle).position.y, kPlacedAt.y, 0.1f) << Describe(at(kSettle));

    // Forward: along the nose (+y) at close to "maxforward", hardly across, the nose kept.
    const int driven = kSettle + kForward;
    EXPECT_NEAR(at(driven).velocity.y, kTopSpeed, 0.1f * kTopSpeed) << Describe(at(driven));
    EXPECT_NEAR(at(driven).velocity.x, 0.0f, 0.5f) << Describe(at(driven));
    const float travelled = at(driven).position.y - at(driven - 20).position.y;
    EXPECT_NEAR(travelled, kTopSpeed * 20 * kFrame, 0.1f * kTopSpeed * 20 * kFrame) << Describe(at(driven));
    EXPECT_NEAR(at(driven).position.x, kPlacedAt.x, 1.0f) << Describe(at(driven));

    // The same drive again, from the same place in a fresh world, goes the same way to the bit.
    const std::vector<Sample> again = Drive(avatar, phases);
    ASSERT_EQ(again.size(), run.size());
    for (size_t i = 0; i < run.size(); ++i)
        ASSERT_EQ(std::memcmp(&again[i].position, &run[i].position, sizeof(Vector3d)), 0)
            << "frame " << i + 1 << ": " << Describe(again[i]) << " against " << Describe(run[i]);
}

// The mouse's long motion to the left puts the steering at 0.44 of full left; at full throttle the nose turns
// 45 degrees (2048 angle units) a second at full steering, so two seconds turn it about 1800 units.
TEST_F(HoverDriveOnOde, TheMouseSteersItsNoseLeftAtItsTurnRateWhileItDrives)
{
    ClientAvatar& avatar = Player();
    constexpr int kSettle = 40;
    constexpr int kForward = 40;
    constexpr int kTurn = 40;
    const std::vector<Sample> run =
        Drive(avatar, {{kSettle, {}}, {kForward, {kKeyW}}, {kTurn, {kKeyW}, -500}});
    ASSERT_EQ(run.size(), size_t(kSettle + kForward + kTurn));
    const Sample& before = run[size_t(kSettle + kForward) - 1];
    const Sample& after = run.back();
    int32_t turned = (after.yaw - before.yaw) & 16383;
    if (turned > 8192)
        turned -= 16384;
    EXPECT_NEAR(turned, 0.44f * 2048 * 2, 180) << Describe(before) << " then " << Describe(after);
    // Its way bends after the nose, to the left (-x).
    EXPECT_LT(after.velocity.x, -0.5f) << Describe(after);
}
