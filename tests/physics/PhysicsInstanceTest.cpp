// Physics instances built from phys_ scripts through the factory on the real rigid-body layer: what
// construction makes (read back from the layer), the refusals, releases, the operations and the
// synchronisation of owner, mesh and bodies.
#include "PhysicsTestKit.h"

#include "game_engine/core/EngineHandle.h"
#include "physics/CollisionUserData.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPools.h"
#include "utils/SinCosTables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace physicstest;

namespace {

// Run(60) is therefore one simulated second, which the drop test relies on for its distance.
constexpr float kStep = 1.0f / 60.0f;

// A body line gives name, mass, size and then place: "ball 5 0.5 3 0 0" is mass 5, radius 0.5 at
// (3, 0, 0). The lines after it refine the primitive just begun. Many expectations are worked out
// from these numbers, so a changed mass, size or place needs the tests that use its template
// recalculated.
const char* const kTemplates = R"(
phys_model ball
phys_sphere root 10 0.5 1 2 3

phys_model shapes
phys_box root 100 2 2 1
phys_sphere ball 5 0.5 3 0 0
phys_sphere ball2 5 0.50005 -3 0 0
phys_cylinder can 5 0.3 1 0 3 0

phys_model vanguard
phys_box root 1000 2 4 1 0 0 1
phys_material metal
phys_sphere wheel_fl 50 0.5 -1 1.5 0.5
phys_material tyre
phys_sphere wheel_fr 50 0.5 1 1.5 0.5
phys_sphere wheel_rl 50 0.5 -1 -1.5 0.5
phys_sphere wheel_rr 50 0.5 1 -1.5 0.5
phys_carwheel axle_fl root wheel_fl
phys_carwheel_locksteering false
phys_carwheel_steers true
phys_carwheel axle_fr root wheel_fr
phys_carwheel axle_rl root wheel_rl
phys_carwheel axle_rr root wheel_rr

phys_model tank
phys_box root 5000 3 6 1.5 0 0 1
phys_com_offset 0 0 -0.5
phys_aggregate hull
phys_box skirt 100 3 6 0.5 0 0 0
phys_aggregate skirt
phys_cylinder axle 50 0.2 4 0 0 1
phys_aggregate axle
phys_sphere tur_a 200 0.5 0 0 2.5
phys_cookie turret
phys_aggregate turret
phys_box tur_b 300 1 2 0.5 0 1 2.5
phys_cookie turret
phys_aggregate turret
phys_sphere tur_c 10 0.3 0 -1 2.5
phys_cookie turret
phys_aggregate turret

phys_model prefixes
phys_box root 100 1 1 1
phys_aggregate hull
phys_sphere gun 10 0.2 0 0 1
phys_cookie tur
phys_aggregate gun
phys_sphere cupola 10 0.2 0 0 2
phys_cookie turret
phys_aggregate cupola

phys_model strengths
phys_sphere root 10 0.5
phys_sphere a 1 0.2 0 0 1
phys_sphere b 1 0.2 0 0 2
phys_sphere c 1 0.2 0 0 3
phys_rpro ja root a
phys_rpro_linearstrength 1 2 0.99
phys_rpro jb root b
phys_rpro_linearstrength 0.5 0 0
phys_rpro jc root c

phys_model buggy
phys_box root 500 2 3 0.6 0 0 1
phys_sphere wheel 20 0.4 1 0 0.5
phys_cookie wheel_right
phys_bonewrite wheel_bone x u
phys_offset_highlimit 1 1 0.2
phys_sphere gun 5 0.2 0 1 1.5
phys_driverbone gun_bone
phys_bonewrite gun_turn u
phys_sphere lamp 1 0.1 0 -1 1
phys_bonewrite lamp_bone x

phys_model nakedaggregate
phys_box rootx 100 1 1 1
phys_aggregate hull

phys_model twomanhoverbuggy
phys_box root 500 2 3 1 0 0 0.5

phys_model rootless
phys_sphere ball 5 0.5 3 0 0
phys_box crate 5 1 1 1 -3 0 0

phys_model turretonly
phys_sphere root 10 0.5
phys_sphere tur 1 0.2 0 0 1
phys_cookie tur
phys_aggregate tur
)";

// An owner that records the poses the simulation gives it.
class RecordingOwner final : public PhysicsOwner {
public:
    void SetPositionFromPhysics(const Vector3d& p) override { position = p; }
    void SetOrientationFromPhysics(const EulerAngles16& a) override { angles = a; }
    Vector3d GetGameObjectPosition() override { return position; }
    bool ControllerTurnsBones() override { return turnsBones; }
    const char* GetModelName() override { return "recorded"; }
    // The scale is written whatever the answer is, and the answer is false unless a test sets
    // vehicle.
    bool GetVehicleInertiaScale(Vector3d& scale) override
    {
        scale = inertiaScale;
        return vehicle;
    }
    // Packs both arguments into one number so a plain list can be compared: (1, 1) becomes 101.
    // This stays unambiguous for steps from 0 to 99.
    void ProcessContacts(int count, int step) override { contacts.push_back(count * 100 + step); }
    Vector3d GetSphereOffset() override { return {}; }
    float GetSphereRadius() override { return 0.0f; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }

