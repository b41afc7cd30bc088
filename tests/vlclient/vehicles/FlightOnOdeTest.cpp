// An aircraft on the real physics: a mosquito of a template written with the physics definition commands,
// driven by its pilot's Flight Elevate and Flight Lower over a flat ground of marked terrain cells, takes
// off, stays under its ceiling, lands on its gear, and does it the same way every time.
#include "../../physics/StepTestKit.h"
#include "support/VehicleFixture.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "physics/Physics.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kCeiling = 20.0f;

// A hull over three legs whose cookies make them the aircraft's skids.
constexpr const char* kTemplates = R"(
phys_model mosquito
phys_box root 2000 4 5 1.2 0 0 1.5
phys_cookie hull
phys_aggregate hull
phys_box gear_a 20 0.3 0.3 0.8 1.5 1.8 0.4
phys_cookie dirt_gear
phys_aggregate gear
phys_box gear_b 20 0.3 0.3 0.8 -1.5 1.8 0.4
phys_cookie dirt_gear
phys_aggregate gear
phys_box gear_c 20 0.3 0.3 0.8 0 -1.8 0.4
phys_cookie dirt_gear
phys_aggregate gear
)";

class FlightOnOde : public steptest::StepFixture, public testkit::VehicleFixture {
protected:
    FlightOnOde()
    {
        dir.Write(PhysicsFactory_C::kScript, kTemplates);
        definitions.Define("mosquito")
            .Set("type", "flightvehicle")
            .Set("usesphysics", "true")
            .Set("physics", "mosquito")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true")
            .Set("maxspeed", "36")
            .Set("radius", "3")
            .Set("flightcanelevate", "true")
            .Set("flightmaxheight", "20");
        definitions.Define("pilot").Set("type", "avatar");
        // The cells around the landing place carry the landing mark; the ground is at 0 as the zones' is.
        terrain.CreateGeneric();
        for (int32_t column = 20; column < 30; ++column)
            for (int32_t row = 20; row < 30; ++row)
                terrain.SetCell(column, row, 0.0f, true, 0.0f, false);
        host.terrain = &terrain;
        Start();
    }

    // Where the aircraft was at every frame, and the frames its state changed at.
    struct Flight {
        std::vector<Vector3d> path;
        int takeOff = -1;
        int landing = -1;
        int landed = -1;
        float highest = 0.0f;
        float groundedHeight = 0.0f;
    };

    // A fresh physics world and aircraft; Flight Elevate for 15 s, then Flight Lower until landed (30 s at
    // most).
    Flight Fly()
    {
        factory.reset();
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&zones, &parser, DatabaseManager::Instance()});
        factory->SetGameContext(&game);
        host.physicsFactory = factory.get();

        GameObject* generic = Create("mosquito");
        generic->SetPosition({100.0f, 100.0f, 0.1f});
        auto* aircraft = dynamic_cast<ClientFlightVehicle*>(generic->mClientObject);
        EXPECT_NE(aircraft, nullptr);
        Flight flight;
        if (aircraft == nullptr)
            return flight;
        GameObject* pilot = Create("pilot");
        host.playerObject = pilot;
        EXPECT_TRUE(generic->AddChild(pilot, 0));
        game.player = aircraft;
        aircraft->CreatePhysics();
        Physics* body = aircraft->GetPhysics();
        EXPECT_NE(body, nullptr);
        if (body == nullptr)
            return flight;
        body->Activate();
        aircraft->SetControlled(true);

        const auto frame = [&](int index) {
            factory->Process(kStep);
            aircraft->Update(kStep);
            const int32_t state = aircraft->GetCurrentFlightState();
            if (flight.takeOff < 0 && state == ClientFlightVehicle::kStateFlying)
                flight.takeOff = index;
            if (flight.landing < 0 && state == ClientFlightVehicle::kStateLanding)
                flight.landing = index;
            flight.path.push_back(generic->mPosition);
            flight.highest = std::max(flight.highest, generic->mPosition.z);
        };
        int index = 0;
        for (; index < 15 * 60; ++index) {
            aircraft->SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, true);
            frame(index);
        }
        for (; index < 45 * 60; ++index) {
            aircraft->SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, false);
            aircraft->SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightLower, true);
            frame(index);
            if (flight.landing >= 0 &&
                aircraft->GetCurrentFlightState() == ClientFlightVehicle::kStateGrounded) {
                flight.landed = index;
                flight.groundedHeight = generic->mPosition.z;
                break;
            }
        }
        game.player = nullptr;
        host.playerObject = nullptr;
        generic->RemoveChild(pilot);
        Remove(*aircraft);
        host.physicsFactory = nullptr;
        return flight;
    }

    TerrainMap terrain;
};

} // namespace

TEST_F(FlightOnOde, FlightElevateTakesOffUnderTheCeilingAndFlightLowerLandsOnTheMarkedGround)
{
    const Flight flight = Fly();
    ASSERT_GE(flight.takeOff, 0) << "never took off";
    EXPECT_LT(flight.takeOff, 10) << "the take-off follows the first step of Flight Elevate";
    EXPECT_GT(flight.highest, 5.0f) << "it climbed";
    EXPECT_LT(flight.highest, kCeiling) << "and stayed under the ceiling";
    ASSERT_GE(flight.landing, 0) << "no landing started";
    ASSERT_GE(flight.landed, 0) << "never came to rest";
    EXPECT_LT(flight.groundedHeight, 1.0f);

    // Again from the start: the same path to the bit.
    const Flight again = Fly();
    ASSERT_EQ(again.path.size(), flight.path.size());
    for (size_t i = 0; i < flight.path.size(); ++i)
        ASSERT_TRUE(again.path[i].x == flight.path[i].x && again.path[i].y == flight.path[i].y &&
                    again.path[i].z == flight.path[i].z)
            << "frame " << i;
}
