// The fixed-step world: PhysicsFactory_C::Process with 40 buggies and 60 soldiers on 4,000 ground triangles,
// each instance gathering the triangles around it through its collision zone, beside the same bodies and
// joints stepped by plain ODE on one mesh of the same triangles (dSpaceCollide, contact joints,
// dWorldQuickStep, no filter); BM_ProcessOverBareOde gives the milliseconds per 1/60 s step of both, the
// ratio and the contacts per step. And SyncWorldStatics of a zone of 200 statics of which 10 % change, beside
// the symmetric difference of the identifiers in std::unordered_set.
#include "BareOdeWorld.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/spatial/CollisionZone.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsGameContext.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/PhysicsZone.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "platform/sys/FileSystem.h"
#include "support/ThreadClock.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/SinCosTables.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Steps scripted bodies through the physics factory over a generated ground and times the result
// against references that do the same job with less around it. StepWorld ties together the zones,
// game context, parser, factory and owners, and its Add turns a kind and a place into an active
// instance. ProcessScene fills such a world, and BareScene copies its bodies, so the copy has to
// be made before the first step is run. StaticsScene instead writes entries straight into one
// soldier's zone, marks it dirty and has the factory sync them. A StepWorld changes the process's
// working directory and resets the DatabaseManager, so one world must be gone before the next is
// built.
constexpr int kSteps = 300;
constexpr int kBuggies = 40;
constexpr int kSoldiers = 60;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSpacing = 6.0f;
// Equal to the friction both material interactions carry in the script, so the bare world grips
// like the factory's; change them together.
constexpr float kFriction = 1000.0f;
// The ground: 50 x 40 cells of two triangles over the square of half side 33, gently rippled.
constexpr int kCellsX = 50;
constexpr int kCellsY = 40;
// The bodies' grid reaches 27 on each axis, which leaves a margin of 6 before the ground ends.
constexpr float kHalfSide = 33.0f;
// A zone gathers again once its point has moved this far.
constexpr float kRegatherDistance = 0.5f;
constexpr int kStatics = 200;
constexpr int kChangedStatics = 20;

// The two phys_model names must match what BenchOwner::GetModelName returns, since Add creates
// instances by that name. A soldier has two parts and one joint, a buggy five parts and four
// joints, so the full scene holds 40 * 5 + 60 * 2 = 320 parts and 40 * 4 + 60 = 220 joints.
const char* const kScript = R"(
phys_material_interaction tyre
phys_material_dimensions 2
phys_material_friction 1000
phys_material_interaction flesh
phys_material_dimensions 2
phys_material_friction 1000

phys_model avatar
phys_sphere root 80 0.4 0 0 0.9
phys_material flesh
phys_com_offset 0 0 -0.2
phys_sphere head 5 0.25 0 0 1.55
phys_material flesh
phys_rpro neck root head
phys_rpro_linearstrength 1 1 1
phys_rpro_angularstrength 1 1 1

phys_model two_man_assault_buggy
phys_box root 900 2.0 3.6 0.8 0 0 0.9
phys_com_offset 0 0 -0.3
phys_sphere wheel_fl 40 0.45 -0.9 1.2 0.45
phys_material tyre
phys_sphere wheel_fr 40 0.45 0.9 1.2 0.45
phys_material tyre
phys_sphere wheel_rl 40 0.45 -0.9 -1.2 0.45
phys_material tyre
phys_sphere wheel_rr 40 0.45 0.9 -1.2 0.45
phys_material tyre
phys_carwheel axle_fl root wheel_fl
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_fr root wheel_fr
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_rl root wheel_rl
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
phys_carwheel axle_rr root wheel_rr
phys_carwheel_suspension_travel 0.25
phys_carwheel_suspension_chassisheight 0.4
)";

// The ripple stays within 0.05 of zero, and Add relies on that when it picks starting heights just
// above the ground.
float GroundHeight(float x, float y)
{
    return 0.05f * std::sin(0.3f * x) * std::cos(0.2f * y);
}

