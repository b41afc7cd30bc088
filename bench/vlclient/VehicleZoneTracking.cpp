// The vehicle zone tracker's full evaluation over 2,000 objects (1,900 soldiers and 100 vehicles that
// can hold them, scattered over 1 km with a fifth of the objects inside a vehicle), beside a plain search of
// the same type lists that only finds each object's nearest vehicle within 12 m among the vehicles filed by
// columns: the tracker's own cost beyond it is its tests, registrations and zone bookkeeping. Then how both
// grow from 6,000 to 60,000 objects.
#include "vlclient/objects/ClientVehicleZoneTracker.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StillObjectManager.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "support/Median.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using BenchObjects = testkit::StillObjectManager<testkit::StillClientObject>;

class BenchWorld final : public ClientVehicleZoneTracker::World {
public:
    bool IsInGame() override { return true; }
    ClientGameObject* GetControlledObject() override { return controlled; }
    GameObject* GetPlayerAvatar() override
    {
        return controlled != nullptr ? controlled->GetGameObject() : nullptr;
    }
    void SetPlayerZone(int32_t zone) override { playerZone = zone; }
    int32_t GetPlayerZone() override { return playerZone; }
    int32_t GetGroundCode(const Vector3d&) override { return 14; }

    ClientGameObject* controlled = nullptr;
    int32_t playerZone = 0;
};

// objects objects, one in twenty a vehicle that can hold them: the vehicles on a square grid 100 m apart,
// every fifth other object beside a vehicle and the rest between them, so that the density stays the same at
// any count.
struct Scene {
    explicit Scene(int objectCount) : objects(objectCount), vehicles(objectCount / 20)
    {
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "1");
        // A vehicle holds objects when it has a cargo bay.
        definitions.Define("truck").Set("type", "vehicle").Set("radius", "4").Set("cargomountpoint1_name", "bay");
        definitions.Define("game_properties");
        manager = std::make_unique<BenchObjects>(definitions.Database());
        manager->Initialize();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(vehicles))));
        for (int i = 0; i < objects; ++i) {
            const bool vehicle = i < vehicles;
            const char* className = vehicle ? "truck" : "trooper";
            GameObject* object =
                manager->CreateGameObject(InternedName(className), static_cast<uint16_t>(i + 1), 0);
            object->mFlags |= GameObject::kFlagStateReceived;
            const int cell = i % vehicles;
            const float x = 50.0f + 100.0f * static_cast<float>(cell % side);
            const float y = 50.0f + 100.0f * static_cast<float>(cell / side);
            if (vehicle) {
                object->SetPosition({x, y, 0.0f});
            } else if (i % 5 == 0) {
                object->SetPosition({x + 2.0f, y + 1.0f, 0.5f});
            } else {
                object->SetPosition({x + 40.0f, y + 30.0f + static_cast<float>(i % 7), 0.0f});
            }
        }
        auto owned = std::make_unique<BenchWorld>();
        world = owned.get();
        world->controlled = manager->GetObject(static_cast<uint16_t>(vehicles + 2))->mClientObject;
        tracker = std::make_unique<ClientVehicleZoneTracker>(manager.get(), std::move(owned));
    }

    // The path is live: after an evaluation every vehicle is a candidate and the objects beside them are
    // placed in them.
    bool Placed()
    {
        tracker->Update(ClientVehicleZoneTracker::kPeriod);
        return tracker->GetCandidateCount() == static_cast<size_t>(vehicles) &&
               tracker->IsRegistered(manager->GetObject(static_cast<uint16_t>(vehicles + 1))->mClientObject);
    }

    int objects;
    int vehicles;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<BenchObjects> manager;
    BenchWorld* world = nullptr;
    std::unique_ptr<ClientVehicleZoneTracker> tracker;
};

// The same type lists walked, each object's nearest vehicle within 12 m found among the vehicles filed by
// square columns of 13 m (rebuilt each pass, as the tracker rebuilds its candidates): the search alone.
int PlainNearestVehicleScan(Scene& scene)
{
    constexpr float kColumn = ClientVehicleZoneTracker::kReach + 1.0f;
    const auto column = [](float coordinate) {
        return static_cast<int64_t>(std::floor(coordinate / kColumn));
    };
    std::unordered_map<int64_t, std::vector<GameObject*>> columns;
    for (GameObject* vehicle : scene.manager->GetObjectListOfType(kGameObjectTypeVehicle))
        columns[column(vehicle->mPosition.x) * 1'000'003 + column(vehicle->mPosition.y)].push_back(vehicle);
    int inside = 0;
    for (int32_t type = 54; type >= 1; --type)
        for (GameObject* object : scene.manager->GetObjectListOfType(type)) {
            const Vector3d& p = object->mPosition;
            float best = ClientVehicleZoneTracker::kReachSquared;
            GameObject* found = nullptr;
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    const auto near = columns.find((column(p.x) + dx) * 1'000'003 + column(p.y) + dy);
                    if (near == columns.end())
                        continue;
                    for (GameObject* vehicle : near->second) {
                        if (vehicle == object)
                            continue;
                        const Vector3d& v = vehicle->mPosition;
                        const float d =
                            (p.x - v.x) * (p.x - v.x) + (p.y - v.y) * (p.y - v.y) + (p.z - v.z) * (p.z - v.z);
                        if (d <= best) {
                            best = d;
                            found = vehicle;
                        }
                    }
                }
            inside += found != nullptr ? 1 : 0;
        }
    return inside;
}

