// Mesh build tools beside meshoptimizer and the standard library: stripifying 10,000 and 64,000 triangles
// beside meshopt_stripify, ranking 1,000,000 keys beside std::stable_sort, and welding 100,000 triangles
// per material beside meshopt_generateVertexRemap. Each of ours runs its reference after it in every
// iteration and reports "x_ref", its processor time over the reference's in the same iterations (the
// iteration time is both's); the stripifiers report the length of what they make.
#include "game_engine/mesh/RadixIndexSorter.h"
#include "game_engine/mesh/TriangleStripifier.h"
#include "game_engine/mesh/WeldedTriangleCollector.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {


// A closed torus of w x h cells cut along random diagonals, its triangles shuffled and each turned to a
// random first corner, as an exporter might hand them over.
std::vector<uint16_t> Torus(uint32_t w, uint32_t h)
{
    std::mt19937 random(w * 7919 + h);
    const auto vertex = [w, h](uint32_t x, uint32_t y) { return static_cast<uint16_t>((y % h) * w + x % w); };
    std::vector<std::array<uint16_t, 3>> triangles;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint16_t a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1),
                           d = vertex(x, y + 1);
            if (random() & 1) {
                triangles.push_back({a, b, c});
                triangles.push_back({a, c, d});
            } else {
                triangles.push_back({a, b, d});
                triangles.push_back({b, c, d});
            }
        }
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint16_t> list;
    for (auto t : triangles) {
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
        list.insert(list.end(), t.begin(), t.end());
    }
    return list;
}

const std::vector<uint16_t>& Mesh(int64_t triangles)
{
    static std::map<int64_t, std::vector<uint16_t>> meshes;
    std::vector<uint16_t>& mesh = meshes[triangles];
    if (mesh.empty())
        mesh = triangles == 10000 ? Torus(100, 50) : Torus(200, 160);
    return mesh;
}

// Seconds of the calling thread's processor time that run takes.
template <class Run> double ThreadSecondsOf(Run run)
{
    const double start = bench_support::ThreadSeconds();
    run();
    return bench_support::ThreadSeconds() - start;
}

size_t MeshoptStripify(const std::vector<uint32_t>& list, std::vector<uint32_t>& strip)
{
    const size_t vertexCount = *std::max_element(list.begin(), list.end()) + 1;
    return meshopt_stripify(strip.data(), list.data(), list.size(), vertexCount, 0);
}

void BM_BuildTriangleStrip(benchmark::State& state)
{
    const std::vector<uint16_t>& mesh = Mesh(state.range(0));
    const std::vector<uint32_t> wide(mesh.begin(), mesh.end());
    std::vector<uint32_t> reference(meshopt_stripifyBound(wide.size()));
    std::vector<uint16_t> strip;
    double seconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        strip.clear();
        seconds += ThreadSecondsOf([&] { BuildTriangleStrip(mesh, strip); });
        benchmark::DoNotOptimize(strip.data());
        referenceSeconds += ThreadSecondsOf([&] { MeshoptStripify(wide, reference); });
    }
    state.counters["indices"] = double(strip.size());
    state.counters["x_ref"] = referenceSeconds > 0 ? seconds / referenceSeconds : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_BuildTriangleStrip)->Arg(10000)->Arg(64000)->Unit(benchmark::kMillisecond);

