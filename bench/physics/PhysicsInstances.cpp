// Physics instances on flat ground: 40 buggies and 60 soldiers made by the physics factory and stepped
// through the rigid-body layer, beside the same bodies, geoms and joints made and stepped directly in ODE
// (BM_PhysicsInstancesOverBareOde gives the ratio); and SyncMeshToPhysics of 100 buggies with mesh bones,
// beside a plain loop that takes every body's position into its root's frame with a matrix.
#include "BareOdeWorld.h"
#include "game_engine/core/EngineHandle.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "platform/sys/FileSystem.h"
#include "support/ThreadClock.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSteps = 300;
constexpr int kBuggies = 40;
constexpr int kSoldiers = 60;
constexpr int kSyncedBuggies = 100;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSpacing = 6.0f;
// Bare ODE gives every contact this friction; the layer takes it from the material pairs of the script.
constexpr float kFriction = 1000.0f;

// The templates: a soldier (body with head and feet held rigidly to it) and a four-wheeled buggy whose wheels
// write their offsets and turns to mesh bones.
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
phys_sphere feet 10 0.3 0 0 0.3
phys_cookie feetland
phys_material flesh
phys_rpro neck root head
phys_rpro_linearstrength 1 1 1
phys_rpro_angularstrength 1 1 1
phys_rpro ankles root feet
phys_rpro_linearstrength 1 1 1
phys_rpro_angularstrength 1 1 1

phys_model two_man_assault_buggy
phys_box root 900 2.0 3.6 0.8 0 0 0.9
phys_com_offset 0 0 -0.3
phys_sphere wheel_fl 40 0.45 -0.9 1.2 0.45
phys_material tyre
phys_bonewrite wheel_fl x u
phys_offset_highlimit 1 1 0.2
phys_sphere wheel_fr 40 0.45 0.9 1.2 0.45
phys_material tyre
phys_bonewrite wheel_fr x u
phys_offset_highlimit 1 1 0.2
phys_sphere wheel_rl 40 0.45 -0.9 -1.2 0.45
phys_material tyre
phys_bonewrite wheel_rl x u
phys_offset_highlimit 1 1 0.2
phys_sphere wheel_rr 40 0.45 0.9 -1.2 0.45
phys_material tyre
phys_bonewrite wheel_rr x u
phys_offset_highlimit 1 1 0.2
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

// Bones by name, numbered on first sight; the writes land in plain arrays.
class BoneServices final : public PhysicsEngineServices {
public:
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    void DebugCross(const Vector3d&, uint32_t, float) override {}
    void DebugBox(const Vector3d&, const Vector3d&, const Matrix&, uint32_t, float) override {}
    int32_t GetBoneIndex(EngineHandle*, InternedName bone) override
    {
        const auto found = m_bones.try_emplace(bone.Text(), static_cast<int32_t>(m_bones.size()) + 1);
        return found.first->second;
    }
    bool GetBonePosition(EngineHandle*, int32_t, Vector3d&) override { return false; }
    bool GetBoneQuaternion(EngineHandle*, int32_t, Quaternion&) override { return false; }
    void SetBoneOffset(EngineHandle*, int32_t bone, const Vector3d& offset) override
    {
        offsets[bone & 15] = offset;
    }
    void SetQuat(EngineHandle*, int32_t bone, const Quaternion& rotation) override
    {
        turns[bone & 15] = rotation;
    }
    void SetBoneRotation(EngineHandle*, int32_t bone, const EulerAngles16& angles) override
    {
        rotations[bone & 15] = angles;
    }

    Vector3d offsets[16];
    Quaternion turns[16];
    EulerAngles16 rotations[16];

private:
    std::map<std::string, int32_t> m_bones;
};

class BenchOwner final : public PhysicsOwner {
public:
    void SetPositionFromPhysics(const Vector3d& p) override { position = p; }
    void SetOrientationFromPhysics(const EulerAngles16& a) override { angles = a; }
    Vector3d GetGameObjectPosition() override { return position; }
    bool ControllerTurnsBones() override { return true; }
    const char* GetModelName() override { return "bench"; }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetSphereOffset() override { return {}; }
    float GetSphereRadius() override { return 0.0f; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }

