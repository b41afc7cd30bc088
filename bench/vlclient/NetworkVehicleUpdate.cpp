// One frame of 200 other players' flight vehicles following the server on turning arcs:
// NetworkVehicleBehavior::Update each (the eased orientation, the arc's prediction and the move toward it),
// beside the bare work it rests on done with the engine's own maths: a quaternion slerp of the orientation
// and a straight extrapolation of the position, per vehicle.
#include "NetworkFollowStage.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kVehicles = 200;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int64_t kFrameMilliseconds = 16;

// 200 flight vehicles in a grid 20 apart, each with a state ahead of it at 40 m/s that turns (half of them
// left, half right) and faces another way, so that every frame eases the orientation along an arc.
struct Sky {
    Sky()
    {
        Timer::SetInstanceClock(&clock);
        networkfollow::BuildAngleTables();
        definitions.Define("jet")
            .Set("type", "flightvehicle")
            .Set("maxspeed", "180")
            .Set("maxyawspeed", "40")
            .Set("minyawspeed", "20");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        host.engine.recording = false;
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
        for (int i = 0; i < kVehicles; ++i) {
            GameObject* generic =
                manager->CreateGameObject(InternedName("jet"), static_cast<uint16_t>(100 + i), 0);
            auto* vehicle =
                generic != nullptr ? dynamic_cast<ClientVehicle*>(generic->mClientObject) : nullptr;
            if (vehicle == nullptr)
                continue;
            Advance(1);
            VehicleStateMessage::State state;
            state.guid = generic->GetGuid();
            const Vector3d at = networkfollow::GridPlace(i, 20, 20.0f, 100.0f);
            state.position = {at.x, at.y, at.z};
            VehicleStateMessage placed(state);
            vehicle->ReceiveNetworkState(placed);
            state.position.x += 5.0f;
            state.velocity = {40.0f, 0.0f, 0.0f};
            state.orientation = {0, 300, 4096 + 37 * i};
            state.turn = i % 2 == 0 ? 0.6f : -0.6f;
            states.push_back(state);
            vehicles.push_back(vehicle);
        }
        SendStates();
    }
    // Every vehicle's moving state arrives now.
    void SendStates()
    {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            VehicleStateMessage moving(states[i]);
            vehicles[i]->ReceiveNetworkState(moving);
        }
    }
    ~Sky()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    void Advance(int64_t milliseconds)
    {
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }

    // Constructed first among the stage's members, so that nothing its set-up logs is written.
    bench_support::QuietLog quiet;
    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    std::vector<ClientVehicle*> vehicles;
    std::vector<VehicleStateMessage::State> states;
};

void BM_NetworkVehicleBehaviorUpdate(benchmark::State& state)
{
    Sky sky;
    if (sky.vehicles.size() != kVehicles) {
        state.SkipWithError("the vehicles were not made");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // The states come again before the extrapolation's three seconds run out.
        if (++frames % 150 == 0) {
            state.PauseTiming();
            sky.SendStates();
            state.ResumeTiming();
        }
        sky.Advance(kFrameMilliseconds);
        for (ClientVehicle* vehicle : sky.vehicles)
            vehicle->GetBehavior()->Update(kFrameSeconds);
    }
    networkfollow::CountPerObject(state, "per_vehicle", kVehicles);
}
BENCHMARK(BM_NetworkVehicleBehaviorUpdate)->Unit(benchmark::kMicrosecond);

// The reference: per vehicle the orientation slerped from where it stands toward the state's and back into
// angle units, and the position extrapolated along the state's velocity.
void BM_BareSlerpAndExtrapolation(benchmark::State& state)
{
    networkfollow::BuildAngleTables();
    struct Follow {
        Quaternion from;
        Quaternion to;
        Vector3d position;
        Vector3d velocity;
        EulerAngles16 angles;
        Vector3d at;
    };
    std::vector<Follow> follows(kVehicles);
    for (int i = 0; i < kVehicles; ++i) {
        Follow& f = follows[static_cast<size_t>(i)];
        f.from = QuaternionFromEulerAngles16({0, 0, 0});
        f.to = QuaternionFromEulerAngles16({0, 300, 4096 + 37 * i});
        f.position = networkfollow::GridPlace(i, 20, 20.0f, 100.0f) + Vector3d{5.0f, 0.0f, 0.0f};
        f.velocity = {40.0f, 0.0f, 0.0f};
    }
    float elapsed = 0.0f;
    for (auto _ : state) {
        elapsed = elapsed >= 2.5f ? 0.0f : elapsed + kFrameSeconds;
        for (Follow& f : follows) {
            Quaternion eased;
            QuaternionSlerp(eased, f.from, f.to, elapsed < 0.75f ? elapsed / 0.75f : 1.0f);
            QuaternionToAngles16(eased, f.angles.x, f.angles.y, f.angles.z);
            f.at = f.position + f.velocity.Scaled(elapsed);
        }
        benchmark::DoNotOptimize(follows.data());
        benchmark::ClobberMemory();
    }
    networkfollow::CountPerObject(state, "per_vehicle", kVehicles);
}
BENCHMARK(BM_BareSlerpAndExtrapolation)->Unit(benchmark::kMicrosecond);

} // namespace
