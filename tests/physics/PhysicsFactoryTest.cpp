// The physics factory: its model type table, the model limit, instances and their deferred release, barrier
// and deploy models on the real rigid-body layer, the debug file, the scripts and the queries.
#include "PhysicsTestKit.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/CollisionUserData.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsPools.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/CommandHandler.h"

#include <cmath>
#include <fstream>

using namespace physicstest;

namespace {

// Two barrier templates of one type with boxes of the same size, a sphere barrier, a box-only barrier and the
// two deploy shapes.
constexpr const char* kBarriers = R"(# barriers
phys_model avatar_animated_barrier_small
phys_box wall 0 2 3 4
phys_model avatar_animated_barrier_large
phys_box wall 0 2 3 4
phys_model warpgate_barrier
phys_sphere dome 0 40
phys_model avatar_barrier
phys_box wall 0 1 1 1
phys_cylinder post 0 1 2
)";

// A primitive line gives name, mass, size and then place, so a_deck has mass 0, measures 10 x 6 x
// 1 and sits at (1, 0, 0). The deploy test expects two records from the three primitives of
// dropship_fixed, c_post yielding none, and it reads the deck first and the nose second, so keep
// that order when changing the script.
constexpr const char* kDeploy = R"(phys_model dropship_fixed
phys_box a_deck 0 10 6 1 1 0 0
phys_cookie deck
phys_orientation 0 0 2048
phys_sphere b_nose 0 2 0 4 1
phys_cookie nose
phys_cylinder c_post 0 1 3
phys_model ams_fixed
phys_box hull 0 4 4 2 0 0 1
phys_cookie hull
)";

// The layer keeps user data as an untyped pointer, so the cast holds only for models whose data
// the factory set. It is null for a barrier of kind 9, hence the null check in the sharing test
// before the fields are read.
CollisionUserData* UserData(const StaticModelRecord* record)
{
    return static_cast<CollisionUserData*>(record->model->UserData());
}

