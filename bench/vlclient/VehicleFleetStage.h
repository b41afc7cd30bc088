// What the benchmarks of locally driven vehicles share: a grid of one class's vehicles made by the client
// object manager on the test kit's physics (quiet: it keeps pose and velocity and costs nothing else), and
// the rigid-body kit's step of as many free bodies beside it, a scale (it steps bodies; it runs no drive).
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "physics/Physics.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "testkit/FakeTimerClock.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vehiclefleet {

// The vehicle's time a step, per vehicle, as the counter "per_<name>".
inline void CountPer(benchmark::State& state, const char* name, int vehicles)
{
    state.counters[std::string("per_") + name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * vehicles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// `count` vehicles of the class `define` fills in, each driven by the local player; `place` puts the index'th
// on its body and sets its controls. A client object that is not a T with physics is left out, which the
// benchmark's set-up checks by the fleet's size.
template <class T> struct Fleet {
    template <class Define, class Place> Fleet(const char* className, int count, Define define, Place place)
    {
        Timer::SetInstanceClock(&clock);
        BuildSinCosTables();
        define(definitions.Define(className));
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        host.engine.recording = false;
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
        for (int i = 0; i < count; ++i) {
            GameObject* generic =
                manager->CreateGameObject(InternedName(className), static_cast<uint16_t>(100 + i), 0);
            auto* vehicle = generic != nullptr ? dynamic_cast<T*>(generic->mClientObject) : nullptr;
            if (vehicle == nullptr || vehicle->GetPhysics() == nullptr)
                continue;
            vehicle->SetControlled(true);
            auto* body = static_cast<testkit::FakePhysics*>(vehicle->GetPhysics());
            body->enabled = true;
            body->answersPose = true;
            // The drive is timed, not the recording of its calls.
            body->quiet = true;
            place(i, *vehicle, *body);
            fleet.push_back(vehicle);
            bodies.push_back(body);
        }
    }
    ~Fleet()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // The host keeps what it is told: emptied every step so that it does not grow (the quiet bodies keep
    // nothing).
    void Forget() { host.journal.clear(); }

    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    std::vector<T*> fleet;
    std::vector<testkit::FakePhysics*> bodies;
};

// The place of the index'th vehicle on a grid of 20 columns, 20 apart, at the height.
inline Vector3d GridPlace(int index, float height)
{
    return {20.0f * static_cast<float>(index % 20), 20.0f * static_cast<float>(index / 20), height};
}

// A free box of the rigid-body kit, as the reference makes each vehicle's body.
struct BareBody {
    double mass;
    double size[3];
    double height;
    double velocity[3];
};

// The scale: `count` free boxes on the same grid, each given a force lifting its weight and pushing it,
// stepped once by dWorldQuickStep an iteration. It does other work than a drive, so no ratio is taken.
inline void StepBareBodies(benchmark::State& state, int count, const BareBody& shape, float step)
{
    platform::PhysInitOde();
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, -9.81);
    std::vector<dBodyID> bodies;
    for (int i = 0; i < count; ++i) {
        dBodyID body = dBodyCreate(world);
        dMass mass;
        dMassSetBoxTotal(&mass, shape.mass, shape.size[0], shape.size[1], shape.size[2]);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, 20.0 * (i % 20), 20.0 * (i / 20), shape.height);
        dBodySetLinearVel(body, shape.velocity[0], shape.velocity[1], shape.velocity[2]);
        bodies.push_back(body);
    }
    for (auto _ : state) {
        for (dBodyID body : bodies)
            dBodyAddForce(body, 10.0, 20.0, shape.mass * 9.81);
        dWorldQuickStep(world, step);
    }
    dWorldDestroy(world);
    state.SetLabel("scale: a rigid-body step of the bodies, not a drive");
}

} // namespace vehiclefleet
