// The client object manager's per-frame update set beside two references in the same run: a walk of
// std::unordered_set with its removals applied after the walk, and a dense vector with tombstones. Each
// frame 1 % of the objects leave the set from inside their own update and the previous frame's leavers come
// back. The allocations column counts heap allocations per frame. Then loading 10,000 client definition
// records through the definition store beside parsing the same resources into an unordered_map of texts.
#include "HeapAllocationCounter.h"
#include "support/BenchMain.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientDefinitionStore.h"
#include "vlclient/objects/Updatable.h"
#include "vlclient/objects/UpdateSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Counts its updates; on its turn it asks to leave.
struct Ticker : Updatable {
    void Update(const Timer&) override
    {
        ++ticks;
        if (leave)
            leaveNow(this);
    }
    int64_t ticks = 0;
    bool leave = false;
    void (*leaveNow)(Ticker*) = nullptr;
};

// A frame's leavers: one in a hundred, a different stretch each frame.
struct Churn {
    explicit Churn(size_t count) : objects(count), leaving(count / 100) {}
    void Mark(size_t frame)
    {
        size_t start = (frame * leaving.size()) % objects.size();
        for (size_t i = 0; i < leaving.size(); ++i) {
            Ticker* t = &objects[(start + i * 97) % objects.size()];
            t->leave = true;
            leaving[i] = t;
        }
    }
    std::vector<Ticker> objects;
    std::vector<Ticker*> leaving;
};

template <class Set> void RunFrames(benchmark::State& state, Set& set, Churn& churn)
{
    size_t frame = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        churn.Mark(frame++);
        int64_t before = g_heapAllocations.load();
        set.Walk();
        for (Ticker* t : churn.leaving) {
            t->leave = false;
            set.Add(t); // back for the next frame
        }
        allocations += g_heapAllocations.load() - before;
    }
    state.counters["ns/object"] =
        benchmark::Counter(double(churn.objects.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

struct OurSet {
    static OurSet* current;
    UpdateSet set;
    void Add(Ticker* t) { set.Add(t); }
    void Walk() { set.UpdateAll(*Timer::Instance()); }
    static void Leave(Ticker* t) { current->set.Remove(t); }
};
OurSet* OurSet::current = nullptr;

// The references keep the same rule: a leaver is skipped for the rest of the walk and erased after it.
struct HashSetReference {
    static HashSetReference* current;
    std::unordered_set<Updatable*> set;
    std::unordered_set<Updatable*> pending;
    void Add(Ticker* t)
    {
        pending.erase(t);
        set.insert(t);
    }
    void Walk()
    {
        for (Updatable* u : set) {
            if (pending.empty() || pending.count(u) == 0)
                u->Update(*Timer::Instance());
        }
        for (Updatable* u : pending)
            set.erase(u);
        pending.clear();
    }
    static void Leave(Ticker* t) { current->pending.insert(t); }
};
HashSetReference* HashSetReference::current = nullptr;

struct DenseVectorReference {
    static DenseVectorReference* current;
    std::vector<Updatable*> items;
    size_t holes = 0;
    void Add(Ticker* t) { items.push_back(t); }
    void Walk()
    {
        size_t end = items.size();
        for (size_t i = 0; i < end; ++i) {
            if (items[i] != nullptr)
                items[i]->Update(*Timer::Instance());
        }
        if (holes * 4 > items.size()) {
            std::erase(items, nullptr);
            holes = 0;
        }
    }
    static void Leave(Ticker* t)
    {
        // The caller knows no position: a linear search, as a plain vector must.
        for (Updatable*& u : current->items) {
            if (u == t) {
                u = nullptr;
                ++current->holes;
                return;
            }
        }
    }
};
DenseVectorReference* DenseVectorReference::current = nullptr;

template <class Set> void BM_Frames(benchmark::State& state)
{
    Churn churn(static_cast<size_t>(state.range(0)));
    Set set;
    Set::current = &set;
    for (Ticker& t : churn.objects) {
        t.leaveNow = &Set::Leave;
        set.Add(&t);
    }
    RunFrames(state, set, churn);
    Set::current = nullptr;
}
BENCHMARK_TEMPLATE(BM_Frames, OurSet)->Arg(5000)->Arg(20000);
BENCHMARK_TEMPLATE(BM_Frames, HashSetReference)->Arg(5000)->Arg(20000);
BENCHMARK_TEMPLATE(BM_Frames, DenseVectorReference)->Arg(5000)->Arg(20000);

constexpr int kRecords = 10000;

// 10,000 placed-object classes of 12 properties under a common parent.
struct Definitions {
    Definitions()
    {
        FileBuffer none(InternedName("game_objects.adb"), nullptr, 0u);
        database = std::make_unique<ResourceDatabase>(InternedName("game_objects"), none);
        Command(ResourceDatabase::kAddResource, {"add_resource", "base_object"});
        Command(ResourceDatabase::kAddProperty, {"add_property", "base_object", "type", "mapobject"});
        Command(ResourceDatabase::kAddProperty, {"add_property", "base_object", "usesphysics", "true"});
        for (int c = 0; c < kRecords; ++c) {
            std::string name = "placed_" + std::to_string(c);
            Command(ResourceDatabase::kAddResource, {"add_resource", name});
            Command(ResourceDatabase::kSetResourceParent, {"set_resource_parent", name, "base_object"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "meshsequence", name, "lod1"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "physics", name});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "ambient_sound", "hum.wav"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "ambient_sound_maxrange", "12.5"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "radius", "2"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "maxhealth", "400"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "jolt_damage_frequency", "30"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "getsspherepack", "false"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "sound_deployed", "d.wav 1 30"});
            Command(ResourceDatabase::kAddProperty, {"add_property", name, "extra_key", "x"});
            names.emplace_back(name.c_str());
        }
    }
    void Command(ResourceDatabase::Command command, std::vector<std::string> args)
    {
        database->CommandCallback(command, args);
    }
    CommandParser parser; // the database's commands register with it
    std::unique_ptr<ResourceDatabase> database;
    std::vector<InternedName> names;
};

