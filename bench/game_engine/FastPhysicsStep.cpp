// The simple physics measured against its references in the same run: the body-pair pass of a step beside
// a grid pass over the same bodies that finds their pairs (a floor: the step does more), with how both grow
// from 10,000 to 100,000 bodies; and a step of 500 spheres on a ground of 5,000 triangles beside a bare ODE
// loop on the same scene (dSpaceCollide, contact joints, dWorldQuickStep). The allocations column counts
// heap allocations per step once the scene has settled.
#include "../tests/game_engine/WorldTestKit.h"
#include "HeapAllocationCounter.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/FastPhysicsContact.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "support/Median.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};
constexpr float kStep = 1.0f / 60.0f;

// The floor of the body-pair pass: the same bodies counted into a flat table of cells of the world's cell size
// (2.2 largest radii) and side, each body tested against those of its cell and the eight around it, wrapping
// round the table; linear at a steady density. It finds the pairs only: the step also pushes them apart and
// moves every body.
int64_t GridPairsFloor(const std::vector<FastPhysicsObject*>& bodies, float cellSize, int side,
                       std::vector<int32_t>& starts, std::vector<const FastPhysicsObject*>& filed)
{
    const int32_t mask = side - 1;
    const auto cellOf = [&](const Vector3d& p, int dx, int dy) {
        const auto x = static_cast<int32_t>(static_cast<int64_t>(std::floor(p.x / cellSize)) + dx) & mask;
        const auto y = static_cast<int32_t>(static_cast<int64_t>(std::floor(p.y / cellSize)) + dy) & mask;
        return static_cast<size_t>(y * side + x);
    };
    starts.assign(static_cast<size_t>(side) * side + 1, 0);
    for (const FastPhysicsObject* body : bodies)
        ++starts[cellOf(body->GetSimulatedPosition(), 0, 0) + 1];
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    filed.resize(bodies.size());
    std::vector<int32_t> next(starts.begin(), starts.end() - 1);
    for (const FastPhysicsObject* body : bodies)
        filed[static_cast<size_t>(next[cellOf(body->GetSimulatedPosition(), 0, 0)]++)] = body;
    int64_t touching = 0;
    for (const FastPhysicsObject* a : bodies) {
        const Vector3d& pa = a->GetSimulatedPosition();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const size_t cell = cellOf(pa, dx, dy);
                for (int32_t i = starts[cell]; i < starts[cell + 1]; ++i) {
                    const FastPhysicsObject* b = filed[static_cast<size_t>(i)];
                    if (a < b && pa.DistanceSquared(b->GetSimulatedPosition()) <= 0.25f)
                        ++touching;
                }
            }
    }
    return touching;
}

// count bodies spread at a steady density, floating without gravity, touching only their near neighbours, in
// a world with a world zone (empty without a universe).
struct FloatingBodies {
    explicit FloatingBodies(int count) : world(FastPhysics::Create(true, 7))
    {
        world->SetGravity({0, 0, 0});
        const float side = std::sqrt(static_cast<float>(count)) * 1.5f;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> where(10.0f, 10.0f + side);
        for (int i = 0; i < count; ++i) {
            FastPhysicsObject* body = world->CreateObject();
            body->SetCollidesWithWorld(false);
            body->SetPosition({where(random), where(random), 5.0f});
            bodies.push_back(body);
        }
        world->Step(kStep);
    }
    ~FloatingBodies() { world->Release(); }
    FloatingBodies(const FloatingBodies&) = delete;
    FloatingBodies& operator=(const FloatingBodies&) = delete;

    // The CPU time of one step of the world, and of the grid floor finding the same pairs.
    void Time(double& stepSeconds, double& floorSeconds)
    {
        const double start = bench_support::ThreadSeconds();
        world->Step(kStep);
        const double middle = bench_support::ThreadSeconds();
        pairs = GridPairsFloor(bodies, kFloorCellSize, world->GetGridDimension(), starts, filed);
        benchmark::DoNotOptimize(pairs);
        const double end = bench_support::ThreadSeconds();
        stepSeconds = middle - start;
        floorSeconds = end - middle;
    }

    // The default radius of 0.25 makes the largest radius the grid's floor of 0.5.
    static constexpr float kFloorCellSize = 0.5f * 2.2f;
    FastPhysics* world;
    std::vector<FastPhysicsObject*> bodies;
    std::vector<int32_t> starts;
    std::vector<const FastPhysicsObject*> filed;
    int64_t pairs = 0;
};

