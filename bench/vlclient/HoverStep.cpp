// One fixed physics step of 200 locally driven hover vehicles: the hover drive's forced step each (full
// throttle and steered, so that the turn, the strafe ramp, the incline and the water rules all run) on the
// test kit's quiet physics, so that the drive alone is timed; beside it, as a scale and not a same-work
// reference, what the rigid-body kit spends stepping as many bodies: 200 free boxes given a force each and
// stepped by dWorldQuickStep.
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

// The scale: 200 free bodies of the hover vehicle's mass, each given a force, stepped once.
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
    // No ratio: nothing else runs the hover drive's rules. The rigid-body step of the same bodies is shown as
    // a scale of what a step costs.
    for (const std::string& view : reporter.Views()) {
        const double hover = reporter.Time(view, "BM_HoverStep");
        const double bodies = reporter.Time(view, "BM_BareOdeQuickStepOfTheHulls");
        if (hover >= 0.0 && bodies >= 0.0)
            std::printf(
                "hover drive step: %.3f us a vehicle; the rigid-body kit steps a body in %.3f us (a scale, "
                "not the same work)%s\n",
                hover / kVehicles, bodies / kVehicles, view.empty() ? "" : (" (" + view + ")").c_str());
    }
    return status;
}
