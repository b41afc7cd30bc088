// Small draws with a vertex program whose world, world-view-projection and time change every draw: through
// the shader factory's binding and the GL device, beside a bare GL program setting the same uniforms on a
// context of its own, the two in turn in every iteration; the device's draws per second as a share of the
// bare program's are reported as "ratio_to_bare".
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ShaderFactory.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlHeaders.h"

#include "support/BareGl.h"
#include "support/Median.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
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

// Seconds on the wall clock: much of a draw's work is done by the GL driver's own threads, which the
// calling thread's processor time leaves out.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The reference: a context of its own with a bare program, each draw setting the uniforms, the vertices and
// the attribute pointers with plain GL calls.
class BareProgramDraws {
public:
    BareProgramDraws()
    {
        m_context = GlContext::CreateOffscreen(error);
        if (!m_context)
            return;
        m_target = std::make_unique<bench_support::BareGlTarget>(256);
        for (GLuint location : {0u, 3u, 7u})
            glEnableVertexAttribArray(location);
        const char* fs = "#version 330\nin vec4 vDiffuse;\nout vec4 o;\nvoid main() { o = vDiffuse; }\n";
        m_program = bench_support::UseBareProgram(kProgram, fs);
        m_world = glGetUniformLocation(m_program, "World");
        m_wvp = glGetUniformLocation(m_program, "WorldViewProj");
        m_time = glGetUniformLocation(m_program, "Time");
        m_core.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        m_core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    }
    ~BareProgramDraws()
    {
        if (!m_context)
            return;
        m_context->MakeCurrent();
        glDeleteProgram(m_program);
        m_target.reset();
    }
    bool Ready() const { return m_context != nullptr; }

    // The kDraws draws, finished; their seconds.
    double Run()
    {
        m_context->MakeCurrent();
        const double start = WallSeconds();
        for (int i = 0; i < kDraws; ++i) {
            const Matrix& w = m_worlds[size_t(i)];
            Matrix product;
            Matrix::Multiply(w, m_core.GetViewProjection(), product);
            glUniformMatrix4fv(m_world, 1, GL_FALSE, &w.m[0][0]);
            glUniformMatrix4fv(m_wvp, 1, GL_FALSE, &product.m[0][0]);
            glUniform4f(m_time, 0.5f, 0.5f, 0.5f, 0.5f);
            glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STREAM_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(12));
            glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(24));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
        return WallSeconds() - start;
    }

    std::string error;

private:
    std::unique_ptr<GlContext> m_context;
    std::unique_ptr<bench_support::BareGlTarget> m_target;
    GLuint m_program = 0;
    GLint m_world = -1, m_wvp = -1, m_time = -1;
    const std::vector<Matrix> m_worlds = Worlds();
    RenderCore m_core; // for the same projection products as the device path
};

// Our side: the GL device on a context of its own, the program bound through the shader factory.
class FactoryDraws {
public:
    FactoryDraws()
    {
        m_device = GlDevice::Create(GlContext::CreateOffscreen(error), Screen(), error);
        if (!m_device)
            return;
        m_previousHost = GetEngineHost();
        SetEngineHost(&m_host);
        m_queue.hardwareClass = 1;
        m_previousQueue = MeshRender::Install(&m_queue);
        // Made once the host and the queue are in place, as the engine makes them.
        m_core = std::make_unique<RenderCore>();
        m_core->SetDevice(m_device.get());
        m_core->SetScreenWidth(256);
        m_core->SetScreenHeight(256);
        m_core->SetViewport(0, 0, 255, 255);
        m_core->SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        m_core->SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        m_core->SetFrameTime(0.5f);
        m_shaders = std::make_unique<ShaderFactory>();
        m_shader = m_shaders->GetVertexShader(InternedName("bench.cg"), CgBinding::kLitVertex);
        if (m_shader == nullptr || !m_shader->program)
            error = m_shaders->GetLastListing();
    }
    ~FactoryDraws()
    {
        if (!m_device)
            return;
        m_device->Context().MakeCurrent();
        m_device->SetProgram(ProgramStage::Vertex, nullptr);
        m_shaders.reset();
        m_core->SetDevice(nullptr);
        m_core.reset();
        MeshRender::Install(m_previousQueue);
        SetEngineHost(m_previousHost);
    }
    bool Ready() const { return m_device != nullptr && m_shader != nullptr && m_shader->program; }

    double Run()
    {
        m_device->Context().MakeCurrent();
        const double start = WallSeconds();
        m_core->BeginScene();
        for (int i = 0; i < kDraws; ++i) {
            m_core->SetWorldTransform(&m_worlds[size_t(i)]);
            m_shader->Bind(nullptr, nullptr);
            m_device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, kQuad, sizeof(LitVertex));
        }
        m_core->EndScene();
        glFinish();
        return WallSeconds() - start;
    }

    std::string error;

private:
    std::unique_ptr<GlDevice> m_device;
    ProgramHost m_host;
    EngineHost* m_previousHost = nullptr;
    ClassOnly m_queue;
    MeshRender* m_previousQueue = nullptr;
    std::unique_ptr<RenderCore> m_core;
    std::unique_ptr<ShaderFactory> m_shaders;
    VertexShader* m_shader = nullptr;
    const std::vector<Matrix> m_worlds = Worlds();
};

void BM_BareGlProgramDraws(benchmark::State& state)
{
    BareProgramDraws bare;
    if (!bare.Ready()) {
        state.SkipWithError(bare.error.c_str());
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        seconds.push_back(bare.Run());
        state.SetIterationTime(seconds.back());
    }
    state.counters["draws_per_second"] = kDraws / bench_support::Median(seconds);
}
BENCHMARK(BM_BareGlProgramDraws)->UseManualTime()->Unit(benchmark::kMillisecond);

// Our draws and the bare program's in every iteration, in turn: "ratio_to_bare" is our draws per second as a
// share of the bare program's, of the two medians; the iteration time is ours.
void BM_ShaderFactoryDraws(benchmark::State& state)
{
    BareProgramDraws bare;
    FactoryDraws ours;
    if (!bare.Ready() || !ours.Ready()) {
        state.SkipWithError((bare.error + ours.error).c_str());
        return;
    }
    std::vector<double> oursSeconds, bareSeconds;
    for (auto _ : state) {
        oursSeconds.push_back(ours.Run());
        bareSeconds.push_back(bare.Run());
        state.SetIterationTime(oursSeconds.back());
    }
    const double oursMedian = bench_support::Median(oursSeconds);
    const double bareMedian = bench_support::Median(bareSeconds);
    state.counters["draws_per_second"] = kDraws / oursMedian;
    state.counters["bare_draws_per_second"] = kDraws / bareMedian;
    state.counters["ratio_to_bare"] = bareMedian / oursMedian;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_ShaderFactoryDraws)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
