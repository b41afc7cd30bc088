// The fixed-step world on real ODE over scripted zones: sub-steps from the frame times, contact counts to the
// owners, activation by distance, touching and suspended pairs, ghosts, world statics, the player's static
// kind, ground queries, releases, and reruns that give the same poses.
#include "StepTestKit.h"

#include "physics/CollisionUserData.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsPools.h"
#include "physics/StaticModelRecord.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;
using physicstest::FakeZoneServices;

namespace {

constexpr int32_t kAvatar = PhysicsOwner::kTypeAvatar;
constexpr int32_t kVehicle = PhysicsOwner::kTypeVehicle;

class Step : public StepFixture {};

} // namespace

TEST_F(Step, FrameTimesGiveWholeSubStepsAndCarryTheRest)
{
    Frames({0.01f});
    EXPECT_EQ(factory->GetStepCount(), 0);
    Frames({0.01f});
    EXPECT_EQ(factory->GetStepCount(), 1);
    EXPECT_NEAR(factory->Accumulator(), 0.02f - 1.0f / 60.0f, 1e-6f);
    Frames({0.01f});
    EXPECT_EQ(factory->GetStepCount(), 1);
    EXPECT_NEAR(factory->Accumulator(), 0.03f - 1.0f / 60.0f, 1e-6f);

    const int before = factory->GetStepCount();
    // The frame is cut so that the carried rest and the new time make exactly 0.04: two sub-steps
    // take 0.03333 and about 0.00667 is carried on.
    Frames({0.04f - factory->Accumulator()});
    EXPECT_EQ(factory->GetStepCount(), before + 2);
    EXPECT_NEAR(factory->Accumulator(), 0.04f - 2.0f / 60.0f, 1e-6f);
}

TEST_F(Step, TheFirstFrameMakesThePlayerAndGroundZonesOnce)
{
    StepOwner& player = Owner("avatar", {kAvatar});
    game.player = &player;
    // While the zone pool is dry there are no zones; the next frame tries again.
    std::vector<PhysicsZone*> taken;
    while (PhysicsZone* zone = PhysicsZone::Take(&zones))
        taken.push_back(zone);
    // A frame of no time runs no sub-step, yet it still tries to make the zones.
    Frames({0.0f});
    EXPECT_EQ(factory->PlayerZone(), nullptr);
    Vector3d normal;
    // Without a ground zone the query answers -1 and the acquire fails, rather than using a null
    // zone.
    EXPECT_EQ(factory->QueryGround({0, 0, 0}, normal, 0), -1.0f);
    EXPECT_FALSE(factory->AcquireGroundZone({0, 0, 0}));
    for (PhysicsZone* zone : taken)
        PhysicsZone::Give(zone);
    // Two frames run, but each zone below shows a single region call, so the second frame did not
    // set them up again.
    Frames({0.0f, 0.0f});
    ASSERT_NE(factory->PlayerZone(), nullptr);
    ASSERT_NE(factory->GroundZone(), nullptr);
    EXPECT_EQ(zones.ZoneOf(factory->PlayerZone()->Handle())->regions, std::vector<std::string>{"size 15"});
    EXPECT_EQ(zones.ZoneOf(factory->GroundZone()->Handle())->regions,
              std::vector<std::string>{"box -10 -10 -5 10 10 3 0.5 0.5"});
    // 0xc7 is the state of the option pair false, true.
    EXPECT_EQ(zones.ZoneOf(factory->GroundZone()->Handle())->states, std::vector<int32_t>{0xc7});
    // Reset must release both engine zones, not just forget the pointers.
    factory->Reset();
    EXPECT_EQ(factory->PlayerZone(), nullptr);
    EXPECT_TRUE(zones.LiveZones().empty());
}