// Uses EXPECT rather than ASSERT so that one failure still reports the other elements, each with
// its row and column. The tolerance is absolute: near 30 neighbouring floats lie about 2e-6 apart,
// but from 128 on they lie more than 1e-5 apart and the check amounts to exact equality. Keep test
// positions small.
void ExpectMatrixNear(const Matrix& a, const Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// Builds the expected matrix for the pose checks. Angles count 16384 to the whole turn, so 4096 is
// a quarter turn. The translation belongs in row 3 and is written after the rotation, so nothing
// MatrixFromAngles16 puts there can replace it.
Matrix Pose(EulerAngles16 angles, Vector3d position)
{
    Matrix m;
    MatrixFromAngles16(m, angles);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

class Factory : public FactoryFixture {
protected:
    // Fills the universe with plain models until the given number are alive.
    void FillModels(int alive)
    {
        // One box geometry serves all the filler models, but it is created even when no model is
        // needed. A test that counts geometries therefore must not call this helper without
        // allowing for one more.
        platform::PhysUniverse& universe = factory->Universe();
        platform::PhysGeometry* box = universe.CreateBox(1, 1, 1);
        // The loop counts whatever the universe already holds and only adds, so a lower number
        // cannot be reached this way; a test that needs fewer models calls Make again first.
        while (universe.ModelCount() < alive)
            universe.CreateModel(box, platform::PhysMatrix::Identity());
    }

    // The pool is reached through a global accessor and outlives the factory of a single test, so
    // tests compare this with a value taken at their start and not with zero.
    size_t PoolUsed() const { return PhysicsPools::Get().staticModels.UsedCount(); }
};

} // namespace

// The 57 names cover only the 54 types 0 to 53, because three pairs share a type: avatar and
// player (0), their destroyed forms (23) and the two animated barriers (50). Names that share a
// type must also list the same cost, since cost is looked up by type.
TEST_F(Factory, ModelTypeTableHoldsTheFiftySevenNamesAndTheirCosts)
{
    struct Row {
        const char* name;
        PhysicsModelType type;
        int cost;
    };
    const Row rows[] = {
        {"avatar", 0, 3},
        {"player", 0, 3},
        {"ams", 1, 6},
        {"ams_deployed", 2, 6},
        {"ant", 3, 6},
        {"ant_deployed", 4, 6},
        {"apc", 5, 6},
        {"droppod", 6, 2},
        {"dropship", 7, 3},
        {"lightgunship", 8, 2},
        {"lightning", 9, 6},
        {"rirarodo", 10, 6},
        {"mediumtransport", 11, 6},
        {"mosquito", 12, 2},
        {"orbital_shuttle", 13, 0},
        {"prowler", 14, 8},
        {"quadassault", 15, 6},
        {"quadstealth", 16, 6},
        {"spitfire_turret", 17, 2},
        {"threemanheavybuggy", 18, 6},
        {"two_man_assault_buggy", 19, 6},
        {"twomanheavybuggy", 20, 6},
        {"twomanhoverbuggy", 21, 6},
        {"vanguard", 22, 8},
        {"avatar_destroyed", 23, 0},
        {"player_destroyed", 23, 0},
        {"deadplayer", 24, 2},
        {"ams_destroyed", 25, 6},
        {"ant_destroyed", 26, 0},
        {"apc_destroyed", 27, 4},
        {"droppod_destroyed", 28, 0},
        {"dropship_destroyed", 29, 2},
        {"lightgunship_destroyed", 30, 2},
        {"lightning_destroyed", 31, 6},
        {"rirarodo_destroyed", 32, 4},
        {"mediumtransport_destroyed", 33, 5},
        {"mosquito_destroyed", 34, 2},
        {"orbital_shuttle_destroyed", 35, 0},
        {"prowler_destroyed", 36, 6},
        {"quadassault_destroyed", 37, 5},
        {"quadstealth_destroyed", 38, 6},
        {"spitfire_turret_destroyed", 39, 2},
        {"threemanheavybuggy_destroyed", 40, 5},
        {"two_man_assault_buggy_destroyed", 41, 5},
        {"twomanheavybuggy_destroyed", 42, 4},
        {"twomanhoverbuggy_destroyed", 43, 4},
        {"vanguard_destroyed", 44, 6},
        {"avatar_barrier", 45, 0},
        {"vehicle_barrier", 46, 0},
        {"avatar_barrier_virtual_training", 47, 0},
        {"avatar_barrier_orbital_building", 48, 0},
        {"warpgate_barrier", 49, 0},
        {"avatar_animated_barrier_small", 50, 0},
        {"avatar_animated_barrier_large", 50, 0},
        {"pad_landing_barrier", 51, 0},
        {"dropship_fixed", 52, 0},
        {"ams_fixed", 53, 0},
    };
    // Guards the test's own table: a row lost in an edit stops the build instead of quietly
    // shrinking what the loop checks.
    static_assert(std::size(rows) == 57);
    Make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(factory->ModelTypeOf(InternedName(row.name)), row.type);
        EXPECT_EQ(PhysicsModelTypes::Cost(row.type), row.cost);
    }
    // Both halves of this name occur in the table, as in ams_deployed, yet the whole name does
    // not, so the lookup must not put a type together from parts. A name without a type costs 0
    // and is held back by the bare limit alone.
    EXPECT_EQ(factory->ModelTypeOf(InternedName("avatar_deployed")), PhysicsModelTypes::kNone);
    EXPECT_EQ(PhysicsModelTypes::Cost(PhysicsModelTypes::kNone), 0);
}

// The rule is that models alive plus the type's cost must stay below 799. A vanguard costs 8, so
// 792 gives 800 and is refused while 790 gives 798 and is made; custom has no type and costs 0, so
// 798 passes and 799 does not.
TEST_F(Factory, CreatePhysicsRefusesWhatWouldReachTheModelLimit)
{
    Make("phys_model vanguard\nphys_box root 1 1 1 1\nphys_model custom\nphys_sphere root 1 1\n");
    struct Row {
        const char* name;
        int alive;
        bool made;
    };
    for (const Row& row : {Row{"vanguard", 792, false}, Row{"vanguard", 790, true}, Row{"custom", 798, true},
                           Row{"custom", 799, false}}) {
        SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.alive));
        // Each row needs a fresh universe. Without this call the second row would ask for 790
        // models with 792 still alive from the first, and would be refused for the wrong reason.
        Make("phys_model vanguard\nphys_box root 1 1 1 1\nphys_model custom\nphys_sphere root 1 1\n");
        FillModels(row.alive);
        // Drops whatever the setup traced, so the exact comparisons below cover the one
        // CreatePhysics call.
        trace.lines.clear();
        Physics* instance = factory->CreatePhysics(nullptr, row.name, {});
        EXPECT_EQ(instance != nullptr, row.made);
        if (row.made) {
            EXPECT_EQ(factory->Instances(), std::vector<Physics*>{instance});
            EXPECT_TRUE(trace.lines.empty());
        } else {
            EXPECT_EQ(trace.lines,
                      std::vector<std::string>{
                          "PhysicsFactory_C::CreatePhysics('" + std::string(row.name) +
                          "'): Could not create physics model as we are out of models (this would "
                          "crash Karma).\n"});
            EXPECT_TRUE(factory->Instances().empty());
        }
    }
}