    Vector3d position;
    EulerAngles16 angles;
    bool turnsBones = true;
    bool vehicle = false;
    Vector3d inertiaScale;
    std::vector<int> contacts;
};

// Runs the tests against the real instance builder. The templates are loaded once for each test,
// and instances start inactive, so a test that moves one or drives its motors activates it first.
class Instance : public FactoryFixture {
protected:
    Instance()
    {
        Make(kTemplates);
        // The builder is installed on the factory that Make has just created, so it has to come
        // second. A test that called Make again would have to install it again.
        factory->SetInstanceBuilder(&Physics_C::Builder());
        // The sine and cosine tables are filled here, before a test turns 16-bit angles into
        // rotations.
        BuildSinCosTables();
    }
    // Instances still alive go before their owner.
    ~Instance() override { factory.reset(); }

    // The cast holds because the fixture installs the Physics_C builder; a refused creation passes
    // through as null.
    Physics_C* Create(const char* name, const std::vector<std::string>& names = {},
                      EngineHandle* mesh = nullptr)
    {
        return static_cast<Physics_C*>(factory->CreatePhysics(mesh, name, names));
    }

    platform::PhysUniverse& Universe() { return factory->Universe(); }

    // Steps the universe directly and not through the factory, so queued releases are not flushed
    // and meshes are not synchronised. Tests that need either call it themselves.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Universe().Step(kStep);
    }

    static platform::PhysBody* Body(PhysicsPart* part) { return Physics_C::PartBody(part); }

    RecordingOwner owner;
};