// The zone's height is changed from 7 to 8 behind the cache, so an answer of 7 means the cached
// result and 8 means a new query.
TEST_F(Step, GroundQueriesAreCachedWithinATenthAndAskAgainForANewKey)
{
    Frames({0.0f});
    FakeZoneServices::Zone& zone = *zones.ZoneOf(factory->GroundZone()->Handle());
    zone.groundHeight = 7.0f;
    Vector3d normal;
    EXPECT_EQ(factory->QueryGround({10.0f, 10.0f, 5.0f}, normal, 3), 7.0f);
    // The scripted zone hands the key back as the normal's z, which shows that the key got
    // through.
    EXPECT_EQ(normal.z, 3.0f);
    zone.groundHeight = 8.0f;
    // Moved by 0.05, less than a tenth, so the old height comes back and the zone is not asked.
    EXPECT_EQ(factory->QueryGround({10.05f, 10.0f, 5.0f}, normal, 3), 7.0f);
    EXPECT_EQ(zone.groundQueries.size(), 1u);
    // 0.25 from the cached point asks again; the next call stays at that point but changes the key
    // from 3 to 4, which also asks again. That makes three queries for four calls.
    EXPECT_EQ(factory->QueryGround({10.25f, 10.0f, 5.0f}, normal, 3), 8.0f);
    EXPECT_EQ(factory->QueryGround({10.25f, 10.0f, 5.0f}, normal, 4), 8.0f);
    EXPECT_EQ(zone.groundKeys, (std::vector<int32_t>{3, 3, 4}));
    factory->AcquireGroundZone({1.0f, 2.0f, 3.0f});
    ASSERT_FALSE(zone.acquired.empty());
    EXPECT_EQ(zone.acquired.back().z, 3.0f);
}

