// The renderer's draw paths: queueing and flushing 2,048 sections over 200 materials, the translucent key
// sort beside std::sort, skinned vertices per second beside a plain transform loop, and sprite quads per
// second beside copying the same bytes.
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSections = 2048;
// The queueing loops hand these out in turn to 2,047 sections, so materials 0 to 46 get eleven
// sections each and the others ten.
constexpr int kMaterials = 200;

// Keeps state like the recording device, but draws only count, so the device's own cost stays small.
class CountingDevice : public platform::RecordingDevice {
public:
    platform::GfxResult SetRenderState(platform::RenderStateId state, uint32_t value) override
    {
        // Stored in the inherited state, unlike the transforms, streams and indices below, whose
        // values are dropped. The id is used directly as the array index.
        state_.renderStates[static_cast<uint32_t>(state)] = value;
        return platform::kGfxOk;
    }
    platform::GfxResult SetTransform(platform::TransformId, const platform::Matrix4&) override
    {
        return platform::kGfxOk;
    }
    platform::GfxResult SetStreamSource(uint32_t, platform::VertexBuffer*, uint32_t) override
    {
        return platform::kGfxOk;
    }
    platform::GfxResult SetIndices(platform::IndexBuffer*, uint32_t) override { return platform::kGfxOk; }
    platform::GfxResult SetVertexFormat(uint32_t) override { return platform::kGfxOk; }
    platform::GfxResult DrawIndexedPrimitive(platform::PrimitiveType, uint32_t, uint32_t, uint32_t,
                                             uint32_t) override
    {
        ++draws;
        return platform::kGfxOk;
    }
    platform::GfxResult DrawIndexedPrimitiveUP(platform::PrimitiveType, uint32_t, uint32_t, uint32_t,
                                               const void*, platform::Format, const void*, uint32_t) override
    {
        ++draws;
        return platform::kGfxOk;
    }

    uint64_t draws = 0;
};

// Shared by all sections; it has static storage, so the pointers they keep to it stay valid.
const uint16_t kTriangle[3] = {0, 1, 2};

// The scene of both queue benchmarks. Its constructor connects the device, installs the queue,
// builds and places the sections and opens the scene; the destructor closes the scene and removes
// the queue before any member is destroyed.
struct Frame {
    Frame()
    {
        core.SetDevice(&device);
        core.SetCamera(0, 0, 0, 0, 0, 1, 0, 1, 0);
        MeshRender::Install(&queue);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-500.0f, 500.0f);
        for (int i = 0; i < kSections; ++i) {
            MeshSection& section = sections.emplace_back();
            section.vertexFormat = VertexFormat::kUnlit;
            section.vertexCount = 3;
            section.indices = kTriangle;
            section.indexCount = 3;
            Matrix& matrix = transforms.emplace_back();
            matrix.SetIdentity();
            // Row 3 holds the translation. Only x and z vary, so the sections lie at scattered
            // distances from the camera at the origin; the fixed seed repeats the same layout in
            // every run.
            matrix.m[3][0] = place(random);
            matrix.m[3][2] = place(random);
        }
        // Placed once, as in a running game; the queue's buffer pass then only checks.
        for (MeshSection& section : sections)
            core.GetVertexBufferMap().PlaceSection(section);
        device.BeginScene();
    }
    ~Frame()
    {
        device.EndScene();
        MeshRender::Install(nullptr);
        // Released by hand while the core, the device and the memory they were placed with are all
        // still alive.
        sections.clear();
    }

    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CountingDevice device;
    RenderCore core;
    EngineMeshRender queue;
    Material materials[kMaterials];
    // Deques, because growing one at the end does not move its elements: the queue is given
    // pointers to these transforms and sections.
    std::deque<Matrix> transforms;
    std::deque<MeshSection> sections;
};

