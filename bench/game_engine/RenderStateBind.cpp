// 10,000 material bindings over 50 render-state blocks that share most of their states: device calls and time
// per binding when only differences are sent, beside sending every state of each block.
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kBlocks = 50;
constexpr int kBinds = 10000;

// Keeps state like the recording device but counts calls instead of logging them, so the device's own cost
// stays small beside the renderer's.
class CountingDevice : public platform::RecordingDevice {
public:
    platform::GfxResult SetRenderState(platform::RenderStateId state, uint32_t value) override
    {
        ++calls;
        state_.renderStates[static_cast<uint32_t>(state)] = value;
        return platform::kGfxOk;
    }
    platform::GfxResult SetTransform(platform::TransformId, const platform::Matrix4&) override
    {
        ++calls;
        return platform::kGfxOk;
    }

    uint64_t calls = 0;
};

// Blocks drawn from a few opaque, alpha-tested and blended kinds, with one of four texture factors.
struct Scene {
    Scene()
    {
        std::mt19937 random(7);
        for (int i = 0; i < kBlocks; ++i) {
            RenderState& block = blocks[i];
            switch (i % 5) {
            case 0:
            case 1:
                break; // opaque: the defaults
            case 2:
                block.setMask |= RS_ALPHATEST | RS_ALPHAREF;
                block.alphaRef = 0x80;
                break;
            case 3:
                block.setMask |= RS_ALPHA;
                block.clearMask |= RS_ZWRITE;
                break;
            default:
                block.setMask |= RS_ALPHA | RS_CULLNONE;
                block.clearMask |= RS_ZWRITE;
                block.srcBlend = 2;
                block.destBlend = 2;
                break;
            }
            if (i % 3 == 0) {
                block.setMask |= RS_TFACTOR;
                block.tFactor = 0xFF000000u | (0x404040u * uint32_t(1 + i % 4));
            }
            materials[i].renderState = &block;
        }
        std::uniform_int_distribution<int> pick(0, kBlocks - 1);
        order.resize(kBinds);
        for (int& index : order)
            index = pick(random);
    }

    RenderState blocks[kBlocks];
    Material materials[kBlocks];
    std::vector<int> order;
};

void PrepareRenderer(RenderCore& core, CountingDevice& device)
{
    core.SetDevice(&device);
    core.PushRenderState(RS_FOG | RS_YON, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFF808080, 0, 5, 6);
    device.calls = 0;
}

void BM_BindMaterialSendsDifferences(benchmark::State& state)
{
    auto scene = std::make_unique<Scene>();
    CountingDevice device;
    auto core = std::make_unique<RenderCore>();
    PrepareRenderer(*core, device);
    for (auto _ : state)
        for (int index : scene->order)
            core->BindMaterial(&scene->materials[index], nullptr);
    const double binds = double(state.iterations()) * kBinds;
    state.counters["calls_per_bind"] = double(device.calls) / binds;
    state.counters["time_per_bind"] =
        benchmark::Counter(binds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BindMaterialSendsDifferences);

// The reference: every binding sends each state of its block whole.
void BM_SendEveryState(benchmark::State& state)
{
    auto scene = std::make_unique<Scene>();
    CountingDevice device;
    auto core = std::make_unique<RenderCore>();
    PrepareRenderer(*core, device);
    std::vector<RenderState> combined(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        core->BindMaterial(&scene->materials[i], nullptr);
        combined[i] = core->GetCurrentState();
    }
    device.calls = 0;
    for (auto _ : state)
        for (int index : scene->order)
            core->ApplyRenderState(combined[index]);
    const double binds = double(state.iterations()) * kBinds;
    state.counters["calls_per_bind"] = double(device.calls) / binds;
    state.counters["time_per_bind"] =
        benchmark::Counter(binds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SendEveryState);

} // namespace