// Contact reports are pairs of a contact count and a second number. A vehicle gets 2 as the second
// number in the last report of a frame and 1 in those before it, while a soldier's reports all
// carry 1.
TEST_F(Step, OwnersHearTheirContactsVehiclesOnTheLastSubStepSoldiersWheneverTheyHaveAny)
{
    StepOwner& buggy = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 0.0f});
    // The soldier's sphere sits 0.9 above his position, with radius 0.4.
    StepOwner& soldier = Active("avatar", {kAvatar}, {10.0f, 0.0f, -0.51f});
    // Both sink into the ground as placed; count the reports of a frame of two sub-steps after three.
    for (int i = 0; i < 3; ++i)
        Frames({1.0f / 60.0f});
    buggy.contactReports.clear();
    soldier.contactReports.clear();
    // Fills the accumulator up to 0.04, which is two sub-steps whatever the three frames before
    // left in it.
    factory->Process(0.04f - factory->Accumulator());
    ASSERT_FALSE(buggy.contactReports.empty());
    EXPECT_EQ(buggy.contactReports.back().second, 2);
    // Stops one short of the end, because the last report has been checked already.
    for (size_t i = 0; i + 1 < buggy.contactReports.size(); ++i)
        EXPECT_EQ(buggy.contactReports[i].second, 1);
    ASSERT_EQ(soldier.contactReports.size(), 2u);
    for (const auto& [count, step] : soldier.contactReports) {
        EXPECT_GT(count, 0);
        EXPECT_EQ(step, 1);
    }
    // Three sub-steps before the lists were cleared and two after make five. The soldier is an
    // avatar and gets no post-step call at all.
    EXPECT_EQ(buggy.postSteps, 5);
    EXPECT_EQ(buggy.stepClears, 5);
    EXPECT_EQ(soldier.postSteps, 0);

    // A vehicle with nothing to report still hears on the last sub-step; nothing before it.
    ground = false;
    StepOwner& flying = Active("threemanheavybuggy", {kVehicle}, {50.0f, 50.0f, 100.0f});
    factory->Process(0.04f - factory->Accumulator());
    // The frame has two sub-steps but there is a single report: zero contacts in the first is
    // passed over, and zero in the last is still told.
    EXPECT_EQ(flying.contactReports, (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST_F(Step, MountedPlayersGatherObjectsWithinTwentyFiveAndFarOnesLoseTheirPhysicsEveryThirtiethStep)
{
    StepOwner& vehicle = Owner("threemanheavybuggy", {kVehicle});
    StepOwner& player = Owner("avatar", {kAvatar});
    player.parent = &vehicle;
    player.root = &vehicle;
    game.player = &player;
    // Spheres of radius 1 whose edges lie 24 and 26 units from the zone centre (the root's position).
    StepOwner& nearBox = Owner("threemanheavybuggy", {kVehicle}, {25.0f, 0.0f, 1.0f});
    StepOwner& farBox = Owner("threemanheavybuggy", {kVehicle}, {0.0f, 27.0f, 1.0f});
    StepOwner& reported = Owner("threemanheavybuggy", {kVehicle}, {-27.0f, 0.0f, 1.0f});
    for (StepOwner* owner : {&nearBox, &farBox, &reported}) {
        owner->followPhysics = false;
        // The offset lowers each sphere's centre from z = 1 to z = 0, level with the root, so the
        // centres lie exactly 25 and 27 away and the edges 24 and 26.
        owner->sphereOffset = {0.0f, 0.0f, -1.0f};
    }
    // The player and his vehicle are not in this list; the vehicle's physics must come from its
    // being the player's root.
    zones.spherePacks = {&nearBox, &farBox, &reported};
    Frames({1.0f / 60.0f});
    EXPECT_EQ(zones.queries.back().radius, 25.0f);
    EXPECT_EQ(zones.queries.back().kinds, 0x2003u);
    ASSERT_NE(nearBox.instance, nullptr);
    EXPECT_TRUE(nearBox.instance->IsActive());
    EXPECT_EQ(farBox.instance, nullptr);
    ASSERT_NE(vehicle.instance, nullptr); // the player's root gets its physics
    EXPECT_EQ(vehicle.creations, 1);

    // Moved out to 26, they keep their physics until the 30th step, then lose it; a reported vehicle keeps
    // it.
    reported.CreatePhysics();
    // This vehicle's edge is 26 out, as nearBox's is about to be; substateTime is set on this one
    // alone, and it is the one that keeps its physics.
    reported.substateTime = 4.5f;
    nearBox.position = {27.0f, 0.0f, 1.0f};
    // Step 1 has been run above, so this loop runs steps 2 to 29. The release must come with the
    // next frame, not earlier.
    for (int step = 2; step < 30; ++step)
        Frames({1.0f / 60.0f});
    EXPECT_EQ(nearBox.releases, 0);
    Frames({1.0f / 60.0f});
    EXPECT_EQ(factory->GetStepCount(), 30);
    EXPECT_EQ(nearBox.releases, 1);
    EXPECT_EQ(reported.releases, 0);
    EXPECT_NE(reported.instance, nullptr);
}

// Three vehicles stand 60 units out, far beyond the gathering radius of 25. One has lost its
// release mark, one is registered for stepping and one is left as made, so only the last may be
// released at the 30th step.
TEST_F(Step, FarInstancesWithoutTheReleaseMarkOrRegisteredForSteppingStayAndRegisteredOnesAreActivated)
{
    StepOwner& player = Owner("avatar", {kAvatar});
    game.player = &player;
    StepOwner& held = Owner("threemanheavybuggy", {kVehicle}, {0.0f, 60.0f, 1.0f});
    StepOwner& stepped = Owner("threemanheavybuggy", {kVehicle}, {60.0f, 0.0f, 1.0f});
    StepOwner& plain = Owner("threemanheavybuggy", {kVehicle}, {-60.0f, 0.0f, 1.0f});
    for (StepOwner* owner : {&held, &stepped, &plain}) {
        owner->followPhysics = false;
        owner->CreatePhysics();
        ASSERT_NE(owner->instance, nullptr);
        EXPECT_TRUE(owner->instance->HasReleaseMark());
    }
    held.instance->SetReleaseMark(false);
    // Registering twice must count as once: a single unregister below is expected to take the
    // instance off the register.
    factory->RegisterForStepping(stepped.instance);
    factory->RegisterForStepping(stepped.instance);
    Frames({1.0f / 60.0f});
    EXPECT_TRUE(stepped.instance->IsActive());
    EXPECT_FALSE(plain.instance->IsActive());
    // With the frame above these make 30 steps, the first at which distance is judged.
    for (int step = 1; step < 30; ++step)
        Frames({1.0f / 60.0f});
    EXPECT_EQ(plain.releases, 1);
    EXPECT_EQ(held.releases, 0);
    EXPECT_EQ(stepped.releases, 0);

    // Unregistered, distance decides again; a released instance leaves the register.
    factory->UnregisterForStepping(stepped.instance);
    EXPECT_FALSE(factory->IsRegisteredForStepping(stepped.instance));
    factory->RegisterForStepping(held.instance);
    // The pointer is kept because the owner gives up its instance on release. Afterwards it serves
    // only as a key to look up and must not be followed.
    Physics* heldInstance = held.instance;
    held.ReleasePhysics();
    EXPECT_FALSE(factory->IsRegisteredForStepping(heldInstance));
    // The count stood at 30, so these frames reach step 60, the next check, where the unregistered
    // instance is released at last.
    for (int step = 0; step < 30; ++step)
        Frames({1.0f / 60.0f});
    EXPECT_EQ(stepped.releases, 1);
}

TEST_F(Step, OverlappingVehiclesAreSuspendedUntilTheyPartAndGhostsThatOverlapToo)
{
    // Two buggies of radius 2 activated 1 unit apart: marked touching, then suspended when they
    // interpenetrate.
    StepOwner& a = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 0.0f});
    // Unlike the first buggy, this one has no physics yet. It is the only entry in the sphere
    // packs, so the frame below gathers and activates it right on top of the other.
    StepOwner& b = Owner("threemanheavybuggy", {kVehicle}, {1.0f, 0.0f, 0.0f});
    a.radius = b.radius = 2.0f;
    a.followPhysics = b.followPhysics = false;
    StepOwner& player = Owner("avatar", {kAvatar}, {0.0f, 0.0f, 0.0f});
    // The avatar stands at the first buggy's position, so he is made not collidable to leave just
    // the two buggies in the overlap.
    player.collidable = false;
    game.player = &player;
    zones.spherePacks = {&b};
    Frames({1.0f / 60.0f});
    ASSERT_NE(b.instance, nullptr);
    // The filter saw them overlap; after the frame the pair is suspended and no longer collides.
    EXPECT_EQ(factory->TouchingPairs().size(), 0u);
    ASSERT_EQ(factory->SuspendedPairs().size(), 1u);
    EXPECT_FALSE(a.instance->IsTouching());
    std::vector<Physics_C::PartModel> am;
    std::vector<Physics_C::PartModel> bm;
    Of(a).CollectPartModels(am);
    Of(b).CollectPartModels(bm);
    EXPECT_FALSE(factory->Universe().IsPairEnabled(am[0].model, bm[0].model));

    // Apart by more than the sum of their radii (4), they collide again.
    b.position = {3.9f, 0.0f, 0.0f};
    // Suspended pairs are looked at again in each frame, even one without a sub-step. At 3.9 the
    // buggies are still closer than 2 + 2 = 4; at 4.1 they have parted.
    Frames({0.0f});
    EXPECT_EQ(factory->SuspendedPairs().size(), 1u);
    b.position = {4.1f, 0.0f, 0.0f};
    Frames({0.0f});
    EXPECT_TRUE(factory->SuspendedPairs().empty());
    EXPECT_TRUE(factory->Universe().IsPairEnabled(am[0].model, bm[0].model));

    // A ghost collides with nothing; taken off the ghost list while overlapping another, the pair is
    // suspended instead.
    factory->AddGhost(b.instance);
    EXPECT_TRUE(factory->IsGhost(b.instance));
    EXPECT_FALSE(factory->Universe().IsPairEnabled(am[0].model, bm[0].model));
    // Moved back to 1 unit apart while a ghost. Leaving the ghost list must not switch the pair on
    // while the two overlap, or they would be thrown apart.
    b.position = {1.0f, 0.0f, 0.0f};
    factory->RemoveGhost(b.instance);
    EXPECT_FALSE(factory->IsGhost(b.instance));
    ASSERT_EQ(factory->SuspendedPairs().size(), 1u);
    EXPECT_FALSE(factory->Universe().IsPairEnabled(am[0].model, bm[0].model));
    // At 30 units nothing overlaps, so after a round on and off the ghost list and one frame the
    // pair collides again.
    b.position = {30.0f, 0.0f, 0.0f};
    factory->AddGhost(b.instance);
    factory->RemoveGhost(b.instance);
    Frames({0.0f});
    EXPECT_TRUE(factory->Universe().IsPairEnabled(am[0].model, bm[0].model));
}

