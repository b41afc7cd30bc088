// Box, segment and vertical queries of the mesh BSP over terrain meshes of 1,000 to 100,000 triangles, each
// beside a brute-force loop over the same triangles. Every tree benchmark also times the loop on the same
// queries and reports it (brute_us) with the speed-up (speedup_over_brute = loop time / tree time).
#include "../tests/game_engine/SyntheticMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "support/BenchMain.h"
#include "utils/ChunkWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times three kinds of query on a mesh tree against plain loops over the same triangles. Terrain
// builds a wavy height field, feeds each triangle to both the tree's mesh and an array, and draws
// a fixed set of queries. Compare fetches the terrain for the requested size, times the loop on a
// sample of those queries, then runs the tree under the benchmark and reports the ratio. Each
// benchmark supplies just two lambdas, one for each side, which take the terrain and a query
// number.
constexpr float kCell = 4.0f;
constexpr int kQueries = 256;

using Triangle = std::array<Vector3d, 3>;

// The two waves add up to at most 15 in either direction, so the surface stays between -15 and 15.
// The query boxes (z from -20 to 20) and segments (z from 40 to -40) rely on this to span its full
// height.
float Height(float x, float y)
{
    return 12.0f * std::sin(x / 37.0f) * std::cos(y / 23.0f) + 3.0f * std::sin((x + y) / 7.0f);
}

// A height field of about count triangles, two to a 4-unit cell, with its tree and the same triangles in a
// plain array; the queries are drawn once over the field.
struct Terrain {
    explicit Terrain(int count) : mesh("terrain")
    {
        // Rounding down makes the field a little smaller than asked: 1000 gives a side of 22 and
        // 968 triangles, and 100000 gives 223 and 99,458.
        const int side = static_cast<int>(std::sqrt(count / 2.0));
        extent = side * kCell;
        int index = 0;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                // Corners are computed from whole grid indices, so neighbouring cells get exactly
                // the same vertices and the surface has no cracks.
                const auto corner = [](int a, int b) {
                    const float x = a * kCell, y = b * kCell;
                    return Vector3d{x, y, Height(x, y)};
                };
                const Vector3d p00 = corner(i, j), p10 = corner(i + 1, j), p01 = corner(i, j + 1),
                               p11 = corner(i + 1, j + 1);
                // Both triangles share the diagonal from p00 to p11 and run counter-clockwise seen
                // from above.
                for (const Triangle& t : {Triangle{p00, p10, p11}, Triangle{p00, p11, p01}}) {
                    // The second argument goes up by one after every 20,000 triangles, reaching 4
                    // in the largest field.
                    mesh.AddTriangle(0, index++ / 20000, t[0], t[1], t[2]);
                    triangles.push_back(t);
                }
            }
        ChunkWriter writer;
        // Build needs a writer, but the benchmark queries the tree in memory, so the written bytes
        // go to the null device.
        writer.Open("/dev/null", true);
        tree = std::make_unique<MeshSystemAABB>(mesh);
        tree->Build(writer);
        writer.Close();

        // Seeding with the count gives each size its own queries, the same in every run.
        std::mt19937 random(static_cast<uint32_t>(count));
        std::uniform_real_distribution<float> across(0.0f, extent);
        std::uniform_real_distribution<float> slant(-40.0f, 40.0f);
        for (int q = 0; q < kQueries; ++q) {
            const float x = across(random), y = across(random);
            AABB box;
            box.minimum.Set(x, y, -20.0f);
            // Boxes may reach 16 units past the edge of the field, and the slanted segments up to
            // 40, so some queries lie partly over empty ground.
            box.maximum.Set(x + 16.0f, y + 16.0f, 20.0f);
            boxes.push_back(box);
            starts.push_back({x, y, 40.0f});
            ends.push_back({x + slant(random), y + slant(random), -40.0f});
            points.push_back({across(random), across(random), 0.0f});
        }
    }

    testmesh::SyntheticMeshSystem mesh;
    std::unique_ptr<MeshSystemAABB> tree;
    std::vector<Triangle> triangles;
    float extent = 0.0f;
    std::vector<AABB> boxes;
    std::vector<Vector3d> starts, ends, points;
};

// The terrain of one benchmark, with the engine memory its tree is built in.
struct TerrainStage {
    explicit TerrainStage(int count) : terrain(count) {}
    // Must stay ahead of terrain: members are constructed in order of declaration and destroyed in
    // reverse, so the memory is there before the tree is built and until it is gone.
    MyMem memory{64 << 20};
    Terrain terrain;
};

Terrain& TerrainOf(int count)
{
    static bench_support::PerBenchmark<TerrainStage> stage;
    return stage.Get(count).terrain;
}

class CountingReceiver final : public GeometryCallback {
public:
    void OnTriangle(EngineHandle*, const Vector3d&, const Vector3d&, const Vector3d&) override { ++count; }
    int64_t count = 0;
};

// The loops: every triangle tested with the same rules as the tree's faces.
int BruteBox(const Terrain& terrain, const AABB& box)
{
    // Compares bounding boxes only, so a triangle counts when its bounds overlap the box, even if
    // its surface misses it.
    int found = 0;
    for (const Triangle& t : terrain.triangles) {
        AABB bounds;
        bounds.SetEmpty();
        bounds.Grow(t[0]);
        bounds.Grow(t[1]);
        bounds.Grow(t[2]);
        found += bounds.Overlaps(box);
    }
    return found;
}

