// The client objects' render pass of one view: 1,000 objects on the manager's visible list drawn by
// RenderObjects (visibility changes, each object's look decisions, time step and children, the viewer's hint
// and circle checks) on the recording engine with its journal off, beside a plain vector walk that only
// hands each object's mesh to the engine. Heap allocations per view are counted (there should be none).
#include "HeapAllocationCounter.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 1000;

// 1,000 crates in a 40 x 25 grid 4 apart around a viewer of the same empire, all listed as visible.
struct Scene {
    Scene()
    {
        BuildSinCosTables();
        definitions.Define("crate")
            .Set("type", "generic")
            .Set("isadeployableobject", "true")
            .Set("xp_active", "true");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        record = definitions.Load<ClientGameObjectProperties>("crate");
        for (int i = 0; i <= kObjects; ++i) {
            GameObject* generic = objects->CreateGameObject(InternedName("crate"), uint16_t(i + 1), 0);
            generic->mPosition = {float(i % 40) * 4.0f, float(i / 40) * 4.0f, 0.0f};
            generic->mEmpire = 1;
            clients.emplace_back(generic, record.get());
            ClientGameObject& client = clients.back();
            generic->mClientObject = &client;
            generic->mClientListener = &client;
            client.Initialize();
            if (i < kObjects) {
                drawing.AddToVisibleList(client);
                plain.push_back(&client);
            }
        }
        viewer = &clients.back();
        host.engine.recording = false;
    }
    ~Scene()
    {
        for (ClientGameObject* client : plain)
            drawing.RemoveFromVisibleList(*client);
        for (ClientGameObject& client : clients) {
            client.GetGameObject()->mClientObject = nullptr;
            client.GetGameObject()->mClientListener = nullptr;
        }
        clients.clear();
    }

    testkit::FakeClientObjectHost host;
    ClientGameObjectManager drawing;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::unique_ptr<ClientGameObjectProperties> record;
    std::deque<ClientGameObject> clients; // client objects are not movable
    std::vector<ClientGameObject*> plain;
    ClientGameObject* viewer = nullptr;
};

void BM_RenderObjects(benchmark::State& state)
{
    Scene scene;
    // The first view makes the circle effects of the objects near the viewer; later views keep them.
    scene.drawing.RenderObjects({80.0f, 50.0f, 2.0f}, 0.016f, scene.viewer, false);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_heapAllocations.load();
        scene.drawing.RenderObjects({80.0f, 50.0f, 2.0f}, 0.016f, scene.viewer, false);
        allocations += g_heapAllocations.load() - before;
    }
    if (scene.host.engine.meshesDrawn < kObjects)
        state.SkipWithError("not every object was drawn");
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderObjects)->Unit(benchmark::kMicrosecond);

// The floor: the same meshes straight to the engine from a vector, then the flush.
void BM_PlainVectorWalk(benchmark::State& state)
{
    Scene scene;
    ClientObjectEngine& engine = scene.host.engine;
    const Vector3d eye{80.0f, 50.0f, 2.0f};
    for (auto _ : state) {
        for (ClientGameObject* client : scene.plain)
            engine.RenderMeshSequence(client->GetMeshSequence(0), 0.016f, eye);
        engine.FlushMeshRender();
    }
    benchmark::DoNotOptimize(scene.host.engine.meshesDrawn);
}
BENCHMARK(BM_PlainVectorWalk)->Unit(benchmark::kMicrosecond);

} // namespace