TEST_F(Step, AZoneThatSwapsACylinderForABoxSwapsJustThoseModels)
{
    zones.onCreate = [](FakeZoneServices::Zone& zone) {
        zone.cylinders = {{{3.0f, 0.0f, 0.0f}, 4.0f, 0.5f, 0.25f, 0, 101},
                          {{-3.0f, 0.0f, 0.0f}, 4.0f, 0.5f, 0.25f, 0, 102}};
        zone.spheres = {{{0.0f, 5.0f, 1.0f}, 1.0f, 1.0f, 301, 0}};
        // The dirty mark tells the next frame that the zone's contents changed; without it the
        // scripted shapes would not be taken up.
        zone.dirty = true;
    };
    StepOwner& buggy = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 0.0f});
    Frames({1.0f / 60.0f});
    Physics& instance = *buggy.instance;
    ASSERT_EQ(instance.WorldStatics(Physics::kStaticCylinders).size(), 2u);
    ASSERT_EQ(instance.WorldStatics(Physics::kStaticSpheres).size(), 1u);
    // Both records are kept by pointer, so the comparisons after the swap fail if a model is
    // rebuilt, even with the same shape.
    StaticModelRecord* kept = instance.WorldStatics(Physics::kStaticCylinders)[1];
    StaticModelRecord* sphere = instance.WorldStatics(Physics::kStaticSpheres)[0];
    EXPECT_EQ(kept->worldId, 102u);
    // The cylinder stands on its base: its model's centre is half its height up.
    EXPECT_FLOAT_EQ(kept->model->Transform().TranslationPart().z, 2.0f);
    EXPECT_EQ(static_cast<CollisionUserData*>(kept->model->UserData())->staticKind, kStaticKindWorldStatic);
    // The statics must not collide with the instance's own world model, which also stands for the
    // world.
    EXPECT_FALSE(factory->Universe().IsPairEnabled(kept->model, instance.GetWorldModel()));
    // Counted before the swap. One cylinder goes and one box comes, so both counts must come out
    // the same.
    const int models = factory->CollisionModelsInUse();
    const size_t records = PhysicsPools::Get().staticModels.UsedCount();

    // The zone loses cylinder 101 and gains a box rotated a quarter turn about z, 2 x 4 x 1 at (10, 0, 0.5).
    FakeZoneServices::Zone& zone = *zones.ZoneOf(instance.GetCollisionZone()->Handle());
    zone.cylinders.erase(zone.cylinders.begin());
    ZoneBox box{};
    box.transform.SetIdentity();
    // The rows are the box's axes: its x axis points along world +y and its y axis along world -x.
    // Row 3 is the position.
    box.transform.m[0][0] = 0.0f;
    box.transform.m[0][1] = 1.0f;
    box.transform.m[1][0] = -1.0f;
    box.transform.m[1][1] = 0.0f;
    box.transform.m[3][0] = 10.0f;
    box.minimum = {-1.0f, -2.0f, 0.0f};
    box.maximum = {1.0f, 2.0f, 1.0f};
    box.user2 = 201;
    zone.boxes = {box};
    zone.dirty = true;
    Frames({1.0f / 60.0f});
    EXPECT_EQ(instance.WorldStatics(Physics::kStaticCylinders), std::vector<StaticModelRecord*>{kept});
    EXPECT_EQ(instance.WorldStatics(Physics::kStaticSpheres), std::vector<StaticModelRecord*>{sphere});
    ASSERT_EQ(instance.WorldStatics(Physics::kStaticBoxes).size(), 1u);
    const platform::PhysModel* boxModel = instance.WorldStatics(Physics::kStaticBoxes)[0]->model;
    const platform::PhysVector centre = boxModel->Transform().TranslationPart();
    // The corners run from 0 to 1 in z and lie evenly about zero in x and y, so the middle is 0.5
    // up and the rotation does not move it off (10, 0).
    EXPECT_NEAR(centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-5f);
    // The sizes are taken along the box's own axes, so x stays 2 and y stays 4; the quarter turn
    // is held in the transform alone.
    EXPECT_EQ(boxModel->Geometry()->Dimension(0), 2.0f);
    EXPECT_EQ(boxModel->Geometry()->Dimension(1), 4.0f);
    EXPECT_EQ(factory->CollisionModelsInUse(), models);
    EXPECT_EQ(PhysicsPools::Get().staticModels.UsedCount(), records);

    // Deactivation gives them all back.
    instance.Deactivate();
    // The three are the kept cylinder, the sphere and the new box.
    EXPECT_EQ(PhysicsPools::Get().staticModels.UsedCount(), records - 3);
}

