// The game controller's detection pass per frame over 200 objects around the player (soldiers, vehicles and
// motion sensors of both sides within 300 m, one line-of-sight ray a frame), beside a plain scan of the same
// type lists that only measures each object's distance: the pass's own cost is its tests and bookkeeping.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "testkit/vlclient/FakeVorlaneGameParts.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StillObjectManager.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// A client object at its game object's position.
class PlacedClient final : public testkit::StillClientObject {
public:
    using testkit::StillClientObject::StillClientObject;
    void GetPosition(Vector3d& out) override
    {
        const MessageVector p = mObject->GetPosition();
        out = {p.x, p.y, p.z};
    }
    bool GetEyePoint(Vector3d& eye, EulerAngles16& angles) override
    {
        GetPosition(eye);
        eye.z += 1.6f;
        angles = {};
        return true;
    }
};

using BenchObjects = testkit::StillObjectManager<PlacedClient>;

// The parts: the bench's objects and a ray that hits nothing (one a frame at most).
class BenchParts final : public testkit::FakeVorlaneGameParts {
public:
    explicit BenchParts(ResourceDatabase& definitions) : m_definitions(definitions) {}
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override
    {
        auto made = std::make_unique<BenchObjects>(m_definitions);
        objects = made.get();
        return made;
    }
    RaytraceTask* Raytrace(const Vector3d&, const Vector3d&, int32_t, int32_t) override
    {
        ++rays;
        return nullptr;
    }
    BenchObjects* objects = nullptr;
    int64_t rays = 0;

private:
    ResourceDatabase& m_definitions;
};

constexpr GameObjectTypeId kScannedTypes[] = {kGameObjectTypeAvatar, kGameObjectTypeVehicle,
                                              kGameObjectTypeFlightVehicle, kGameObjectTypeHoverVehicle,
                                              kGameObjectTypeMotionAlarmSensor};

// The player at the origin looking along +x and 200 objects around it: 100 soldiers, 60 vehicles and 40
// sensors, every third of them friendly, at distances from 10 to 300 m in every direction.
struct Scene {
    static constexpr int kObjects = 200;

    Scene()
    {
        BuildSinCosTables();
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "1");
        definitions.Define("jeep").Set("type", "vehicle").Set("radius", "2");
        definitions.Define("sensor").Set("type", "motion_alarm_sensor_dest").Set("radius", "1");
        definitions.Define("game_properties");
        game = std::make_unique<VorlaneGame>(parts);
        GameObject* player = parts.objects->CreateGameObject(InternedName("trooper"), 1, 0);
        player->mEmpire = 0;
        player->mHealth = 100.0f;
        game->SetPlayerObject(1);
        for (int i = 0; i < kObjects; ++i) {
            const char* className = i < 100 ? "trooper" : i < 160 ? "jeep" : "sensor";
            GameObject* object =
                parts.objects->CreateGameObject(InternedName(className), static_cast<uint16_t>(i + 2), 0);
            const float distance = 10.0f + 290.0f * static_cast<float>((i * 37) % kObjects) / kObjects;
            const float angle = 6.2831853f * static_cast<float>((i * 53) % kObjects) / kObjects;
            object->SetPosition({distance * std::cos(angle), distance * std::sin(angle), 0.0f});
            object->mEmpire = i % 3 == 0 ? 0 : 1;
        }
    }
    ~Scene() { game.reset(); }

    testkit::DefinitionsFixture definitions;
    BenchParts parts{definitions.Database()};
    std::unique_ptr<VorlaneGame> game;
};

void BM_UpdateDetection(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.game->UpdateDetection(1.0f / 60.0f);
    state.counters["rays_per_frame"] =
        benchmark::Counter(static_cast<double>(scene.parts.rays) / static_cast<double>(state.iterations()));
    state.counters["shown"] = static_cast<double>(scene.game->GetDetectedObjects().size() +
                                                  scene.game->GetSightCandidates().size());
}
BENCHMARK(BM_UpdateDetection)->Unit(benchmark::kMicrosecond);

// The reference: the same type lists walked with each object's horizontal distance to the eye compared
// with the scan range, and nothing else.
void BM_LinearScan(benchmark::State& state)
{
    Scene scene;
    const Vector3d eye{0.0f, 0.0f, 1.6f};
    for (auto _ : state) {
        int inRange = 0;
        for (GameObjectTypeId type : kScannedTypes)
            for (GameObject* object : scene.parts.objects->GetObjectListOfType(type)) {
                const MessageVector p = object->GetPosition();
                const float dx = p.x - eye.x, dy = p.y - eye.y;
                inRange += dx * dx + dy * dy <= 62500.0f ? 1 : 0;
            }
        benchmark::DoNotOptimize(inRange);
    }
}
BENCHMARK(BM_LinearScan)->Unit(benchmark::kMicrosecond);

} // namespace
