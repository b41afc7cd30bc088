// Ray tests against mesh triangles: Triangle::IntersectRay over random triangles and rays, and
// Mesh::RayTestDeformed over a 5,000-triangle deformed mesh, each beside a bare Moeller-Trumbore loop over
// the same corners (no vertex fetch, no bone transform, no hit record).
#include "../tests/game_engine/CollisionTestKit.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Triangle.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "support/BenchMain.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times two ray tests against a minimal loop that does the same geometry. The first pair of
// benchmarks shares one cached set of random triangles and rays; the second pair shares the ray
// sequence from RayAt and the triangles of a DeformedMesh, whose constructor builds the mesh and
// then reads its corners back for the bare loop. Item counts are triangles in all four, so the
// rates within a pair compare directly. Hits are summed and handed to DoNotOptimize so that the
// results count as used.
constexpr int kCases = 4096;
constexpr int kDeformedTriangles = 5000;

struct RayCase {
    Vector3d a, b, c, origin, direction;
};

// Triangles in a 10-unit cube and rays from above it, pointing up (the side the test accepts is t < 0).
const std::vector<RayCase>& Cases()
{
    // Built on the first call from a fixed seed, so both benchmarks that use it time identical
    // input.
    static const std::vector<RayCase> cases = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 10.0f);
        std::vector<RayCase> all(kCases);
        for (RayCase& c : all) {
            c.a = {unit(random), unit(random), unit(random)};
            c.b = {unit(random), unit(random), unit(random)};
            c.c = {unit(random), unit(random), unit(random)};
            c.origin = {unit(random), unit(random), 20.0f};
            // The z part is 20 before normalizing and x and y stay within 5 of zero, so the
            // direction always climbs. Triangles lie at z 0 to 10 and origins at z 20, which puts
            // a crossing at negative t.
            c.direction = Vector3d{unit(random) - 5.0f, unit(random) - 5.0f, 20.0f}.Normalized();
        }
        return all;
    }();
    return cases;
}

// The reference: the textbook test with the same accepted side, nothing else.
bool BareIntersect(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& origin,
                   const Vector3d& direction, float& t)
{
    // Moeller-Trumbore: p is direction x e2, q is s x e1, and u and v are the weights of b and c
    // at the crossing.
    const Vector3d e1 = b - a, e2 = c - a;
    const Vector3d p{direction.y * e2.z - direction.z * e2.y, direction.z * e2.x - direction.x * e2.z,
                     direction.x * e2.y - direction.y * e2.x};
    const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    // A determinant near zero means a ray almost parallel to the plane or a degenerate triangle;
    // leaving here also keeps the division below finite. Either sign passes, so both faces can be
    // hit.
    if (det > -1e-7f && det < 1e-7f)
        return false;
    const float inverse = 1.0f / det;
    const Vector3d s = origin - a;
    const float u = (s.x * p.x + s.y * p.y + s.z * p.z) * inverse;
    // The bounds are strict, so a crossing exactly on an edge or corner is a miss.
    if (u <= 0.0f || u >= 1.0f)
        return false;
    const Vector3d q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
    const float v = (direction.x * q.x + direction.y * q.y + direction.z * q.z) * inverse;
    if (v <= 0.0f || u + v >= 1.0f)
        return false;
    t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inverse;
    return t < 0.0f;
}

