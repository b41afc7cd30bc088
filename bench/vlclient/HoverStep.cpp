// One fixed physics step of 200 locally driven hover vehicles: the hover drive's forced step each (full
// throttle and steered, so that the turn, the strafe ramp, the incline and the water rules all run) on the
// recording physics of the test kit, beside what the rigid-body kit spends on the same bodies: 200 free boxes
// given a force each and stepped by dWorldQuickStep.
#include "VehicleFleetStage.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "support/BenchMain.h"
#include "support/KeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kVehicles = 200;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMass = 1500.0f;

void CountPerVehicle(benchmark::State& state)
{
    vehiclefleet::CountPer(state, "vehicle", kVehicles);
}

// 200 hover vehicles in a grid, each driven by the local player's controls: full throttle, steered by half.
struct HoverFleet : vehiclefleet::Fleet<ClientHoverVehicle> {
    HoverFleet()
        : Fleet(
              "skimmer", kVehicles,
              [](testkit::DefinitionsFixture& skimmer) {
                  skimmer.Set("type", "hovervehicle")
                      .Set("usesphysics", "true")
                      .Set("physics", "skimmer")
                      .Set("maxspeed", "72")
                      .Set("maxforward", "72")
                      .Set("maxreverse", "20")
                      .Set("strafespeed", "36")
                      .Set("maxinclineangle", "30")
                      .Set("mininclineangle", "10")
                      .Set("secondstomaxstrafe", "1");
              },
              [](int i, ClientHoverVehicle& hover, testkit::FakePhysics& body) {
                  body.position = vehiclefleet::GridPlace(i, 2.0f);
                  body.SetTotalMass(kMass);
                  hover.SetCurrentThrottle(1.0f);
                  hover.GetVehicle()->mSteeringInput = i % 2 == 0 ? 0.5f : -0.5f;
              })
    {
    }
};

void BM_HoverStep(benchmark::State& state)
{
    HoverFleet fleet;
    if (fleet.fleet.size() != kVehicles) {
        state.SkipWithError("the hover vehicles were not made");
        return;
    }
    for (auto _ : state) {
        for (ClientHoverVehicle* hover : fleet.fleet)
            hover->HoverStep(kStep, true);
        fleet.Forget();
    }
    CountPerVehicle(state);
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond);

// The reference: 200 free bodies of the hover vehicle's mass, each given a force, stepped once.
void BM_BareOdeQuickStepOfTheHulls(benchmark::State& state)
{
    vehiclefleet::StepBareBodies(state, kVehicles, {kMass, {2.0, 3.6, 0.8}, 2.0, {0.0, 0.0, 0.0}}, kStep);
    CountPerVehicle(state);
}
BENCHMARK(BM_BareOdeQuickStepOfTheHulls)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    KeepingReporter reporter;
    const int status = bench_support::Run(reporter);
    reporter.PrintRatio("hover drive step of " + std::to_string(kVehicles) + " vehicles", "BM_HoverStep",
                        "BM_BareOdeQuickStepOfTheHulls", "the rigid-body step's time");
    return status;
}
