// The object manager's hot paths, each beside its reference: event delivery to 0, 4 and 64 observers beside a
// vector of callbacks, creating, destroying and deleting objects beside bare allocation, range and nearest
// searches over 10,000 objects beside a flat scan, and the map object checksum beside zlib's Adler-32.
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Swallows the deletion lines, as a running client's debug threshold would.
class QuietLog final : public LogSink {
public:
    // Installs itself and keeps what SetLogSink returns, so that the destructor can put it back.
    // Nested instances must therefore end in reverse order of their construction.
    QuietLog() : m_previous(SetLogSink(this)) {}
    ~QuietLog() override { SetLogSink(m_previous); }
    void Write(int, const char*, const char*, const char*) override {}

private:
    LogSink* m_previous;
};

// A manager over one class, "thing".
class BenchManager final : public GameObjectManager {
public:
    // The file buffer has no data and exists only until the end of this initializer. The one
    // resource comes from the two commands below, and the resource has to be added before a
    // property can name it.
    BenchManager()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        m_database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", "thing"});
        m_database->CommandCallback(ResourceDatabase::kAddProperty,
                                    {"add_property", "thing", "type", "generic"});
        // The base class gets a raw pointer while m_database keeps ownership, and the pointer is
        // set before Initialize runs.
        mDefinitions = m_database.get();
        Initialize();
        m_definition.SetIdentity(this, InternedName("thing"), 0);
        LoadObjectProperties(m_definition, *m_database->Find(InternedName("thing")));
    }
    // Shutdown is called here and not left to the base class, because m_database and m_definition
    // are destroyed before the base destructor runs, while mDefinitions and the created objects
    // refer to them.
    ~BenchManager() override { Shutdown(); }

    // The position and angles are ignored, and the object gets GUID 0.
    GameObject* CreateLocalGameObject(InternedName className, const Vector3d&, const EulerAngles16&) override
    {
        return CreateGameObject(className, 0, 0);
    }
    GameProperties* GetGlobalProperties(InternedName) override { return nullptr; }
    // Every name gets the same definition, so creating an object here includes no real definition
    // lookup.
    GameObjectProperties* GetGameObjectProperties(InternedName) override { return &m_definition; }
    GameObjectProperties& Definition() { return m_definition; }

private:
    std::unique_ptr<ResourceDatabase> m_database;
    GameObjectProperties m_definition;
};

// Interned once, so that the timed loops do not include interning the name.
const InternedName kThing("thing");

// Does as little as possible per event, which leaves the delivery itself as the measured cost.
class CountingObserver final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent&) override { ++count; }
    int64_t count = 0;
};

