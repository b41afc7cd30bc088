// Triangles per second of a static mesh drawn through the GL device, beside a bare GL program drawing
// the same buffers; the device's ratio to the bare program is reported as "ratio_to_bare".
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlHeaders.h"

#include "support/BareGl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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

double g_bareRate = 0; // triangles per second of the bare program

void BM_BareGl(benchmark::State& state)
{
    std::string error;
    auto context = GlContext::CreateOffscreen(error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    MakeMesh(vertices, indices);
    bench_support::BareGlTarget target(256);
    GLuint ibo = 0;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    const char* vs = "#version 330\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec4 c;\n"
                     "out vec4 v;\nvoid main() { gl_Position = vec4(p, 1.0); v = c; }\n";
    const char* fs = "#version 330\nin vec4 v;\nout vec4 o;\nvoid main() { o = v; }\n";
    const GLuint program = bench_support::UseBareProgram(vs, fs);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_bareRate = seconds > 0 ? double(kTriangles) * double(state.iterations()) / seconds : 0;
    state.counters["triangles_per_second"] = g_bareRate;
    glDeleteProgram(program);
    glDeleteBuffers(1, &ibo);
}
BENCHMARK(BM_BareGl)->Unit(benchmark::kMillisecond);

void BM_DeviceStaticMesh(benchmark::State& state)
{
    std::string error;
    auto device = GlDevice::Create(GlContext::CreateOffscreen(error), Screen(), error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    MakeMesh(vertices, indices);
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    const uint32_t fvf = kFvfXyz | kFvfDiffuse;
    device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), kUsageWriteOnly, fvf,
                               Pool::Managed, &vb);
    device->CreateIndexBuffer(uint32_t(indices.size() * 2), kUsageWriteOnly, Format::Index16, Pool::Managed,
                              &ib);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->Unlock();
    device->SetRenderState(RenderStateId::Lighting, 0);
    device->SetRenderState(RenderStateId::ZEnable, 0);
    device->SetVertexFormat(fvf);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        device->BeginScene();
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetIndices(ib, 0);
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, kVertices, 0, kTriangles);
        device->EndScene();
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double rate = seconds > 0 ? double(kTriangles) * double(state.iterations()) / seconds : 0;
    state.counters["triangles_per_second"] = rate;
    if (g_bareRate > 0)
        state.counters["ratio_to_bare"] = rate / g_bareRate;
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}
BENCHMARK(BM_DeviceStaticMesh)->Unit(benchmark::kMillisecond);

} // namespace