// Gives the collision zones' shared scratch back to the engine memory once the worlds made after it are gone.
struct ZoneScratch {
    ZoneScratch() = default;
    ~ZoneScratch() { CollisionZone::ReleaseScratch(); }
    ZoneScratch(const ZoneScratch&) = delete;
    ZoneScratch& operator=(const ZoneScratch&) = delete;
};

// A step of the world (its time is the benchmark's, so the complexity fit is the step's) beside the grid
// floor.
void BM_BodyPairsBesideGrid(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    ZoneScratch scratch;
    FloatingBodies scene(count);
    double stepSeconds = 0.0, floorSeconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        double step = 0.0, floor = 0.0;
        scene.Time(step, floor);
        state.SetIterationTime(step);
        stepSeconds += step;
        floorSeconds += floor;
        ++rounds;
    }
    if (scene.pairs == 0)
        state.SkipWithError("no touching pairs: the pass has nothing to do");
    state.SetComplexityN(count);
    state.counters["pairs"] = static_cast<double>(scene.pairs);
    state.counters["grid_side"] = scene.world->GetGridDimension();
    state.counters["step_ms"] = stepSeconds / static_cast<double>(rounds) * 1e3;
    state.counters["grid_floor_ms"] = floorSeconds / static_cast<double>(rounds) * 1e3;
    state.counters["ratio_over_floor"] = floorSeconds > 0.0 ? stepSeconds / floorSeconds : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_BodyPairsBesideGrid)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// How the step grows from 10,000 to 100,000 bodies at the same density: both worlds stepped in turn (so a