void ExpectNear(const Vector3d& a, const Vector3d& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Copies the components as they are: game and layer use the same axes and units.
Vector3d Game(const platform::PhysVector& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

TEST_F(Instance, ALoneRootSphereIsOneDisabledBodyAtTheOriginWhoseModelSitsWhereTheTemplateSays)
{
    Physics_C* ball = Create("ball");
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->Parts().size(), 1u);
    PhysicsPart* root = ball->RootPart();
    ASSERT_EQ(root, ball->Parts()[0]);
    // The root constraint is made with the instance but is not listed among its parts, so the part
    // count is 1. It starts disabled and holds nothing until an axis is given some strength.
    ASSERT_NE(ball->RootConstraint(), nullptr);
    EXPECT_FALSE(ball->RootConstraint()->IsEnabled());
    EXPECT_FALSE(ball->IsActive());
    EXPECT_FALSE(ball->IsEnabled()); // built inactive
    // The root body is put at the origin and its model keeps the template's place (1, 2, 3). The
    // offset is that place negated, so adding the two gives the body's position.
    ExpectNear(ball->RootOffset(), {-1, -2, -3});
    ExpectNear(Game(Body(root)->Position()), {0, 0, 0});
    ExpectNear(Game(root->model->Transform().TranslationPart()), {1, 2, 3});
    ExpectNear(Game(root->worldTransform.TranslationPart()), {1, 2, 3});
    EXPECT_EQ(ball->GetTotalMass(), 10.0f);
    // The frontal area of a sphere is that of its circle, pi x 0.25, about 0.785.
    EXPECT_NEAR(ball->GetFrontalArea(), 3.14159f * 0.25f, 1e-6f);
    // The model names its instance, the body its model; the inertia is 0.4 m r.
    const auto* data = static_cast<CollisionUserData*>(root->model->UserData());
    EXPECT_EQ(data->instance, ball);
    EXPECT_EQ(data->staticKind, kStaticKindInstance);
    EXPECT_EQ(Body(root)->UserData(), root->model);
    EXPECT_FLOAT_EQ(Body(root)->Inertia().x, 0.4f * 10.0f * 0.5f);
    EXPECT_EQ(ball->FindPartByModel(root->model), root);
    EXPECT_EQ(ball->FindPartByGeometry(root->geometry), root);
}

// Sharing goes by type and size, across instances as well as within one. Spheres of a secondary
// aggregate are the exception: each instance owns its own, so they also have to be freed with it.
TEST_F(Instance, InstancesOfOneTypeShareGeometriesOfOneSizeButSecondarySpheresOwnTheirs)
{
    Physics_C* first = Create("shapes");
    Physics_C* second = Create("shapes");
    ASSERT_TRUE(first && second);
    for (const char* name : {"root", "ball", "can"})
        EXPECT_EQ(first->FindModelById(InternedName(name))->geometry,
                  second->FindModelById(InternedName(name))->geometry)
            << name;
    // 0.50005 lies within 0.0001 of 0.5.
    EXPECT_EQ(first->FindModelById(InternedName("ball"))->geometry,
              first->FindModelById(InternedName("ball2"))->geometry);
    EXPECT_EQ(first->FindModelById(InternedName("can"))->geometry->Kind(), platform::kPhysCylinder);

    Physics_C* tankA = Create("tank", {"turret1"});
    Physics_C* tankB = Create("tank", {"turret1"});
    ASSERT_TRUE(tankA && tankB);
    // The part name "turret1" makes the bodies with the cookie "turret" into aggregate 1, which is
    // found as "aggregate1". Its members are numbered in template order, so 0 is the sphere tur_a
    // and 1 the box tur_b.
    const auto member = [](Physics_C* tank, int index) {
        return tank->FindModelById(InternedName("aggregate1"))->members[index];
    };
    // A member of a secondary aggregate goes by its cookie and not by its primitive name tur_a.
    EXPECT_EQ(member(tankA, 0)->name, InternedName("turret"));
    EXPECT_NE(member(tankA, 0)->geometry, member(tankB, 0)->geometry); // spheres
    EXPECT_EQ(member(tankA, 1)->geometry, member(tankB, 1)->geometry); // the box

    // Released instances leave no geometry behind.
    const int before = Universe().GeometryCount();
    // The other tank still uses the hull shapes and the turret box, so those stay in the universe
    // and only what this instance owned goes.
    factory->ReleasePhysics(tankB);
    EXPECT_EQ(Universe().GeometryCount(), before - 4); // its two aggregates and its two spheres
}

TEST_F(Instance, CarWheelsShareTheChassisWeightInTheirSuspension)
{
    Physics_C* tank = Create("vanguard");
    ASSERT_NE(tank, nullptr);
    PhysicsPart* axle = tank->FindModelById(InternedName("axle_fl"));
    ASSERT_TRUE(axle && axle->carWheel);
    // The root's mass of 1000 over four wheels gives 250 each. The stiffness comes to 4905 / 0.84,
    // about 5839, where 0.7 is the suspension limit checked below, and the damping to about 1812.
    const float stiffness = 2.0f * 9.81f * 250.0f / (1.2f * 0.7f);
    EXPECT_FLOAT_EQ(axle->carWheel->Stiffness(), stiffness);
    EXPECT_FLOAT_EQ(axle->carWheel->Damping(), 1.5f * std::sqrt(250.0f * stiffness));
    EXPECT_FLOAT_EQ(axle->carWheel->Reference(), 0.0f); // radius 0.5 less chassis height 0.5
    EXPECT_FLOAT_EQ(axle->carWheel->LowLimit(), -0.7f);
    EXPECT_FLOAT_EQ(axle->carWheel->HighLimit(), 0.7f);
    EXPECT_FLOAT_EQ(axle->carWheel->Softness(), 0.005f);
    // Only axle_fl switches the lock off in the script, so this wheel reads false and axle_rr
    // shows the default, true.
    EXPECT_FALSE(axle->carWheel->SteeringLock());
    EXPECT_TRUE(tank->FindModelById(InternedName("axle_rr"))->carWheel->SteeringLock());
    EXPECT_EQ(axle->carWheel->Body(1), Body(tank->FindModelById(InternedName("wheel_fl"))));
    // Five bodies and four axles: a joint takes a part of its own.
    EXPECT_EQ(tank->Parts().size(), 9u);
}

TEST_F(Instance, AggregatesWeighTheirMembersBoundTheirBoxesAndFollowTheNamesOfEachCall)
{
    Physics_C* tank = Create("tank", {"turret1"});
    ASSERT_NE(tank, nullptr);
    PhysicsPart* hull = tank->FindModelById(InternedName("aggregate"));
    PhysicsPart* turret = tank->FindModelById(InternedName("aggregate1"));
    ASSERT_TRUE(hull && turret);
    // The hull takes the root, the skirt and the axle; the turret takes the three bodies whose
    // cookie matches the name passed in.
    EXPECT_EQ(hull->members.size(), 3u);
    EXPECT_EQ(turret->members.size(), 3u);
    EXPECT_EQ(turret->secondaryAggregateIndex, 1);
    // A secondary aggregate's body has a small mass of its own, not the 510 of its members, while
    // GetTotalMass still counts the members in full: 5660 for the tank. Do not derive one from the
    // other.
    EXPECT_FLOAT_EQ(Body(turret)->Mass(), 0.3f);
    EXPECT_FLOAT_EQ(tank->GetTotalMass(), 5000.0f + 100.0f + 50.0f + 200.0f + 300.0f + 10.0f);
    EXPECT_FLOAT_EQ(Body(hull)->Mass(), 5150.0f);
    // The boxes bound the primary aggregate; its cylinder (up to z 3) does not.
    EXPECT_FLOAT_EQ(tank->AggregateMaximum().z, 1.75f);
    // The skirt is 0.5 high around z = 0 and reaches down to -0.25; the root, 1.5 high around z =
    // 1, gives the top of 1.75.
    EXPECT_FLOAT_EQ(tank->AggregateMinimum().z, -0.25f);
    // The root member is the root part, its aggregate the root body, carrying the root's centre of mass.
    EXPECT_EQ(tank->RootPart(), hull->members[0]);
    EXPECT_EQ(tank->RootBody(), Body(hull));
    EXPECT_FLOAT_EQ(tank->RootBody()->CentreOfMassTransform().m[3][2], -0.5f);
    // The turret is held to the world by a rigid joint of its own.
    PhysicsPart* holder = tank->Parts().back();
    // The holding joint is the last part made and shares the aggregate's name. Searching for
    // "aggregate1" finds the aggregate, so the joint is reached by its position in the list.
    ASSERT_NE(holder->relativePose, nullptr);
    EXPECT_EQ(holder->name, InternedName("aggregate1"));
    EXPECT_TRUE(holder->relativePose->IsEnabled());
    EXPECT_EQ(holder->relativePose->LinearStrength(0), 1e10f);

    // A later instance with no names builds every body into the primary aggregate.
    Physics_C* plain = Create("tank");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->FindModelById(InternedName("aggregate1")), nullptr);
    EXPECT_EQ(plain->FindModelById(InternedName("aggregate"))->members.size(), 6u);

    // "turret2" begins with the cookie "tur" too: the gun reads "ret2" as 0 and joins the primary aggregate,
    // the cupola forms aggregate 2.
    Physics_C* prefixes = Create("prefixes", {"turret2"});
    ASSERT_NE(prefixes, nullptr);
    // The root and the gun share the primary aggregate, leaving the cupola alone in aggregate 2.
    EXPECT_EQ(prefixes->FindModelById(InternedName("aggregate"))->members.size(), 2u);
    ASSERT_NE(prefixes->FindModelById(InternedName("aggregate2")), nullptr);
    EXPECT_EQ(prefixes->FindModelById(InternedName("aggregate2"))->members.size(), 1u);
}