// The ground's corners, three a triangle.
std::vector<Vector3d> GroundCorners()
{
    std::vector<Vector3d> corners;
    // Cells are 66 / 50 = 1.32 by 66 / 40 = 1.65. With two triangles each that makes 4,000
    // triangles and 12,000 corners, as shared corners are repeated and not indexed.
    const float dx = 2.0f * kHalfSide / kCellsX;
    const float dy = 2.0f * kHalfSide / kCellsY;
    const auto at = [](float x, float y) { return Vector3d{x, y, GroundHeight(x, y)}; };
    for (int i = 0; i < kCellsX; ++i) {
        for (int j = 0; j < kCellsY; ++j) {
            const float x = -kHalfSide + i * dx;
            const float y = -kHalfSide + j * dy;
            // Both triangles run counter-clockwise seen from above, so their faces point up, in
            // agreement with the upward vector the zones hand out. Reordering the corners would
            // turn faces over.
            for (const Vector3d& v :
                 {at(x, y), at(x + dx, y), at(x + dx, y + dy), at(x, y), at(x + dx, y + dy), at(x, y + dy)})
                corners.push_back(v);
        }
    }
    return corners;
}

// Engine zones over the ground: each gathers the triangles around its point as the engine's zones do, and
// hands out scripted statics.
class GroundZones final : public PhysicsEngineServices {
public:
    // What one handle stands for: the region to gather in, the triangles found there and the
    // statics a scene has put in. The lists are handed out as raw pointers into these vectors, so
    // a pointer holds only until its list is next refilled or grown.
    struct Zone {
        EngineHandle handle{nullptr, EHT_COLLISION_ZONE};
        Vector3d minimum{-1.0f, -1.0f, -1.0f};
        Vector3d maximum{1.0f, 1.0f, 1.0f};
        // Far outside the ground, so the first acquire always counts as a long move and gathers.
        Vector3d gathered{1e9f, 1e9f, 1e9f};
        Vector3d query;
        bool dirty = false;
        std::vector<CollisionTri> triangles;
        std::vector<ZoneCylinder> cylinders;
        std::vector<ZoneBox> boxes;
        std::vector<ZoneSphere> spheres;
    };

    // Keeps a reference, and gathered triangles point into the vector, so the corners must outlive
    // the zones and never be resized.
    explicit GroundZones(const std::vector<Vector3d>& corners) : m_corners(corners) {}

    // Debug drawing and bone writes do nothing here. The two bone getters return false and leave
    // their output argument untouched.
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    void DebugCross(const Vector3d&, uint32_t, float) override {}
    void DebugBox(const Vector3d&, const Vector3d&, const Matrix&, uint32_t, float) override {}
    int32_t GetBoneIndex(EngineHandle*, InternedName) override { return 0; }
    bool GetBonePosition(EngineHandle*, int32_t, Vector3d&) override { return false; }
    bool GetBoneQuaternion(EngineHandle*, int32_t, Quaternion&) override { return false; }
    void SetBoneOffset(EngineHandle*, int32_t, const Vector3d&) override {}
    void SetQuat(EngineHandle*, int32_t, const Quaternion&) override {}
    void SetBoneRotation(EngineHandle*, int32_t, const EulerAngles16&) override {}

