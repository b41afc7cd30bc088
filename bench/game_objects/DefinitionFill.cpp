// Filling the definitions of 1,000 synthetic classes of 60 keys each from their resources, through the
// definition's keyword dispatch, beside the same fill through an unordered_map from keyword to handler.
// Both report the allocations per key; the goal is a full set in under 100 ms.
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "support/BenchMain.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kClasses = 1000;
constexpr int kKeysPerClass = 60;

// The game object definition with its table keywords dispatched through a hash map; mass, purchase_empire
// and the flags go to the definition's own dispatch, the rest to the raw values, as there.
class MapDispatchedProperties : public GameObjectProperties {
public:
    void SetProperty(InternedName key, const char* text) override
    {
        const auto& handlers = Handlers();
        const auto found = handlers.find(key);
        if (found != handlers.end())
            found->second(*this, text);
        else
            GameObjectProperties::SetProperty(key, text);
    }

private:
    using Handler = std::function<void(GameObjectProperties&, const char*)>;

    static const std::unordered_map<InternedName, Handler>& Handlers()
    {
#define MAP_ROW(member, type, def, parser)                                                                   \
    {InternedName(#member), [](GameObjectProperties& self, const char* text) { parser(text, self.member); }},
        static const std::unordered_map<InternedName, Handler> handlers{
            GAME_OBJECT_PROPERTIES_KEYWORDS(MAP_ROW)};
#undef MAP_ROW
        return handlers;
    }
};

// A database of kClasses resources whose keys mix the definition's keywords (numbers, names, vectors,
// flags, mass) with keys that only the raw values keep, about two to one.
struct Fixture {
    CommandParser parser;
    std::unique_ptr<ResourceDatabase> database;
    std::vector<Resource*> resources;

    Fixture()
    {
        FileBuffer none(InternedName("game_objects.adb"), nullptr, 0u);
        database = std::make_unique<ResourceDatabase>(InternedName("game_objects"), none);
        static const std::vector<std::vector<std::string>> kKnown = {
            {"radius", "1.5"},
            {"useradius", "4"},
            {"maxhealth", "250"},
            {"mass", "80"},
            {"sphere_offset", "0 0 1"},
            {"certification", "medium_assault"},
            {"can_pickup", "false"},
            {"has_shields", "true"},
            {"purchase_empire", "nc"},
            {"xp_message", "met_it"},
            {"damage_type", "3"},
            {"cloak_max_perc", "35"},
            {"spawn_max", "4"},
            {"autofire_accuracy", "0.8"},
            {"xp_lineofsight", "0"},
            {"movement_acceleration", "60"},
            {"has_ai", "1"},
            {"cloak_at_max_speed", "90"},
            {"xp_sound", "beep.wav"},
            {"collision_damage_max_hit_points", "30"},
        };
        for (int c = 0; c < kClasses; ++c) {
            const std::string name = "class_" + std::to_string(c);
            database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
            for (int k = 0; k < kKeysPerClass; ++k) {
                std::vector<std::string> args{"add_property", name};
                if (k % 3 != 2) {
                    const auto& known = kKnown[static_cast<size_t>((c + k) % kKnown.size())];
                    args.push_back(known[0]);
                    args.push_back(known[1]);
                } else {
                    args.push_back("extra_key_" + std::to_string(k));
                    args.push_back("value");
                    args.push_back(std::to_string(c));
                }
                database->CommandCallback(ResourceDatabase::kAddProperty, args);
            }
            resources.push_back(database->Find(InternedName(name.c_str())));
        }
    }
};

// The database of the running benchmark: its commands stay registered with the global parser while it lives.
Fixture& Shared()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get();
}

template <class Definition> void FillAll(benchmark::State& state)
{
    Fixture& fixture = Shared();
    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        for (Resource* resource : fixture.resources) {
            Definition definition;
            definition.SetIdentity(nullptr, resource->Name(), 0);
            LoadObjectProperties(definition, *resource);
            benchmark::DoNotOptimize(definition.radius);
        }
        allocations += bench_support::AllocationCount() - before;
    }
    state.counters["allocations_per_key"] = benchmark::Counter(
        double(allocations) / (double(kClasses) * kKeysPerClass), benchmark::Counter::kAvgIterations);
    state.counters["keys"] =
        benchmark::Counter(double(kClasses) * kKeysPerClass, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillDefinitionsKeywordDispatch(benchmark::State& state)
{
    FillAll<GameObjectProperties>(state);
}
BENCHMARK(BM_FillDefinitionsKeywordDispatch)->Unit(benchmark::kMillisecond);

void BM_FillDefinitionsUnorderedMapDispatch(benchmark::State& state)
{
    FillAll<MapDispatchedProperties>(state);
}
BENCHMARK(BM_FillDefinitionsUnorderedMapDispatch)->Unit(benchmark::kMillisecond);

} // namespace