TEST_F(Instance, RelativePoseStrengthsFollowTheStrengthRule)
{
    Physics_C* instance = Create("strengths");
    ASSERT_NE(instance, nullptr);
    struct Case {
        const char* joint;
        float linear[3];
        bool enabled;
    };
    for (const Case& row :
         {Case{"ja", {1e10f, 1e10f, 99000.0f}, true}, Case{"jb", {50000.0f, 0.0f, 0.0f}, true},
          Case{"jc", {0.0f, 0.0f, 0.0f}, false}}) {
        const platform::PhysRelativePose* joint =
            instance->FindModelById(InternedName(row.joint))->relativePose;
        ASSERT_NE(joint, nullptr) << row.joint;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(joint->LinearStrength(i), row.linear[i]) << row.joint << i;
        EXPECT_EQ(joint->IsEnabled(), row.enabled) << row.joint;
    }
    // The parent side holds the child's place in the parent's frame.
    const platform::PhysVector at = instance->FindModelById(InternedName("jb"))->relativePose->Attachment(0);
    ExpectNear(Game(at), {0, 0, 2});
}

TEST_F(Instance, TemplatesThatCannotStandAreRefusedAndLeaveNothingBehind)
{
    // The part pool is global, so it is compared with its level at the start. The universe belongs
    // to this test's factory and is compared with zero, so nothing may be created here that is
    // meant to stay.
    RecordPool<PhysicsPart>& parts = PhysicsPools::Get().parts;
    const size_t partsBefore = parts.UsedCount();
    const auto expectNothingLeft = [&](const char* what) {
        EXPECT_EQ(parts.UsedCount(), partsBefore) << what;
        EXPECT_EQ(Universe().ModelCount(), 0) << what;
        EXPECT_EQ(Universe().BodyCount(), 0) << what;
        EXPECT_EQ(Universe().JointCount(), 0) << what;
        EXPECT_EQ(factory->TypeRecordCount(), 0u) << what;
        EXPECT_TRUE(factory->Instances().empty()) << what;
    };
    // The root member is matched by its exact name: "rootx" begins with root but does not count.
    EXPECT_EQ(Create("nakedaggregate"), nullptr);
    EXPECT_EQ(trace.lines.back(),
              "Physics_C::Create('nakedaggregate'): The primary aggregate has no member named root.\n");
    expectNothingLeft("no exact root");
    // The name "tur1" sends the sphere tur to aggregate 1, while the root in this template belongs
    // to no aggregate, so the secondary one has nothing to follow.
    EXPECT_EQ(Create("turretonly", {"tur1"}), nullptr);
    EXPECT_EQ(trace.lines.back(), "Physics_C::Create('turretonly'): A secondary aggregate needs a root body "
                                  "in the primary aggregate.\n");
    expectNothingLeft("secondary without root");

    // A dry part pool stops the instance half made.
    std::vector<PhysicsPart*> taken;
    // Leaves three free parts where a vanguard needs nine, so creation fails with three already
    // taken and has to hand them back.
    while (parts.FreeCount() > 3)
        taken.push_back(parts.Take());
    EXPECT_EQ(Create("vanguard"), nullptr);
    EXPECT_EQ(trace.lines.back(), "Physics_C::Create('vanguard'): All 4096 physics parts are in use.\n");
    // The parts go back before the check, as they would count as used, and later tests draw on the
    // same pool.
    for (PhysicsPart* part : taken)
        parts.Give(part);
    expectNothingLeft("dry pool");

    // A car wheel on a body that has no wheel to share its weight with.
    PhysicsModelTemplate lonely;
    // The root is given a sphere and a car wheel constraint but is not named as a wheel, so the
    // wheel count the weight is divided by is zero and creation must stop before the division.
    auto wheel = std::make_unique<PhysicsPrimitive>();
    wheel->sphere = std::make_unique<SphereShape>();
    wheel->sphere->radius = 0.5f;
    wheel->carWheel = std::make_unique<CarWheelConstraint>();
    lonely.primitives[InternedName("root")] = std::move(wheel);
    // Built without the factory, so a refusal shows as false instead of null, and the part list
    // can be inspected afterwards.
    Physics_C direct(*factory);
    EXPECT_FALSE(direct.Create(nullptr, lonely, InternedName("lonely"), {}));
    EXPECT_EQ(trace.lines.back(),
              "Physics_C::Create('lonely'): Car wheel constraints need at least one wheel primitive.\n");
    EXPECT_TRUE(direct.Parts().empty());
}

