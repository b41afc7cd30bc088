// The ground vehicles' contact path of one physics step: for each of 40 vehicles four wheel contacts with
// the terrain, one touch of a soldier, the terrain impact check (the player drives one of them) and the
// ageing of the contact records, beside a plain loop that sums the same impulses into flat records. The
// allocations column counts heap allocations per step: a steady stream of touches makes none.
#include "HeapAllocationCounter.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kVehicles = 40;
constexpr float kStep = 1.0f / 60.0f;
const char* const kWheels[4] = {"rearleftdirt", "rearrightdirt", "frontleftdirt", "frontrightdirt"};

// A soldier as the physics hands it over: a client object over its game object.
class Walker final : public ClientGameObject {
public:
    using ClientGameObject::ClientGameObject;
};

struct Scene {
    Scene()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("buggy")
            .Set("type", "vehicle")
            .Set("maxhealth", "1000")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        uint16_t guid = 1;
        for (int i = 0; i < kVehicles; ++i) {
            GameObject* buggy = manager->CreateGameObject(InternedName("buggy"), guid++, 0);
            GameObject* soldier = manager->CreateGameObject(InternedName("soldier"), guid++, 0);
            buggy->mPosition = {static_cast<float>(i) * 20.0f, 0.0f, 0.0f};
            soldier->mPosition = buggy->mPosition + Vector3d{2.0f, 0.0f, 0.0f};
            auto vehicle = std::make_unique<ClientVehicle>(buggy, nullptr);
            buggy->mClientObject = vehicle.get();
            vehicle->SetForwardSpeed(6.0f);
            auto walker = std::make_unique<Walker>(soldier, nullptr);
            soldier->mClientObject = walker.get();
            vehicles.push_back(std::move(vehicle));
            soldiers.push_back(std::move(walker));
        }
        // The player drives the first one, long settled in.
        GameObject* player = manager->CreateGameObject(InternedName("soldier"), guid++, 0);
        host.playerObject = player;
        vehicles[0]->GetVehicle()->AddChild(player, 0);
        vehicles[0]->SetDriverTime(10.0f);
    }
    ~Scene()
    {
        for (auto& vehicle : vehicles)
            vehicle->GetGameObject()->mClientObject = nullptr;
        for (auto& soldier : soldiers)
            soldier->GetGameObject()->mClientObject = nullptr;
    }

    testkit::FakeClientObjectHost host;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::vector<std::unique_ptr<ClientVehicle>> vehicles;
    std::vector<std::unique_ptr<ClientGameObject>> soldiers;
};

void BM_VehicleContactStep(benchmark::State& state)
{
    Scene scene;
    const Vector3d impulse{40.0f, 10.0f, 900.0f};
    const Vector3d velocity{3.0f, 0.0f, 0.0f};
    const Vector3d scale{1.0f, 1.0f, 1.0f};
    int64_t allocations = 0;
    // A warm-up second: every record made once.
    for (int i = 0; i < 60; ++i)
        for (size_t v = 0; v < scene.vehicles.size(); ++v) {
            const char* own = "root";
            const char* other = "root";
            scene.vehicles[v]->OnContactWith(scene.soldiers[v].get(), impulse, velocity, {}, 0, 0, own, other);
            scene.vehicles[v]->AgeContacts(kStep);
        }
    for (auto _ : state) {
        const int64_t before = g_heapAllocations.load();
        for (size_t v = 0; v < scene.vehicles.size(); ++v) {
            ClientVehicle& vehicle = *scene.vehicles[v];
            vehicle.ResetContacts();
            for (const char* wheel : kWheels) {
                const char* name = wheel;
                vehicle.OnContact(name, impulse, velocity, scale, {}, 1);
            }
            const char* own = "root";
            const char* other = "root";
            vehicle.OnContactWith(scene.soldiers[v].get(), impulse, velocity, {}, 0, 0, own, other);
            vehicle.CheckTerrainImpacts(kStep);
            vehicle.AgeContacts(kStep);
        }
        allocations += g_heapAllocations.load() - before;
    }
    state.counters["ns/vehicle"] = benchmark::Counter(
        double(kVehicles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VehicleContactStep);

// The same sums into flat records: four absolute impulses per vehicle, one record per touched soldier aged
// and cleared after half a second.
void BM_VehicleContactStepReference(benchmark::State& state)
{
    struct Flat {
        Vector3d terrain;
        Vector3d record;
        float age = 0.0f;
        int samples = 0;
    };
    std::array<Flat, kVehicles> flat{};
    const Vector3d impulse{40.0f, 10.0f, 900.0f};
    for (auto _ : state) {
        for (Flat& f : flat) {
            f.terrain = {};
            for (int w = 0; w < 4; ++w)
                f.terrain = f.terrain + Vector3d{std::fabs(impulse.x), std::fabs(impulse.y), std::fabs(impulse.z)};
            f.record = f.record + impulse;
            ++f.samples;
            f.age += kStep;
            if (f.age >= 0.5f) {
                benchmark::DoNotOptimize(f.record.x * f.record.x + f.record.y * f.record.y);
                f = Flat{};
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns/vehicle"] = benchmark::Counter(
        double(kVehicles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VehicleContactStepReference);

} // namespace
