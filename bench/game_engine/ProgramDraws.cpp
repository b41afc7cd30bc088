// Small draws with a vertex program whose world, world-view-projection and time change every draw: through
// the shader factory's binding and the GL device, beside a bare GL program setting the same uniforms; the
// device's draws per second as a share of the bare program's are reported as "ratio_to_bare".
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ShaderFactory.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlHeaders.h"

#include "support/BareGl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kDraws = 1000;

const char* const kProgram = R"(#version 330
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
layout(location = 7) in vec2 uv;
uniform mat4 World;
uniform mat4 WorldViewProj;
uniform vec4 Time;
out vec4 vDiffuse;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vDiffuse = vec4(normalize((World * vec4(normal, 0.0)).xyz) * 0.5 + 0.5, Time.x);
}
)";

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
const LitVertex kQuad[4] = {{-0.1f, 10, 0.1f, 0, -1, 0, 0, 0},
                            {0.1f, 10, 0.1f, 0, -1, 0, 1, 0},
                            {-0.1f, 10, -0.1f, 0, -1, 0, 0, 1},
                            {0.1f, 10, -0.1f, 0, -1, 0, 1, 1}};

class ProgramHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        data.assign(kProgram, kProgram + std::char_traits<char>::length(kProgram));
        return true;
    }
};

class ClassOnly final : public MeshRender {
public:
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection*, const Matrix*, ::Material*, CustomMaterial*) override {}
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }
    Matrix matrix;
};

PresentParams Screen()
{
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 256;
    p.backBufferFormat = Format::X8R8G8B8;
    return p;
}

// Worlds that spread the quads over the view.
std::vector<Matrix> Worlds()
{
    std::vector<Matrix> worlds(kDraws);
    for (int i = 0; i < kDraws; ++i) {
        worlds[size_t(i)].SetRotationFromRadians(0.0f, 0.01f * float(i), 0.0f);
        worlds[size_t(i)].m[3][0] = float(i % 40) * 0.25f - 5.0f;
        worlds[size_t(i)].m[3][2] = float(i / 40) * 0.4f - 5.0f;
    }
    return worlds;
}

double g_bareRate = 0; // draws per second

void BM_BareGlProgramDraws(benchmark::State& state)
{
    std::string error;
    auto context = GlContext::CreateOffscreen(error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_support::BareGlTarget target(256);
    for (GLuint location : {0u, 3u, 7u})
        glEnableVertexAttribArray(location);
    const char* fs = "#version 330\nin vec4 vDiffuse;\nout vec4 o;\nvoid main() { o = vDiffuse; }\n";
    const GLuint program = bench_support::UseBareProgram(kProgram, fs);
    const GLint world = glGetUniformLocation(program, "World");
    const GLint wvp = glGetUniformLocation(program, "WorldViewProj");
    const GLint time = glGetUniformLocation(program, "Time");
    const std::vector<Matrix> worlds = Worlds();
    RenderCore core; // for the same projection products as the device path
    core.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i) {
            const Matrix& w = worlds[size_t(i)];
            Matrix product;
            Matrix::Multiply(w, core.GetViewProjection(), product);
            glUniformMatrix4fv(world, 1, GL_FALSE, &w.m[0][0]);
            glUniformMatrix4fv(wvp, 1, GL_FALSE, &product.m[0][0]);
            glUniform4f(time, 0.5f, 0.5f, 0.5f, 0.5f);
            glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STREAM_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(12));
            glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(24));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_bareRate = seconds > 0 ? double(kDraws) * double(state.iterations()) / seconds : 0;
    state.counters["draws_per_second"] = g_bareRate;
    glDeleteProgram(program);
}
BENCHMARK(BM_BareGlProgramDraws)->Unit(benchmark::kMillisecond);

void BM_ShaderFactoryDraws(benchmark::State& state)
{
    std::string error;
    auto device = GlDevice::Create(GlContext::CreateOffscreen(error), Screen(), error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProgramHost host;
    EngineHost* previousHost = GetEngineHost();
    SetEngineHost(&host);
    ClassOnly queue;
    queue.hardwareClass = 1;
    MeshRender* previousQueue = MeshRender::Install(&queue);
    {
        RenderCore core;
        core.SetDevice(device.get());
        core.SetScreenWidth(256);
        core.SetScreenHeight(256);
        core.SetViewport(0, 0, 255, 255);
        core.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        ShaderFactory shaders;
        VertexShader* shader = shaders.GetVertexShader(InternedName("bench.cg"), CgBinding::kLitVertex);
        if (!shader->program) {
            state.SkipWithError(shaders.GetLastListing().c_str());
        } else {
            const std::vector<Matrix> worlds = Worlds();
            core.SetFrameTime(0.5f);
            double seconds = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                core.BeginScene();
                for (int i = 0; i < kDraws; ++i) {
                    core.SetWorldTransform(&worlds[size_t(i)]);
                    shader->Bind(nullptr, nullptr);
                    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, kQuad, sizeof(LitVertex));
                }
                core.EndScene();
                glFinish();
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            const double rate = seconds > 0 ? double(kDraws) * double(state.iterations()) / seconds : 0;
            state.counters["draws_per_second"] = rate;
            if (g_bareRate > 0)
                state.counters["ratio_to_bare"] = rate / g_bareRate;
            device->SetProgram(ProgramStage::Vertex, nullptr);
        }
        core.SetDevice(nullptr);
    }
    MeshRender::Install(previousQueue);
    SetEngineHost(previousHost);
}
BENCHMARK(BM_ShaderFactoryDraws)->Unit(benchmark::kMillisecond);

} // namespace