    EngineHandle* CreateCollisionZone() override
    {
        // Each zone is allocated on its own, so the handle returned here and the back pointer
        // inside it stay valid as more zones are added.
        zones.push_back(std::make_unique<Zone>());
        zones.back()->handle.object = zones.back().get();
        return &zones.back()->handle;
    }
    void SetAcquireRegion(EngineHandle* handle, const Vector3d& minimum, const Vector3d& maximum, float,
                          float) override
    {
        // New bounds take effect at the next gather; triangles already held are not filtered
        // again. The two trailing floats are ignored.
        Of(handle)->minimum = minimum;
        Of(handle)->maximum = maximum;
    }
    // Gathers the triangles whose bounds meet the region around the point.
    bool AcquireCollisionZone(EngineHandle* handle, const Vector3d& point) override
    {
        Zone& zone = *Of(handle);
        // Recorded before the distance test, so GetLastQueryLocation gives the latest point even
        // when nothing is gathered.
        zone.query = point;
        const float dx = point.x - zone.gathered.x;
        const float dy = point.y - zone.gathered.y;
        // Compares squares, 0.25 for a distance of 0.5, and leaves height out. The distance is
        // measured from the last gather and not the last query, so a slow drift of 0.1 per call
        // still adds up and triggers a gather.
        if (dx * dx + dy * dy < kRegatherDistance * kRegatherDistance)
            return false;
        zone.gathered = point;
        zone.triangles.clear();
        const float x0 = point.x + zone.minimum.x;
        const float x1 = point.x + zone.maximum.x;
        const float y0 = point.y + zone.minimum.y;
        const float y1 = point.y + zone.maximum.y;
        // Scans all 4,000 triangles on every gather, and that cost counts towards the step that
        // asked for it. The test compares bounding rectangles in x and y, so a triangle can be
        // taken although only its rectangle touches the region.
        for (size_t i = 0; i + 2 < m_corners.size(); i += 3) {
            const Vector3d& a = m_corners[i];
            const Vector3d& b = m_corners[i + 1];
            const Vector3d& c = m_corners[i + 2];
            if (std::fmax(a.x, std::fmax(b.x, c.x)) >= x0 && std::fmin(a.x, std::fmin(b.x, c.x)) <= x1 &&
                std::fmax(a.y, std::fmax(b.y, c.y)) >= y0 && std::fmin(a.y, std::fmin(b.y, c.y)) <= y1)
                zone.triangles.push_back(
                    {{&m_corners[i], &m_corners[i + 1], &m_corners[i + 2]}, &m_up, nullptr, 0});
        }
        zone.dirty = true;
        return true;
    }
    bool IsCollisionZoneDirty(EngineHandle* handle) override { return Of(handle)->dirty; }
    Vector3d GetLastQueryLocation(EngineHandle* handle) override { return Of(handle)->query; }
    const CollisionTri* GetWorld(EngineHandle* handle, int32_t& count) override
    {
        Zone& zone = *Of(handle);
        // Reading the triangles is what clears the flag; the getters for cylinders, boxes and
        // spheres leave it set.
        zone.dirty = false;
        count = static_cast<int32_t>(zone.triangles.size());
        return zone.triangles.data();
    }
    const ZoneCylinder* GetCylinders(EngineHandle* handle, int32_t& count) override
    {
        count = static_cast<int32_t>(Of(handle)->cylinders.size());
        return Of(handle)->cylinders.data();
    }
    const ZoneBox* GetOBBs(EngineHandle* handle, int32_t& count) override
    {
        count = static_cast<int32_t>(Of(handle)->boxes.size());
        return Of(handle)->boxes.data();
    }
    const ZoneSphere* GetSpheres(EngineHandle* handle, int32_t& count) override
    {
        count = static_cast<int32_t>(Of(handle)->spheres.size());
        return Of(handle)->spheres.data();
    }

    // Valid only for handles made by CreateCollisionZone, which stores the zone in the handle's
    // object field.
    static Zone* Of(EngineHandle* handle) { return static_cast<Zone*>(handle->object); }

    std::deque<std::unique_ptr<Zone>> zones;

private:
    const std::vector<Vector3d>& m_corners;
    // One vector shared by all triangles. The ripple's slope is at most 0.015 along x and 0.01
    // along y, so straight up is close to each true normal.
    Vector3d m_up{0.0f, 0.0f, 1.0f};
};

// The game object behind an instance, reduced to a position and a kind. Physics writes the
// position and reads the same value back, while orientation is dropped and velocity and motion are
// always zero.
class BenchOwner final : public PhysicsOwner {
public:
    explicit BenchOwner(int32_t kind) : m_kind(kind) {}
    void SetPositionFromPhysics(const Vector3d& p) override { position = p; }
    void SetOrientationFromPhysics(const EulerAngles16&) override {}
    Vector3d GetGameObjectPosition() override { return position; }
    bool ControllerTurnsBones() override { return false; }
    const char* GetModelName() override { return m_kind == kTypeAvatar ? "avatar" : "two_man_assault_buggy"; }
    // Code 0 matches every owner; otherwise only the owner's own kind does.
    bool IsKindOf(int32_t code) override { return code == 0 || code == m_kind; }
    float GetRadius() override { return m_kind == kTypeAvatar ? 0.5f : 2.0f; }
    float GetSphereRadius() override { return GetRadius(); }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetSphereOffset() override { return {}; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }

