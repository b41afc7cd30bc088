// Box and ray queries of the world quadtree over 1,000 to 20,000 placed objects (within the 23,000 leaves of
// the memory manager's pool), and the universe's ground height over them, each beside a brute-force scan of
// the same objects that hands the same objects to the same mesh queries. Every benchmark also times the scan
// on the same queries and reports it (brute_us) with the speed-up (speedup_over_brute = scan time / tree
// time).
#include "../tests/game_engine/WorldTestKit.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/ClipBox.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/QuadTreeNode.h"
#include "game_engine/spatial/Universe.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kQueries = 256;
constexpr float kWorld = 8192.0f;

// The engine memory of the running benchmark; made before its scene, so it ends after it.
MyMem& Memory()
{
    static bench_support::PerBenchmark<MyMem> memory;
    return memory.Get(64 << 20, MyMem::PoolCapacities{0, 0, 0, 0, 23000, 28000, 0, 0, 0});
}

// count rocks (a 6-unit block of 12 triangles, turned and scaled at random) placed in 80 clusters over the
// world, as map objects stand around bases, in the objects quadtree of depth 8; a terrain quadtree of depth
// 5 holds a 64-unit ground tile under every cluster. The queries are drawn once.
struct Scene {
    explicit Scene(int newCount) : count(newCount)
    {
        Memory();
        worldtest::PlacedMeshSystem& rock = meshes.Add("rock");
        const float s = 6.0f;
        const Vector3d c[8] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                               {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& f : faces)
            rock.AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
        rock.Build();
        worldtest::PlacedMeshSystem& ground = meshes.Add("ground");
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                ground.AddSquare(i * 8.0f, j * 8.0f, i * 8.0f + 8.0f, j * 8.0f + 8.0f, 0.0f);
        ground.Build();

        objects = std::make_unique<QuadTree>(0.0f, 0.0f, kWorld, kWorld, 8);
        terrain = std::make_unique<QuadTree>(0.0f, 0.0f, kWorld, kWorld, 5);
        std::mt19937 random(static_cast<uint32_t>(count));
        std::uniform_real_distribution<float> across(400.0f, kWorld - 400.0f);
        std::normal_distribution<float> spread(0.0f, 90.0f);
        std::uniform_int_distribution<int> turn(0, 16383);
        std::uniform_real_distribution<float> size(0.5f, 2.0f);
        std::vector<Vector3d> clusters;
        for (int k = 0; k < 80; ++k) {
            clusters.push_back(
                {std::floor(across(random) / 64.0f) * 64.0f, std::floor(across(random) / 64.0f) * 64.0f, 0});
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    terrain->AddQuadTree(InternedName("ground"), k * 25 + (dx + 2) * 5 + dy + 3,
                                         clusters.back() + Vector3d{dx * 64.0f, dy * 64.0f, 0},
                                         worldtest::kUnitScale, worldtest::kNoRotation);
        }
        for (int i = 0; i < count; ++i) {
            const Vector3d& centre = clusters[static_cast<size_t>(i) % clusters.size()];
            const float scale = size(random);
            const int32_t rotation[3] = {0, 0, turn(random)};
            objects->AddQuadTree(InternedName("rock"), i + 1,
                                 centre + Vector3d{spread(random), spread(random), 0}, {scale, scale, scale},
                                 rotation);
        }
        for (int q = 0; q < kQueries; ++q) {
            const Vector3d& centre = clusters[static_cast<size_t>(q) % clusters.size()];
            const Vector3d p = centre + Vector3d{spread(random), spread(random), 0};
            boxes.push_back({{p.x - 16, p.y - 16, -10}, {p.x + 16, p.y + 16, 20}});
            starts.push_back(p + Vector3d{0, 0, 3});
            const float heading = turn(random) * (6.2831853f / 16384.0f);
            ends.push_back(p + Vector3d{150.0f * std::cos(heading), 150.0f * std::sin(heading), 2});
            points.push_back(p + Vector3d{0, 0, 4});
        }
        universe.SetStructures(nullptr, terrain->GetHandle(), objects->GetHandle(), nullptr);
    }

    int count;
    worldtest::MeshDirectory meshes;
    Universe universe;
    std::unique_ptr<QuadTree> objects;
    std::unique_ptr<QuadTree> terrain;
    std::vector<AABB> boxes;
    std::vector<Vector3d> starts, ends, points;
};

// One scene at a time (the largest alone fills most of the leaf pool), in the memory made before it.
Scene& SceneOf(int count)
{
    Memory();
    EngineSinTable::Build();
    static bench_support::PerBenchmark<Scene> scene;
    return scene.Get(count);
}

class CountingReceiver final : public GeometryCallback {
public:
    CountingReceiver() { primitiveLimit = 1 << 30; }
    void OnTriangle(EngineHandle*, const Vector3d&, const Vector3d&, const Vector3d&) override { ++count; }
    int64_t count = 0;
};

