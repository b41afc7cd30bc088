// One fixed physics step of 200 locally driven hover vehicles: the hover drive's forced step each (full
// throttle and steered, so that the turn, the strafe ramp, the incline and the water rules all run) on the
// recording physics of the test kit, beside what the rigid-body kit spends on the same bodies: 200 free boxes
// given a force each and stepped by dWorldQuickStep.
#include "game_objects/model/Vehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "physics/Physics.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "testkit/FakeTimerClock.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "support/KeepingReporter.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kVehicles = 200;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMass = 1500.0f;

void CountPerVehicle(benchmark::State& state)
{
    state.counters["per_vehicle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kVehicles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 200 hover vehicles in a grid, each driven by the local player's controls: full throttle, steered by half.
struct HoverFleet {
    HoverFleet()
    {
        Timer::SetInstanceClock(&clock);
        BuildSinCosTables();
        definitions.Define("skimmer")
            .Set("type", "hovervehicle")
            .Set("usesphysics", "true")
            .Set("physics", "skimmer")
            .Set("maxspeed", "72")
            .Set("maxforward", "72")
            .Set("maxreverse", "20")
            .Set("strafespeed", "36")
            .Set("maxinclineangle", "30")
            .Set("mininclineangle", "10")
            .Set("secondstomaxstrafe", "1");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        host.engine.recording = false;
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
        for (int i = 0; i < kVehicles; ++i) {
            GameObject* generic =
                manager->CreateGameObject(InternedName("skimmer"), static_cast<uint16_t>(100 + i), 0);
            auto* hover =
                generic != nullptr ? dynamic_cast<ClientHoverVehicle*>(generic->mClientObject) : nullptr;
            if (hover == nullptr || hover->GetPhysics() == nullptr)
                continue;
            hover->SetControlled(true);
            auto* body = static_cast<testkit::FakePhysics*>(hover->GetPhysics());
            body->enabled = true;
            body->answersPose = true;
            body->position = {20.0f * static_cast<float>(i % 20), 20.0f * static_cast<float>(i / 20), 2.0f};
            body->SetTotalMass(kMass);
            hover->SetCurrentThrottle(1.0f);
            hover->GetVehicle()->mSteeringInput = i % 2 == 0 ? 0.5f : -0.5f;
            fleet.push_back(hover);
            bodies.push_back(body);
        }
    }
    ~HoverFleet()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    std::vector<ClientHoverVehicle*> fleet;
    std::vector<testkit::FakePhysics*> bodies;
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
        // The recording physics keeps what it is told; emptied every step so that it does not grow.
        for (testkit::FakePhysics* body : fleet.bodies)
            body->bodyCalls.clear();
        fleet.host.journal.clear();
    }
    CountPerVehicle(state);
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond);

// The reference: 200 free bodies of the hover vehicle's mass, each given a force, stepped once.
void BM_BareOdeQuickStepOfTheHulls(benchmark::State& state)
{
    platform::PhysInitOde();
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, -9.81);
    std::vector<dBodyID> bodies;
    for (int i = 0; i < kVehicles; ++i) {
        dBodyID body = dBodyCreate(world);
        dMass mass;
        dMassSetBoxTotal(&mass, kMass, 2.0, 3.6, 0.8);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, 20.0 * (i % 20), 20.0 * (i / 20), 2.0);
        bodies.push_back(body);
    }
    for (auto _ : state) {
        for (dBodyID body : bodies)
            dBodyAddForce(body, 10.0, 20.0, kMass * 9.81);
        dWorldQuickStep(world, kStep);
    }
    dWorldDestroy(world);
    CountPerVehicle(state);
}
BENCHMARK(BM_BareOdeQuickStepOfTheHulls)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto hover = reporter.times.find("BM_HoverStep");
    const auto reference = reporter.times.find("BM_BareOdeQuickStepOfTheHulls");
    if (hover != reporter.times.end() && reference != reporter.times.end() && reference->second > 0.0)
        std::printf("hover drive step of %d vehicles: %.2fx the rigid-body step's time\n", kVehicles,
                    hover->second / reference->second);
    benchmark::Shutdown();
    return 0;
}
