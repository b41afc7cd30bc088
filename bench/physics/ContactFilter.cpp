// The contact filter and reports. BM_ContactFilter runs the factory's filter with its class rules over
// synthetic contacts between real instances (soldiers, buggies, tanks) and the world, per contact and with
// the heap allocations it makes (none expected), beside BM_BareOdeNearCallback: ODE's own near callback
// making a contact joint for every point it finds. BM_RestingInstancesStep steps 100 boxes resting on the
// ground with the filter and the reports, beside BM_RestingBoxesBareOde: the same boxes stepped by plain ODE
// with contact joints.
#include "BareOdeRules.h"
#include "support/AllocationCounter.h"

#include "physics/CollisionUserData.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysContact.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "platform/sys/FileSystem.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures what contact filtering and reporting cost against plain ODE. FilterWorld builds a
// physics factory from the script below, adds a ground box and places instances in the simulation,
// with NoEngine and BenchOwner answering the calls that physics makes outwards. One pair of
// benchmarks handles contacts without stepping: synthetic ones go to the factory's filter, while
// bare ODE finds its own and makes joints. The other pair steps the same grid of boxes through the
// factory's universe and through ODE directly. Accepted contacts are held in the factory, so a
// pass clears them first and reports them only after the step.
constexpr float kStep = 1.0f / 60.0f;
// Shared by both resting benchmarks so that they carry the same load. The placement code uses i %
// 10 and i / 10, which makes ten full rows of ten from this number.
constexpr int kResting = 100;
// The most contact points bare ODE may return for one pair of geoms; it sizes the array in
// BareNear and is passed to dCollide as the limit.
constexpr int kContactsPerPair = 8;

// BM_ContactFilter addresses the vanguard's two boxes as elements 0 (hull) and 1 (track) of one
// model, so their order here matters there. The buggy's mass and box sides are repeated by hand in
// BM_RestingBoxesBareOde and must be changed together with it.
const char* const kScript = R"(
phys_model avatar
phys_sphere root 80 0.4 0 0 0.9
phys_cookie body
phys_sphere feet 10 0.3 0 0 0.3
phys_cookie feetland
phys_rpro ankles root feet

phys_model two_man_assault_buggy
phys_box root 900 2 3.6 0.8
phys_cookie chassis

phys_model vanguard
phys_box root 5000 3 6 1.5 0 0 1
phys_cookie hull
phys_aggregate hull
phys_box track 100 0.6 6.2 0.5 1.5 0 0.25
phys_cookie dirt_track
phys_aggregate track
)";

// An engine without a mesh: drawing and bone writes do nothing, and reads of bone positions and
// rotations report failure. No engine work or allocation therefore enters the measurements.
class NoEngine final : public PhysicsEngineServices {
public:
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    void DebugCross(const Vector3d&, uint32_t, float) override {}
    void DebugBox(const Vector3d&, const Vector3d&, const Matrix&, uint32_t, float) override {}
    int32_t GetBoneIndex(EngineHandle*, InternedName) override { return 0; }
    bool GetBonePosition(EngineHandle*, int32_t, Vector3d&) override { return false; }
    bool GetBoneQuaternion(EngineHandle*, int32_t, Quaternion&) override { return false; }
    void SetBoneOffset(EngineHandle*, int32_t, const Vector3d&) override {}
    void SetQuat(EngineHandle*, int32_t, const Quaternion&) override {}
    void SetBoneRotation(EngineHandle*, int32_t, const EulerAngles16&) override {}
};

// A soldier or a vehicle that counts its reports.
class BenchOwner final : public PhysicsOwner {
public:
    explicit BenchOwner(int32_t kind) : m_kind(kind) {}
    void SetPositionFromPhysics(const Vector3d&) override {}
    void SetOrientationFromPhysics(const EulerAngles16&) override {}
    Vector3d GetGameObjectPosition() override { return {}; }
    bool ControllerTurnsBones() override { return false; }
    const char* GetModelName() override { return "bench"; }
    // Code 0 matches every owner, and otherwise only the kind given at construction does. An owner
    // made with kTypeAvatar says yes to 0 and to kTypeAvatar, and no to any other code.
    bool IsKindOf(int32_t code) override { return code == 0 || code == m_kind; }
    EulerAngles16 GetGameObjectAngles() override { return {0, 600, 0}; }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetSphereOffset() override { return {}; }
    float GetSphereRadius() override { return 0.0f; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }
    float GetSpeed() override { return 1.0f; }
    void ResetContacts() override { ++resets; }
    void OnContact(const char*&, const Vector3d& impulse, const Vector3d&, const Vector3d&, const Vector3d&,
                   uint32_t) override
    {
        // Only the vertical part of the impulse is summed, so receiving a report costs one
        // addition and adds no allocation to the counted ones.
        load += impulse.z;
    }