// A barrier of static kind 5 collides with whichever object the player is currently in. The test
// looks at the same two pairs before and after he boards, and both must flip.
TEST_F(Step, ThePlayersStaticKindFiveMovesFromHisAvatarToHisVehicle)
{
    StepOwner& player = Owner("avatar", {kAvatar}, {0.0f, 0.0f, 1.0f});
    StepOwner& vehicle = Owner("threemanheavybuggy", {kVehicle}, {10.0f, 0.0f, 1.0f});
    player.clientFlags = PhysicsOwner::kClientLocalPlayer;
    game.player = &player;
    zones.spherePacks = {&player};
    // A barrier of barrier kind 4 carries static kind 5.
    StaticModelRecord* barrier = factory->CreateFixedPhysics("avatar_barrier", {0.0f, 0.0f, 5.0f}, 1.0f, 4);
    ASSERT_NE(barrier, nullptr);
    ASSERT_EQ(static_cast<CollisionUserData*>(barrier->model->UserData())->staticKind, 5);
    Frames({1.0f / 60.0f});
    ASSERT_NE(player.instance, nullptr);
    ASSERT_TRUE(player.instance->IsActive());
    // The vehicle is not in the sphere packs, so it is given its physics and activated by hand;
    // its models must exist before the pairs can be compared.
    vehicle.CreatePhysics();
    vehicle.instance->Activate();
    std::vector<Physics_C::PartModel> avatarModels;
    std::vector<Physics_C::PartModel> vehicleModels;
    Of(player).CollectPartModels(avatarModels);
    Of(vehicle).CollectPartModels(vehicleModels);
    platform::PhysUniverse& universe = factory->Universe();
    EXPECT_TRUE(universe.IsPairEnabled(avatarModels[0].model, barrier->model));
    EXPECT_FALSE(universe.IsPairEnabled(vehicleModels[0].model, barrier->model));

    // The player climbs in: the vehicle becomes his root.
    player.parent = &vehicle;
    player.root = &vehicle;
    // The change of root takes effect in the next frame, not when the fields are set.
    Frames({1.0f / 60.0f});
    EXPECT_FALSE(universe.IsPairEnabled(avatarModels[0].model, barrier->model));
    EXPECT_TRUE(universe.IsPairEnabled(vehicleModels[0].model, barrier->model));
    factory->ReleaseFixedPhysics(barrier, false);
}

