// A collision zone gathering through the universe's walk from a triangulated ground placed in the objects
// quadtree, then answering a ground height and a sphere-contact query, beside a brute-force scan of every
// world triangle for the same two answers; speedup_over_brute is the scan's time over the zone's.
#include "../tests/game_engine/WorldTestKit.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr float kSide = 1000.0f; // the ground spans (0, 0) to (kSide, kSide) around its placement
constexpr int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};
constexpr int32_t kObjectsOnly = Universe::kGatherObjects | Universe::kNoGenericTerrain;

// A gently waved ground of about count triangles.
void BuildGround(worldtest::PlacedMeshSystem& ground, int64_t count)
{
    // Each cell yields two triangles, so the side is the square root of half the count, cut to a
    // whole number: 1000 gives 22 cells a side and 968 triangles.
    const int cells = static_cast<int>(std::sqrt(static_cast<double>(count) / 2.0));
    const float size = kSide / static_cast<float>(cells);
    const auto height = [](float x, float y) { return 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.05f); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const float x0 = i * size, y0 = j * size, x1 = x0 + size, y1 = y0 + size;
            const Vector3d a{x0, y0, height(x0, y0)}, b{x1, y0, height(x1, y0)};
            const Vector3d c{x1, y1, height(x1, y1)}, d{x0, y1, height(x0, y1)};
            // Both triangles run counter-clockwise seen from above, so their normals point up,
            // which BruteForce requires before it takes a height from one.
            ground.AddTriangle(a, b, c);
            ground.AddTriangle(a, c, d);
        }
    ground.Build();
}

// The same two answers from every triangle of the ground, in world space.
float BruteForce(const std::vector<std::array<Vector3d, 3>>& triangles, const Vector3d& p, float radius,
                 int32_t& contacts)
{
    float best = 1e9f, ground = 0.0f;
    contacts = 0;
    for (const auto& t : triangles) {
        const Vector3d n = Cross(t[1] - t[0], t[2] - t[1]).Normalized();
        // With this offset Dot(n, x) + d is zero on the triangle's plane and the signed distance
        // from it elsewhere.
        const float d = -Dot(n, t[2]);
        if (std::fabs(Dot(n, p) + d) < radius)
            ++contacts;
        // Steep and downward faces give no ground. The negated comparison also drops a NaN normal,
        // and past it n.z is large enough to divide by.
        if (!(n.z > 0.05f))
            continue;
        int crossings = 0;
        for (int e = 0; e < 3; ++e) {
            const Vector3d& a = t[e];
            const Vector3d& b = t[(e + 1) % 3];
            // Even-odd test in the xy plane, counting edges to the right of p. Each edge is
            // half-open in y, so a corner shared by two edges is not counted twice, and a level
            // edge matches neither case, which keeps the division below from meeting zero.
            if (((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) &&
                a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x)
                ++crossings;
        }
        if (!(crossings & 1))
            continue;
        const float h = -(n.x * p.x + n.y * p.y + d) / n.z;
        // The height closest to p.z wins, above or below it; if no triangle covers p, the result
        // stays 0.
        if (std::fabs(h - p.z) < best) {
            best = std::fabs(h - p.z);
            ground = h;
        }
    }
    return ground;
}

void BM_ZoneBesideBruteForce(benchmark::State& state)
{
    // Declared first and so destroyed last, after the meshes and the universe; the quadtree is
    // taken from it and handed back at the end.
    MyMem memory{256 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    worldtest::MeshDirectory meshes;
    worldtest::PlacedMeshSystem& ground = meshes.Add("ground");
    BuildGround(ground, state.range(0));
    Universe universe;
    QuadTree* objects = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
    objects->AddQuadTree(InternedName("ground"), 1, {100, 100, 0}, kUnitScale, kNoRotation);
    universe.SetStructures(nullptr, nullptr, objects->GetHandle(), nullptr);
    std::vector<std::array<Vector3d, 3>> world;
    // Each triangle is copied and moved by the placement's offset. Unit scale and no rotation make
    // that shift the whole transform.
    for (auto t : ground.mesh.Triangles()) {
        for (Vector3d& corner : t)
            corner = corner + Vector3d{100, 100, 0};
        world.push_back(t);
    }
    CollisionZone* zone = CollisionZone::Create();
    zone->SetState(kObjectsOnly);
    zone->SetAcquireRegion({-8, -8, -8}, {8, 8, 8}, 4.0f, 4.0f);
    std::mt19937 random(7);
    // The placed ground runs from 100 to 1100, so points stay 50 units inside its edges, well
    // beyond the 8 units of the acquire region.
    std::uniform_real_distribution<float> where(150.0f, 1050.0f);

    double zoneSeconds = 0.0, bruteSeconds = 0.0;
    int64_t queries = 0;
    for (auto _ : state) {
        const Vector3d p{where(random), where(random), 0.5f};
        auto start = std::chrono::steady_clock::now();
        // The gathering lies inside the zone's timed span, so its time covers a fresh acquire for
        // every point as well as the two queries.
        zone->ReAcquire(p);
        int32_t count = 0;
        benchmark::DoNotOptimize(zone->GetGroundZ(p));
        benchmark::DoNotOptimize(zone->GetSphereContactList(p, 1.0f, count));
        auto middle = std::chrono::steady_clock::now();
        int32_t bruteCount = 0;
        benchmark::DoNotOptimize(BruteForce(world, p, 1.0f, bruteCount));
        auto end = std::chrono::steady_clock::now();
        zoneSeconds += std::chrono::duration<double>(middle - start).count();
        bruteSeconds += std::chrono::duration<double>(end - middle).count();
        ++queries;
    }
    state.counters["triangles"] = static_cast<double>(world.size());
    state.counters["zone_us"] = zoneSeconds / static_cast<double>(queries) * 1e6;
    state.counters["scan_us"] = bruteSeconds / static_cast<double>(queries) * 1e6;
    state.counters["speedup_over_brute"] = zoneSeconds > 0.0 ? bruteSeconds / zoneSeconds : 0.0;
    // The universe lets go of the tree's handle before the tree itself is deleted.
    CollisionZone::Destroy(zone);
    CollisionZone::ReleaseScratch();
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    memory.Delete(objects);
}
BENCHMARK(BM_ZoneBesideBruteForce)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
