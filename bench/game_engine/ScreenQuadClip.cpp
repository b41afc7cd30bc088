// Screen quads queued through the engine's call table: inside the screen, across one edge (clipped to a
// fan) and wholly outside, beside copying the same four vertices with memcpy.
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Copies each polygon into a batch of screen vertices and starts over when it is full, as a screen batch
// does between flushes.
class CopyingScreenPipeline final : public ScreenPipeline {
public:
    CopyingScreenPipeline() : m_previous(Install(this)) {}
    ~CopyingScreenPipeline() override { Install(m_previous); }
    void Flush() override { m_used = 0; }
    void AddPolygon(Material*, const ScreenVertex* vertices, int count) override
    {
        if (m_used + count > kCapacity)
            Flush();
        std::memcpy(m_batch + m_used, vertices, sizeof(ScreenVertex) * size_t(count));
        m_used += count;
    }

private:
    static constexpr int kCapacity = 1008;
    ScreenVertex m_batch[kCapacity];
    int m_used = 0;
    ScreenPipeline* m_previous;
};

struct Screen {
    Screen()
    {
        renderer.SetScreenWidth(1024.0f);
        renderer.SetScreenHeight(768.0f);
        renderer.SetViewport(0, 0, 1023, 767);
    }
    RenderCore renderer;
    CopyingScreenPipeline pipeline;
    Material material;
    MyThunk thunk;
};

ScreenVertex At(float x, float y, float u, float v)
{
    return {x, y, 0.1f, 0.1f, 0xFFFFFFFF, u, v};
}

// state.range(0): 0 inside, 1 across the left edge, 2 wholly left of the screen.
void BM_ClippedScreenQuads(benchmark::State& state)
{
    Screen screen;
    const float left = state.range(0) == 0 ? 100.0f : state.range(0) == 1 ? -8.0f : -40.0f;
    const ScreenVertex a = At(left, 100, 0, 0), b = At(left + 32, 100, 1, 0), c = At(left, 132, 0, 1),
                       d = At(left + 32, 132, 1, 1);
    EngineHandle* material = screen.material.GetHandle();
    for (auto _ : state) {
        screen.thunk.DrawScreenQuadRotated(material, a, b, c, d, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClippedScreenQuads)->Arg(0)->Arg(1)->Arg(2);

// The same quads without the clip flag.
void BM_UnclippedScreenQuads(benchmark::State& state)
{
    Screen screen;
    const ScreenVertex a = At(100, 100, 0, 0), b = At(132, 100, 1, 0), c = At(100, 132, 0, 1),
                       d = At(132, 132, 1, 1);
    EngineHandle* material = screen.material.GetHandle();
    for (auto _ : state) {
        screen.thunk.DrawScreenQuadRotated(material, a, b, c, d, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnclippedScreenQuads);

// The reference: the four vertices copied into a batch with nothing else.
void BM_MemcpyFourScreenVertices(benchmark::State& state)
{
    static ScreenVertex batch[1008];
    const ScreenVertex quad[4] = {At(100, 100, 0, 0), At(100, 132, 0, 1), At(132, 132, 1, 1),
                                  At(132, 100, 1, 0)};
    int used = 0;
    for (auto _ : state) {
        if (used + 4 > 1008)
            used = 0;
        std::memcpy(batch + used, quad, sizeof(quad));
        used += 4;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFourScreenVertices);

} // namespace
