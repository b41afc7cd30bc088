// 10,000 material bindings over 50 materials that share texture-stage records, textures and lighting: device
// calls and time per binding through the shared device cache, beside applying every stage, texture and
// lighting record of each material whole.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureStage.h"

#include "platform/gfx/RecordingDevice.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMaterials = 50;
constexpr int kBinds = 10000;

// Keeps state like the recording device but counts the calls binding makes instead of logging them.
class CountingDevice : public platform::RecordingDevice {
public:
    platform::GfxResult SetTextureStageState(uint32_t stage, platform::StageStateId state,
                                             uint32_t value) override
    {
        ++calls;
        state_.stageStates[stage][static_cast<uint32_t>(state)] = value;
        return platform::kGfxOk;
    }
    platform::GfxResult SetTexture(uint32_t, platform::BaseTexture*) override
    {
        ++calls;
        return platform::kGfxOk;
    }
    platform::GfxResult SetMaterial(const platform::Material&) override
    {
        ++calls;
        return platform::kGfxOk;
    }
    platform::GfxResult SetTransform(platform::TransformId, const platform::Matrix4&) override
    {
        ++calls;
        return platform::kGfxOk;
    }

    uint64_t calls = 0;
};

// 50 materials of two or three stages over 12 textures, 4 stage records and 3 lighting records.
struct Scene {
    Scene()
    {
        core.SetDevice(&device);
        for (int i = 0; i < 4; ++i) {
            records.push_back(
                std::make_unique<TextureStage>(InternedName(("stage" + std::to_string(i)).c_str())));
            records.back()->colorOp = uint32_t(4 + i % 2);
            records.back()->addressU = uint32_t(1 + i % 3);
        }
        for (int i = 0; i < 3; ++i) {
            lightings.push_back(
                std::make_unique<LightingProperties>(InternedName(("light" + std::to_string(i)).c_str())));
            lightings.back()->SetColour(LightingProperties::kDiffuse, 0xFF202020u * uint32_t(i + 1));
        }
        for (int i = 0; i < kMaterials; ++i) {
            Material* m = factory.GetMaterial(InternedName(("material" + std::to_string(i)).c_str()));
            m->ForceTexture(0, ("texture" + std::to_string(i % 12)).c_str());
            m->ForceTexture(1, ("detail" + std::to_string(i % 3)).c_str());
            m->stages[0].textureStage = records[size_t(i % 2)].get();
            m->stages[1].textureStage = records[size_t(2 + i % 2)].get();
            if (i % 4 == 0) {
                m->ForceTexture(2, "glow");
                m->stages[2].textureStage = records[0].get();
            }
            m->lighting = lightings[size_t(i % 3)].get();
            materials.push_back(m);
        }
        std::mt19937 random(7);
        // Draw order keeps a few consecutive uses of a material, as sorted queues do.
        std::uniform_int_distribution<int> pick(0, kMaterials - 1);
        for (int i = 0; i < kBinds; ++i)
            order.push_back(i % 4 == 0 || order.empty() ? pick(random) : order.back());
        factory.InvalidateDeviceCache();
        device.calls = 0;
    }

    bench_support::QuietLog quiet;
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 200, 200, 0}};
    EngineCommandParser parser;
    CountingDevice device;
    RenderCore core;
    MaterialFactory factory;
    std::vector<std::unique_ptr<TextureStage>> records;
    std::vector<std::unique_ptr<LightingProperties>> lightings;
    std::vector<Material*> materials;
    std::vector<int> order;
};

void Report(benchmark::State& state, const Scene& scene)
{
    const double binds = double(state.iterations()) * kBinds;
    state.counters["calls_per_bind"] = double(scene.device.calls) / binds;
    state.counters["time_per_bind"] =
        benchmark::Counter(binds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MaterialApplyThroughTheCache(benchmark::State& state)
{
    auto scene = std::make_unique<Scene>();
    for (auto _ : state)
        for (int index : scene->order)
            benchmark::DoNotOptimize(scene->materials[size_t(index)]->Apply(&scene->device, nullptr));
    Report(state, *scene);
}
BENCHMARK(BM_MaterialApplyThroughTheCache);

// The reference: every binding applies each stage record from scratch, binds each texture and sends the
// lighting, as a renderer without a device cache would.
void BM_ApplyEverything(benchmark::State& state)
{
    auto scene = std::make_unique<Scene>();
    for (auto _ : state)
        for (int index : scene->order) {
            Material* m = scene->materials[size_t(index)];
            m->lighting->Apply(nullptr);
            for (int i = 0; i < Material::kStageCount; ++i) {
                if (TextureStage* record = m->stages[i].textureStage)
                    record->Apply(&scene->device, uint32_t(i), nullptr, m, nullptr, 0);
                if (Texture* texture = m->stages[i].GetTextureSource())
                    texture->SetOnStage(&scene->device, uint32_t(i));
                else
                    scene->device.SetTexture(uint32_t(i), nullptr);
            }
        }
    Report(state, *scene);
}
BENCHMARK(BM_ApplyEverything);

} // namespace