TEST_F(Instance, TheFactoryMakesInstancesWithinTheModelLimitAndReleasesThemOnceAfterAStep)
{
    platform::PhysGeometry* pebble = Universe().CreateSphere(0.1f);
    std::vector<platform::PhysModel*> crowd;
    // A vanguard costs 8, so 790 is low enough: 798 stays below the limit. It then creates only
    // five models, giving 795, so the cost is a reserve and not the exact number used.
    while (factory->CollisionModelsInUse() < 790)
        crowd.push_back(Universe().CreateModel(pebble, platform::PhysMatrix::Identity()));
    Physics* vanguard = Create("vanguard");
    ASSERT_NE(vanguard, nullptr);
    EXPECT_EQ(factory->CollisionModelsInUse(), 795);
    // A name outside the type table costs nothing: 798 + 0 stays below 799.
    while (factory->CollisionModelsInUse() < 798)
        crowd.push_back(Universe().CreateModel(pebble, platform::PhysMatrix::Identity()));
    EXPECT_NE(Create("ball"), nullptr);
    // Removes the filler so that only the vanguard's five models and the ball's one are left to
    // count.
    for (platform::PhysModel* model : crowd)
        Universe().DestroyModel(model);

    // The owner has to be set before the release is asked for, as it is told of it through
    // ProcessContacts.
    vanguard->SetGameObject(&owner);
    {
        PhysicsFactory_C::StepScope step(*factory);
        factory->ReleasePhysics(vanguard);
        factory->ReleasePhysics(vanguard);
        // Both requests wait while the step runs, so all six models still exist; after the flush
        // only the ball's is left.
        EXPECT_EQ(factory->CollisionModelsInUse(), 6);
    }
    factory->FlushPendingReleases();
    EXPECT_EQ(factory->CollisionModelsInUse(), 1);
    EXPECT_EQ(owner.contacts, std::vector<int>{101}); // told (1, 1) once, on release
    EXPECT_EQ(factory->FindTypeRecord(22), nullptr);
}