// The reference: meshoptimizer's stripifier, joining with degenerate triangles as ours does.
void BM_MeshoptStripify(benchmark::State& state)
{
    const std::vector<uint16_t>& mesh = Mesh(state.range(0));
    const std::vector<uint32_t> wide(mesh.begin(), mesh.end());
    std::vector<uint32_t> strip(meshopt_stripifyBound(wide.size()));
    size_t length = 0;
    for (auto _ : state) {
        length = MeshoptStripify(wide, strip);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["indices"] = double(length);
}
BENCHMARK(BM_MeshoptStripify)->Arg(10000)->Arg(64000)->Unit(benchmark::kMillisecond);

constexpr uint32_t kKeys = 1000000;

const std::vector<uint32_t>& Keys()
{
    static const std::vector<uint32_t> keys = [] {
        std::mt19937 random(3);
        std::vector<uint32_t> values(kKeys);
        for (uint32_t& v : values)
            v = random();
        return values;
    }();
    return keys;
}

std::vector<uint32_t> StableSortRanks(const std::vector<uint32_t>& keys)
{
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    return order;
}

void BM_RadixIndexSorter(benchmark::State& state)
{
    const std::vector<uint32_t>& keys = Keys();
    double seconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        seconds += ThreadSecondsOf([&] {
            RadixIndexSorter sorter; // a fresh one: a second sort of the same keys would return at once
            benchmark::DoNotOptimize(sorter.Sort(keys.data(), kKeys, false).GetRanks());
        });
        referenceSeconds += ThreadSecondsOf([&] { benchmark::DoNotOptimize(StableSortRanks(keys)); });
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    state.counters["x_ref"] = referenceSeconds > 0 ? seconds / referenceSeconds : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_RadixIndexSorter)->Unit(benchmark::kMillisecond);

// The reference: indices ordered by key with std::stable_sort.
void BM_StableSortRanks(benchmark::State& state)
{
    const std::vector<uint32_t>& keys = Keys();
    for (auto _ : state)
        benchmark::DoNotOptimize(StableSortRanks(keys));
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StableSortRanks)->Unit(benchmark::kMillisecond);

// 100,000 triangles of a 250 x 200 grid with texture coordinates, as three corners each: about 50,000
// distinct vertices.
const std::vector<WeldedVertex>& Corners()
{
    static const std::vector<WeldedVertex> corners = [] {
        std::vector<WeldedVertex> out;
        const auto at = [](int x, int y) {
            return WeldedVertex{x * 2.0f,  y * 2.0f, float((x * 7 + y * 3) % 5), x / 250.0f, y / 200.0f,
                                x / 25.0f, y / 20.0f};
        };
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 250; ++x)
                for (const WeldedVertex& v :
                     {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
                    out.push_back(v);
        return out;
    }();
    return corners;
}

void MeshoptWeld(const std::vector<WeldedVertex>& corners, std::vector<uint32_t>& remap)
{
    benchmark::DoNotOptimize(meshopt_generateVertexRemap(
        remap.data(), nullptr, corners.size(), corners.data(), corners.size(), sizeof(WeldedVertex)));
}

void BM_WeldedTriangleCollector(benchmark::State& state)
{
    const std::vector<WeldedVertex>& corners = Corners();
    std::vector<uint32_t> remap(corners.size());
    const InternedName material("terrain");
    double seconds = 0, referenceSeconds = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        seconds += ThreadSecondsOf([&] {
            WeldedTriangleCollector collector;
            for (size_t k = 0; k < corners.size(); k += 3)
                collector.AddTriangle(material, corners[k], corners[k + 1], corners[k + 2]);
            vertices = collector.FindList(material)->GetVertices().size();
        });
        referenceSeconds += ThreadSecondsOf([&] { MeshoptWeld(corners, remap); });
    }
    state.SetItemsProcessed(state.iterations() * int64_t(corners.size() / 3));
    state.counters["vertices"] = double(vertices);
    state.counters["x_ref"] = referenceSeconds > 0 ? seconds / referenceSeconds : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_WeldedTriangleCollector)->Unit(benchmark::kMillisecond);

// The reference: meshoptimizer's vertex remap over the same corners (exact byte matches).
void BM_MeshoptGenerateVertexRemap(benchmark::State& state)
{
    const std::vector<WeldedVertex>& corners = Corners();
    std::vector<uint32_t> remap(corners.size());
    for (auto _ : state)
        MeshoptWeld(corners, remap);
    state.SetItemsProcessed(state.iterations() * int64_t(corners.size() / 3));
}
BENCHMARK(BM_MeshoptGenerateVertexRemap)->Unit(benchmark::kMillisecond);

} // namespace