    int resets = 0;
    float load = 0.0f;

private:
    int32_t m_kind;
};

// A factory in a scratch directory holding the script, with a fixed ground of world geometry.
class FilterWorld {
public:
    FilterWorld()
    {
        // A writable array rather than a pointer to a literal, because mkdtemp replaces the six X
        // characters in place with the name it made.
        char pattern[] = "/tmp/contactfilterXXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_dir = made;
        // Remembered before the change of directory so that the destructor can go back. The script
        // is opened by a relative name, so the working directory stays on the scratch directory
        // for the life of this object.
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir);
        if (std::FILE* file = std::fopen(PhysicsFactory_C::kScript, "w")) {
            std::fputs(kScript, file);
            std::fclose(file);
        }
        // Google Benchmark may call a benchmark function several times while it looks for an
        // iteration count. Dropping the old database first lets each world start with its own
        // instead of entries left by the one before.
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&engine, &parser, DatabaseManager::Instance()});
        platform::PhysUniverse& universe = factory->Universe();
        // The box is 1 thick and centred at z = -0.5, so its top face lies at z = 0. It reaches
        // 200 to each side of the origin.
        ground = universe.CreateModel(universe.CreateBox(400.0f, 400.0f, 1.0f),
                                      platform::PhysMatrix::Translation(0, 0, -0.5f));
        // Marks the ground box as static world triangles, the kind of surface the filter is to see
        // under the instances.
        ground->SetUserData(&m_world);
        universe.Insert(ground);
    }
    ~FilterWorld()
    {
        // Detaches m_world, a member of this object, before the factory tears down the universe.
        // The factory then goes before the database manager it was given, and the script is
        // removed before the directory because rmdir only removes an empty one.
        ground->SetUserData(nullptr);
        factory.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
        std::remove((m_dir + "/" + PhysicsFactory_C::kScript).c_str());
        rmdir(m_dir.c_str());
    }

    // An instance moved by (x, y) and put into the simulation as activation does.
    Physics_C* Add(const char* name, PhysicsOwner* owner, float x, float y)
    {
        auto* instance = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, name, {}));
        if (!instance)
            return nullptr;
        platform::PhysUniverse& universe = factory->Universe();
        for (PhysicsPart* part : instance->Parts()) {
            if (!part->model)
                continue;
            platform::PhysBody* body = part->model->Body();
            const platform::PhysVector at = body->Position();
            // The shift is added to the current position instead of replacing it, so the parts of
            // an instance keep their offsets from one another and their template heights.
            body->SetPosition({at.x + x, at.y + y, at.z});
            body->Enable();
            universe.Insert(part->model);
        }
        // A second loop, so that all bodies of the instance have been moved before any joint
        // between them is enabled.
        for (PhysicsPart* part : instance->Parts())
            if (part->relativePose)
                part->relativePose->Enable();
        instance->SetGameObject(owner);
        instance->*ActiveFlag::Member() = true; // as activation marks it
        return instance;
    }

    NoEngine engine;
    CommandParser parser;
    std::unique_ptr<PhysicsFactory_C> factory;
    platform::PhysModel* ground = nullptr;

private:
    // The active flag of an instance, which activation sets.
    struct ActiveFlag : Physics {
        // A derived struct may name a protected member of its base through itself. The expression
        // still has the type bool Physics::*, because the member is declared in Physics, so it can
        // be applied to any instance and no ActiveFlag object is needed.
        static bool Physics::*Member() { return &ActiveFlag::m_active; }
    };
    // The ground's user data points here, so this must stay alive and in place while the ground is
    // in use.
    CollisionUserData m_world{nullptr, kStaticKindWorldTriangles, nullptr};
    std::string m_dir;
    std::string m_start;
};