// A type record exists only while instances of its type do. The test follows its user count
// through a missing template, two creations, a builder that refuses, and the releases, because a
// count left too high would keep the record alive for good.
TEST_F(Factory, CreatePhysicsCountsInstancesInTheirTypeRecordAndNeedsATemplate)
{
    Make("phys_model avatar\nphys_sphere root 80 0.5\n");
    // The type table knows prowler, but the script defines no template for it. The refusal has to
    // come before a type record is made, which the count of 0 below confirms.
    EXPECT_EQ(factory->CreatePhysics(nullptr, "prowler", {}), nullptr);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"PhysicsFactory_C::CreatePhysics('prowler'): The desired "
                                                    "physics model does not exist.\n"});
    EXPECT_EQ(factory->TypeRecordCount(), 0u);

    Physics* a = factory->CreatePhysics(nullptr, "avatar", {"turret1"});
    Physics* b = factory->CreatePhysics(nullptr, "avatar", {});
    ASSERT_TRUE(a && b);
    // The builder last saw the empty list of the second call; the "turret1" of the first must not
    // carry over to later instances.
    EXPECT_EQ(builder.lastPartNames, std::vector<std::string>{});
    ASSERT_NE(factory->FindTypeRecord(0), nullptr);
    EXPECT_EQ(factory->FindTypeRecord(0)->users, 2);

    // A refusal by the builder comes after the template was found, so a user counted for the
    // attempt has to be taken back: the count reads 2 afterwards, not 3.
    builder.refuse = true;
    EXPECT_EQ(factory->CreatePhysics(nullptr, "avatar", {}), nullptr);
    EXPECT_EQ(factory->FindTypeRecord(0)->users, 2);

    factory->ReleasePhysics(a);
    factory->ReleasePhysics(b);
    EXPECT_EQ(builder.deletions, 2);
    EXPECT_EQ(factory->TypeRecordCount(), 0u);
    factory->ReleasePhysics(a); // released already: ignored
    EXPECT_EQ(builder.deletions, 2);

    factory->SetInstanceBuilder(nullptr);
    EXPECT_EQ(factory->CreatePhysics(nullptr, "avatar", {}), nullptr);
    // Looks at the last line only, since the missing prowler template has already traced one
    // earlier in this test.
    EXPECT_EQ(trace.lines.back(), "PhysicsFactory_C::CreatePhysics('avatar'): No physics instance builder is "
                                  "installed.\n");
}

TEST_F(Factory, ReleasesAskedForDuringAStepWaitAndRunOnce)
{
    Make("phys_model avatar\nphys_sphere root 80 0.5\n");
    Physics* instance = factory->CreatePhysics(nullptr, "avatar", {});
    Physics* other = factory->CreatePhysics(nullptr, "avatar", {});
    {
        // While this object lives, ReleasePhysics only queues: nothing is deleted and both
        // instances stay listed. The braces end the step before the flush, which then does the
        // deleting.
        PhysicsFactory_C::StepScope step(*factory);
        factory->ReleasePhysics(instance);
        // Asks twice for the same instance. The queue must yield one deletion, as a second one
        // would act on an instance that is already gone.
        factory->ReleasePhysics(instance);
        EXPECT_EQ(builder.deletions, 0);
        EXPECT_EQ(factory->Instances().size(), 2u);
    }
    factory->FlushPendingReleases();
    EXPECT_EQ(builder.deletions, 1);
    EXPECT_EQ(factory->Instances(), std::vector<Physics*>{other});
    // The first flush emptied the queue, so a second finds nothing to do and the deletion count
    // stays at 1.
    factory->FlushPendingReleases();
    EXPECT_EQ(builder.deletions, 1);
}