TEST_F(Step, AnAutoDisabledInstanceReleasedLeavesNoEntryBehind)
{
    StepOwner& box = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 0.0f});
    // Resting, the kit puts its bodies to sleep (as here by hand); it stays in the active list.
    Frames({1.0f / 60.0f});
    for (PhysicsPart* part : Of(box).Parts())
        if (part->model)
            part->model->Body()->Disable();
    Frames({1.0f / 60.0f});
    // Makes sure that the frame did not wake the body; otherwise the release below would test an
    // ordinary instance.
    ASSERT_FALSE(Of(box).RootBody()->IsEnabled());
    ASSERT_EQ(factory->ActiveInstances().size(), 1u);
    box.ReleasePhysics();
    EXPECT_TRUE(factory->ActiveInstances().empty());
    EXPECT_TRUE(factory->Instances().empty());
    // An entry left behind would be met again in these frames, when its instance is already gone.
    for (int i = 0; i < 10; ++i)
        Frames({1.0f / 60.0f});
    EXPECT_TRUE(zones.LiveZones().size() == 2u); // the player and ground zones only
}

namespace {

// A buggy rolling down a slope of 4,000 triangles for 600 steps.
struct RollDown : StepFixture {
    // The base leaves this pure virtual; an empty body is enough to let the struct be created.
    void TestBody() override {}