// A synthetic contact: its points, result and dynamics contact as the layer makes them.
struct Synthetic {
    platform::PhysCollisionContact point;
    platform::PhysIntersectResult result;
    platform::PhysContact contact;
};

// Leaves result.contacts unset: the value is returned and then moved about as the caller's vector
// grows, so a pointer to its own point would go stale. The caller sets it once the vector is
// complete.
Synthetic MakeContact(platform::PhysModel* model, platform::PhysModel* ground, int element, float nx,
                      float nz)
{
    Synthetic s;
    s.point.normal[0] = nx;
    s.point.normal[2] = nz;
    // The same overlap as the penetration below, with the opposite sign: -0.01 as a separation is
    // 0.01 deep.
    s.point.separation = -0.01f;
    s.point.element1 = element;
    s.point.element2 = 1234;
    s.result.model1 = model;
    s.result.model2 = ground;
    s.result.count = 1;
    s.contact.body1 = model->Body();
    s.contact.normal[0] = nx;
    s.contact.normal[2] = nz;
    s.contact.penetration = 0.01f;
    s.contact.params.SetFriction(10.0f);
    return s;
}

void BM_ContactFilter(benchmark::State& state)
{
    // Owners outlive the instances, which tell them of their release.
    BenchOwner soldier(PhysicsOwner::kTypeAvatar);
    BenchOwner buggy(PhysicsOwner::kTypeVehicle);
    BenchOwner tank(PhysicsOwner::kTypeVehicle);
    FilterWorld world;
    Physics_C* avatar = world.Add("avatar", &soldier, 0, 0);
    Physics_C* car = world.Add("two_man_assault_buggy", &buggy, 10, 0);
    Physics_C* vanguard = world.Add("vanguard", &tank, 20, 0);
    if (!avatar || !car || !vanguard) {
        state.SkipWithError("instances not made");
        return;
    }
    platform::PhysModel* tankModel = vanguard->Parts()[0]->model;
    std::vector<Synthetic> contacts;
    for (int i = 0; i < 16; ++i) {
        contacts.push_back(MakeContact(avatar->Parts()[0]->model, world.ground, -1, 0.0f, 1.0f)); // floor
        // A slanted contact whose normal still has length 1, as 0.6 squared plus 0.8 squared is
        // 0.36 + 0.64.
        contacts.push_back(MakeContact(car->Parts()[0]->model, world.ground, -1, 0.6f, 0.8f));
        contacts.push_back(MakeContact(tankModel, world.ground, 0, 1.0f, 0.0f)); // hull against a wall
        contacts.push_back(MakeContact(tankModel, world.ground, 1, 0.0f, 1.0f)); // track on the ground
    }
    // Runs after the last push_back, when the elements no longer move. The 16 rounds of four have
    // made 64 contacts by now.
    for (Synthetic& s : contacts)
        s.result.contacts = &s.point;
    // Sized before timing starts, so the copies made in the loop reuse this storage and the
    // allocation count belongs to the filter alone.
    std::vector<platform::PhysContact> working(contacts.size());
    long allocations = 0;
    for (auto _ : state) {
        // Keeps accepted contacts from piling up over the iterations. It runs before the counter
        // is read, so anything it might allocate is not charged to the filter.
        world.factory->ClearAcceptedContacts();
        const long before = bench_support::AllocationCount();
        int kept = 0;
        for (size_t i = 0; i < contacts.size(); ++i) {
            // Each call gets a fresh copy, so a change the filter makes to the contact does not
            // carry over into the next pass.
            working[i] = contacts[i].contact;
            kept += world.factory->OnContact(contacts[i].result, contacts[i].point, working[i]);
        }
        allocations += bench_support::AllocationCount() - before;
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(contacts.size()));
    state.counters["allocations_per_contact"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * contacts.size());
}
BENCHMARK(BM_ContactFilter);

// ODE's bare near callback on the same number of sphere-ground pairs, making a contact joint per point.
struct BareContacts {
    dWorldID world;
    dSpaceID space;
    dJointGroupID joints;
    int made = 0;
};