void BM_TriangleIntersectRay(benchmark::State& state)
{
    const std::vector<RayCase>& cases = Cases();
    int hits = 0;
    for (auto _ : state)
        for (const RayCase& c : cases) {
            Vector3d hit;
            hits += Triangle::IntersectRay(c.a, c.b, c.c, c.origin, c.direction, hit);
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_TriangleIntersectRay);

void BM_BareMollerTrumbore(benchmark::State& state)
{
    const std::vector<RayCase>& cases = Cases();
    int hits = 0;
    for (auto _ : state)
        for (const RayCase& c : cases) {
            float t = 0;
            hits += BareIntersect(c.a, c.b, c.c, c.origin, c.direction, t);
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_BareMollerTrumbore);

class Materials final : public MaterialFactory {
public:
    Materials() : MaterialFactory(Bare{}) { Install(this); }
    Material* GetMaterial(InternedName name) override
    {
        // The map compares the text pointers, not the characters, so a name finds its earlier
        // material only if Text() returns the same address.
        auto& slot = materials[name.Text()];
        if (!slot)
            slot = std::make_unique<Material>();
        return slot.get();
    }
    // Owns the materials; the pointers handed out last as long as this object.
    std::map<const char*, std::unique_ptr<Material>> materials;
};

// A deformed mesh of 5,000 separate triangles over a 100 x 100 floor, each corner on one of four bones.
struct DeformedMesh {
    DeformedMesh()
    {
        VertexBufferManager::Install(&manager);
        system = factory.CreateMeshSystem(InternedName("bench_skin"), false);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> spot(0.0f, 100.0f);
        for (int t = 0; t < kDeformedTriangles; ++t) {
            const float x = spot(random), y = spot(random);
            DeformVertex v[3] = {};
            const float offsets[3][2] = {{0, 0}, {1.5f, 0}, {0, 1.5f}};
            for (int k = 0; k < 3; ++k) {
                v[k].x = x + offsets[k][0];
                v[k].y = y + offsets[k][1];
                // Seven heights from 0 to 0.06, so overlapping triangles can lie at different
                // depths under one ray.
                v[k].z = float(t % 7) * 0.01f;
                // Neighbouring corners use different bones: triangle 3 gets bones 3, 0 and 1.
                v[k].firstBone = uint8_t((t + k) % 4);
                v[k].weight = 1.0f;
            }
            system->AddTri("Skin", "Flesh", VertexFormat::kDeform, &v[0], &v[1], &v[2]);
        }
        system->CollectMeshSystem();
        mesh = system->FindMesh(InternedName("skin"));
        // Identity bones leave the vertices where they were stored, which lets the bare loop use
        // the corners untransformed.
        for (Matrix& bone : bones)
            bone.SetIdentity();
        // The same corners as the test sees them, for the reference.
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            MeshSection* section = mesh->GetSection(i);
            // The cast holds because every triangle was added as kDeform. Indices count from the
            // section's own vertex data.
            const auto* vertices = static_cast<const DeformVertex*>(section->GetVertexData());
            section->ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                // Three successive entries make one triangle, the layout the bare loop steps
                // through.
                for (uint16_t index : {a, b, c})
                    corners.push_back({vertices[index].x, vertices[index].y, vertices[index].z});
            });
        }
    }
    ~DeformedMesh() { factory.ReleaseMeshSystem(system); }

    // Members are destroyed in reverse order after the destructor body has released the system, so
    // the factory goes first and the memory outlives the manager, materials and factory.
    bench_support::QuietLog sink;
    MyMem memory{64 << 20, {0, 64, 16, 8, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    Materials materials;
    MeshFactory factory;
    MeshSystem* system = nullptr;
    Mesh* mesh = nullptr;
    Matrix bones[4];
    std::vector<Vector3d> corners;
};

// The mesh of the running benchmark.
DeformedMesh& TheMesh()
{
    static bench_support::PerBenchmark<DeformedMesh> mesh;
    return mesh.Get();
}

// A ray down onto the floor at a spot that moves with each pass.
void RayAt(int pass, Vector3d& start, Vector3d& end)
{
    // Pass 0 gives (0.3, 0.4), pass 1 (37.3, 61.4), pass 2 (74.3, 22.4); the spots repeat after
    // 100 passes.
    const float x = float((pass * 37) % 100) + 0.3f, y = float((pass * 61) % 100) + 0.4f;
    start = {x, y, 10.0f};
    end = {x, y, -10.0f};
}

void BM_MeshRayTestDeformed(benchmark::State& state)
{
    DeformedMesh& deformed = TheMesh();
    int pass = 0, hits = 0;
    for (auto _ : state) {
        Vector3d start, end;
        RayAt(pass++, start, end);
        // A new task for each ray keeps an earlier ray's result out of this one.
        RaytraceTask task;
        task.Begin(start, end, 0);
        hits += deformed.mesh->RayTestDeformed(task, deformed.bones, 4);
    }
    benchmark::DoNotOptimize(hits);
    // Counts the whole mesh for each ray, however many triangles the test really examines.
    state.SetItemsProcessed(state.iterations() * kDeformedTriangles);
}
BENCHMARK(BM_MeshRayTestDeformed)->Unit(benchmark::kMicrosecond);

void BM_BareMollerTrumboreOverTheSameCorners(benchmark::State& state)
{
    const std::vector<Vector3d>& corners = TheMesh().corners;
    int pass = 0, hits = 0;
    for (auto _ : state) {
        Vector3d start, end;
        RayAt(pass++, start, end);
        // Points from end back to start, because BareIntersect accepts only negative t. Here it is
        // (0, 0, 1), and a triangle at height 0 is met at t = -10.
        const Vector3d direction = (start - end).Normalized();
        float best = 1e30f;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            float t = 0;
            // Squaring turns the negative t into a comparable distance: height 0.06 gives about
            // 98.8 and beats height 0 with 100. The counter grows with each closer hit, so one ray
            // can add more than one.
            if (BareIntersect(corners[i], corners[i + 1], corners[i + 2], start, direction, t) &&
                t * t < best) {
                best = t * t;
                ++hits;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kDeformedTriangles);
}
BENCHMARK(BM_BareMollerTrumboreOverTheSameCorners)->Unit(benchmark::kMicrosecond);

} // namespace