    Vector3d position;
    EulerAngles16 angles;
};

// A factory in a scratch directory holding the script, with a ground box under everything.
class InstanceWorld {
public:
    InstanceWorld()
    {
        char pattern[] = "/tmp/physicsinstancesXXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_dir = made;
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir);
        if (std::FILE* file = std::fopen(PhysicsFactory_C::kScript, "w")) {
            std::fputs(kScript, file);
            std::fclose(file);
        }
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&bones, &parser, DatabaseManager::Instance()});
        platform::PhysUniverse& universe = factory->Universe();
        ground = universe.CreateModel(universe.CreateBox(400.0f, 400.0f, 1.0f),
                                      platform::PhysMatrix::Translation(0, 0, -0.5f));
        universe.Insert(ground);
        // Instances are made in a universe that is already stepping, as in the game: a step has given ODE the
        // universe's solver values, which a fixed joint takes when it is made (before the first step it would
        // take ODE's own, a hundred million times stiffer, and the bare reference's joints would not match).
        universe.Step(kStep);
    }
    ~InstanceWorld()
    {
        instances.clear();
        factory.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
        std::remove((m_dir + "/" + PhysicsFactory_C::kScript).c_str());
        rmdir(m_dir.c_str());
    }

    // Makes an instance, moves it to its place and puts it into the simulation as activation does: models
    // into the space with their bodies enabled, no collisions among its own models, joints enabled.
    Physics_C* Add(const char* name, float x, float y, EngineHandle* mesh)
    {
        auto* instance = static_cast<Physics_C*>(factory->CreatePhysics(mesh, name, {}));
        if (!instance)
            return nullptr;
        platform::PhysUniverse& universe = factory->Universe();
        std::vector<platform::PhysModel*> models;
        for (PhysicsPart* part : instance->Parts()) {
            if (!part->model)
                continue;
            platform::PhysBody* body = part->model->Body();
            const platform::PhysVector at = body->Position();
            body->SetPosition({at.x + x, at.y + y, at.z + 0.05f});
            body->Enable();
            universe.Insert(part->model);
            models.push_back(part->model);
        }
        for (platform::PhysModel* model : models)
            universe.SetGroup(model, instance->CollisionGroup());
        for (PhysicsPart* part : instance->Parts()) {
            platform::PhysJoint* joints[4] = {part->carWheel, part->relativePose, part->prismatic,
                                              part->spring};
            for (platform::PhysJoint* joint : joints)
                if (joint)
                    joint->Enable();
        }
        if (instance->RootConstraint())
            instance->RootConstraint()->Enable();
        instance->*ActiveFlag::Member() = true; // as activation marks it; the contact filter drops the rest
        instances.push_back(instance);
        return instance;
    }

    void Run(int steps)
    {
        for (int s = 0; s < steps; ++s) {
            factory->ClearAcceptedContacts(); // as the factory's own step does before stepping
            factory->Universe().Step(kStep);
            contacts += factory->Universe().LastContactCount();
        }
    }

    BoneServices bones;
    CommandParser parser;
    std::unique_ptr<PhysicsFactory_C> factory;
    platform::PhysModel* ground = nullptr;
    std::vector<Physics_C*> instances;
    long contacts = 0;

private:
    // The active flag of an instance, which activation sets.
    struct ActiveFlag : Physics {
        static bool Physics::*Member() { return &ActiveFlag::m_active; }
    };
    std::string m_dir;
    std::string m_start;
};

// 40 buggies and 60 soldiers on a grid.
struct LayerScene {
    LayerScene()
    {
        for (int i = 0; i < kBuggies + kSoldiers; ++i) {
            const float x = static_cast<float>(i % 10) * kSpacing - 27.0f;
            const float y = static_cast<float>(i / 10) * kSpacing - 27.0f;
            world.Add(i < kBuggies ? "two_man_assault_buggy" : "avatar", x, y, nullptr);
        }
    }
    void Run() { world.Run(kSteps); }
    InstanceWorld world;
};

