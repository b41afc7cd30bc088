// Triangles per second of a static mesh drawn through the GL device, beside a bare GL program drawing the
// same buffers on a context of its own, the two in turn in every iteration; the device's ratio to the bare
// program is reported as "ratio_to_bare".
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlHeaders.h"

#include "support/BareGl.h"
#include "support/Median.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
};

constexpr int kColumns = 256, kRows = 128;
constexpr uint32_t kTriangles = kColumns * kRows * 2;
constexpr uint32_t kVertices = (kColumns + 1) * (kRows + 1);

// A grid over the screen in clip space, every triangle clockwise on screen.
void MakeMesh(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices)
{
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            vertices.push_back({-1 + 2.0f * float(c) / kColumns, 1 - 2.0f * float(r) / kRows, 0.5f,
                                0xFF000000u | uint32_t(c * 0x010101)});
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto a = uint16_t(r * (kColumns + 1) + c), b = uint16_t(a + kColumns + 1);
            indices.insert(indices.end(), {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)});
        }
}

PresentParams Screen()
{
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 256;
    p.backBufferFormat = Format::X8R8G8B8;
    return p;
}

// Seconds on the wall clock: the rasterizing is done by the GL driver's own threads, which the calling
// thread's processor time leaves out.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The reference: a context of its own drawing the mesh from its buffers with a bare program.
class BareMesh {
public:
    BareMesh()
    {
        m_context = GlContext::CreateOffscreen(error);
        if (!m_context)
            return;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        MakeMesh(vertices, indices);
        m_indices = GLsizei(indices.size());
        m_target = std::make_unique<bench_support::BareGlTarget>(256);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        const char* vs = "#version 330\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec4 c;\n"
                         "out vec4 v;\nvoid main() { gl_Position = vec4(p, 1.0); v = c; }\n";
        const char* fs = "#version 330\nin vec4 v;\nout vec4 o;\nvoid main() { o = v; }\n";
        m_program = bench_support::UseBareProgram(vs, fs);
    }
    ~BareMesh()
    {
        if (!m_context)
            return;
        m_context->MakeCurrent();
        glDeleteProgram(m_program);
        glDeleteBuffers(1, &m_ibo);
        m_target.reset();
    }
    bool Ready() const { return m_context != nullptr; }

    // One draw of the mesh, finished; its seconds.
    double Run()
    {
        m_context->MakeCurrent();
        const double start = WallSeconds();
        glDrawElements(GL_TRIANGLES, m_indices, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        return WallSeconds() - start;
    }

    std::string error;

private:
    std::unique_ptr<GlContext> m_context;
    std::unique_ptr<bench_support::BareGlTarget> m_target;
    GLuint m_ibo = 0;
    GLuint m_program = 0;
    GLsizei m_indices = 0;
};

// Our side: the GL device on a context of its own, drawing the mesh from its managed buffers.
class DeviceMesh {
public:
    DeviceMesh()
    {
        m_device = GlDevice::Create(GlContext::CreateOffscreen(error), Screen(), error);
        if (!m_device)
            return;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        MakeMesh(vertices, indices);
        const uint32_t fvf = kFvfXyz | kFvfDiffuse;
        m_device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), kUsageWriteOnly, fvf,
                                     Pool::Managed, &m_vb);
        m_device->CreateIndexBuffer(uint32_t(indices.size() * 2), kUsageWriteOnly, Format::Index16,
                                    Pool::Managed, &m_ib);
        void* p = nullptr;
        m_vb->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
        m_vb->Unlock();
        m_ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        m_ib->Unlock();
        m_device->SetRenderState(RenderStateId::Lighting, 0);
        m_device->SetRenderState(RenderStateId::ZEnable, 0);
        m_device->SetVertexFormat(fvf);
    }
    ~DeviceMesh()
    {
        if (!m_device)
            return;
        m_device->Context().MakeCurrent();
        m_device->SetStreamSource(0, nullptr, 0);
        m_device->SetIndices(nullptr, 0);
        m_vb->Release();
        m_ib->Release();
    }
    bool Ready() const { return m_device != nullptr; }

    double Run()
    {
        m_device->Context().MakeCurrent();
        const double start = WallSeconds();
        m_device->BeginScene();
        m_device->SetStreamSource(0, m_vb, sizeof(Vertex));
        m_device->SetIndices(m_ib, 0);
        m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, kVertices, 0, kTriangles);
        m_device->EndScene();
        glFinish();
        return WallSeconds() - start;
    }

    std::string error;

private:
    std::unique_ptr<GlDevice> m_device;
    VertexBuffer* m_vb = nullptr;
    IndexBuffer* m_ib = nullptr;
};

void BM_BareGl(benchmark::State& state)
{
    BareMesh bare;
    if (!bare.Ready()) {
        state.SkipWithError(bare.error.c_str());
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        seconds.push_back(bare.Run());
        state.SetIterationTime(seconds.back());
    }
    state.counters["triangles_per_second"] = kTriangles / bench_support::Median(seconds);
}
BENCHMARK(BM_BareGl)->UseManualTime()->Unit(benchmark::kMillisecond);

// The device's draw and the bare program's in every iteration, in turn: "ratio_to_bare" is the device's
// triangles per second as a share of the bare program's, of the two medians; the iteration time is ours.
void BM_DeviceStaticMesh(benchmark::State& state)
{
    BareMesh bare;
    DeviceMesh ours;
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
    state.counters["triangles_per_second"] = kTriangles / oursMedian;
    state.counters["bare_triangles_per_second"] = kTriangles / bareMedian;
    state.counters["ratio_to_bare"] = bareMedian / oursMedian;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_DeviceStaticMesh)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
