// One fixed physics step of 200 locally flown aircraft: the flight model's forced step each (level flight
// with a turn, a strafe and Flight Elevate, so that every part of it runs) on the test kit's quiet physics,
// so that the flight model alone is timed; beside it, as a scale and not a same-work reference, what the
// rigid-body kit spends stepping as many bodies: 200 free boxes given a force each and stepped by
// dWorldQuickStep.
#include "VehicleFleetStage.h"
#include "game_objects/model/FlightVehicle.h"
#include "utils/InputRecords.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAircraft = 200;
constexpr float kStep = 1.0f / 60.0f;

void CountPerAircraft(benchmark::State& state)
{
    vehiclefleet::CountPer(state, "aircraft", kAircraft);
}

// 200 aircraft in a grid, each flown by the local player's controls at half its top speed.
struct Squadron : vehiclefleet::Fleet<ClientFlightVehicle> {
    Squadron()
        : Fleet(
              "mosquito", kAircraft,
              [](testkit::DefinitionsFixture& mosquito) {
                  mosquito.Set("type", "flightvehicle")
                      .Set("usesphysics", "true")
                      .Set("physics", "mosquito")
                      .Set("maxspeed", "180")
                      .Set("flightcanelevate", "true");
              },
              [](int i, ClientFlightVehicle& aircraft, testkit::FakePhysics& body) {
                  body.position = vehiclefleet::GridPlace(i, 60.0f);
                  body.velocity = {20.0f, 1.0f, 0.5f};
                  body.SetTotalMass(2000.0f);
                  aircraft.GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateFlying);
                  aircraft.ProcessContacts(0, 1);
                  aircraft.SetFlightSpeed(25.0f);
                  aircraft.SetCruiseSpeed(25.0f);
                  aircraft.SetOwnDriveFlags(
                      ClientFlightVehicle::kDriveStrafeLeft | ClientFlightVehicle::kDriveFlightElevate, true);
                  aircraft.OnMouseLook(MouseState{.dx = i % 2 == 0 ? 400 : -400, .dy = 50});
                  aircraft.GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateFlying);
              })
    {
    }
};

void BM_FlightModelForcedStep(benchmark::State& state)
{
    Squadron squadron;
    if (squadron.fleet.size() != kAircraft) {
        state.SkipWithError("the aircraft were not made");
        return;
    }
    for (auto _ : state) {
        for (ClientFlightVehicle* aircraft : squadron.fleet)
            aircraft->OnBehaviourUpdate(kStep);
        squadron.Forget();
    }
    CountPerAircraft(state);
}
BENCHMARK(BM_FlightModelForcedStep)->Unit(benchmark::kMicrosecond);

// The scale: 200 free bodies of the aircraft's mass, each given a force, stepped once.
void BM_BareOdeQuickStepOfTheBodies(benchmark::State& state)
{
    vehiclefleet::StepBareBodies(state, kAircraft, {2000.0, {4.0, 5.0, 1.2}, 60.0, {20.0, 1.0, 0.5}}, kStep);
    CountPerAircraft(state);
}
BENCHMARK(BM_BareOdeQuickStepOfTheBodies)->Unit(benchmark::kMicrosecond);

} // namespace
