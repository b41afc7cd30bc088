// One frame's draw of 12,000 snow particles through the GL device (locking the dynamic vertex buffer with
// discard, writing every quad and drawing), beside a bare glMapBufferRange fill of the same bytes with
// invalidation, a floor (it builds no billboards and draws nothing), labelled so in its output. Reports bytes
// per second of vertex data.
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlHeaders.h"
#include "vlengine/ParticleSource.h"

#include "support/BareGl.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace platform;

namespace {

constexpr int kParticles = 12000;
constexpr size_t kBytes = size_t(kParticles) * 4 * sizeof(ParticleVertex);

PresentParams Screen()
{
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 256;
    p.backBufferFormat = Format::X8R8G8B8;
    return p;
}

void BM_ParticleRender(benchmark::State& state)
{
    std::string error;
    auto context = GlContext::CreateOffscreen(error);
    auto device = context ? GlDevice::Create(std::move(context), Screen(), error) : nullptr;
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    device->SetDiagnosticHandler(nullptr);
    ParticleSource source;
    source.SetPosition({0, 0, 100});
    source.Create(kParticles, ParticleSystem::kSnow, true, false);
    source.Update(0.0f);
    source.RestoreDevice(device.get());
    device->BeginScene();
    // The camera below the box looking up: every particle is in front.
    const Vector3d eye{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    source.Render(device.get(), eye, forward, up, right, false); // compiles the state's program
    glFinish();
    for (auto _ : state)
        source.Render(device.get(), eye, forward, up, right, false);
    glFinish();
    device->EndScene();
    source.InvalidateDevice();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ParticleRender)->Unit(benchmark::kMicrosecond);

void BM_BareMapBufferRange(benchmark::State& state)
{
    std::string error;
    auto context = GlContext::CreateOffscreen(error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_support::BareGlTarget target(256);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kBytes), nullptr, GL_DYNAMIC_DRAW);
    ParticleVertex quad[4] = {{0, 0, 1, 1, 1}, {0, 1, 1, 1, 0}, {1, 0, 1, 0, 0}, {0, -1, 1, 0, 1}};
    for (auto _ : state) {
        void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(kBytes),
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        auto* out = static_cast<ParticleVertex*>(p);
        for (int i = 0; i < kParticles; ++i) {
            quad[0].x = float(i); // one value changes per quad, as positions do
            std::memcpy(out + 4 * i, quad, sizeof quad);
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glFinish();
    state.SetLabel("floor: fills the bytes only, builds no billboards and draws nothing");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_BareMapBufferRange)->Unit(benchmark::kMicrosecond);

} // namespace