    // The final poses of its models.
    std::vector<float> Run()
    {
        zones.onCreate = [](FakeZoneServices::Zone& zone) {
            std::vector<Vector3d> corners;
            // A 100 x 20 grid of cells, two triangles each, falling 0.05 in z per unit of x, slightly
            // rippled.
            for (int i = 0; i < 100; ++i) {
                for (int j = 0; j < 20; ++j) {
                    const float x0 = -10.0f + i * 1.0f;
                    const float y0 = -10.0f + j * 1.0f;
                    const auto at = [](float x, float y) {
                        return Vector3d{x, y, -0.05f * x + 0.02f * std::sin(y)};
                    };
                    // Both triangles of a cell run anticlockwise seen from above, so they face up.
                    // Neighbouring cells work out their shared corners with the same formula and
                    // leave no gap.
                    for (const Vector3d& v : {at(x0, y0), at(x0 + 1, y0), at(x0 + 1, y0 + 1), at(x0, y0),
                                              at(x0 + 1, y0 + 1), at(x0, y0 + 1)})
                        corners.push_back(v);
                }
            }
            zone.SetTriangles(std::move(corners));
        };
        StepOwner& buggy = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 1.0f});
        // The buggy is the player's: the world follows it.
        game.player = &buggy;
        // 100 x 20 cells of two triangles give 4,000. The zone already holds them here because it
        // is made while the buggy is activated, so onCreate has to be set before that.
        EXPECT_EQ(zones.zones.back()->triangles.size(), 4000u);
        for (int i = 0; i < 600; ++i)
            Frames({1.0f / 60.0f});
        std::vector<float> pose;
        for (PhysicsPart* part : Of(buggy).Parts()) {
            if (!part->model)
                continue;
            const platform::PhysMatrix m = part->model->Transform();
            // Each model adds 16 floats, row by row, so its position is found at 12, 13 and 14 of
            // its block.
            for (const auto& row : m.m)
                pose.insert(pose.end(), row, row + 4);
        }
        return pose;
    }
};

} // namespace

