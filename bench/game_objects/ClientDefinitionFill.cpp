// Filling 1,000 synthetic client vehicle and client weapon definitions of 60 keys each from their resources,
// through the client classes' two-branch key dispatch, beside the game object definition's own fill of the
// same resources (the reference: one branch, no client part). The keys mix the client class's own keywords,
// those of its client part, of its server-side class and of the game object definition with keys that only
// the raw values keep.
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "support/BenchMain.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClasses = 1000;
constexpr int kKeysPerClass = 60;

using KeyList = std::vector<std::vector<std::string>>;

const KeyList kVehicleKeys = {
    {"maxspeed", "80"},
    {"secondstofullthrottle", "2"},
    {"engineidlename", "idle.wav"},
    {"wheel1_radius", "0.6"},
    {"wheel2_bonename", "wheel_r"},
    {"secondstothrottle2", "1.5"},
    {"deploymaxangle", "0 0 90"},
    {"sound_deploy", "deploy.wav 0.8"},
    {"meshsequence", "body"},
    {"physics", "buggy"},
    {"ambient_sound", "hum.wav"},
    {"usesphysics", "true"},
    {"maxforward", "90"},
    {"jacking_duration", "4"},
    {"mountpoint1_lookuplimit", "45"},
    {"radius", "3"},
    {"maxhealth", "500"},
    {"mass", "800"},
};
const KeyList kWeaponKeys = {
    {"clientfiremode0_fire_sound", "shot.wav 0.9"},
    {"clientfiremode1_muzzle0", "muzzle"},
    {"looping_sound", "loop.wav"},
    {"showscopeticks", "true"},
    {"basepose", "rifle"},
    {"equip_sound", "draw.wav"},
    {"meshsequence", "gun"},
    {"physics", "gun"},
    {"firemode0_refiretime", "100"},
    {"changefiremodetime", "0.5"},
    {"stack_size_max", "1"},
    {"useable_object_types", "locker"},
    {"radius", "0.5"},
    {"maxhealth", "100"},
};

// A database of kClasses resources, two of every three keys known to some part of the class.
struct Fixture {
    CommandParser parser;
    std::unique_ptr<ResourceDatabase> database;
    std::vector<Resource*> resources;

    explicit Fixture(const KeyList& known)
    {
        FileBuffer none(InternedName("game_objects.adb"), nullptr, 0u);
        database = std::make_unique<ResourceDatabase>(InternedName("game_objects"), none);
        for (int c = 0; c < kClasses; ++c) {
            const std::string name = "client_class_" + std::to_string(c);
            database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
            for (int k = 0; k < kKeysPerClass; ++k) {
                std::vector<std::string> args{"add_property", name};
                if (k % 3 != 2) {
                    const auto& key = known[static_cast<size_t>((c + k) % known.size())];
                    args.insert(args.end(), key.begin(), key.end());
                } else {
                    args.insert(args.end(),
                                {"client_extra_" + std::to_string(k), "value", std::to_string(c)});
                }
                database->CommandCallback(ResourceDatabase::kAddProperty, args);
            }
            resources.push_back(database->Find(InternedName(name.c_str())));
        }
    }
};

// The databases of the running benchmark: their commands stay registered with the global parser while they
// live.
Fixture& Vehicles()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get(kVehicleKeys);
}

Fixture& Weapons()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get(kWeaponKeys);
}

template <class Definition> void FillAll(benchmark::State& state, Fixture& fixture)
{
    for (auto _ : state) {
        for (Resource* resource : fixture.resources) {
            Definition definition;
            static_cast<GameObjectProperties&>(definition).SetIdentity(nullptr, resource->Name(), 0);
            LoadObjectProperties(definition, *resource);
            benchmark::DoNotOptimize(definition.radius);
        }
    }
    state.counters["keys"] =
        benchmark::Counter(double(kClasses) * kKeysPerClass, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillClientVehicleDefinitions(benchmark::State& state)
{
    FillAll<ClientVehicleProperties>(state, Vehicles());
}
BENCHMARK(BM_FillClientVehicleDefinitions)->Unit(benchmark::kMillisecond);

void BM_FillClientWeaponDefinitions(benchmark::State& state)
{
    FillAll<ClientWeaponProperties>(state, Weapons());
}
BENCHMARK(BM_FillClientWeaponDefinitions)->Unit(benchmark::kMillisecond);

// The reference: the same vehicle resources through the game object definition alone.
void BM_FillGameObjectDefinitionsReference(benchmark::State& state)
{
    FillAll<GameObjectProperties>(state, Vehicles());
}
BENCHMARK(BM_FillGameObjectDefinitionsReference)->Unit(benchmark::kMillisecond);

} // namespace