    Vector3d position;

private:
    int32_t m_kind;
};

// Offline: everything within 5000 units keeps its physics.
class OfflineGame final : public PhysicsGameContext {
public:
    PhysicsOwner* GetControlledObject() override { return nullptr; }
    bool IsOffline() override { return true; }
};

// A factory in a scratch directory holding the script, over the ground zones.
class StepWorld {
public:
    StepWorld() : zones(Corners())
    {
        // Built before the factory and its instances exist, so the tables are filled by the time
        // any of them could look something up.
        BuildSinCosTables();
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/physicsprocessXXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_dir = made;
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir);
        // The name is relative, so the directory change has to come first.
        // PhysicsFactory_C::kScript is the file's name, while the plain kScript written into it is
        // the text above.
        if (std::FILE* file = std::fopen(PhysicsFactory_C::kScript, "w")) {
            std::fputs(kScript, file);
            std::fclose(file);
        }
        // Drops whatever manager an earlier world left, so the Instance call below does not pick
        // up its contents.
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&zones, &parser, DatabaseManager::Instance()});
        factory->SetGameContext(&game);
    }
    ~StepWorld()
    {
        // The factory goes first, while the owners, zones, parser and database manager it was
        // given are all still there.
        factory.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
        // rmdir removes only an empty directory, so the script is deleted before it.
        std::remove((m_dir + "/" + PhysicsFactory_C::kScript).c_str());
        rmdir(m_dir.c_str());
    }

    Physics_C* Add(int32_t kind, float x, float y)
    {
        // A deque does not move its elements when it grows at the end, so the address given to
        // SetGameObject stays good for the world's life.
        owners.emplace_back(kind);
        BenchOwner& owner = owners.back();
        // Both heights put the lowest sphere at 0.1, above the ripple's 0.05: a wheel of radius
        // 0.45 centred at 0.45 is raised by 0.1, and a soldier's root of radius 0.4 centred at 0.9
        // is lowered by 0.4.
        owner.position = {x, y, kind == PhysicsOwner::kTypeAvatar ? -0.4f : 0.1f};
        auto* instance = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, owner.GetModelName(), {}));
        if (!instance)
            return nullptr;
        // The owner is attached before activation, so any question asked of it during Activate
        // finds an object to answer.
        instance->SetGameObject(&owner);
        instance->Activate();
        return instance;
    }

    static const std::vector<Vector3d>& Corners()
    {
        // Built on the first call and kept until the program ends, so each world and the bare mesh
        // read the same vertices and no later scene pays for making them.
        static const std::vector<Vector3d> corners = GroundCorners();
        return corners;
    }

    GroundZones zones;
    OfflineGame game;
    CommandParser parser;
    std::unique_ptr<PhysicsFactory_C> factory;
    std::deque<BenchOwner> owners;

private:
    std::string m_dir;
    std::string m_start;
};

// 40 buggies and 60 soldiers on a grid over the ground, stepped by Process.
struct ProcessScene {
    ProcessScene()
    {
        // Ten columns and ten rows, 6 apart. The buggies fill the first four rows, y from -27 to
        // -9, and the soldiers the other six; instance 45, for example, is a soldier at x = 5 * 6
        // - 27 = 3 and y = 4 * 6 - 27 = -3.
        for (int i = 0; i < kBuggies + kSoldiers; ++i) {
            const float x = static_cast<float>(i % 10) * kSpacing - 27.0f;
            const float y = static_cast<float>(i / 10) * kSpacing - 27.0f;
            world.Add(i < kBuggies ? PhysicsOwner::kTypeVehicle : PhysicsOwner::kTypeAvatar, x, y);
        }
    }
    void Run()
    {
        for (int s = 0; s < kSteps; ++s) {
            world.factory->Process(kStep);
            // The universe reports the last step's count only, so it is added up after each step.
            contacts += world.factory->Universe().LastContactCount();
        }
    }
    StepWorld world;
    long contacts = 0;
};