TEST_F(Instance, OperationsOnRootConstraintVelocitiesAndWheelsAsTabled)
{
    Physics_C* tank = Create("vanguard");
    ASSERT_NE(tank, nullptr);
    PhysicsInstanceTestAccess::Activate(*tank);
    struct Strength {
        float value;
        float strength;
        bool enabled;
    };
    // The strength rule of the joints applies here too: 0.0001 becomes 10. The last row gives
    // 0.009, which is stored but is too weak to enable the constraint, so a strength above zero
    // does not by itself mean that it holds.
    for (const Strength& row : {Strength{1.0f, 1e10f, true}, Strength{0.0f, 0.0f, false},
                                Strength{0.0001f, 10.0f, true}, Strength{9e-8f, 0.009f, false}}) {
        tank->ConstrainPosition(row.value, row.value, row.value);
        // The tolerance scales with the expected strength, so for the zero row it is zero and only
        // an exact 0 passes.
        EXPECT_NEAR(tank->RootConstraint()->LinearStrength(0), row.strength, row.strength * 1e-5f)
            << row.value;
        EXPECT_EQ(tank->IsRootConstraintEnabled(), row.enabled) << row.value;
    }

    // Steering: 4.0 is taken as 4.0 - 2 pi, an error held at -0.5; an error of 2 radians is held at 0.5, so
    // 8 x 0.5.
    PhysicsPart* axle = tank->FindModelById(InternedName("axle_fl"));
    // 4.0 - 2 pi is about -2.283. Held at -0.5 and multiplied by 8 this gives a speed of -4, so
    // the wheel turns the short way round.
    tank->SetModelSteeringAngle(axle, 4.0f);
    EXPECT_FLOAT_EQ(axle->carWheel->SteeringMotorSpeed(), -4.0f);
    tank->SetModelSteeringAngle(axle, 2.0f);
    EXPECT_FLOAT_EQ(axle->carWheel->SteeringMotorSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(axle->carWheel->SteeringMotorForceLimit(), 1e12f);
    tank->SetModelDesiredVelocityAndPower(axle, 12.0f, 300.0f);
    EXPECT_FLOAT_EQ(axle->carWheel->HingeMotorSpeed(), 12.0f);

    // A negative rate is the rate just below a whole turn.
    tank->SetRotationalVelocity({-1, 0, 0});
    // That is about 6.2828 radians per second in the positive direction, not a slow turn
    // backwards.
    EXPECT_NEAR(tank->RootBody()->AngularVelocity().x, 16383.0f * 6.2831855f / 16384.0f, 1e-4f);

    // Materials: the wheel's for a wheel joint; no material answers -1.
    EXPECT_EQ(tank->GetPartFriction(axle), factory->Universe()
                                               .Materials()
                                               .PairParams(0, factory->MaterialIdOf(InternedName("tyre")))
                                               ->Friction());
    // Friction belongs to a pair of materials and not to a part, so a value set through one wheel
    // joint is read back through another wheel.
    tank->SetPartFriction(axle, 700.0f);
    EXPECT_EQ(tank->GetPartFriction(tank->FindModelById(InternedName("wheel_rr"))), 700.0f);
    PhysicsPart* root = tank->RootPart();
    root->model->SetMaterial(-1);
    EXPECT_EQ(tank->GetPartFriction(root), -1.0f);
    EXPECT_EQ(tank->GetPartFriction(nullptr), -1.0f);

    // A new wheel radius resets the suspension and the wheel's inertia.
    EXPECT_TRUE(tank->SetWheelRadius(axle, 0.6f));
    EXPECT_FLOAT_EQ(tank->GetWheelRadius(axle), 0.6f);
    // These are fixed values: after a radius change the suspension no longer follows from the
    // chassis weight as it did at creation. Values set earlier by hand are lost, so set the radius
    // first and the limits after it.
    EXPECT_FLOAT_EQ(axle->carWheel->Stiffness(), 50000.0f);
    EXPECT_FLOAT_EQ(axle->carWheel->Damping(), 0.4f);
    EXPECT_FLOAT_EQ(axle->carWheel->LowLimit(), -0.45f);
    EXPECT_FLOAT_EQ(axle->carWheel->HighLimit(), 0.45f);
    EXPECT_FLOAT_EQ(Body(tank->FindModelById(InternedName("wheel_fl")))->Inertia().y, 0.4f * 0.6f * 50.0f);
    // The wheels share one sphere: every one of them has the new radius.
    EXPECT_FLOAT_EQ(tank->GetWheelRadius(tank->FindModelById(InternedName("axle_rr"))), 0.6f);
    // The root is no wheel joint, so the call reports false; the suspension reference of such a
    // part reads 0.
    EXPECT_FALSE(tank->SetWheelRadius(root, 0.6f));
    tank->SetSuspensionHighLimit(axle, 0.3f);
    EXPECT_FLOAT_EQ(tank->GetSuspensionHighLimit(axle), 0.3f);
    EXPECT_FLOAT_EQ(tank->GetSuspensionLowLimit(axle), -0.45f);
    EXPECT_EQ(tank->GetSuspensionReference(root), 0.0f);
    // Looks in the named template and not at the instance's own parts. An unknown template or part
    // name answers false.
    EXPECT_TRUE(tank->TemplateWheelSteers("vanguard", "axle_fl"));
    EXPECT_FALSE(tank->TemplateWheelSteers("vanguard", "axle_rr"));
    EXPECT_FALSE(tank->TemplateWheelDrives("vanguard", "nothing"));
    EXPECT_FALSE(tank->TemplateWheelBrakes("nothing", "axle_fl"));
}

TEST_F(Instance, WarpsMoveAndTurnEveryBodyKeepingTheShape)
{
    Physics_C* tank = Create("vanguard");
    ASSERT_NE(tank, nullptr);
    Vector3d unmoved;
    tank->WarpToPosition({5, 5, 5});
    tank->GetPosition(unmoved);
    ExpectNear(unmoved, {0, 0, 0}); // inactive: nothing moves (the root body sits at the origin)

    PhysicsInstanceTestAccess::Activate(*tank);
    platform::PhysBody* wheel = Body(tank->FindModelById(InternedName("wheel_fl")));
    const Vector3d wheelBefore = Game(wheel->Position());
    // Gives the wheel a speed first, so the zero velocity after the warp shows that a warp also
    // brings bodies to rest.
    wheel->SetLinearVelocity({1, 2, 3});
    tank->WarpToPosition({10, 20, 30});
    Vector3d at;
    tank->GetPosition(at);
    ExpectNear(at, {10, 20, 30});
    // The root stood at the origin, so the whole instance shifts by (10, 20, 30) and the wheel
    // keeps its distance from the root.
    ExpectNear(Game(wheel->Position()), wheelBefore + Vector3d{10, 20, 30});
    ExpectNear(Game(wheel->LinearVelocity()), {0, 0, 0});
    // The root constraint's target goes there too, moved by the centre-of-mass correction when there is one.
    Vector3d target;
    tank->GetRootConstraintPosition(target);
    ExpectNear(target, {10, 20, 30});

    const Vector3d wheelPlace = Game(wheel->Position());
    // Each body turns in place: the wheel takes the new orientation but is not swung round the
    // root, so its position stays the same.
    tank->WarpToOrientation({0, 0, 4096});
    ExpectNear(Game(wheel->Position()), wheelPlace);
    EulerAngles16 angles;
    tank->GetOrientation(angles);
    // One unit of slack covers the rounding from quaternion to 16-bit angle. A quarter turn about
    // z has a quaternion z of sin 45 degrees, the square root of 0.5.
    EXPECT_NEAR(angles.z, 4096, 1);
    EXPECT_NEAR(wheel->Quaternion().z, std::sqrt(0.5f), 1e-4f);
    tank->GetRootConstraintOrientation(angles);
    EXPECT_NEAR(angles.z, 4096, 1);

    // Without a root constraint SetOrientation warps.
    Physics_C* rootless = Create("rootless");
    ASSERT_NE(rootless, nullptr);
    EXPECT_EQ(rootless->RootConstraint(), nullptr);
    PhysicsInstanceTestAccess::Activate(*rootless);
    // The template has no body named root, so there is no constraint whose target could be set;
    // the call reaches the bodies directly and still reports success.
    EXPECT_TRUE(rootless->SetOrientation({0, 0, 4096}));
    EXPECT_NEAR(Body(rootless->FindModelById(InternedName("ball")))->Quaternion().z, std::sqrt(0.5f), 1e-4f);
}

TEST_F(Instance, TheRootConstraintHoldsTheInstanceWhereSetPositionPutsItUntilReleased)
{
    Physics_C* ball = Create("ball");
    PhysicsInstanceTestAccess::Activate(*ball);
    // A strength of 1 on every axis makes the constraint practically rigid and enables it.
    // SetPosition then moves its target, and the steps that follow pull the body there.
    ball->ConstrainPosition(1, 1, 1);
    ball->ConstrainOrientation(1, 1, 1);
    ball->SetPosition({3, 4, 10});
    Run(60);
    Vector3d at;
    ball->GetPosition(at);
    ExpectNear(at, {3, 4, 10}, 1e-3f);

    ball->ConstrainPosition(0, 0, 0);
    ball->ConstrainOrientation(0, 0, 0);
    EXPECT_FALSE(ball->IsRootConstraintEnabled());
    ball->RootBody()->Enable(); // held still, the body went to sleep
    Run(60);
    ball->GetPosition(at);
    // One second of free fall covers about 4.9, so asking for more than 4 proves that the
    // constraint let go without depending on the exact distance.
    EXPECT_LT(at.z, 10.0f - 4.0f);
}

// The limit belongs to this kind of vehicle: a vanguard gets none. The half angle of 1.047 radians
// is about 60 degrees.
TEST_F(Instance, AHoverBuggyTiltsNoFurtherThanItsLimitHowEverItIsTorqued)
{
    Physics_C* hover = Create("twomanhoverbuggy");
    ASSERT_NE(hover, nullptr);
    ASSERT_NE(hover->TiltLimit(), nullptr);
    EXPECT_FLOAT_EQ(hover->TiltLimit()->HalfAngle(), 1.047f);
    EXPECT_EQ(Create("vanguard")->TiltLimit(), nullptr);

    PhysicsInstanceTestAccess::Activate(*hover);
    float widest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        // The torque is applied anew before each of the 240 steps and has no part about z, so it
        // tips the vehicle instead of spinning it.
        hover->AddModelTorque(hover->RootPart(), {20000.0f, 5000.0f, 0.0f});
        Run(1);
        // Keeps the largest tilt seen in the four seconds, since the final angle alone could hide
        // an overshoot.
        widest = std::max(widest, hover->TiltLimit()->Angle());
    }
    // Shows that the torque was strong enough to reach the limit; without this the upper bound
    // could pass on a vehicle that hardly moved. The bound itself allows 0.02 radians of give in
    // the joint.
    EXPECT_GT(widest, 1.0f);
    EXPECT_LT(widest, 1.047f + 0.02f);
}

