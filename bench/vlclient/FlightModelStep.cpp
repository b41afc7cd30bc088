// One fixed physics step of 200 locally flown aircraft: the flight model's forced step each (level flight
// with a turn, a strafe and Flight Elevate, so that every part of it runs) on the recording physics of the
// test kit, beside what the rigid-body kit spends on the same bodies: 200 free boxes given a force each and
// stepped by dWorldQuickStep.
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "physics/Physics.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "testkit/FakeTimerClock.h"
#include "utils/InputRecords.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAircraft = 200;
constexpr float kStep = 1.0f / 60.0f;

void CountPerAircraft(benchmark::State& state)
{
    state.counters["per_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kAircraft,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 200 aircraft in a grid, each flown by the local player's controls at half its top speed.
struct Squadron {
    Squadron()
    {
        Timer::SetInstanceClock(&clock);
        BuildSinCosTables();
        definitions.Define("mosquito")
            .Set("type", "flightvehicle")
            .Set("usesphysics", "true")
            .Set("physics", "mosquito")
            .Set("maxspeed", "180")
            .Set("flightcanelevate", "true");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        host.engine.recording = false;
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
        for (int i = 0; i < kAircraft; ++i) {
            GameObject* generic =
                manager->CreateGameObject(InternedName("mosquito"), static_cast<uint16_t>(100 + i), 0);
            auto* aircraft =
                generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
            if (aircraft == nullptr || aircraft->GetPhysics() == nullptr)
                continue;
            aircraft->SetControlled(true);
            auto* body = static_cast<testkit::FakePhysics*>(aircraft->GetPhysics());
            body->enabled = true;
            body->answersPose = true;
            body->position = {20.0f * static_cast<float>(i % 20), 20.0f * static_cast<float>(i / 20), 60.0f};
            body->velocity = {20.0f, 1.0f, 0.5f};
            body->SetTotalMass(2000.0f);
            aircraft->GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateFlying);
            aircraft->ProcessContacts(0, 1);
            aircraft->SetFlightSpeed(25.0f);
            aircraft->SetCruiseSpeed(25.0f);
            aircraft->SetOwnDriveFlags(
                ClientFlightVehicle::kDriveStrafeLeft | ClientFlightVehicle::kDriveFlightElevate, true);
            aircraft->OnMouseLook(MouseState{.dx = i % 2 == 0 ? 400 : -400, .dy = 50});
            aircraft->GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateFlying);
            fleet.push_back(aircraft);
            bodies.push_back(body);
        }
    }
    ~Squadron()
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
    std::vector<ClientFlightVehicle*> fleet;
    std::vector<testkit::FakePhysics*> bodies;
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
        // The recording physics keeps what it is told; emptied every step so that it does not grow.
        for (testkit::FakePhysics* body : squadron.bodies)
            body->bodyCalls.clear();
        squadron.host.journal.clear();
    }
    CountPerAircraft(state);
}
BENCHMARK(BM_FlightModelForcedStep)->Unit(benchmark::kMicrosecond);

// The reference: 200 free bodies of the aircraft's mass, each given a force, stepped once.
void BM_BareOdeQuickStepOfTheBodies(benchmark::State& state)
{
    platform::PhysInitOde();
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, -9.81);
    std::vector<dBodyID> bodies;
    for (int i = 0; i < kAircraft; ++i) {
        dBodyID body = dBodyCreate(world);
        dMass mass;
        dMassSetBoxTotal(&mass, 2000.0, 4.0, 5.0, 1.2);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, 20.0 * (i % 20), 20.0 * (i / 20), 60.0);
        dBodySetLinearVel(body, 20.0, 1.0, 0.5);
        bodies.push_back(body);
    }
    for (auto _ : state) {
        for (dBodyID body : bodies)
            dBodyAddForce(body, 10.0, 20.0, 2000.0 * 9.81);
        dWorldQuickStep(world, kStep);
    }
    dWorldDestroy(world);
    CountPerAircraft(state);
}
BENCHMARK(BM_BareOdeQuickStepOfTheBodies)->Unit(benchmark::kMicrosecond);

} // namespace