// The scans: every leaf of the tree tested in turn, the ones that may be met handed to their mesh system.
void BruteBox(QuadTree& tree, const AABB& box, GeometryCallback& receiver)
{
    for (LeafNode* leaf : tree.GetLeaves())
        if (leaf->worldBox.Overlaps(box))
            leaf->meshSystem->QueryBox(box, receiver, 0, leaf->GetPlacement());
}

void BruteRay(QuadTree& tree, RaytraceTask& task)
{
    for (LeafNode* leaf : tree.GetLeaves()) {
        const ClipBox clip(leaf->worldBox.minimum, leaf->worldBox.maximum);
        Vector3d a, b;
        if (clip.ClipSegment(task.start, task.end, a, b, true) == ClipBox::kRejected)
            continue;
        const int32_t hits = task.hitCount;
        leaf->meshSystem->QuerySegment(task, leaf->GetPlacement());
        if (task.hitCount != hits)
            task.hitLeaf = leaf->id;
    }
}

// The ground height with every leaf of both trees scanned, by the same selection as the universe's.
class GroundCollector final : public GeometryCallback {
public:
    void OnTriangle(EngineHandle*, const Vector3d& a, const Vector3d& b, const Vector3d& c) override
    {
        Vector3d n = Cross(b - a, c - b);
        const float length = n.Length();
        if (length < 1e-6f)
            return;
        n = n.Scaled(1.0f / length);
        if (n.z < 0.1f || !InsideXY(a, b, c))
            return;
        const float h = (n.x * x + n.y * y - Dot(n, c)) * (-1.0f / n.z);
        if (std::fabs(h - z) < best) {
            best = std::fabs(h - z);
            height = h;
        }
    }
    bool InsideXY(const Vector3d& a, const Vector3d& b, const Vector3d& c) const
    {
        const auto side = [this](const Vector3d& p, const Vector3d& q) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    }
    float x = 0, y = 0, z = 0, best = 1e9f, height = 0;
};

float BruteGround(Scene& scene, const Vector3d& p)
{
    GroundCollector collector;
    collector.x = p.x;
    collector.y = p.y;
    collector.z = p.z;
    const AABB box{{p.x - 1, p.y - 1, p.z - 1000}, {p.x + 1, p.y + 1, p.z + 1000}};
    BruteBox(*scene.objects, box, collector);
    BruteBox(*scene.terrain, box, collector);
    return collector.height;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times the scan over the queries, runs the tree's queries under the benchmark, and reports both.
template <class Tree, class Brute> void Compare(benchmark::State& state, Tree treeQuery, Brute bruteQuery)
{
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    auto since = std::chrono::steady_clock::now();
    for (int q = 0; q < kQueries; ++q)
        bruteQuery(scene, q);
    const double bruteSeconds = Seconds(since) / kQueries;

    int q = 0;
    int64_t queries = 0;
    since = std::chrono::steady_clock::now();
    for (auto _ : state) {
        treeQuery(scene, q);
        q = (q + 1) % kQueries;
        ++queries;
    }
    const double treeSeconds = Seconds(since) / static_cast<double>(std::max<int64_t>(queries, 1));
    state.counters["brute_us"] = bruteSeconds * 1e6;
    state.counters["speedup_over_brute"] = bruteSeconds / treeSeconds;
    state.counters["nodes"] = Memory().GetPools().Get<QuadTreeNode>().GetInUse();
}

void BM_QuadTreeBoxQuery(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int q) {
            CountingReceiver receiver;
            s.objects->GetMeshCallbacks(s.boxes[static_cast<size_t>(q)], receiver, 0);
            benchmark::DoNotOptimize(receiver.count);
        },
        [](Scene& s, int q) {
            CountingReceiver receiver;
            BruteBox(*s.objects, s.boxes[static_cast<size_t>(q)], receiver);
            benchmark::DoNotOptimize(receiver.count);
        });
}

void BM_QuadTreeRayQuery(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int q) {
            RaytraceTask task;
            task.Begin(s.starts[static_cast<size_t>(q)], s.ends[static_cast<size_t>(q)], kRaytraceObjects);
            s.objects->RayQuery(task);
            benchmark::DoNotOptimize(task.hitLeaf);
        },
        [](Scene& s, int q) {
            RaytraceTask task;
            task.Begin(s.starts[static_cast<size_t>(q)], s.ends[static_cast<size_t>(q)], kRaytraceObjects);
            BruteRay(*s.objects, task);
            benchmark::DoNotOptimize(task.hitLeaf);
        });
}

void BM_UniverseGroundHeight(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int q) {
            benchmark::DoNotOptimize(s.universe.GetGroundHeight(s.points[static_cast<size_t>(q)]));
        },
        [](Scene& s, int q) { benchmark::DoNotOptimize(BruteGround(s, s.points[static_cast<size_t>(q)])); });
}

BENCHMARK(BM_QuadTreeBoxQuery)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadTreeRayQuery)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UniverseGroundHeight)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