TEST_F(Instance, MeshSyncMovesTheOwnerWritesBonesAndHoldsPartsWithinTheirLimits)
{
    engine.bones = {{"wheel", 2},    {"wheel_bone", 5}, {"gun", 3},
                    {"gun_bone", 7}, {"gun_turn", 8},   {"lamp_bone", 9}};
    EngineHandle mesh{nullptr, EHT_MESH_SEQUENCE};
    Physics_C* buggy = Create("buggy", {}, &mesh);
    ASSERT_NE(buggy, nullptr);
    buggy->SetGameObject(&owner);
    PhysicsInstanceTestAccess::Activate(*buggy);
    PhysicsPart* wheel = buggy->FindModelById(InternedName("wheel"));
    PhysicsPart* gun = buggy->FindModelById(InternedName("gun"));
    // The part is tied to the bone of its own name, 2, while its bone-write goes to wheel_bone, 5.
    // That is why the offsets and turns below are looked up at 5.
    EXPECT_EQ(wheel->bone, 2);
    EXPECT_EQ(gun->driverBone, 7);
    // A part that follows a driver bone maps no bone-write lists of its own; one given to it is still turned.
    EXPECT_TRUE(gun->boneWrites[PhysicsPart::kAxisU].empty());
    gun->boneWrites[PhysicsPart::kAxisU].push_back(8);

    // The root body turned a quarter turn backwards about z: the owner gets the angle as 16384 - 4096.
    buggy->WarpToOrientation({0, 0, -4096});
    buggy->WarpToPosition({0, 0, 1});
    // The wheel 0.3 above where the template puts it in the root's frame, against a high limit of 0.2.
    const platform::PhysMatrix root = buggy->RootBody()->Transform();
    // The root's matrix was taken after both warps, so the wheel is placed relative to where the
    // root now stands: (1, 0, 0.8) against (1, 0, 0.5) in the template.
    Body(wheel)->SetPosition(root.TransformPoint({1.0f, 0.0f, 0.8f}));
    engine.bonePositions[7] = {5, 6, 7};
    engine.boneRotations[7] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    buggy->SyncMeshToPhysics();

    EXPECT_EQ(owner.angles.z, 12288);
    ExpectNear(owner.position, {0, 0, 1});
    // The offset of 0.3 is cut to 0.2 for the bone, and the body is pulled back to match, 0.5 +
    // 0.2 = 0.7. Mesh and simulation would drift apart if only one of them were limited.
    ExpectNear(engine.offsets.at(5), {0, 0, 0.2f});
    ExpectNear(Game(root.InverseTransformPoint(Body(wheel)->Position())), {1.0f, 0.0f, 0.7f});
    // The wheel turned with the root: relative to it, no turn.
    EXPECT_NEAR(engine.turns.at(5).w, 1.0f, 1e-5f);
    // The gun follows its bone and still turns its own bone.
    ExpectNear(Game(Body(gun)->Position()), {5, 6, 7});
    EXPECT_NEAR(Body(gun)->Quaternion().z, std::sqrt(0.5f), 1e-5f);
    ASSERT_EQ(engine.turns.count(8), 1u);

    // Within the limits nothing is clamped and the body stays where it is; the default limits hold nothing.
    PhysicsPart* lamp = buggy->FindModelById(InternedName("lamp"));
    Body(wheel)->SetPosition(root.TransformPoint({1.0f, 0.0f, 0.6f}));
    // The lamp is moved 1000 above its place at z = 1 and has no limits in its template, so the
    // full offset reaches its bone. The wider tolerance allows for the coarser float spacing at
    // this size.
    Body(lamp)->SetPosition(root.TransformPoint({0.0f, -1.0f, 1001.0f}));
    buggy->SyncMeshToPhysics();
    ExpectNear(engine.offsets.at(5), {0, 0, 0.1f});
    ExpectNear(Game(root.InverseTransformPoint(Body(wheel)->Position())), {1.0f, 0.0f, 0.6f});
    ExpectNear(engine.offsets.at(9), {0, 0, 1000.0f}, 1e-2f);
    ExpectNear(Game(root.InverseTransformPoint(Body(lamp)->Position())), {0.0f, -1.0f, 1001.0f}, 1e-2f);

    owner.turnsBones = false;
    // Forgets the turns of the earlier calls, so the empty map shows that this call wrote none
    // once the owner refuses them.
    engine.turns.clear();
    buggy->SyncMeshToPhysics();
    EXPECT_TRUE(engine.turns.empty());
}