void BM_QueueAndFlushOpaque(benchmark::State& state)
{
    auto frame = std::make_unique<Frame>();
    for (auto _ : state) {
        // Neighbouring sections get different materials, for example 5 for section 205, so
        // sections that share one arrive 200 apart.
        for (int i = 0; i < kSections - 1; ++i)
            frame->queue.Queue(&frame->sections[size_t(i)], &frame->transforms[size_t(i)],
                               &frame->materials[i % kMaterials], nullptr);
        frame->queue.Flush();
    }
    // A rate counter inverted, that is elapsed seconds divided by sections queued: 1,000
    // iterations in 2.047 s would show one microsecond.
    state.counters["time_per_section"] =
        benchmark::Counter(double(state.iterations()) * (kSections - 1),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueAndFlushOpaque);

void BM_QueueAndFlushSorted(benchmark::State& state)
{
    auto frame = std::make_unique<Frame>();
    // Set before anything is queued, since this run ends each iteration with FlushSorted where the
    // opaque one calls Flush.
    for (Material& material : frame->materials)
        material.pipeline = Material::kAlphaSort;
    for (auto _ : state) {
        for (int i = 0; i < kSections - 1; ++i)
            frame->queue.Queue(&frame->sections[size_t(i)], &frame->transforms[size_t(i)],
                               &frame->materials[i % kMaterials], nullptr);
        frame->queue.FlushSorted();
    }
    state.counters["time_per_section"] =
        benchmark::Counter(double(state.iterations()) * (kSections - 1),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueAndFlushSorted);

// The translucent sort alone: the renderer's key sort, larger first, beside std::sort.
std::vector<MeshRenderEntry> Keys()
{
    std::vector<MeshRenderEntry> entries(kSections);
    // The fixed seed gives both sort benchmarks the same keys, so they order identical input.
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> key(0, 1 << 30);
    for (MeshRenderEntry& entry : entries)
        entry.sortKey = key(random);
    return entries;
}

void BM_KeySortEngine(benchmark::State& state)
{
    std::vector<MeshRenderEntry> entries = Keys();
    std::vector<MeshRenderEntry*> order(entries.size());
    for (auto _ : state) {
        // The pointers go back to their unsorted order each time; otherwise every iteration after
        // the first would sort a finished array. Both benchmarks pay for this refill.
        for (size_t i = 0; i < entries.size(); ++i)
            order[i] = &entries[i];
        EngineMeshRender::SortFarthestFirst(order.data(), int32_t(order.size()));
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_KeySortEngine);

void BM_KeySortStdSort(benchmark::State& state)
{
    std::vector<MeshRenderEntry> entries = Keys();
    std::vector<MeshRenderEntry*> order(entries.size());
    for (auto _ : state) {
        for (size_t i = 0; i < entries.size(); ++i)
            order[i] = &entries[i];
        // Descending by key, to match the larger-first order of the engine's sort. Only pointers
        // move, the entries stay where they are.
        std::sort(order.begin(), order.end(),
                  [](const MeshRenderEntry* a, const MeshRenderEntry* b) { return a->sortKey > b->sortKey; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_KeySortStdSort);

// Skinning: 32 instances of 2,000 two-bone vertices written into a buffer.
constexpr int kInstances = 32;
// Has to stay within 65,536, as the vertex numbers are stored in 16-bit indices.
constexpr int kVertices = 2000;

struct Skin : SkinOwner {
    const Matrix* GetSkinMatrices() const override { return bones; }
    int32_t GetSkinBoneCount() const override { return 2; }
    Matrix bones[2];
};

// One deformable section and its two bones, shared by the engine's skinning and the plain loop so
// that both read the same vertices. It installs its own buffer manager and puts the previous one
// back when destroyed.
struct SkinScene {
    SkinScene()
    {
        previous = VertexBufferManager::Install(&manager);
        bones.bones[0].SetIdentity();
        bones.bones[1].SetIdentity();
        // Bone 1 is shifted by one unit in y and bone 0 is the identity, so the blend weight shows
        // up in the resulting height.
        bones.bones[1].m[3][1] = 1.0f;
        // The cast is unchecked and relies on the format requested here being the deform one.
        auto* pool = static_cast<DeformVertexPool*>(VertexPool::Create(VertexFormat::kDeform));
        for (int i = 0; i < kVertices; ++i) {
            DeformVertex v{};
            v.x = float(i);
            v.y = float(i % 13);
            v.z = float(i % 7);
            v.nz = 1.0f;
            v.secondBone = 1;
            // Weights run from 0 to 0.9 and repeat every ten vertices. In the plain loop this is
            // the share of the first bone: vertex 3 has y = 3 and weight 0.3, so it ends at 0.3 *
            // 3 + 0.7 * 4 = 3.7.
            v.weight = float(i % 10) / 10.0f;
            pool->AddVertex(v);
        }
        section.vertexFormat = VertexFormat::kDeform;
        section.vertexCount = kVertices;
        // Called once all vertices are in; its result becomes the section's vertex size.
        section.vertexBytes = pool->Finalize(0, 0);
        section.vertexPool = pool;
        // Rounded down to whole triangles: 1,998 indices, so the last two vertices are in the
        // section but in no triangle.
        for (int i = 0; i < kVertices / 3 * 3; ++i)
            indices.push_back(uint16_t(i));
        // Points into the vector, which therefore must not grow after this.
        section.indices = indices.data();
        section.indexCount = int32_t(indices.size());
    }

    ~SkinScene() { VertexBufferManager::Install(previous); }

    MyMem memory{16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    VertexBufferManager* previous = nullptr;
    Skin bones;
    std::vector<uint16_t> indices;
    MeshSection section;
};

void BM_SkinTwoBones(benchmark::State& state)
{
    SkinScene scene;
    DynamicMeshUnlitVertex batch(nullptr);
    // Room for one instance. Every instance is written from the start again, so the output buffer
    // does not grow with the instance count.
    std::vector<UnlitVertex> out(kVertices);
    std::vector<uint16_t> outIndices(scene.indices.size());
    const DeformInstance instance{1, scene.bones.bones, &scene.section, kVertices, nullptr, &scene.bones};
    for (auto _ : state)
        for (int i = 0; i < kInstances; ++i) {
            // Both totals start from zero for each instance, so nothing carries over from the one
            // before.
            int32_t vertices = 0, indices = 0;
            batch.WriteInstance(instance, Vector3d{1, 2, 3}, 0, outIndices.data(), out.data(), vertices,
                                indices);
            benchmark::DoNotOptimize(out.data());
        }
    state.counters["vertices"] =
        benchmark::Counter(double(state.iterations()) * kInstances * kVertices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinTwoBones);

// The reference: the same vertices through two row-vector transforms and a blend, nothing else.
void BM_PlainTwoBoneLoop(benchmark::State& state)
{
    SkinScene scene;
    // The cast holds because SkinScene fills the section with deform vertices only.
    const auto* in = static_cast<const DeformVertex*>(scene.section.GetVertexData());
    std::vector<UnlitVertex> out(kVertices);
    const Matrix* b = scene.bones.bones;
    for (auto _ : state)
        for (int n = 0; n < kInstances; ++n) {
            for (int i = 0; i < kVertices; ++i) {
                const DeformVertex& v = in[i];
                float p[3];
                for (int c = 0; c < 3; ++c) {
                    // Row-vector product: the position times rows 0 to 2, plus the translation in
                    // row 3. The bones are fixed as 0 and 1 instead of being looked up per vertex,
                    // which fits the scene's data.
                    const float p0 =
                        v.x * b[0].m[0][c] + v.y * b[0].m[1][c] + v.z * b[0].m[2][c] + b[0].m[3][c];
                    const float p1 =
                        v.x * b[1].m[0][c] + v.y * b[1].m[1][c] + v.z * b[1].m[2][c] + b[1].m[3][c];
                    p[c] = v.weight * p0 + (1.0f - v.weight) * p1;
                }
                // Normals and texture coordinates are copied unchanged; neither bone rotates, so
                // the normals need no transform.
                out[size_t(i)] = {p[0], p[1], p[2], v.nx, v.ny, v.nz, v.u, v.v};
            }
            benchmark::DoNotOptimize(out.data());
        }
    state.counters["vertices"] =
        benchmark::Counter(double(state.iterations()) * kInstances * kVertices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainTwoBoneLoop);

// Sprite quads appended to one material's batch, flushed when it fills, beside copying 4 vertices and 6
// indices to memory.
void BM_SpriteQuads(benchmark::State& state)
{
    MyMem memory{16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CountingDevice device;
    auto core = std::make_unique<RenderCore>();
    core->SetDevice(&device);
    device.BeginScene();
    EngineSpritePipeline sprites;
    SpritePipeline* previous = SpritePipeline::Install(&sprites);
    Material material;
    const SpriteVertex quad[4] = {};
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            core->AppendQuad(&material, quad);
    // Sends the quads still waiting in the batch, outside the timed loop but while the pipeline is
    // installed and the scene is open.
    sprites.Flush();
    SpritePipeline::Install(previous);
    device.EndScene();
    state.counters["quads"] =
        benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpriteQuads);

void BM_QuadMemcpy(benchmark::State& state)
{
    std::vector<SpriteVertex> vertices(4096);
    std::vector<uint16_t> indices(6144);
    const SpriteVertex quad[4] = {};
    for (auto _ : state) {
        size_t n = 0;
        for (int i = 0; i < 1000; ++i) {
            // Keeps both buffers in range. The highest start let through is 4088, which fills
            // vertices up to 4091 and indices up to 6137.
            if (n + 4 > 4092)
                n = 0;
            std::memcpy(&vertices[n], quad, sizeof(quad));
            const uint16_t base = uint16_t(n);
            // Two triangles sharing the diagonal from corner 0 to corner 2. The casts are needed
            // because the sums are ints, which a braced list will not narrow.
            const uint16_t six[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                     base, uint16_t(base + 2), uint16_t(base + 3)};
            // Four vertices go with six indices: n = 8 is the third quad, so its indices start at
            // 12.
            std::memcpy(&indices[n / 4 * 6], six, sizeof(six));
            n += 4;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["quads"] =
        benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuadMemcpy);

} // namespace