// change of the machine's load falls on both), the exponent of the medians, log(t100k / t10k) / log(10),
// beside the grid floor's over the same bodies (which shows what the memory alone adds as the bodies
// outgrow the caches). On a loaded machine the larger world loses more to the other processes' use of the
// shared caches; "exponent_over_floor" takes that out without hiding a cost of the step's own: each step is
// timed beside the grid floor run right after it over the same bodies (a linear pass reading them all and
// finding the same pairs), and 1 + log10 of how their ratio grows tenfold is the step's exponent with the
// floor's counted as 1. A step that grew faster than linearly in its own work still shows above 1.
void BM_BodyPairsScaling(benchmark::State& state)
{
    MyMem memory{128 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    ZoneScratch scratch;
    FloatingBodies small(10'000);
    FloatingBodies large(100'000);
    std::vector<double> steps[2], floors[2], overFloor[2];
    for (auto _ : state) {
        FloatingBodies* scenes[2] = {&small, &large};
        for (int i = 0; i < 2; ++i) {
            double step = 0.0, floor = 0.0;
            scenes[i]->Time(step, floor);
            steps[i].push_back(step);
            floors[i].push_back(floor);
            if (floor > 0.0)
                overFloor[i].push_back(step / floor);
        }
    }
    if (small.pairs == 0 || large.pairs == 0)
        state.SkipWithError("no touching pairs: the pass has nothing to do");
    const auto exponent = [](double from, double to) { return from > 0.0 ? std::log10(to / from) : 0.0; };
    state.counters["step_ms_10k"] = bench_support::Median(steps[0]) * 1e3;
    state.counters["step_ms_100k"] = bench_support::Median(steps[1]) * 1e3;
    state.counters["exponent"] = exponent(bench_support::Median(steps[0]), bench_support::Median(steps[1]));
    state.counters["floor_exponent"] =
        exponent(bench_support::Median(floors[0]), bench_support::Median(floors[1]));
    state.counters["exponent_over_floor"] =
        1.0 + exponent(bench_support::Median(overFloor[0]), bench_support::Median(overFloor[1]));
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_BodyPairsScaling)->Iterations(15)->Unit(benchmark::kMillisecond);

constexpr int kSpheres = 500;
constexpr int kGroundCells = 50; // 50 x 50 squares, 5,000 triangles
constexpr float kGroundSide = 50.0f;
constexpr float kRadius = 0.25f;

Vector3d SphereStart(int i)
{
    return {2.0f + (i % 25) * 1.8f, 2.0f + (i / 25) * 2.2f, 1.0f + (i % 7) * 0.5f};
}

double FastPhysicsScene(int steps, int64_t& allocationsPerStep)
{
    MyMem memory{64 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    worldtest::MeshDirectory meshes;
    worldtest::PlacedMeshSystem& ground = meshes.Add("ground");
    const float size = kGroundSide / kGroundCells;
    for (int j = 0; j < kGroundCells; ++j)
        for (int i = 0; i < kGroundCells; ++i)
            ground.AddSquare(i * size, j * size, (i + 1) * size, (j + 1) * size, 0.0f);
    ground.Build();
    Universe universe;
    QuadTree* objects = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
    objects->AddQuadTree(InternedName("ground"), 1, {0, 0, 0}, kUnitScale, kNoRotation);
    universe.SetStructures(nullptr, nullptr, objects->GetHandle(), nullptr);
    // As the engine's own worlds run: no world zone, every body gathering its neighbourhood in a zone of its
    // own.
    FastPhysics* world = FastPhysics::Create(false, 5);
    world->SetFixedTimeStep(kStep);
    for (int i = 0; i < kSpheres; ++i) {
        FastPhysicsObject* body = world->CreateObject();
        body->SetRadius(kRadius);
        body->SetPosition(SphereStart(i));
    }
    world->Step(kStep);
    auto start = std::chrono::steady_clock::now();
    const int64_t before = g_heapAllocations.load();
    for (int i = 0; i < steps; ++i)
        world->Step(kStep);
    allocationsPerStep = (g_heapAllocations.load() - before) / steps;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    world->Release();
    CollisionZone::ReleaseScratch();
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    memory.Delete(objects);
    return seconds;
}

struct OdeScene {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
};

void NearCallback(void* data, dGeomID a, dGeomID b)
{
    auto* scene = static_cast<OdeScene*>(data);
    dContact contact[4];
    const int n = dCollide(a, b, 4, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contact[i].surface.mode = dContactBounce;
        contact[i].surface.mu = 0.0;
        contact[i].surface.bounce = 0.5;
        contact[i].surface.bounce_vel = 0.01;
        dJointID joint = dJointCreateContact(scene->world, scene->contacts, &contact[i]);
        dJointAttach(joint, dGeomGetBody(a), dGeomGetBody(b));
    }
}

double OdeSceneSeconds(int steps)
{
    dInitODE();
    OdeScene scene{dWorldCreate(), dHashSpaceCreate(nullptr), dJointGroupCreate(0)};
    dWorldSetGravity(scene.world, 0, 0, -9.81);
    std::vector<float> vertices;
    std::vector<dTriIndex> indices;
    const float size = kGroundSide / kGroundCells;
    for (int j = 0; j <= kGroundCells; ++j)
        for (int i = 0; i <= kGroundCells; ++i) {
            vertices.push_back(i * size);
            vertices.push_back(j * size);
            vertices.push_back(0.0f);
        }
    const auto at = [](int i, int j) { return static_cast<dTriIndex>(j * (kGroundCells + 1) + i); };
    for (int j = 0; j < kGroundCells; ++j)
        for (int i = 0; i < kGroundCells; ++i) {
            for (dTriIndex v :
                 {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                indices.push_back(v);
        }
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(data, vertices.data(), 3 * sizeof(float),
                                static_cast<int>(vertices.size() / 3), indices.data(),
                                static_cast<int>(indices.size()), 3 * sizeof(dTriIndex));
    dCreateTriMesh(scene.space, data, nullptr, nullptr, nullptr);
    for (int i = 0; i < kSpheres; ++i) {
        dBodyID body = dBodyCreate(scene.world);
        dMass mass;
        dMassSetSphere(&mass, 1.0, kRadius);
        dBodySetMass(body, &mass);
        const Vector3d p = SphereStart(i);
        dBodySetPosition(body, p.x, p.y, p.z);
        dGeomSetBody(dCreateSphere(scene.space, kRadius), body);
    }
    const auto step = [&scene]() {
        dSpaceCollide(scene.space, &scene, NearCallback);
        dWorldQuickStep(scene.world, kStep);
        dJointGroupEmpty(scene.contacts);
    };
    step();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dJointGroupDestroy(scene.contacts);
    dSpaceDestroy(scene.space);
    dGeomTriMeshDataDestroy(data);
    dWorldDestroy(scene.world);
    dCloseODE();
    return seconds;
}

void BM_SpheresOnGroundBesideOde(benchmark::State& state)
{
    constexpr int kSteps = 300;
    double ours = 0.0, ode = 0.0;
    int64_t allocations = 0;
    for (auto _ : state) {
        ours = FastPhysicsScene(kSteps, allocations);
        ode = OdeSceneSeconds(kSteps);
    }
    state.counters["step_us"] = ours / kSteps * 1e6;
    state.counters["ode_step_us"] = ode / kSteps * 1e6;
    state.counters["ratio_to_ode"] = ode > 0.0 ? ours / ode : 0.0;
    state.counters["allocations_per_step"] = static_cast<double>(allocations);
}
BENCHMARK(BM_SpheresOnGroundBesideOde)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
