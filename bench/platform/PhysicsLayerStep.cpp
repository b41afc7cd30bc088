// 400 boxes and spheres dropped on fixed ground boxes, stepped 600 times at 1/60 s through the rigid-body
// layer and through a bare ODE loop on the same scene doing the same work (a sweep-and-prune space, no test
// of pairs where nothing is awake, the acceleration sleeping rule; dSpaceCollide, contact joints,
// dWorldQuickStep); BM_PhysicsLayerOverBareOde reports the ratio of the two processor times.
#include "BareOdeRules.h"
#include "support/ThreadClock.h"

#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kSteps = 600;
constexpr int kBodiesPerSide = 20; // 400 bodies
constexpr int kTilesPerSide = 4;   // 16 fixed ground boxes
constexpr float kTile = 12.0f;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFriction = 1.0f;
constexpr int kContactsPerPair = 8;

// Where body i starts; even bodies are unit boxes, odd ones spheres of radius 0.5.
void BodyStart(int i, float& x, float& y, float& z)
{
    x = (i % kBodiesPerSide) * 2.0f - kBodiesPerSide + 1.0f;
    y = (i / kBodiesPerSide) * 2.0f - kBodiesPerSide + 1.0f;
    z = 1.0f + (i % 3) * 0.7f;
}

void TileCentre(int t, float& x, float& y)
{
    x = (t % kTilesPerSide - (kTilesPerSide - 1) / 2.0f) * kTile;
    y = (t / kTilesPerSide - (kTilesPerSide - 1) / 2.0f) * kTile;
}

// The scene through the layer, set up as the physics factory sets up its universe.
struct LayerScene {
    LayerScene()
    {
        universe.SetGravity(0.0f, 0.0f, -9.81f);
        universe.SetSolverParameters(0.001f, 0.3f);
        universe.SetAutoDisable(true);
        universe.SetAutoDisableThresholds(0.05f, 0.5f, 0.01f, 0.02f);
        universe.SetContactBufferSize(100000);
        universe.Materials().PairParams(0, 0)->SetFriction(kFriction);
        platform::PhysGeometry* ground = universe.CreateBox(kTile, kTile, 1.0f);
        for (int t = 0; t < kTilesPerSide * kTilesPerSide; ++t) {
            float x, y;
            TileCentre(t, x, y);
            universe.Insert(universe.CreateModel(ground, platform::PhysMatrix::Translation(x, y, -0.5f)));
        }
        platform::PhysGeometry* box = universe.CreateBox(1.0f, 1.0f, 1.0f);
        platform::PhysGeometry* sphere = universe.CreateSphere(0.5f);
        for (int i = 0; i < kBodiesPerSide * kBodiesPerSide; ++i) {
            float x, y, z;
            BodyStart(i, x, y, z);
            platform::PhysBody* body = universe.CreateBody();
            body->SetMass(1.0f, 0.1667f, 0.1667f, 0.1667f);
            body->SetPosition({x, y, z});
            platform::PhysModel* model =
                universe.CreateModel(i % 2 ? sphere : box, platform::PhysMatrix::Identity());
            universe.SetBody(model, body);
            universe.Insert(model);
        }
    }
    void Run()
    {
        for (int s = 0; s < kSteps; ++s)
            universe.Step(kStep);
    }
    platform::PhysUniverse universe;
};

// The same scene made and stepped with ODE directly.
struct BareScene {
    BareScene()
    {
        platform::PhysInitOde();
        world = dWorldCreate();
        space = bare_ode::CreateSpace();
        contacts = dJointGroupCreate(0);
        dWorldSetGravity(world, 0, 0, -9.81);
        // The layer's values, which it keeps as floats, and its solver's seed: the same scene to the last bit.
        dWorldSetCFM(world, 0.001f);
        dWorldSetERP(world, 0.3f);
        dWorldSetAutoDisableFlag(world, 1);
        dWorldSetAutoDisableLinearThreshold(world, std::sqrt(0.05f));
        dWorldSetAutoDisableAngularThreshold(world, std::sqrt(0.01f));
        dRandSetSeed(0);
        for (int t = 0; t < kTilesPerSide * kTilesPerSide; ++t) {
            float x, y;
            TileCentre(t, x, y);
            dGeomID tile = dCreateBox(space, kTile, kTile, 1.0);
            dGeomSetPosition(tile, x, y, -0.5);
        }
        for (int i = 0; i < kBodiesPerSide * kBodiesPerSide; ++i) {
            float x, y, z;
            BodyStart(i, x, y, z);
            dBodyID body = dBodyCreate(world);
            dMass mass;
            dMassSetParameters(&mass, 1.0, 0, 0, 0, 0.1667, 0.1667, 0.1667, 0, 0, 0);
            dBodySetMass(body, &mass);
            dBodySetPosition(body, x, y, z);
            dGeomID geom = i % 2 ? dCreateSphere(space, 0.5) : dCreateBox(space, 1.0, 1.0, 1.0);
            dGeomSetBody(geom, body);
            wake.Add(body);
        }
    }
    ~BareScene()
    {
        dJointGroupDestroy(contacts);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }
    static void Near(void* data, dGeomID a, dGeomID b)
    {
        auto* scene = static_cast<BareScene*>(data);
        dBodyID ba = dGeomGetBody(a);
        dBodyID bb = dGeomGetBody(b);
        if (ba == bb || !bare_ode::EitherAwake(a, b))
            return;
        dContact contact[kContactsPerPair];
        const int count = dCollide(a, b, kContactsPerPair, &contact[0].geom, sizeof(dContact));
        for (int i = 0; i < count; ++i) {
            contact[i].surface.mode = dContactMu2;
            contact[i].surface.mu = kFriction;
            contact[i].surface.mu2 = kFriction;
            dJointAttach(dJointCreateContact(scene->world, scene->contacts, &contact[i]), ba, bb);
        }
    }
    void Run()
    {
        for (int s = 0; s < kSteps; ++s) {
            wake.BeforeStep();
            dSpaceCollide(space, this, &BareScene::Near);
            dWorldQuickStep(world, kStep);
            dJointGroupEmpty(contacts);
            wake.AfterStep(kStep);
        }
    }
    bare_ode::AccelerationWake wake;
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
};

template <typename Scene> void RunScenes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        scene->Run();
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_PhysicsLayerStep(benchmark::State& state)
{
    RunScenes<LayerScene>(state);
}
BENCHMARK(BM_PhysicsLayerStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareOdeStep(benchmark::State& state)
{
    RunScenes<BareScene>(state);
}
BENCHMARK(BM_BareOdeStep)->Unit(benchmark::kMillisecond)->Iterations(3);

template <typename Scene> double Seconds()
{
    Scene scene;
    const double start = bench_support::ThreadSeconds();
    scene.Run();
    return bench_support::ThreadSeconds() - start;
}

// Both runs in every iteration; "ratio_to_bare_ode" is the layer's time over bare ODE's.
void BM_PhysicsLayerOverBareOde(benchmark::State& state)
{
    double layer = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        layer += Seconds<LayerScene>();
        bare += Seconds<BareScene>();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layer * 1000.0 / runs;
    state.counters["bare_ode_ms"] = bare * 1000.0 / runs;
    state.counters["ratio_to_bare_ode"] = bare > 0.0 ? layer / bare : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_PhysicsLayerOverBareOde)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
