// The game controller's walks over every object in one frame, at 100 and at 5,000 objects: the proximity
// pass (the objects near the player, its mount target and the nearest building that offers a service) and
// the name plates' gathering of the client objects. The objects are soldiers, vehicles and buildings spread
// over a square kilometre around the player, a few of them within reach, and a building with a service
// message near him. The guids are spread over the whole guid range, as a server hands them out. Beside
// each frame, in the same iteration, the reference looks up every guid of the range once, as each of the
// frame's walks did before it visited only the guids in use; "x_range_lookup" is the frame's processor time
// over the reference's.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/ObjectGuidTable.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneGameParts.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StillObjectManager.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlacedClient final : public testkit::StillClientObject {
public:
    using testkit::StillClientObject::StillClientObject;
    void GetPosition(Vector3d& out) override
    {
        const MessageVector p = mObject->GetPosition();
        out = {p.x, p.y, p.z};
    }
};

using WalkedObjects = testkit::StillObjectManager<PlacedClient>;

class WalkParts final : public testkit::FakeVorlaneGameParts {
public:
    explicit WalkParts(ResourceDatabase& definitions) : m_definitions(definitions) {}
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override
    {
        auto made = std::make_unique<WalkedObjects>(m_definitions);
        objects = made.get();
        return made;
    }
    WalkedObjects* objects = nullptr;

private:
    ResourceDatabase& m_definitions;
};

// The player at the origin on foot and the objects around him: half soldiers, a third vehicles (his own
// empire's, so that the mount search weighs them) and the rest buildings, one object in fifty within 20 m.
struct Scene {
    explicit Scene(int count)
    {
        BuildSinCosTables();
        Timer::SetInstanceClock(&clock);
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "1");
        definitions.Define("jeep").Set("type", "vehicle").Set("radius", "2");
        definitions.Define("bunker").Set("type", "building");
        definitions.Define("depot").Set("type", "building").Set("service_message", "@DepotService");
        definitions.Define("game_properties");
        game = std::make_unique<VorlaneGame>(parts);
        GameObject* player = parts.objects->CreateGameObject(InternedName("trooper"), 1, 0);
        player->mEmpire = 0;
        player->mHealth = 100.0f;
        game->SetPlayerObject(1);
        GameObject* depot = parts.objects->CreateGameObject(InternedName("depot"), 2, 0);
        depot->SetPosition({30.0f, 0.0f, 0.0f});
        // Guids from 3 on, spread evenly over the rest of the range.
        const int spread = (65535 - 3) / count;
        for (int i = 0; i < count - 2; ++i) {
            const char* className = i % 6 < 3 ? "trooper" : i % 6 < 5 ? "jeep" : "bunker";
            const auto guid = static_cast<uint16_t>(3 + i * spread);
            GameObject* object = parts.objects->CreateGameObject(InternedName(className), guid, 0);
            const bool near = i % 50 == 0;
            const float x =
                near ? 5.0f + static_cast<float>(i % 7) : static_cast<float>((i * 7919) % 1000) - 500.0f;
            const float y = near ? 3.0f : static_cast<float>((i * 104729) % 1000) - 500.0f;
            object->SetPosition({x, y, 0.0f});
            object->mEmpire = 0;
            object->mHealth = 100.0f;
        }
        objects.reserve(static_cast<size_t>(count));
    }
    ~Scene()
    {
        game.reset();
        Timer::SetInstanceClock(nullptr);
    }

    // One frame's walks; the client objects the name plates would draw from.
    size_t Frame()
    {
        game->UpdateProximity();
        objects.clear();
        game->GetAllClientObjects(objects);
        return objects.size();
    }

    // The reference: every guid of the range looked up, the client objects gathered.
    size_t RangeLookup()
    {
        objects.clear();
        for (uint32_t guid = 1; guid < ObjectGuidTable::kSize; ++guid) {
            GameObject* object = parts.objects->GetObject(static_cast<uint16_t>(guid));
            if (object != nullptr && object->mClientObject != nullptr)
                objects.push_back(object->mClientObject);
        }
        return objects.size();
    }

    testkit::FakeTimerClock clock;
    testkit::DefinitionsFixture definitions;
    WalkParts parts{definitions.Database()};
    std::unique_ptr<VorlaneGame> game;
    std::vector<ClientGameObject*> objects;
};

void BM_FrameObjectWalks(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    // The walks see every object, and the pass finds what it looks for.
    if (scene.Frame() != static_cast<size_t>(count) || scene.game->GetServiceBuilding() == nullptr) {
        state.SkipWithError("the walks did not see every object, or found no service building");
        return;
    }
    double frameSeconds = 0, rangeSeconds = 0;
    for (auto _ : state) {
        const double start = bench_support::ThreadSeconds();
        benchmark::DoNotOptimize(scene.Frame());
        const double middle = bench_support::ThreadSeconds();
        benchmark::DoNotOptimize(scene.RangeLookup());
        frameSeconds += middle - start;
        rangeSeconds += bench_support::ThreadSeconds() - middle;
    }
    state.counters["objects"] = static_cast<double>(count);
    state.counters["frame_us"] = frameSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["x_range_lookup"] = rangeSeconds > 0 ? frameSeconds / rangeSeconds : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_FrameObjectWalks)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