// Geometries are shared within a type by size. Both templates map to type 50 and both walls
// measure 2 x 3 x 4, so two models need one geometry, which has to outlive the first release
// because the other model still points to it.
TEST_F(Factory, BarriersOfOneTypeAndSizeShareAGeometryUntilTheLastIsReleased)
{
    Make("", kBarriers);
    platform::PhysUniverse& universe = factory->Universe();
    StaticModelRecord* small =
        factory->CreateFixedPhysics("avatar_animated_barrier_small", {1, 2, 3}, {0, 0, 4096}, 2);
    // The type of the third argument chooses between the box version and the sphere version of the
    // call. A bare {} would fit the float radius as well, so the angles are spelled out.
    StaticModelRecord* large =
        factory->CreateFixedPhysics("avatar_animated_barrier_large", {5, 5, 0}, EulerAngles16{}, 9);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->model->Geometry(), large->model->Geometry());
    EXPECT_EQ(universe.GeometryCount(), 1);
    EXPECT_EQ(small->model->Geometry()->Dimension(2), 4.0f);
    EXPECT_EQ(factory->CollisionModelsInUse(), 2);
    EXPECT_EQ(factory->FixedModels(), (std::vector<StaticModelRecord*>{small, large}));

    // Placed at the given pose, kinds 0..6 carrying user data with their record, others none.
    EXPECT_EQ(small->type, 50);
    ExpectMatrixNear(small->transform, Pose({0, 0, 4096}, {1, 2, 3}));
    // The record's matrix and the model in the layer are separate copies of the pose, so both are
    // checked. Element [0][1] near 1 means the quarter turn took the x axis onto y, and [3][2] is
    // the z of the position.
    const platform::PhysMatrix placed = small->model->Transform();
    EXPECT_NEAR(placed.m[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(placed.m[3][2], 3.0f, 1e-5f);
    ASSERT_NE(UserData(small), nullptr);
    EXPECT_EQ(UserData(small)->instance, nullptr);
    // The stored kind is the caller's kind plus one: 2 becomes 3 here, and 4 becomes 5 in the
    // sphere test.
    EXPECT_EQ(UserData(small)->staticKind, 3);
    EXPECT_EQ(UserData(small)->record, small);
    EXPECT_EQ(large->model->UserData(), nullptr);
    EXPECT_TRUE(small->model->IsFixed() && small->model->IsInSpace());
    // Fixed models are kept from colliding with one another, so their pair is switched off in the
    // universe.
    EXPECT_FALSE(universe.IsPairEnabled(small->model, large->model));

    // The first release lowers the users of type 50 from 2 to 1 and leaves the geometry; the
    // second takes away both geometry and type record.
    factory->ReleaseFixedPhysics(small, false);
    EXPECT_EQ(universe.GeometryCount(), 1);
    ASSERT_NE(factory->FindTypeRecord(50), nullptr);
    EXPECT_EQ(factory->FindTypeRecord(50)->users, 1);
    factory->ReleaseFixedPhysics(large, false);
    EXPECT_EQ(universe.GeometryCount(), 0);
    EXPECT_EQ(factory->FindTypeRecord(50), nullptr);
    EXPECT_EQ(factory->CollisionModelsInUse(), 0);
    EXPECT_TRUE(factory->FixedModels().empty());
}

TEST_F(Factory, SphereBarriersTakeTheirRadiusArgumentAndNeedASphereTemplate)
{
    Make("", kBarriers);
    const size_t used = PoolUsed();
    // The avatar_barrier template holds a box and a cylinder but no sphere. The refusal must also
    // give back anything it took, so pool and type records are compared with their state before
    // the call.
    EXPECT_EQ(factory->CreateFixedPhysics("avatar_barrier", {0, 0, 0}, 3.0f, 0), nullptr);
    EXPECT_EQ(PoolUsed(), used);
    EXPECT_EQ(factory->TypeRecordCount(), 0u);

    StaticModelRecord* a = factory->CreateFixedPhysics("warpgate_barrier", {10, 20, 30}, 5.0f, 4);
    // 5.00005 is close enough to 5 to share its geometry, which keeps the radius it was first made
    // with; 6 gets one of its own. The template's radius of 40 is not used in either case.
    StaticModelRecord* b = factory->CreateFixedPhysics("warpgate_barrier", {0, 0, 0}, 5.00005f, 4);
    StaticModelRecord* c = factory->CreateFixedPhysics("warpgate_barrier", {0, 0, 0}, 6.0f, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->model->Geometry(), b->model->Geometry());
    EXPECT_NE(a->model->Geometry(), c->model->Geometry());
    EXPECT_EQ(a->model->Geometry()->Radius(), 5.0f);
    ExpectMatrixNear(a->transform, Pose({}, {10, 20, 30}));
    EXPECT_EQ(UserData(a)->staticKind, 5);
    EXPECT_EQ(PoolUsed(), used + 3);

    // A box barrier from a template without a box makes nothing and keeps nothing.
    EXPECT_EQ(factory->CreateFixedPhysics("warpgate_barrier", {0, 0, 0}, EulerAngles16{}, 0), nullptr);
    // The model of b uses the same geometry as that of a, so releasing a first checks that the
    // geometry survives until b has gone too.
    for (StaticModelRecord* record : {a, b, c})
        factory->ReleaseFixedPhysics(record, false);
    EXPECT_EQ(PoolUsed(), used);
    EXPECT_EQ(factory->Universe().GeometryCount(), 0);
}

// Barriers stop one model earlier than CreatePhysics does: with 798 alive a barrier is refused,
// while an instance of cost 0 is still made. The unknown name gets the message about the missing
// model even at the limit, so the template is looked up before the count is checked.
TEST_F(Factory, BarriersAndUnknownNamesAtTheLimit)
{
    Make("", kBarriers);
    FillModels(798);
    trace.lines.clear();
    EXPECT_EQ(factory->CreateFixedPhysics("avatar_barrier", {}, EulerAngles16{}, 0), nullptr);
    EXPECT_EQ(factory->CreateFixedPhysics("warpgate_barrier", {}, 1.0f, 0), nullptr);
    EXPECT_EQ(factory->CreateFixedPhysics("no_such_barrier", {}, 1.0f, 0), nullptr);
    EXPECT_EQ(
        trace.lines,
        (std::vector<std::string>{
            "PhysicsFactory_C::CreateFixedPhysics('avatar_barrier'): Could not create physics model as we "
            "are "
            "out of models (this would crash Karma).\n",
            "PhysicsFactory_C::CreateFixedPhysics('warpgate_barrier'): Could not create physics model as we "
            "are out of models (this would crash Karma).\n",
            "PhysicsFactory_C::CreateFixedPhysics('no_such_barrier'): The desired physics model does not "
            "exist.\n"}));
    EXPECT_EQ(factory->TypeRecordCount(), 0u);
}

// Repeats creation and release so that a leak of one item per cycle would show up as 1000. At most
// two barriers are alive at once, which keeps the loop far from the model limit.
TEST_F(Factory, AThousandBarrierCyclesLeaveNothingBehind)
{
    Make("", kBarriers);
    const size_t used = PoolUsed();
    for (int i = 0; i < 1000; ++i) {
        StaticModelRecord* box =
            factory->CreateFixedPhysics("avatar_barrier", {float(i), 0, 0}, {0, 0, i * 16}, 0);
        // The radius runs through 1, 2 and 3, so successive cycles ask for different geometries.
        // The box angle i * 16 reaches 15984 at the end, just short of a whole turn.
        StaticModelRecord* dome = factory->CreateFixedPhysics("warpgate_barrier", {0, 0, 0}, 1.0f + i % 3, 4);
        ASSERT_TRUE(box && dome);
        factory->ReleaseFixedPhysics(dome, false);
        factory->ReleaseFixedPhysics(box, false);
    }
    EXPECT_EQ(factory->CollisionModelsInUse(), 0);
    EXPECT_EQ(factory->Universe().GeometryCount(), 0);
    EXPECT_EQ(factory->TypeRecordCount(), 0u);
    EXPECT_EQ(PoolUsed(), used);
    EXPECT_TRUE(factory->FixedModels().empty());
}

TEST_F(Factory, DeployModelsTakeThePosesOfTheirPrimitives)
{
    Make(kDeploy, kBarriers);
    StaticModelRecord* barrier = factory->CreateFixedPhysics("avatar_barrier", {0, 0, 0}, EulerAngles16{}, 0);
    // An invented address: the test only checks that the record stores it, and code that
    // dereferenced it would crash here.
    PhysicsOwner* owner = reinterpret_cast<PhysicsOwner*>(0x1234);
    std::vector<StaticModelRecord*> records;
    const Vector3d at{10, 20, 30};
    // The return value is the number of records this call appended to the vector.
    ASSERT_EQ(factory->CreateFixedPhysics("dropship_fixed", at, {0, 0, 4096}, owner, records), 2);
    ASSERT_EQ(records.size(), 2u);

    // The deck: at (1, 0, 0) turned a quarter turn, its own eighth turn added to the base angles.
    StaticModelRecord* deck = records[0];
    EXPECT_STREQ(deck->cookie.Text(), "deck");
    EXPECT_EQ(deck->owner, owner);
    EXPECT_EQ(deck->type, 52);
    // The primitive's place is turned by the base angles before the base position is added: (1, 0,
    // 0) becomes (0, 1, 0), giving (10, 21, 30). The angles simply add up, 4096 + 2048 = 6144.
    ExpectMatrixNear(deck->transform, Pose({0, 0, 6144}, {10, 21, 30}));
    EXPECT_EQ(deck->model->Geometry()->Dimension(0), 10.0f);
    EXPECT_EQ(UserData(deck)->staticKind, 8);
    EXPECT_EQ(UserData(deck)->record, deck);
    EXPECT_EQ(UserData(deck)->instance, nullptr);

    StaticModelRecord* nose = records[1];
    EXPECT_STREQ(nose->cookie.Text(), "nose");
    // By the same rule (0, 4, 1) turns into (-4, 0, 1), giving (6, 20, 31). The nose has no
    // orientation of its own, so the base 4096 stands.
    ExpectMatrixNear(nose->transform, Pose({0, 0, 4096}, {6, 20, 31}));
    EXPECT_EQ(nose->model->Geometry()->Radius(), 2.0f);

    // No collision with the fixed models made before.
    platform::PhysUniverse& universe = factory->Universe();
    EXPECT_FALSE(universe.IsPairEnabled(deck->model, barrier->model));
    EXPECT_FALSE(universe.IsPairEnabled(nose->model, barrier->model));
    EXPECT_FALSE(universe.IsPairEnabled(nose->model, deck->model));

    std::vector<StaticModelRecord*> ams;
    ASSERT_EQ(factory->CreateFixedPhysics("ams_fixed", at, {}, owner, ams), 1);
    EXPECT_EQ(UserData(ams[0])->staticKind, 9);
    // A barrier name has no place in the deploy version of the call: it makes nothing and leaves
    // the record already in the vector alone.
    EXPECT_EQ(factory->CreateFixedPhysics("avatar_barrier", at, {}, owner, ams), 0);
    EXPECT_EQ(ams.size(), 1u);

    // Moving by the template follows the primitive of the record's cookie; direct moves take the pose as is.
    factory->MoveFixedPhysics(deck, {0, 0, 0}, {}, "dropship_fixed", false);
    ExpectMatrixNear(deck->transform, Pose({0, 0, 2048}, {1, 0, 0}));
    EXPECT_NEAR(deck->model->Transform().m[3][0], 1.0f, 1e-6f);
    factory->MoveFixedPhysics(deck, {7, 8, 9}, {0, 0, 4096}, nullptr, true);
    ExpectMatrixNear(deck->transform, Pose({0, 0, 4096}, {7, 8, 9}));
    // An unknown template leaves the record where the last move put it.
    factory->MoveFixedPhysics(deck, {0, 0, 0}, {}, "no_such_model", false);
    ExpectMatrixNear(deck->transform, Pose({0, 0, 4096}, {7, 8, 9}));

    const int geometries = universe.GeometryCount();
    factory->ReleaseFixedPhysics(nose, true);
    EXPECT_EQ(universe.GeometryCount(), geometries - 1);
    factory->ReleaseFixedPhysics(nose, true); // given back already: ignored
    // The barrier, the deck and the ams hull remain.
    EXPECT_EQ(factory->FixedModels().size(), 3u);
}

// Deploy models stop sooner than the other kinds: 780 models alive refuse ams_fixed and 779 allow
// it, although its cost is 0. Unlike the other refusals this one traces nothing, so a caller
// learns of it only from the count returned.
TEST_F(Factory, DeployModelsAtTheLimitAreRefusedSilently)
{
    Make(kDeploy);
    FillModels(780);
    trace.lines.clear();
    std::vector<StaticModelRecord*> records;
    EXPECT_EQ(factory->CreateFixedPhysics("ams_fixed", {}, {}, nullptr, records), 0);
    FillModels(0);
    Make(kDeploy);
    FillModels(779);
    EXPECT_EQ(factory->CreateFixedPhysics("ams_fixed", {}, {}, nullptr, records), 1);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(Factory, DebugFileOnlyWithThePhysicsBit)
{
    {
        // The override lasts for this block only; the second half needs the fixture's own bits
        // back, or no log would be written to read.
        DebugBits off(0);
        Make("", kBarriers);
        factory->CreateFixedPhysics("avatar_barrier", {}, EulerAngles16{}, 0);
        factory->Reset();
        // Destroying the factory before looking for the file covers its shutdown as well as its
        // work.
        factory.reset();
        EXPECT_FALSE(std::ifstream(PhysicsDebugLog::kFileName).good());
    }
    Make(kDeploy, kBarriers);
    StaticModelRecord* record = factory->CreateFixedPhysics("avatar_barrier", {}, EulerAngles16{}, 6);
    std::vector<StaticModelRecord*> deployed;
    factory->CreateFixedPhysics("ams_fixed", {}, {}, nullptr, deployed);
    factory->Reset();
    char id[32];
    // The log names a model by the low 32 bits of its address in hexadecimal, so 0x7f0012345678
    // would appear as 12345678. The test has to cut the pointer in the same way to find the line.
    std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(record->model)));
    const std::string log = dir.Read(PhysicsDebugLog::kFileName);
    EXPECT_NE(log.find("***** Activated Static Barrier Model of type 6, model id " + std::string(id) +
                       " *************\n"),
              std::string::npos)
        << log;
    // A deploy model is logged with its type from the table, 53, whereas the barrier above is
    // logged with the kind passed by the caller, 6, and not with its type.
    EXPECT_NE(log.find("***** Activated Static Model of type 53, model id "), std::string::npos);
    EXPECT_NE(log.find("\n$$$$ RESET : num models 0, num static models 2 *************\n"),
              std::string::npos);
}