TEST(StepRerun, ABuggyRollingDownFourThousandTrianglesEndsBitForBitTheSame)
{
    // The first world is destroyed at the end of this statement, before the second is made, so the
    // two never share the pools at the same time.
    const std::vector<float> first = RollDown().Run();
    const std::vector<float> second = RollDown().Run();
    ASSERT_FALSE(first.empty());
    // Compares the floats exactly, without a tolerance: any difference in order or state between
    // the runs that reaches the poses shows here.
    EXPECT_EQ(first, second);
    // It rolled down the slope (towards +x) on the triangles rather than falling through.
    EXPECT_GT(first[12], 2.0f);
    // The slope's height at x is about -0.05x. At x = 20 that is -1, and the first model may be no
    // lower than -2.
    EXPECT_GT(first[14], -0.05f * first[12] - 1.0f);
}

TEST_F(Step, TrainingModeMakesEveryActivatedInstanceAGhost)
{
    bool training = false;
    // The factory keeps the function and asks it at each activation, so changing the variable
    // later affects b but leaves a as it was.
    factory->SetTrainingModeTest([&training] { return training; });
    StepOwner& a = Active("threemanheavybuggy", {kVehicle}, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(factory->IsGhost(a.instance));
    training = true;
    StepOwner& b = Active("threemanheavybuggy", {kVehicle}, {20.0f, 0.0f, 0.0f});
    EXPECT_TRUE(factory->IsGhost(b.instance));
    std::vector<Physics_C::PartModel> am;
    std::vector<Physics_C::PartModel> bm;
    Of(a).CollectPartModels(am);
    Of(b).CollectPartModels(bm);
    // Only b is a ghost, yet no pair may collide: one ghost in a pair is enough to switch it off.
    for (const auto& x : am)
        for (const auto& y : bm)
            EXPECT_FALSE(factory->Universe().IsPairEnabled(x.model, y.model));
    // Released, it leaves the ghost list.
    b.ReleasePhysics();
    EXPECT_TRUE(factory->Ghosts().empty());
}

TEST_F(Step, TheDebugFileTellsActivationsAndWorldStaticsAndZonesCanBeMadeToGatherAgain)
{
    zones.onCreate = [](FakeZoneServices::Zone& zone) {
        zone.cylinders = {{{3.0f, 0.0f, 0.0f}, 4.0f, 0.5f, 0.25f, 0, 101}};
        zone.dirty = true;
    };
    StepOwner& soldier = Active("avatar", {kAvatar}, {0.0f, 0.0f, 0.0f});
    Frames({1.0f / 60.0f});
    // Asks for a clear of both the soldier's own zone and the player zone; each must see exactly
    // one.
    factory->InvalidateZones();
    FakeZoneServices::Zone& zone = *zones.ZoneOf(soldier.instance->GetCollisionZone()->Handle());
    EXPECT_EQ(zone.clears, 1);
    EXPECT_EQ(zones.ZoneOf(factory->PlayerZone()->Handle())->clears, 1);
    // With its only cylinder gone and the zone marked dirty, the next frame takes the model out,
    // which gives the removal line in the log.
    zone.cylinders.clear();
    zone.dirty = true;
    Frames({1.0f / 60.0f});
    // Deactivation has to come before the file is read, since the last of the expected lines are
    // written by it.
    soldier.instance->Deactivate();
    const std::string log = dir.Read(PhysicsDebugLog::kFileName);
    // Each text has to appear somewhere in the log; their order and the ids that follow them are
    // not checked.
    for (const char* line :
         {"************Activating instance ", "\nAvatar with name Tester", "\nActivate model ",
          "\nActivating terrain model ", "***** Inserted static Cylinder Model with model id ",
          "***** Removed static Cylinder Model with model id ", "Deactivating instance ",
          "\nRemoving terrain model ", "--[avatar] AngularVelocity ("})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}