TEST_F(Instance, ASecondaryAggregateFollowsTheRootsCorrectedPose)
{
    Physics_C* tank = Create("tank", {"turret1"});
    ASSERT_NE(tank, nullptr);
    PhysicsInstanceTestAccess::Activate(*tank);
    tank->WarpToOrientation({0, 0, 4096});
    tank->WarpToPosition({10, 0, 2});
    // Gives the turret's holding joint the root's new pose; the warps alone are not what the joint
    // is checked against.
    tank->SyncMeshToPhysics();
    const platform::PhysRelativePose* holder = tank->Parts().back()->relativePose;
    // The centre of mass 0.5 below the root's frame.
    ExpectNear(Game(holder->Attachment(1)), {10, 0, 1.5f});
    EXPECT_NEAR(holder->RelativeOrientation().z, std::sqrt(0.5f), 1e-5f);

    // Carried along while the root is held at a target that moves each step.
    tank->ConstrainPosition(1, 1, 1);
    tank->ConstrainOrientation(1, 1, 1);
    PhysicsPart* turret = tank->FindModelById(InternedName("aggregate1"));
    for (int i = 1; i <= 90; ++i) {
        // The target moves 0.05 a step for 30 steps, to 11.5, and then stands still for 60, which
        // gives root and turret a second to settle before they are compared.
        tank->SetPosition({10.0f + 0.05f * static_cast<float>(std::min(i, 30)), 0, 2});
        Run(1);
        // Repeated after each step, because the turret follows the root through the pose handed
        // over here and would otherwise be held at an old place.
        tank->SyncMeshToPhysics();
    }
    ExpectNear(Game(tank->RootBody()->Position()), {11.5f, 0, 2}, 1e-3f);
    // The turret's body is held to the root's centre of mass, so the two centres are compared and
    // not the body origins.
    ExpectNear(Game(Body(turret)->CentreOfMass()), Game(tank->RootBody()->CentreOfMass()), 1e-3f);
    EXPECT_NEAR(Body(turret)->Quaternion().z, std::sqrt(0.5f), 1e-3f);
}

TEST_F(Instance, DebugDrawShowsEveryModelAndTheRootAndTheReportGoesToTheDebugFile)
{
    Physics_C* tank = Create("tank", {"turret1"});
    // Drawing does not need an active instance: this call comes before Activate.
    tank->DebugDraw();
    // Three primary members, three turret members, then the root constraint, body, centre of mass and model.
    size_t spheres = 0;
    for (const auto& shape : engine.shapes)
        spheres += shape.kind == "sphere";
    EXPECT_EQ(engine.shapes.size(), 6u + 2u /* box crosses */ + 4u);
    EXPECT_EQ(spheres, 2u + 4u);

    // The report takes its model name, "recorded", from the owner, so the owner is set before
    // SetPosition writes it.
    tank->SetGameObject(&owner);
    PhysicsInstanceTestAccess::Activate(*tank);
    tank->SetPosition({1, 2, 3});
    ASSERT_TRUE(PhysicsDebugLog::IsOpen());
    // Closes the log so that everything written has reached the file before it is read.
    PhysicsDebugLog::Close();
    const std::string log = dir.Read(PhysicsDebugLog::kFileName);
    // The logged height is 2.5 and not 3, since the tank's centre of mass lies 0.5 below the
    // root's frame.
    EXPECT_NE(log.find("**** SET POSITION 1.0000, 2.0000, 2.5000 ********"), std::string::npos) << log;
    EXPECT_NE(log.find("INFORMATION FOR MODEL recorded"), std::string::npos);
    EXPECT_NE(log.find("Sub Model Name: turret"), std::string::npos);
}