void BareNear(void* data, dGeomID a, dGeomID b)
{
    auto* bare = static_cast<BareContacts*>(data);
    dContact contacts[kContactsPerPair];
    // dCollide writes only the geometry part of each contact. The stride of sizeof(dContact) makes
    // it step from one geom field to the next in the array, and a pair that does not touch gives 0
    // and skips the loop.
    const int count = dCollide(a, b, kContactsPerPair, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < count; ++i) {
        // The flags tell ODE which optional surface fields to read: mu2, slip1 and slip2. Fields
        // without a flag are ignored and can stay unset, so a flag added here needs its field
        // filled in as well.
        contacts[i].surface.mode = dContactMu2 | dContactSlip1 | dContactSlip2;
        contacts[i].surface.mu = 10.0;
        contacts[i].surface.mu2 = 10.0;
        contacts[i].surface.slip1 = contacts[i].surface.slip2 = 0.01;
        dJointID joint = dJointCreateContact(bare->world, bare->joints, &contacts[i]);
        // The ground geom has no body, so dGeomGetBody gives null for it and the joint ties the
        // other body to the static environment.
        dJointAttach(joint, dGeomGetBody(a), dGeomGetBody(b));
        ++bare->made;
    }
}

void BM_BareOdeNearCallback(benchmark::State& state)
{
    platform::PhysInitOde();
    BareContacts bare;
    bare.world = dWorldCreate();
    bare.space = bare_ode::CreateSpace(); // the layer's space kind
    bare.joints = dJointGroupCreate(0);
    dGeomID ground = dCreateBox(bare.space, 400.0, 400.0, 1.0);
    dGeomSetPosition(ground, 0, 0, -0.5);
    // 64 spheres match the 64 synthetic contacts of BM_ContactFilter. With radius 0.5 and centres
    // at 0.49 they sink 0.01 into the ground, and at 2.0 apart they do not touch each other.
    // Nothing is stepped, so every iteration finds the same contacts.
    for (int i = 0; i < 64; ++i) {
        dBodyID body = dBodyCreate(bare.world);
        dBodySetPosition(body, i * 2.0, 0, 0.49);
        dGeomID sphere = dCreateSphere(bare.space, 0.5);
        dGeomSetBody(sphere, body);
    }
    long contacts = 0;
    for (auto _ : state) {
        bare.made = 0;
        dSpaceCollide(bare.space, &bare, &BareNear);
        // Destroys this pass's joints so that the world does not grow with each iteration. It is
        // inside the timed loop, so the cost of removing joints is included.
        dJointGroupEmpty(bare.joints);
        contacts += bare.made;
    }
    // Counts contacts found, not geom pairs tested, to give a rate per contact as the filter
    // benchmark does.
    state.SetItemsProcessed(contacts);
    // The contact joints go first. Destroying the space then frees the geoms in it, and destroying
    // the world frees the bodies.
    dJointGroupDestroy(bare.joints);
    dSpaceDestroy(bare.space);
    dWorldDestroy(bare.world);
}
BENCHMARK(BM_BareOdeNearCallback);