void BM_RaiseEvent(benchmark::State& state)
{
    // Declared before the manager so that it is destroyed after it and still swallows what the
    // manager's shutdown logs.
    QuietLog quiet;
    BenchManager manager;
    GameObject* object = manager.CreateGameObject(kThing, 1, 0);
    // Sized once and never grown, because the manager is given the address of each element.
    std::vector<CountingObserver> observers(static_cast<size_t>(state.range(0)));
    for (CountingObserver& observer : observers)
        manager.StartObservingObject(&observer, object, kEventHealthChanged);
    for (auto _ : state)
        object->RaiseEvent(FloatValueEvent(object, kEventHealthChanged, 1.0f));
    // An item is one raised event, not one delivery: with 64 observers a single item covers 64
    // notifications.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaiseEvent)->Arg(0)->Arg(4)->Arg(64);

// Reference: the same calls through a plain vector of callbacks.
void BM_CallbackVector(benchmark::State& state)
{
    std::vector<CountingObserver> observers(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void(const GameObjectEvent&)>> callbacks;
    // Each callback holds a reference to a vector element, so observers must not be resized after
    // this loop.
    for (CountingObserver& observer : observers)
        callbacks.emplace_back(
            [&observer](const GameObjectEvent& event) { observer.NotifyObjectChanged(event); });
    GameObject* sink = nullptr;
    for (auto _ : state) {
        // Built inside the loop because the event in BM_RaiseEvent is also built once per
        // iteration. Its null object is harmless here, as CountingObserver does not read the
        // event.
        const FloatValueEvent event(sink, kEventHealthChanged, 1.0f);
        for (const auto& callback : callbacks)
            callback(event);
        benchmark::DoNotOptimize(observers.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallbackVector)->Arg(0)->Arg(4)->Arg(64);

// 1,000 objects created, destroyed and deleted by the next update, with an observer of 6 and 22 attached.
void BM_CreateDestroyDelete(benchmark::State& state)
{
    QuietLog quiet;
    BenchManager manager;
    CountingObserver observer;
    manager.StartObservingEvent(&observer, kEventObjectCreated);
    manager.StartObservingEvent(&observer, kEventObjectDeleted);
    std::vector<GameObject*> objects(1000);
    for (auto _ : state) {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i] = manager.CreateGameObject(kThing, static_cast<uint16_t>(i + 1), 0);
        for (GameObject* object : objects)
            manager.DestroyGameObject(object, true);
        // Runs inside the timed loop, so deletion is part of the result. The next round uses GUIDs
        // 1 to 1000 again, so this round's objects have to be gone by then.
        manager.Update();
    }
    // One item is a whole life: creation, destruction and deletion of one object.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_CreateDestroyDelete);

// Reference: allocating and freeing the same objects.
void BM_NewDelete(benchmark::State& state)
{
    // Needed only for its definition. The objects are constructed directly and are never
    // registered with it, so they can be deleted directly too.
    BenchManager manager;
    std::vector<GameObject*> objects(1000);
    for (auto _ : state) {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i] = new GameObject(&manager.Definition(), static_cast<uint16_t>(i + 1));
        for (GameObject* object : objects)
            delete object;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_NewDelete);

// 10,000 objects spread over 8 km, searched within 200 m of a point.
struct World {
    World()
    {
        // The fixed seed gives every benchmark that builds a World the same layout.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.0f, 8192.0f);
        for (uint16_t guid = 1; guid <= 10000; ++guid) {
            GameObject* object = manager.CreateGameObject(kThing, guid, 0);
            // Height is 0 for the objects and for kCentre, so distances depend on x and y alone.
            // At 10,000 objects over 8192 x 8192, a circle of radius 200 holds about 19 of them on
            // average.
            object->mPosition = {coordinate(random), coordinate(random), 0.0f};
            // positions and flat are filled together, so index i means the same object in both;
            // BM_FlatRangeScan relies on that.
            positions.push_back(object->mPosition);
            flat.push_back(object);
        }
    }
    // Must stay ahead of manager: members are destroyed in reverse order, which keeps the log
    // quiet during the manager's shutdown.
    QuietLog quiet;
    BenchManager manager;
    std::vector<Vector3d> positions;
    std::vector<GameObject*> flat;
};

// Close to the middle of the square, so the whole 200 m circle lies inside the populated area.
const Vector3d kCentre{4000.0f, 4000.0f, 0.0f};

void BM_FindObjectsInRange(benchmark::State& state)
{
    World world;
    std::vector<GameObject*> found;
    std::vector<float> distances;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.manager.FindObjectsInRange(kCentre, 0, 200.0f, found, distances));
    // Counts the 10,000 objects in the world, not the matches, so the rate can be set against
    // BM_FlatRangeScan.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FindObjectsInRange);

void BM_FindNearestObject(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.manager.FindNearestObject(kCentre, 0));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FindNearestObject);

// Reference: the same range test over a contiguous vector of positions.
void BM_FlatRangeScan(benchmark::State& state)
{
    World world;
    // Both vectors live outside the loop; clear keeps their capacity, so later rounds need no
    // allocation.
    std::vector<GameObject*> found;
    std::vector<float> distances;
    // Comparing squares avoids a square root per object: one at (4100, 4000) gives 10,000, below
    // the limit of 40,000, and is kept. The distances stored are squares as well, and an object at
    // exactly 200 m is left out.
    const float limit = 200.0f * 200.0f;
    for (auto _ : state) {
        found.clear();
        distances.clear();
        for (size_t i = 0; i < world.positions.size(); ++i) {
            const float d2 = world.positions[i].DistanceSquared(kCentre);
            if (d2 < limit) {
                found.push_back(world.flat[i]);
                distances.push_back(d2);
            }
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FlatRangeScan);

// 5,000 map objects.
void BM_MapObjectChecksum(benchmark::State& state)
{
    QuietLog quiet;
    BenchManager manager;
    for (uint16_t guid = 1; guid <= 5000; ++guid) {
        GameObject* object = manager.CreateGameObject(kThing, guid, 0);
        object->mFlags |= GameObject::kFlagMapObject;
        object->mMapObjectId = guid;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.ComputeMapObjectChecksum());
    // 13 bytes per object, the size of a record in BM_ZlibAdler32: five for "thing" and eight for
    // the two numbers. That makes 65,000 bytes per pass.
    state.SetBytesProcessed(state.iterations() * 5000 * 13);
}
BENCHMARK(BM_MapObjectChecksum);

// Reference: zlib over the same bytes, already laid out.
void BM_ZlibAdler32(benchmark::State& state)
{
    std::string bytes;
    for (uint32_t guid = 1; guid <= 5000; ++guid) {
        bytes += "thing";
        // Two four-byte fields, low byte first: the GUID and the map object id, which are equal
        // here, with the upper halves together at the end as zeros. GUID 300 starts with 0x2C 0x01
        // 0x2C 0x01.
        bytes += {char(guid), char(guid >> 8), char(guid), char(guid >> 8), 0, 0, 0, 0};
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ZlibAdler32);

} // namespace