// The bodies, geoms and joints of a layer scene as it stands, made again directly in ODE over a ground box.
struct BareScene {
    explicit BareScene(const LayerScene& layer)
    {
        dGeomID ground = dCreateBox(ode.space, 400.0, 400.0, 1.0);
        dGeomSetPosition(ground, 0, 0, -0.5);
        dGeomSetData(ground, nullptr);
        for (const auto& instance : layer.world.instances)
            ode.AddInstance(*instance);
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

void BM_PhysicsInstancesStep(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<LayerScene>();
        state.ResumeTiming();
        scene->Run();
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_PhysicsInstancesStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhysicsInstancesBareOde(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = std::make_unique<LayerScene>();
        auto scene = std::make_unique<BareScene>(*layer);
        state.ResumeTiming();
        scene->Run();
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_PhysicsInstancesBareOde)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both runs from the same starting state in every iteration; "ratio_to_bare_ode" is the layer's time over
// bare ODE's.
void BM_PhysicsInstancesOverBareOde(benchmark::State& state)
{
    double layer = 0.0;
    double bare = 0.0;
    long layerContacts = 0;
    long bareContacts = 0;
    for (auto _ : state) {
        LayerScene layerScene;
        BareScene bareScene(layerScene);
        layer += Seconds([](void* s) { static_cast<LayerScene*>(s)->Run(); }, &layerScene);
        bare += Seconds([](void* s) { static_cast<BareScene*>(s)->Run(); }, &bareScene);
        layerContacts += layerScene.world.contacts;
        bareContacts += bareScene.ode.contactsFound;
        if (layerScene.world.contacts == 0 || bareScene.ode.contactsFound == 0) {
            state.SkipWithError("no contacts kept: the bodies fell through the ground");
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["contacts_per_step"] = static_cast<double>(layerContacts) / (runs * kSteps);
    state.counters["bare_contacts_per_step"] = static_cast<double>(bareContacts) / (runs * kSteps);
    state.counters["layer_ms"] = layer * 1000.0 / runs;
    state.counters["bare_ode_ms"] = bare * 1000.0 / runs;
    state.counters["ratio_to_bare_ode"] = bare > 0.0 ? layer / bare : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
}
BENCHMARK(BM_PhysicsInstancesOverBareOde)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 buggies with a mesh and an owner, settled on the ground so that their wheels sit off their template
// places.
struct SyncScene {
    SyncScene()
    {
        owners.resize(kSyncedBuggies);
        for (int i = 0; i < kSyncedBuggies; ++i) {
            const float x = static_cast<float>(i % 10) * kSpacing - 27.0f;
            const float y = static_cast<float>(i / 10) * kSpacing - 27.0f;
            if (Physics_C* buggy = world.Add("two_man_assault_buggy", x, y, &mesh))
                buggy->SetGameObject(&owners[static_cast<size_t>(i)]);
        }
        world.Run(30);
    }
    EngineHandle mesh{nullptr, EHT_MESH_SEQUENCE};
    std::vector<BenchOwner> owners;
    InstanceWorld world;
};

void BM_SyncMeshToPhysics(benchmark::State& state)
{
    SyncScene scene;
    for (auto _ : state) {
        for (Physics_C* instance : scene.world.instances)
            instance->SyncMeshToPhysics();
        benchmark::DoNotOptimize(scene.world.bones.offsets);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.world.instances.size()));
}
BENCHMARK(BM_SyncMeshToPhysics)->Unit(benchmark::kMicrosecond);

// The reference: for every body of the same instances, its position taken into the root's frame by the
// root's transform, the kind of matrix work each synchronised wheel does.
void BM_SyncReferenceMatrixLoop(benchmark::State& state)
{
    SyncScene scene;
    struct Item {
        platform::PhysMatrix root;
        platform::PhysVector position;
    };
    std::vector<Item> items;
    for (Physics_C* instance : scene.world.instances)
        for (PhysicsPart* part : instance->Parts())
            if (part->model)
                items.push_back({instance->RootBody()->Transform(), part->model->Body()->Position()});
    std::vector<platform::PhysVector> out(items.size());
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i)
            out[i] = items[i].root.InverseTransformPoint(items[i].position);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.world.instances.size()));
}
BENCHMARK(BM_SyncReferenceMatrixLoop)->Unit(benchmark::kMicrosecond);

} // namespace
