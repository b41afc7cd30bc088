// The effect system's compile and build costs: one section compiled (with its trial build) beside the bare
// parse of the same lines, one instance built beside a copy of its op stream, and a create-and-release cycle
// with its allocations.
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"

#include "HeapAllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A typical particle effect: a sprite layer with ramps, an emitter of short glints and a sound.
const char* const kSection = "ef_begin glint\n"
                             "ef_lifespan 0.2\n"
                             "ef_size 0.05\n"
                             "ef_end\n"
                             "ef_begin sparks\n"
                             "ef_lifespan 1.5:0.2\n"
                             "ef_size 0.25:0.05<0.1:0.4>\n"
                             "ef_size_change -0.1\n"
                             "ef_color ffffeecc ffddbb99\n"
                             "ef_color_ramp_loop\n"
                             "ef_color_ramp1 ffff0000 0.2:0.05\n"
                             "ef_color_ramp2 ff00ff00 0.3\n"
                             "ef_color_ramp_fixup\n"
                             "ef_forcevector 0 0 1\n"
                             "ef_gravity -9.8\n"
                             "ef_angle !0:360\n"
                             "ef_angle_change 90:30\n"
                             "ef_audio spark_a spark_b spark_c\n"
                             "ef_emitter glint 0.1:0.02\n"
                             "ef_fadeoutend 0.3\n"
                             "ef_layer\n"
                             "ef_end\n";

// Takes every keyword of the section and does nothing with it: the parse alone.
class NullHandler : public EngineCommandHandler {
public:
    NullHandler()
    {
        static const char* const keywords[] = {"ef_begin",        "ef_lifespan",    "ef_size",
                                               "ef_size_change",  "ef_color",       "ef_color_ramp_loop",
                                               "ef_color_ramp1",  "ef_color_ramp2", "ef_color_ramp_fixup",
                                               "ef_forcevector",  "ef_gravity",     "ef_angle",
                                               "ef_angle_change", "ef_audio",       "ef_emitter",
                                               "ef_fadeoutend",   "ef_layer",       "ef_end"};
        int id = 0;
        for (const char* keyword : keywords)
            AddToken(keyword, id++);
    }
    bool Execute(int id, int argc, const char* const*) override
    {
        words += id + argc;
        return true;
    }
    long words = 0;
};

struct World {
    MyMem memory{1 << 26, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
};

} // namespace

static void BM_SectionCompile(benchmark::State& state)
{
    World world;
    EffectFactory effects;
    for (auto _ : state)
        world.parser.ExecuteLines(kSection);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionCompile)->Unit(benchmark::kMicrosecond);

// The reference: the same lines parsed and dispatched to a handler that keeps nothing.
static void BM_SectionParseOnly(benchmark::State& state)
{
    World world;
    NullHandler handler;
    for (auto _ : state)
        world.parser.ExecuteLines(kSection);
    benchmark::DoNotOptimize(handler.words);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionParseOnly)->Unit(benchmark::kMicrosecond);

static void BM_EffectBuild(benchmark::State& state)
{
    World world;
    EffectFactory effects;
    world.parser.ExecuteLines(kSection);
    Effector* definition = effects.FindEffector(InternedName("sparks"));
    Effect instance;
    std::vector<uint8_t> ops(Effector::kTrialOpCapacity);
    instance.SetOpBuffer(ops.data(), static_cast<int32_t>(ops.size()));
    const int32_t angles[3] = {0, 0, 0};
    for (auto _ : state) {
        instance.Build(*definition, {1, 2, 3}, angles, nullptr, 0, nullptr, Effect::kNoDecal, nullptr);
        benchmark::DoNotOptimize(instance.GetOpLength());
    }
    instance.SetOpBuffer(nullptr, 0);
    state.counters["op_bytes"] = instance.GetOpLength();
}
BENCHMARK(BM_EffectBuild);

// The floor: copying the op stream that one build of the same definition writes, at its length.
static void BM_OpStreamCopy(benchmark::State& state)
{
    World world;
    EffectFactory effects;
    world.parser.ExecuteLines(kSection);
    Effector* definition = effects.FindEffector(InternedName("sparks"));
    Effect instance;
    std::vector<uint8_t> from(Effector::kTrialOpCapacity);
    instance.SetOpBuffer(from.data(), static_cast<int32_t>(from.size()));
    const int32_t angles[3] = {0, 0, 0};
    if (definition != nullptr)
        instance.Build(*definition, {1, 2, 3}, angles, nullptr, 0, nullptr, Effect::kNoDecal, nullptr);
    const size_t length = static_cast<size_t>(std::max(instance.GetOpLength(), 0));
    instance.SetOpBuffer(nullptr, 0);
    if (length == 0) {
        state.SkipWithError("the effect built no op stream");
        return;
    }
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), length);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["op_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_OpStreamCopy);

// Creation and release through the pools: no allocation once the first block exists.
static void BM_CreateAndRelease(benchmark::State& state)
{
    World world;
    EffectFactory effects;
    world.parser.ExecuteLines(kSection);
    Effector* definition = effects.FindEffector(InternedName("sparks"));
    const int32_t angles[3] = {0, 0, 0};
    Effect* first = definition ? effects.ExecuteEffector(definition, {}, angles) : nullptr;
    if (!first) {
        state.SkipWithError("no sparks effect was made");
        return;
    }
    effects.TerminateEffect(first);
    effects.UpdateAll({}, 0.01f);

    std::vector<MyMemKind> engineAllocations;
    MyMem::SetAllocationLog(&engineAllocations);
    const long heapBefore = g_heapAllocations.load();
    for (auto _ : state) {
        Effect* instance = effects.ExecuteEffector(definition, {1, 2, 3}, angles);
        effects.TerminateEffect(instance);
        effects.UpdateAll({}, 0.01f);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["heap_allocs_per_build"] =
        static_cast<double>(g_heapAllocations.load() - heapBefore) / iterations;
    state.counters["engine_allocs_per_build"] = static_cast<double>(engineAllocations.size()) / iterations;
    MyMem::SetAllocationLog(nullptr);
    // A released effect leaves nothing running: the time per cycle stays the same however many there were.
    state.counters["live"] = effects.GetLiveEffectCount();
    if (effects.GetLiveEffectCount() != 0)
        state.SkipWithError("released effects left instances running");
}
BENCHMARK(BM_CreateAndRelease)->Iterations(10'000);
BENCHMARK(BM_CreateAndRelease)->Iterations(1'000'000);