// The floor of any evaluation: the same type lists walked, each object's place read and nothing more.
float WalkFloor(Scene& scene)
{
    float sum = 0.0f;
    for (int32_t type = 54; type >= 1; --type)
        for (GameObject* object : scene.manager->GetObjectListOfType(type))
            sum += object->mPosition.x;
    return sum;
}

void BM_VehicleZoneTrackerEvaluation(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.Placed()) {
        state.SkipWithError("the evaluation placed nothing");
        return;
    }
    for (auto _ : state)
        scene.tracker->Update(ClientVehicleZoneTracker::kPeriod);
    state.SetItemsProcessed(state.iterations() * scene.objects);
}
BENCHMARK(BM_VehicleZoneTrackerEvaluation)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PlainNearestVehicleScan(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainNearestVehicleScan(scene));
    state.SetItemsProcessed(state.iterations() * scene.objects);
}
BENCHMARK(BM_PlainNearestVehicleScan)->Arg(2000)->Unit(benchmark::kMicrosecond);

// How an evaluation grows from 6,000 to 60,000 objects (300 to 3,000 vehicles) at the same density, beside
// the plain search and the bare walk of the objects (what the memory alone adds as the objects outgrow the
// caches): each scene built in turn three times (a change of the machine's load falls on both), the exponent
// of the medians, log(t60k / t6k) / log(10). The object model's 16-bit ids hold at most 65,535 objects, so the
// tenfold range ends at 60,000.
// On a loaded machine the larger scene loses more to the other processes' use of the shared caches, and the
// bare walk's own exponent shows how much. "exponent_over_plain" takes that out without hiding a cost of the
// tracker's own: each evaluation is timed beside the plain search run right after it on the same objects (a
// linear pass with the same reads and a column lookup per object), and 1 + log10 of how their ratio grows
// tenfold is the tracker's exponent with the plain search's counted as 1. A step that grew faster than
// linearly in its own work still shows above 1.
void BM_VehicleZoneTrackerScaling(benchmark::State& state)
{
    constexpr int kCounts[2] = {6'000, 60'000};
    constexpr int kRounds = 3, kEvaluations = 7;
    std::vector<double> tracker[2], plain[2], walk[2], overPlain[2];
    bool placed = true;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round)
            for (int size = 0; size < 2; ++size) {
                Scene scene(kCounts[size]);
                placed = placed && scene.Placed();
                for (int i = 0; i < kEvaluations; ++i) {
                    double start = bench_support::ThreadSeconds();
                    scene.tracker->Update(ClientVehicleZoneTracker::kPeriod);
                    tracker[size].push_back(bench_support::ThreadSeconds() - start);
                    start = bench_support::ThreadSeconds();
                    benchmark::DoNotOptimize(PlainNearestVehicleScan(scene));
                    plain[size].push_back(bench_support::ThreadSeconds() - start);
                    start = bench_support::ThreadSeconds();
                    benchmark::DoNotOptimize(WalkFloor(scene));
                    walk[size].push_back(bench_support::ThreadSeconds() - start);
                    if (plain[size].back() > 0.0)
                        overPlain[size].push_back(tracker[size].back() / plain[size].back());
                }
            }
    if (!placed)
        state.SkipWithError("the evaluation placed nothing");
    const auto exponent = [](double from, double to) { return from > 0.0 ? std::log10(to / from) : 0.0; };
    state.counters["evaluation_ms_6k"] = bench_support::Median(tracker[0]) * 1e3;
    state.counters["evaluation_ms_60k"] = bench_support::Median(tracker[1]) * 1e3;
    state.counters["exponent"] =
        exponent(bench_support::Median(tracker[0]), bench_support::Median(tracker[1]));
    state.counters["plain_exponent"] =
        exponent(bench_support::Median(plain[0]), bench_support::Median(plain[1]));
    state.counters["walk_exponent"] =
        exponent(bench_support::Median(walk[0]), bench_support::Median(walk[1]));
    state.counters["exponent_over_plain"] =
        1.0 + exponent(bench_support::Median(overPlain[0]), bench_support::Median(overPlain[1]));
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_VehicleZoneTrackerScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