// The bodies and joints of a process scene as it stands, made again directly in ODE over one mesh of the
// whole ground.
struct BareScene {
    explicit BareScene(const ProcessScene& layer)
    {
        std::vector<float> corners;
        for (const Vector3d& v : StepWorld::Corners())
            corners.insert(corners.end(), {v.x, v.y, v.z});
        ode.AddGroundMesh(std::move(corners));
        // The downcast holds because StepWorld::Add, the one source of instances here, works with
        // Physics_C objects.
        for (Physics* physics : layer.world.factory->ActiveInstances())
            ode.AddInstance(*static_cast<Physics_C*>(physics));
    }
    void Run() { ode.Run(kSteps); }
    BareOdeWorld ode{kStep, kFriction};
};

// The thread's processor time of a run, so that a loaded machine does not tip the ratio.
double Seconds(void (*run)(void*), void* scene)
{
    const double start = bench_support::ThreadSeconds();
    run(scene);
    return bench_support::ThreadSeconds() - start;
}

// Both from the same starting state in every iteration: milliseconds per step of each, their ratio and the
// contacts per step.
void BM_ProcessOverBareOde(benchmark::State& state)
{
    double layer = 0.0;
    double bare = 0.0;
    long layerContacts = 0;
    long bareContacts = 0;
    for (auto _ : state) {
        ProcessScene processScene;
        // Has to come before either run, as it copies the bodies where they stand; after Run it
        // would start from a world already 300 steps, or 5 seconds, old.
        BareScene bareScene(processScene);
        layer += Seconds([](void* s) { static_cast<ProcessScene*>(s)->Run(); }, &processScene);
        bare += Seconds([](void* s) { static_cast<BareScene*>(s)->Run(); }, &bareScene);
        layerContacts += processScene.contacts;
        bareContacts += bareScene.ode.contactsFound;
    }
    // Three iterations of 300 steps give 900. The ratio below is total over total, not a mean of
    // ratios. The benchmark's own time also includes building the scenes, so the counters carry
    // the comparison.
    const double steps = static_cast<double>(state.iterations()) * kSteps;
    state.counters["process_ms_per_step"] = layer * 1000.0 / steps;
    state.counters["bare_ode_ms_per_step"] = bare * 1000.0 / steps;
    state.counters["ratio_to_bare_ode"] = bare > 0.0 ? layer / bare : 0.0;
    state.counters["contacts_per_step"] = static_cast<double>(layerContacts) / steps;
    state.counters["bare_contacts_per_step"] = static_cast<double>(bareContacts) / steps;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_ProcessOverBareOde)->Unit(benchmark::kMillisecond)->Iterations(3);

// A zone of 200 statics (cylinders, boxes and spheres in turn) around one active soldier; each round 20 of
// them are replaced by new ones.
struct StaticsScene {
    StaticsScene()
    {
        instance = world.Add(PhysicsOwner::kTypeAvatar, 0.0f, 0.0f);
        // Takes the zone the soldier's own collision zone was given, so entries written here are
        // those the factory is handed for this instance.
        zone = GroundZones::Of(instance->GetCollisionZone()->Handle());
        for (int i = 0; i < kStatics; ++i)
            Place(i, static_cast<uint32_t>(i + 1));
        // Syncs the first 200 entries outside the measurement, so the first timed round already
        // deals with a change of 20.
        Settle();
    }
    void Place(int i, uint32_t id)
    {
        const float x = static_cast<float>(i % 20) * 3.0f - 30.0f;
        const float y = static_cast<float>(i / 20) * 3.0f - 15.0f;
        // The kind follows from i % 3 and the slot from i / 3, so each list is filled without
        // gaps: 67 cylinders, 67 boxes and 66 spheres. Number 199 is a box in slot 66, at x = 27
        // and y = 12.
        switch (i % 3) {
        case 0:
            // 0.09 is the square of the 0.3 before it, as 0.25 is of 0.5 in the spheres below;
            // change each pair together.
            Put(zone->cylinders, i / 3, ZoneCylinder{{x, y, 0.0f}, 2.0f, 0.3f, 0.09f, 0, id});
            break;
        case 1: {
            ZoneBox box{};
            box.transform.SetIdentity();
            box.transform.m[3][0] = x;
            box.transform.m[3][1] = y;
            box.minimum = {-0.5f, -0.5f, 0.0f};
            box.maximum = {0.5f, 0.5f, 1.0f};
            box.user2 = id;
            Put(zone->boxes, i / 3, box);
            break;
        }
        default:
            Put(zone->spheres, i / 3, ZoneSphere{{x, y, 0.5f}, 0.5f, 0.25f, id, 0});
            break;
        }
        ids[i] = id;
    }
    template <typename T> static void Put(std::vector<T>& list, int slot, const T& entry)
    {
        // Grows the list during the first fill; later calls overwrite a slot in place, so a
        // replacement changes an identifier but never the number of entries.
        if (static_cast<int>(list.size()) <= slot)
            list.resize(slot + 1);
        list[slot] = entry;
    }
    void Settle()
    {
        zone->dirty = true;
        world.factory->SyncWorldStatics(instance);
    }
    // Replaces the next 20 statics with new identifiers.
    void Change()
    {
        for (int k = 0; k < kChangedStatics; ++k) {
            // A stride of 7 over 20 picks spans 133, less than 200, so no static is picked twice
            // in a round even when the index wraps. As 7 leaves 1 when divided by 3, successive
            // picks mostly move on to the next kind, so all three lists change.
            const int i = (next + k * 7) % kStatics;
            Place(i, nextId++);
        }
        next = (next + 1) % kStatics;
        zone->dirty = true;
    }