// The definitions of the running benchmark: the database's commands stay registered with the global parser
// while it lives.
const Definitions& Shared()
{
    static bench_support::PerBenchmark<Definitions> definitions;
    return definitions.Get();
}

void BM_LoadDefinitionRecords(benchmark::State& state)
{
    const Definitions& definitions = Shared();
    ClientDefinitionStore store(nullptr);
    store.SetDatabases(definitions.database.get(), nullptr);
    for (auto _ : state) {
        for (InternedName name : definitions.names)
            benchmark::DoNotOptimize(store.GetPlacedObject(name));
        state.PauseTiming();
        store.Clear();
        state.ResumeTiming();
    }
    state.counters["records"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadDefinitionRecords)->Unit(benchmark::kMillisecond);

// The reference: each class's chain parsed into a map of key to joined text, parent first.
void BM_ParseIntoUnorderedMapReference(benchmark::State& state)
{
    const Definitions& definitions = Shared();
    for (auto _ : state) {
        for (InternedName name : definitions.names) {
            std::vector<const Resource*> chain;
            for (const Resource* r = definitions.database->Find(name); r != nullptr; r = r->Parent())
                chain.push_back(r);
            std::unordered_map<std::string, std::string> values;
            for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
                for (const auto& [key, words] : (*level)->Properties()) {
                    std::string text;
                    for (InternedName word : words) {
                        if (!text.empty())
                            text += ' ';
                        text += word.Text();
                    }
                    values[key.Text()] = std::move(text);
                }
            }
            benchmark::DoNotOptimize(values);
        }
    }
    state.counters["records"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseIntoUnorderedMapReference)->Unit(benchmark::kMillisecond);

} // namespace