// 100 boxes resting on the ground in a 10 x 10 grid, kept awake.
void BM_RestingInstancesStep(benchmark::State& state)
{
    // Declared before the world so that the owners are destroyed after it. Holding them by pointer
    // keeps their addresses fixed while the vector grows, as the instances already refer to them.
    std::vector<std::unique_ptr<BenchOwner>> owners;
    FilterWorld world;
    // Otherwise bodies at rest could be put to sleep, and the loop would time steps with little
    // left to solve.
    world.factory->Universe().SetAutoDisable(false);
    for (int i = 0; i < kResting; ++i) {
        owners.push_back(std::make_unique<BenchOwner>(PhysicsOwner::kTypeVehicle));
        // Integer division gives the row: i = 37 is column 7, row 3, which lands at x = 7 * 5 - 25
        // = 10 and y = 3 * 5 - 25 = -10. A spacing of 5 is wider than the 2 by 3.6 box, so
        // neighbours do not touch.
        Physics_C* box = world.Add("two_man_assault_buggy", owners.back().get(), (i % 10) * 5.0f - 25.0f,
                                   (i / 10) * 5.0f - 25.0f);
        if (!box) {
            state.SkipWithError("instances not made");
            return;
        }
        // Add keeps the template's height, so the box is now set to an absolute one: 0.4 is half
        // its height of 0.8, which puts its underside on the ground at z = 0.
        box->WarpToPosition({(i % 10) * 5.0f - 25.0f, (i / 10) * 5.0f - 25.0f, 0.4f});
    }
    platform::PhysUniverse& universe = world.factory->Universe();
    // Half a second of simulated time. Contacts accepted meanwhile are dropped by the clear in the
    // first timed pass.
    for (int i = 0; i < 30; ++i)
        universe.Step(kStep); // settle
    long allocations = 0;
    long reportAllocations = 0;
    long contacts = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        world.factory->ClearAcceptedContacts();
        universe.Step(kStep);
        // A reading between step and reports splits the count: the total runs from before the
        // clear to after the reports, and the report share is only the last part, so it is
        // contained in the total.
        const long beforeReports = bench_support::AllocationCount();
        world.factory->ReportAcceptedContacts();
        const long after = bench_support::AllocationCount();
        allocations += after - before;
        reportAllocations += after - beforeReports;
        contacts += universe.LastContactCount();
    }
    // ODE's quick step allocates on its own (see the bare run); the reports add nothing.
    state.counters["report_allocations_per_step"] =
        static_cast<double>(reportAllocations) / static_cast<double>(state.iterations());
    state.counters["contacts_per_step"] =
        static_cast<double>(contacts) / static_cast<double>(state.iterations());
    state.counters["allocations_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RestingInstancesStep)->Unit(benchmark::kMicrosecond);

void BM_RestingBoxesBareOde(benchmark::State& state)
{
    // ODE must be initialised before any world, space or geom is created, and no factory is made
    // here that could have done it.
    platform::PhysInitOde();
    BareContacts bare;
    bare.world = dWorldCreate();
    bare.space = bare_ode::CreateSpace(); // the layer's space kind
    bare.joints = dJointGroupCreate(0);
    dWorldSetGravity(bare.world, 0, 0, -9.81);
    dWorldSetCFM(bare.world, 0.001);
    dWorldSetERP(bare.world, 0.3);
    dGeomID ground = dCreateBox(bare.space, 400.0, 400.0, 1.0);
    dGeomSetPosition(ground, 0, 0, -0.5);
    for (int i = 0; i < kResting; ++i) {
        dBodyID body = dBodyCreate(bare.world);
        dMass mass;
        // Takes the total mass and the full side lengths, the same 900 and 2 by 3.6 by 0.8 that
        // the script gives the buggy's root.
        dMassSetBoxTotal(&mass, 900.0, 2.0, 3.6, 0.8);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, (i % 10) * 5.0 - 25.0, (i / 10) * 5.0 - 25.0, 0.4);
        dGeomID box = dCreateBox(bare.space, 2.0, 3.6, 0.8);
        dGeomSetBody(box, body);
    }
    // The order matters: collision creates the contact joints, the step solves with them, and
    // emptying the group discards them, since a contact joint only describes the positions it was
    // found at.
    auto step = [&] {
        bare.made = 0;
        dSpaceCollide(bare.space, &bare, &BareNear);
        dWorldQuickStep(bare.world, kStep);
        dJointGroupEmpty(bare.joints);
    };
    // The same 30 settling steps as the instance run, so both are timed from boxes that have come
    // to rest.
    for (int i = 0; i < 30; ++i)
        step();
    long contacts = 0;
    long allocations = 0;
    for (auto _ : state) {
        // Covers collision, solving and joint removal together, which makes this count the
        // baseline for allocations_per_step in the instance run.
        const long before = bench_support::AllocationCount();
        step();
        allocations += bench_support::AllocationCount() - before;
        contacts += bare.made;
    }
    state.counters["contacts_per_step"] =
        static_cast<double>(contacts) / static_cast<double>(state.iterations());
    state.counters["allocations_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    dJointGroupDestroy(bare.joints);
    dSpaceDestroy(bare.space);
    dWorldDestroy(bare.world);
}
BENCHMARK(BM_RestingBoxesBareOde)->Unit(benchmark::kMicrosecond);

} // namespace