    StepWorld world;
    Physics_C* instance = nullptr;
    GroundZones::Zone* zone = nullptr;
    uint32_t ids[kStatics] = {};
    // Starts well above the first identifiers, 1 to 200, and only counts up, so a replacement is
    // not mistaken for an entry already held.
    uint32_t nextId = 100000;
    int next = 0;
};

void BM_SyncWorldStatics(benchmark::State& state)
{
    StaticsScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        // Placing the new entries is kept out of the measured time, which leaves the sync alone.
        scene.Change();
        state.ResumeTiming();
        scene.world.factory->SyncWorldStatics(scene.instance);
    }
    // Read after the loop, so it can be compared with the 200 entries placed.
    state.counters["statics"] =
        static_cast<double>(scene.instance->WorldStatics(Physics::kStaticCylinders).size() +
                            scene.instance->WorldStatics(Physics::kStaticBoxes).size() +
                            scene.instance->WorldStatics(Physics::kStaticSpheres).size());
}
BENCHMARK(BM_SyncWorldStatics)->Unit(benchmark::kMicrosecond);

// The reference: which identifiers came and went, by a symmetric difference of two hash sets.
void BM_UnorderedSetSymmetricDifference(benchmark::State& state)
{
    std::vector<uint32_t> before(kStatics);
    for (int i = 0; i < kStatics; ++i)
        before[i] = static_cast<uint32_t>(i + 1);
    uint32_t nextId = 100000;
    int next = 0;
    std::vector<uint32_t> added;
    std::vector<uint32_t> removed;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint32_t> after = before;
        // The same slots and identifiers as StaticsScene::Change, so both benchmarks face the same
        // sequence of changes.
        for (int k = 0; k < kChangedStatics; ++k)
            after[(next + k * 7) % kStatics] = nextId++;
        next = (next + 1) % kStatics;
        state.ResumeTiming();
        // Building both sets is part of the measured work, because the reference starts from plain
        // lists; so is freeing them when the iteration ends.
        const std::unordered_set<uint32_t> held(before.begin(), before.end());
        const std::unordered_set<uint32_t> current(after.begin(), after.end());
        added.clear();
        removed.clear();
        // Each direction needs its own pass. With 20 slots given fresh identifiers, a round ends
        // with 20 added and 20 removed.
        for (uint32_t id : current)
            if (!held.count(id))
                added.push_back(id);
        for (uint32_t id : held)
            if (!current.count(id))
                removed.push_back(id);
        benchmark::DoNotOptimize(added.data());
        benchmark::DoNotOptimize(removed.data());
        // Makes this round's list the starting point of the next by exchanging buffers, without
        // copying the elements.
        before.swap(after);
    }
}
BENCHMARK(BM_UnorderedSetSymmetricDifference)->Unit(benchmark::kMicrosecond);

} // namespace