// Tests a point against a triangle seen from above. Each value tells on which side of an edge the
// point lies, and three matching signs mean inside, whichever way the corners run. Zero fits both
// cases, so a point on a shared edge is in both triangles. For corners (0,0), (4,0), (4,4), the
// point (3,1) gives 4, 4, 8 and is inside, while (1,3) gives 12, 12, -8 and is not.
bool InsideXY(float x, float y, const Triangle& t)
{
    const auto side = [&](const Vector3d& a, const Vector3d& b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const float s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

float BruteSegment(const Terrain& terrain, const Vector3d& start, const Vector3d& end)
{
    float nearest = 1e9f;
    const Vector3d e = end - start;
    for (const Triangle& t : terrain.triangles) {
        const Vector3d n = Cross(t[1] - t[0], t[2] - t[1]);
        const float d0 = Dot(n, start - t[0]);
        const float d1 = Dot(n, end - t[0]);
        // Skips triangles whose plane the segment does not cross. Past this point one value is
        // above zero and the other is not, so d0 - d1 cannot be zero below.
        if ((d0 > 0.0f) == (d1 > 0.0f))
            continue;
        // The normal's length cancels out in the ratio, so it need not be normalized: d0 = 3 and
        // d1 = -1 put the hit at 3/4 of the way.
        const Vector3d hit = start + e.Scaled(d0 / (d0 - d1));
        if (InsideXY(hit.x, hit.y, t))
            nearest = std::min(nearest, start.DistanceSquared(hit));
    }
    // The result is a squared distance. It is 1e9 when nothing was hit, far above the 9600 that
    // the longest query segment can reach.
    return nearest;
}

// Stops at the first triangle that contains the point, so its time depends on where in the array
// that triangle lies.
bool BruteVertical(const Terrain& terrain, float x, float y)
{
    for (const Triangle& t : terrain.triangles)
        if (InsideXY(x, y, t))
            return true;
    return false;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times the loop over a sample of the queries, runs the tree's queries under the benchmark, and reports both.
template <class Tree, class Brute> void Compare(benchmark::State& state, Tree treeQuery, Brute bruteQuery)
{
    Terrain& terrain = TerrainOf(static_cast<int>(state.range(0)));
    // The loop's cost grows with the triangle count, so the largest field is sampled with 16
    // queries and the smaller ones with 64. They are the first of the queries the tree also runs.
    const int samples = terrain.triangles.size() > 50000 ? 16 : 64;
    auto since = std::chrono::steady_clock::now();
    for (int q = 0; q < samples; ++q)
        bruteQuery(terrain, q);
    const double bruteSeconds = Seconds(since) / samples;

    int q = 0;
    int64_t queries = 0;
    since = std::chrono::steady_clock::now();
    for (auto _ : state) {
        treeQuery(terrain, q);
        // Starts again after the 256 prepared queries, however many iterations the library asks
        // for.
        q = (q + 1) % kQueries;
        ++queries;
    }
    // The lower bound of 1 prevents a division by zero if the loop body never ran.
    const double treeSeconds = Seconds(since) / static_cast<double>(std::max<int64_t>(queries, 1));
    state.counters["brute_us"] = bruteSeconds * 1e6;
    state.counters["speedup_over_brute"] = bruteSeconds / treeSeconds;
}

void BM_MeshBspBoxQuery(benchmark::State& state)
{
    Compare(
        state,
        [](Terrain& t, int q) {
            CountingReceiver receiver;
            t.tree->BoxQuery(t.boxes[static_cast<size_t>(q)], receiver, nullptr, nullptr, 0);
            benchmark::DoNotOptimize(receiver.count);
        },
        [](Terrain& t, int q) { benchmark::DoNotOptimize(BruteBox(t, t.boxes[static_cast<size_t>(q)])); });
}

void BM_MeshBspSegmentQuery(benchmark::State& state)
{
    Compare(
        state,
        [](Terrain& t, int q) {
            // A new task for each query, so no best distance carries over from the one before.
            RaytraceTask task;
            const Vector3d& start = t.starts[static_cast<size_t>(q)];
            const Vector3d& end = t.ends[static_cast<size_t>(q)];
            task.Begin(start, end, 0);
            t.tree->SegmentQuery(task, start, end, nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(task.bestDistanceSquared);
        },
        [](Terrain& t, int q) {
            benchmark::DoNotOptimize(
                BruteSegment(t, t.starts[static_cast<size_t>(q)], t.ends[static_cast<size_t>(q)]));
        });
}

void BM_MeshBspVerticalQuery(benchmark::State& state)
{
    Compare(
        state,
        [](Terrain& t, int q) {
            Vector3d corners[3];
            const Vector3d& p = t.points[static_cast<size_t>(q)];
            benchmark::DoNotOptimize(t.tree->VerticalQuery(p.x, p.y, corners));
        },
        [](Terrain& t, int q) {
            const Vector3d& p = t.points[static_cast<size_t>(q)];
            benchmark::DoNotOptimize(BruteVertical(t, p.x, p.y));
        });
}

// The arguments are the triangle counts asked for; Terrain rounds them down to 968, 9,800 and
// 99,458.
BENCHMARK(BM_MeshBspBoxQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshBspSegmentQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshBspVerticalQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