TEST_F(Factory, ScriptsRunWithOnlyThePhysicsCommandsAndTheirCommandsStayOnTheConsole)
{
    // A command of another handler in the scripts is refused; "batch" still runs.
    struct Other : CommandHandler {
        Other() { AddToken(InternedName("other_cmd"), 0); }
        void CommandCallback(int, const std::vector<std::string>&) override { ++runs; }
        int runs = 0;
    } other;
    // The file has to exist before Make, because the batch line reads it while the first script
    // runs. Its other_cmd checks that the restriction also reaches into nested scripts.
    dir.Write("more.lst", "phys_sphere extra 1 1\nother_cmd\n");
    Make("phys_model a\nother_cmd\n# phys_model commented\nbatch more.lst\n", "phys_box b 1 1 1 1\n");
    EXPECT_EQ(other.runs, 0);
    EXPECT_EQ(factory->FindTemplate(InternedName("commented")), nullptr);
    const PhysicsModelTemplate* a = factory->FindTemplate(InternedName("a"));
    ASSERT_NE(a, nullptr);
    // The barrier script continues the template the first one selected.
    EXPECT_EQ(a->primitives.size(), 2u);
    // Outside the scripts both commands work: the restriction ended with loading, and the physics
    // commands are still registered.
    Run({"other_cmd", "phys_model typed"});
    EXPECT_EQ(other.runs, 1);
    EXPECT_NE(factory->FindTemplate(InternedName("typed")), nullptr);
}

