// The vehicle zone tracker's full evaluation over 2,000 objects (1,900 soldiers and 100 vehicles that
// can hold them, scattered over 1 km with a fifth of the objects inside a vehicle), beside a plain scan of
// the same type lists that only finds each object's nearest vehicle within 12 m: the tracker's own cost is
// its tests, registrations and zone bookkeeping.
#include "vlclient/objects/ClientVehicleZoneTracker.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "testkit/vlclient/CachedDefinition.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

class BenchObjects final : public ClientGameObjectManager {
public:
    explicit BenchObjects(ResourceDatabase& definitions) { mDefinitions = &definitions; }
    void Update(float) override {}
    void RemoveObject(GameObject* object, bool recursive) override { DestroyGameObject(object, recursive); }
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t tag) override
    {
        GameObject* object = GameObjectManager::CreateGameObject(className, guid, tag);
        if (object != nullptr) {
            m_clients.push_back(std::make_unique<testkit::StillClientObject>(object));
            object->mClientObject = m_clients.back().get();
        }
        return object;
    }
    GameProperties* GetGlobalProperties(InternedName name) override { return Lookup(m_global, name); }
    GameObjectProperties* GetGameObjectProperties(InternedName name) override
    {
        return Lookup(m_generic, name);
    }
    AvatarProperties* GetAvatarProperties(InternedName name) override { return Lookup(m_avatars, name); }
    VehicleProperties* GetVehicleProperties(InternedName name) override { return Lookup(m_vehicles, name); }

private:
    template <class T> T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
    {
        return testkit::CachedDefinition(cache, *this, mDefinitions, name);
    }

    std::vector<std::unique_ptr<testkit::StillClientObject>> m_clients;
    std::map<InternedName, std::unique_ptr<GameProperties>> m_global;
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_generic;
    std::map<InternedName, std::unique_ptr<AvatarProperties>> m_avatars;
    std::map<InternedName, std::unique_ptr<VehicleProperties>> m_vehicles;
};

class BenchWorld final : public ClientVehicleZoneTracker::World {
public:
    bool IsInGame() override { return true; }
    ClientGameObject* GetControlledObject() override { return controlled; }
    GameObject* GetPlayerAvatar() override
    {
        return controlled != nullptr ? controlled->GetGameObject() : nullptr;
    }
    void SetPlayerZone(int32_t zone) override { playerZone = zone; }
    int32_t GetPlayerZone() override { return playerZone; }
    int32_t GetGroundCode(const Vector3d&) override { return 14; }

    ClientGameObject* controlled = nullptr;
    int32_t playerZone = 0;
};

struct Scene {
    static constexpr int kVehicles = 100;
    static constexpr int kObjects = 2000;

    Scene()
    {
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "1");
        definitions.Define("truck").Set("type", "vehicle").Set("radius", "4");
        definitions.Define("game_properties");
        objects = std::make_unique<BenchObjects>(definitions.Database());
        objects->Initialize();
        for (int i = 0; i < kObjects; ++i) {
            const bool vehicle = i < kVehicles;
            const char* className = vehicle ? "truck" : "trooper";
            GameObject* object =
                objects->CreateGameObject(InternedName(className), static_cast<uint16_t>(i + 1), 0);
            object->mFlags |= GameObject::kFlagStateReceived;
            // Vehicles on a 10 x 10 grid 100 m apart; every fifth object beside one of them, the rest
            // between.
            const int cell = i % kVehicles;
            const float x = 50.0f + 100.0f * static_cast<float>(cell % 10);
            const float y = 50.0f + 100.0f * static_cast<float>(cell / 10);
            if (vehicle) {
                object->SetPosition({x, y, 0.0f});
                object->mClientObject->SetClientFlags(ClientGameObject::kFlagFreeMotion, true);
            } else if (i % 5 == 0) {
                object->SetPosition({x + 2.0f, y + 1.0f, 0.5f});
            } else {
                object->SetPosition({x + 40.0f, y + 30.0f + static_cast<float>(i % 7), 0.0f});
            }
        }
        auto owned = std::make_unique<BenchWorld>();
        world = owned.get();
        world->controlled = objects->GetObject(kVehicles + 2)->mClientObject;
        tracker = std::make_unique<ClientVehicleZoneTracker>(objects.get(), std::move(owned));
    }

    testkit::DefinitionsFixture definitions;
    std::unique_ptr<BenchObjects> objects;
    BenchWorld* world = nullptr;
    std::unique_ptr<ClientVehicleZoneTracker> tracker;
};

void BM_VehicleZoneTrackerEvaluation(benchmark::State& state)
{
    Scene scene;
    scene.tracker->Update(ClientVehicleZoneTracker::kPeriod);
    // The path is live: the objects beside a vehicle are placed in it.
    if (scene.tracker->GetCandidateCount() != Scene::kVehicles ||
        !scene.tracker->IsRegistered(scene.objects->GetObject(Scene::kVehicles + 1)->mClientObject)) {
        state.SkipWithError("the evaluation placed nothing");
        return;
    }
    for (auto _ : state)
        scene.tracker->Update(ClientVehicleZoneTracker::kPeriod);
    state.SetItemsProcessed(state.iterations() * Scene::kObjects);
}
BENCHMARK(BM_VehicleZoneTrackerEvaluation)->Unit(benchmark::kMicrosecond);

// The same type lists walked, each object's nearest vehicle within 12 m found among the same vehicles.
void BM_PlainNearestVehicleScan(benchmark::State& state)
{
    Scene scene;
    std::vector<GameObject*> vehicles;
    for (GameObject* vehicle : scene.objects->GetObjectListOfType(kGameObjectTypeVehicle))
        vehicles.push_back(vehicle);
    for (auto _ : state) {
        int inside = 0;
        for (int32_t type = 54; type >= 1; --type)
            for (GameObject* object : scene.objects->GetObjectListOfType(type)) {
                const Vector3d& p = object->mPosition;
                float best = ClientVehicleZoneTracker::kReachSquared;
                GameObject* found = nullptr;
                for (GameObject* vehicle : vehicles) {
                    if (vehicle == object)
                        continue;
                    const Vector3d& v = vehicle->mPosition;
                    const float d =
                        (p.x - v.x) * (p.x - v.x) + (p.y - v.y) * (p.y - v.y) + (p.z - v.z) * (p.z - v.z);
                    if (d <= best) {
                        best = d;
                        found = vehicle;
                    }
                }
                inside += found != nullptr ? 1 : 0;
            }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * Scene::kObjects);
}
BENCHMARK(BM_PlainNearestVehicleScan)->Unit(benchmark::kMicrosecond);

} // namespace
