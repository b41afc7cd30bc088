// One frame's Update of 300 other players' soldiers, each built whole (body, head, animation system) and
// drawn, on the recording engine with its journal off, beside the base client object's Update of 300 plain
// objects: the time per soldier against the time per object. The plain objects are a floor (no body, head or
// animation to update), labelled so in its output.
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/support/FakeClientAvatarHost.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

constexpr int kSoldiers = 300;

// 300 soldiers of the three empires in light armour 3 apart in a 20 x 15 grid, and 300 crates beside them.
struct Scene {
    Scene()
    {
        Timer::SetInstanceClock(&clock);
        EngineSinTable::Build();
        definitions.Define("soldier").Set("type", "avatar");
        for (const char* armour : {"trmlite", "ncmlite", "vsmlite"})
            definitions.Define(armour)
                .Set("armortype", "lite_armor")
                .Set("inventory_x_dim", "9")
                .Set("inventory_y_dim", "6");
        definitions.Define("crate").Set("type", "generic");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        soldierRecord = definitions.Load<ClientAvatarProperties>("soldier");
        crateRecord = definitions.Load<ClientGameObjectProperties>("crate");
        for (int i = 0; i < kSoldiers; ++i) {
            const Vector3d at{float(i % 20) * 3.0f, float(i / 20) * 3.0f, 0.0f};
            auto* avatar =
                static_cast<Avatar*>(objects->CreateGameObject(InternedName("soldier"), uint16_t(i + 1), 0));
            avatar->SetEmpire(i % 3);
            avatar->SetSex(Avatar::kSexMale);
            avatar->SetArmorType(Avatar::kArmorLite, Avatar::kArmorSubtypeNone);
            avatar->mPosition = at;
            soldiers.emplace_back(avatar, soldierRecord.get());
            Adopt(*avatar, soldiers.back());

            GameObject* crate = objects->CreateGameObject(InternedName("crate"), uint16_t(1000 + i), 0);
            crate->mPosition = at;
            crates.emplace_back(crate, crateRecord.get());
            Adopt(*crate, crates.back());
        }
        host.engine.recording = false;
    }
    ~Scene()
    {
        for (ClientGameObject& client : soldiers)
            Forget(client);
        for (ClientGameObject& client : crates)
            Forget(client);
        soldiers.clear();
        crates.clear();
        objects.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    // The client object of the generic one, built and drawn.
    static void Adopt(GameObject& generic, ClientGameObject& client)
    {
        generic.mClientObject = &client;
        generic.mClientListener = &client;
        client.Initialize();
        client.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    }
    static void Forget(ClientGameObject& client)
    {
        client.GetGameObject()->mClientObject = nullptr;
        client.GetGameObject()->mClientListener = nullptr;
    }

    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::unique_ptr<ClientAvatarProperties> soldierRecord;
    std::unique_ptr<ClientGameObjectProperties> crateRecord;
    std::deque<ClientAvatar> soldiers; // client objects are not movable
    std::deque<ClientGameObject> crates;
};

// The clock moves one frame between updates, as the program's frame does.
constexpr int64_t kFrameTicks = 16;

void BM_RemoteAvatarUpdate(benchmark::State& state)
{
    Scene scene;
    if (scene.soldiers.front().GetMeshSequence(0) == nullptr)
        state.SkipWithError("the soldiers have no body");
    for (auto _ : state) {
        scene.clock.ticks += kFrameTicks;
        for (ClientAvatar& soldier : scene.soldiers)
            soldier.Update(0.016f);
    }
    state.counters["per_avatar"] = benchmark::Counter(
        double(kSoldiers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoteAvatarUpdate)->Unit(benchmark::kMicrosecond);

// The floor: the base client object's Update of as many plain objects.
void BM_BaseObjectUpdate(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.clock.ticks += kFrameTicks;
        for (ClientGameObject& crate : scene.crates)
            crate.Update(0.016f);
    }
    state.SetLabel("floor: plain objects, no body, head or animation");
    state.counters["per_object"] = benchmark::Counter(
        double(kSoldiers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaseObjectUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