TEST_F(Factory, QueriesAndDebugDrawing)
{
    Make("phys_model avatar\nphys_box b 1 2 2 2 0 0 1\n", kBarriers);
    // The 9s are values the answer does not contain, so a result left unwritten would show. The
    // box is 2 high around z = 1, hence the z bounds of 0 and 2.
    Vector3d minimum{9, 9, 9}, maximum{9, 9, 9};
    float extent = 9;
    factory->GetRaytraceBoundForModel("avatar", minimum, maximum, extent);
    EXPECT_EQ(maximum.z, 2.0f);
    EXPECT_EQ(minimum.z, 0.0f);
    EXPECT_EQ(extent, 2.0f);
    trace.lines.clear();
    Vector3d untouched{9, 9, 9};
    // One vector serves as both minimum and maximum, which is enough to show that an unknown name
    // writes to neither.
    factory->GetRaytraceBoundForModel("nothing", untouched, untouched, extent);
    EXPECT_EQ(untouched.x, 9.0f);
    EXPECT_EQ(trace.lines,
              std::vector<std::string>{"PhysicsFactory_C::GetRaytraceBoundForModel('nothing'): The "
                                       "desired physics model does not exist.\n"});

    Vector3d normal{5, 5, 5};
    EXPECT_EQ(factory->QueryGround({0, 0, 0}, normal, 0), -1.0f);
    EXPECT_FALSE(factory->AcquireGroundZone({0, 0, 0}));
    EXPECT_EQ(factory->GetStepCount(), 0);

    StaticModelRecord* box = factory->CreateFixedPhysics("avatar_barrier", {1, 2, 3}, {0, 0, 4096}, 0);
    StaticModelRecord* dome = factory->CreateFixedPhysics("warpgate_barrier", {4, 5, 6}, 7.0f, 0);
    factory->DrawStaticModel(box);
    factory->DrawStaticModel(dome);
    // Null is accepted and draws nothing. The count of four below is a box and its cross for the
    // wall, a sphere for the dome, and the oriented box.
    factory->DrawStaticModel(nullptr);
    factory->DrawOrientedBox({-1, -1, -1}, {1, 1, 1}, {0, 0, 4096});
    const auto& shapes = engine.shapes;
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].kind, "box");
    // Shape corners are local, half of the 1 x 1 x 1 wall to each side, with the pose in the
    // transform; the cross and the sphere give their centres in world space instead.
    EXPECT_EQ(shapes[0].a.x, -0.5f);
    EXPECT_EQ(shapes[0].b.z, 0.5f);
    ExpectMatrixNear(shapes[0].transform, box->transform);
    EXPECT_EQ(shapes[1].kind, "cross");
    EXPECT_EQ(shapes[1].a.z, 3.0f);
    EXPECT_EQ(shapes[2].kind, "sphere");
    EXPECT_EQ(shapes[2].radius, 7.0f);
    EXPECT_EQ(shapes[2].a.y, 5.0f);
    EXPECT_EQ(shapes[3].kind, "box");
    EXPECT_EQ(shapes[3].colour, 0xff0000u);
    ExpectMatrixNear(shapes[3].transform, Pose({0, 0, 4096}, {}));
}

TEST_F(Factory, ABodyDroppedOnABarrierRestsOnIt)
{
    Make("", kBarriers);
    StaticModelRecord* wall =
        factory->CreateFixedPhysics("avatar_animated_barrier_small", {0, 0, -2}, EulerAngles16{}, 0);
    ASSERT_NE(wall, nullptr);
    platform::PhysUniverse& universe = factory->Universe();
    platform::PhysBody* body = universe.CreateBody();
    body->SetPosition({0, 0, 2});
    platform::PhysModel* ball =
        universe.CreateModel(universe.CreateSphere(0.5f), platform::PhysMatrix::Identity());
    // The ball gets a body and can fall, while the barrier is fixed and stays put.
    universe.SetBody(ball, body);
    universe.Insert(ball);
    // Two simulated seconds. The ball's underside starts 1.5 above the wall and under ordinary
    // gravity needs about 0.55 s to reach it, which leaves the rest for settling.
    for (int i = 0; i < 120; ++i)
        universe.Step(1.0f / 60.0f);
    // The wall is 4 high around z = -2: its top is at 0.
    EXPECT_NEAR(body->Position().z, 0.5f, 0.005f);
}
