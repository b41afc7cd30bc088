// The engine parts the effect benchmarks draw through: a quiet log, the sine table, a 640 x 480 view looking
// down +z, the sprite, screen and mesh pipelines installed, and one material, "flare".
#pragma once

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "support/QuietLog.h"

class FlareMaterials final : public MaterialFactory {
public:
    Material* GetMaterial(InternedName name) override
    {
        return name == InternedName("flare") ? &flare : nullptr;
    }
    Material flare;
};

// The effect factories come after the stage (they are the benchmark's own members), so the definitions are
// parsed by the benchmark once they exist.
struct EffectBenchStage {
    EffectBenchStage()
    {
        EngineSinTable::Build();
        core.SetScreenWidth(640.0f);
        core.SetScreenHeight(480.0f);
        core.SetViewport(0, 0, 639, 479);
        core.SetProjection(1.0f, 0.75f, 1.0f, 1000.0f);
        core.SetCamera(0, 0, 0, 0, 0, 1, 0, 1, 0);
        SpritePipeline::Install(&sprites);
        ScreenPipeline::Install(&screen);
        MeshRender::Install(&queue);
    }
    ~EffectBenchStage()
    {
        MeshRender::Install(nullptr);
        SpritePipeline::Install(nullptr);
        ScreenPipeline::Install(nullptr);
    }
    EffectBenchStage(const EffectBenchStage&) = delete;
    EffectBenchStage& operator=(const EffectBenchStage&) = delete;

    bench_support::QuietLog quiet;
    MyMem memory{1 << 28, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    RenderCore core;
    EngineSpritePipeline sprites;
    EngineScreenPipeline screen;
    EngineMeshRender queue;
    FlareMaterials materials;
};
