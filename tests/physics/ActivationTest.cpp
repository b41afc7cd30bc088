// Instances entering and leaving the simulation: models in the space with their pairs, the collision zone's
// region, the world triangle model, avatars' feet, dirt parts on the ground, and the collision switches.
#include "StepTestKit.h"

#include "physics/CollisionUserData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;
using physicstest::FakeZoneServices;

namespace {

constexpr int32_t kAvatar = PhysicsOwner::kTypeAvatar;
constexpr int32_t kVehicle = PhysicsOwner::kTypeVehicle;
constexpr int32_t kFlight = PhysicsOwner::kTypeFlightVehicle;

// Drops the secondary keys and returns the bare model pointers. Tests go on using them after
// Deactivate, which takes the models out of the space but does not destroy them.
std::vector<platform::PhysModel*> PartModels(Physics_C& instance)
{
    std::vector<Physics_C::PartModel> models;
    instance.CollectPartModels(models);
    std::vector<platform::PhysModel*> out;
    for (const auto& entry : models)
        out.push_back(entry.model);
    return out;
}

// Adds nothing to the shared step fixture; a class of its own gives these tests their suite name.
class Activation : public StepFixture {};

} // namespace

TEST_F(Activation, AThreePartVehicleEntersTheSpaceApartFromItselfAndTouchingTheWorld)
{
    StepOwner& buggy = Active("threemanheavybuggy", {kVehicle}, {5.0f, 5.0f, 1.0f});
    Physics_C& instance = Of(buggy);
    platform::PhysUniverse& universe = factory->Universe();
    const std::vector<platform::PhysModel*> models = PartModels(instance);
    ASSERT_EQ(models.size(), 3u);
    for (platform::PhysModel* model : models) {
        EXPECT_TRUE(model->IsInSpace());
        EXPECT_TRUE(model->Body()->IsEnabled());
        EXPECT_TRUE(universe.IsPairEnabled(model, instance.GetWorldModel()));
    }
    // Starting j at i + 1 visits each unordered pair once: (0,1), (0,2) and (1,2) for three parts.
    // The parts are jointed closely together, so a pair left on would make the vehicle collide
    // with itself.
    for (size_t i = 0; i < models.size(); ++i)
        for (size_t j = i + 1; j < models.size(); ++j)
            EXPECT_FALSE(universe.IsPairEnabled(models[i], models[j]));
    EXPECT_EQ(factory->ActiveInstances(), std::vector<Physics*>{&instance});

    // The world triangle model: frozen, kind 10, and the zone around the vehicle.
    platform::PhysModel* world = instance.GetWorldModel();
    // Asserted because the next lines dereference it, and because the comparison with null after
    // Deactivate means something only if there was a world model before.
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->IsFrozen());
    EXPECT_EQ(static_cast<CollisionUserData*>(world->UserData())->staticKind, kStaticKindWorldTriangles);
    ASSERT_NE(instance.GetCollisionZone(), nullptr);
    // Counted while active, so it includes the world model. This is the reference for both the
    // count after Deactivate and the one after the second Activate.
    const int modelsActive = factory->CollisionModelsInUse();

    // Deactivating twice does its work once; the zone and the world model go.
    EngineHandle* zone = instance.GetCollisionZone()->Handle();
    instance.Deactivate();
    instance.Deactivate();
    EXPECT_TRUE(factory->ActiveInstances().empty());
    EXPECT_TRUE(zones.ZoneOf(zone)->released);
    EXPECT_EQ(instance.GetWorldModel(), nullptr);
    // Just one model goes, the world triangle model; the vehicle's own part models stay in use. A
    // second Deactivate that repeated the work would bring the count down further.
    EXPECT_EQ(factory->CollisionModelsInUse(), modelsActive - 1);
    for (platform::PhysModel* model : models) {
        EXPECT_FALSE(model->IsInSpace());
        EXPECT_FALSE(model->Body()->IsEnabled());
    }
    // Activated again, it is whole again.
    instance.Activate();
    // The count returns to the earlier value and does not pass it, so activating again makes one
    // new world model and reuses the parts.
    EXPECT_EQ(factory->CollisionModelsInUse(), modelsActive);
    // Two zones have been created by now, but the first was released, so one is live.
    EXPECT_EQ(zones.LiveZones().size(), 1u);
}

TEST_F(Activation, TheCollisionZoneRegionFollowsTheKindOfOwner)
{
    // Each row pairs the owner's settings with the zone they must produce: the region as text, the
    // state bits and the water offset. The avatar's box, 0.7 to each side, does not follow the
    // radius of 4 as the vehicles' boxes do.
    struct Case {
        const char* name;
        const char* model;
        std::set<int32_t> kinds;
        int32_t vehicleKind;
        bool options;
        bool floating;
        std::string region;
        // The rows differ in two bits. Plain vehicles have 0xc7; the row with options has 0x8f,
        // where 0x40 is cleared and 0x08 set; the avatar has 0x87, with neither.
        int32_t state;
        float water;
    };
    // Radius 4 for every owner; the prowler's and the dropship's extents are their templates' (3 and 6).
    const std::vector<Case> cases = {
        {"avatar", "avatar", {kAvatar}, -1, false, false, "box -0.7 -0.7 -2 0.7 0.7 2 0.2 0.1", 0x87, 0.0f},
        {"plain vehicle",
         "threemanheavybuggy",
         {kVehicle},
         16,
         false,
         false,
         "box -4 -4 -3 4 4 3 0.5 0.5",
         0xc7,
         0.0f},
        {"vehicle with options",
         "threemanheavybuggy",
         {kVehicle},
         16,
         true,
         false,
         "box -4 -4 -3 4 4 3 0.5 0.5",
         0x8f,
         0.0f},
        {"floating vehicle",
         "threemanheavybuggy",
         {kVehicle},
         16,
         false,
         true,
         "box -4 -4 -3 4 4 3 0.5 0.5",
         0xc7,
         -1.5f},
        {"prowler",
         "prowler",
         {kVehicle},
         PhysicsOwner::kVehicleProwler,
         false,
         false,
         "box -4 -4 -6 4 4 3 0.5 0.5",
         0xc7,
         0.0f},
        {"dropship",
         "dropship",
         {kVehicle, kFlight},
         PhysicsOwner::kVehicleDropship,
         false,
         false,
         "box -4 -4 -9 4 4 2 0.5 0.5",
         0xc7,
         0.0f},
    };
    // The vehicles' boxes are 4 to each side and differ in height. The buggy's goes down to -3,
    // the prowler's to -6 and the dropship's to -9, which is 3 and 6 further, while the dropship's
    // top is at 2 and not 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepOwner& owner = Owner(c.model, c.kinds, {0.0f, 0.0f, 2.0f});
        owner.radius = 4.0f;
        owner.vehicleKind = c.vehicleKind;
        // The two option values are given to every owner, but they may show only where
        // hasZoneOptions is set. The other rows prove that they are ignored otherwise.
        owner.hasZoneOptions = c.options;
        owner.zoneOptions[0] = true;
        owner.zoneOptions[1] = false;
        owner.floating = c.floating;
        // Also set for every owner. Only the floating row passes it on, with the sign turned: 1.5
        // becomes -1.5, and the others must report 0.
        owner.waterOffset = 1.5f;
        // The settings above must be in place by now, since creating and activating the instance
        // is what turns them into a zone.
        owner.CreatePhysics();
        ASSERT_NE(owner.instance, nullptr);
        owner.instance->Activate();
        const FakeZoneServices::Zone& zone = *zones.ZoneOf(owner.instance->GetCollisionZone()->Handle());
        EXPECT_EQ(zone.regions, std::vector<std::string>{c.region});
        EXPECT_EQ(zone.states, std::vector<int32_t>{c.state});
        EXPECT_EQ(zone.waterOffset, c.water);
        // Each pass gives back its instance, and with it the zone, so that no live zone is left
        // when the loop ends.
        owner.ReleasePhysics();
    }
    EXPECT_TRUE(zones.LiveZones().empty());
}

TEST_F(Activation, AnAvatarsFeetStayOffUntilEnabledBelowTheRoot)
{
    StepOwner& soldier = Active("avatar", {kAvatar}, {1.0f, 2.0f, 3.0f});
    Physics_C& instance = Of(soldier);
    PhysicsPart* feet = nullptr;
    for (PhysicsPart* part : instance.Parts())
        if (part->cookie == InternedName("feetland"))
            feet = part;
    ASSERT_NE(feet, nullptr);
    // Activation enabled the root's body but left the feet off, and EnableBodies below must leave
    // them off too. Only EnableFeet turns them on.
    EXPECT_FALSE(feet->model->Body()->IsEnabled());
    instance.EnableBodies();
    EXPECT_FALSE(feet->model->Body()->IsEnabled());
    EXPECT_TRUE(instance.RootBody()->IsEnabled());

    instance.EnableFeet();
    // Asserted first because the position is meaningful only once EnableFeet has placed the body.
    ASSERT_TRUE(feet->model->Body()->IsEnabled());
    const platform::PhysVector root = instance.RootBody()->Position();
    const platform::PhysVector at = feet->model->Body()->Position();
    EXPECT_FLOAT_EQ(at.x, root.x);
    EXPECT_FLOAT_EQ(at.y, root.y);
    // The feet are put 0.75 below the root at the moment they are enabled, with the same x and y.
    // With the root at z 3 that is z 2.25.
    EXPECT_FLOAT_EQ(at.z, root.z - 0.75f);
    instance.DisableFeet();
    EXPECT_FALSE(feet->model->Body()->IsEnabled());
}

TEST_F(Activation, DirtPartsAreLiftedToTheGroundOrUpsideDownMovedByTheirLowLimit)
{
    // The zone's ground lies at z 2; both buggies are placed with their roots at z 0, the second has no low
    // limit on its wheels.
    zones.onCreate = [](FakeZoneServices::Zone& zone) { zone.groundHeight = 2.0f; };
    // Builds a fresh owner, activates it and collects the heights of its wheels. The ground height
    // has to be set before Activate, as the hook that sets it runs when the zone is created. The
    // heights are copied out before the release, after which the parts must not be touched.
    const auto wheelHeights = [this](const char* model, const EulerAngles16& angles) {
        StepOwner& owner = Owner(model, {kVehicle});
        owner.angles = angles;
        owner.CreatePhysics();
        owner.instance->Activate();
        std::vector<float> heights;
        for (PhysicsPart* part : Of(owner).Parts())
            if (part->cookie == InternedName("dirt_wheel"))
                heights.push_back(part->model->Body()->Position().z);
        owner.ReleasePhysics();
        return heights;
    };
    // Upright, the wheels end 0.45 above the ground at z 2, hence 2.45, although the root was
    // placed at z 0. Changing the first angle makes no difference.
    for (const EulerAngles16 upright : {EulerAngles16{0, 0, 0}, EulerAngles16{16384, 0, 0}}) {
        EXPECT_EQ(wheelHeights("threemanheavybuggy", upright), (std::vector<float>{2.45f, 2.45f}));
    }
    // Upside down (second angle 8192) a wheel moves by its low limit z, and a wheel without one stays.
    const std::vector<float> limited = wheelHeights("threemanheavybuggy", {0, 8192, 0});
    const std::vector<float> unlimited = wheelHeights("flatbuggy", {0, 8192, 0});
    // Both models must yield two wheels, because the loop below compares them index by index.
    ASSERT_EQ(limited.size(), 2u);
    ASSERT_EQ(unlimited.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // A missing limit must not be used as a distance: that could throw the wheel out to an
        // endless height. The height must also lie under 2.45, which shows that the wheel was not
        // lifted to the ground.
        EXPECT_TRUE(std::isfinite(unlimited[i]));
        EXPECT_LT(unlimited[i], 2.45f);
        // The low limit z of this model's wheels is -0.25, so each one ends 0.25 below the wheel
        // of the model without limits.
        EXPECT_NEAR(limited[i], unlimited[i] - 0.25f, 1e-5f);
    }
}

TEST_F(Activation, CollisionWithAKeyLetsOnlyThatSecondaryAggregateTouchTheOther)
{
    // The instance is created by hand so that the turret part can be asked for by name. The game
    // object has to be set before Activate, which takes its settings from the owner.
    StepOwner& tank = Owner("prowler", {kVehicle}, {0.0f, 0.0f, 1.0f});
    tank.instance = factory->CreatePhysics(nullptr, "prowler", {"turret2"});
    ASSERT_NE(tank.instance, nullptr);
    tank.instance->SetGameObject(&tank);
    tank.instance->Activate();
    StepOwner& buggy = Active("threemanheavybuggy", {kVehicle}, {20.0f, 0.0f, 1.0f});
    platform::PhysUniverse& universe = factory->Universe();

    std::vector<Physics_C::PartModel> tankModels;
    std::vector<Physics_C::PartModel> buggyModels;
    Of(tank).CollectPartModels(tankModels);
    Of(buggy).CollectPartModels(buggyModels);
    // One model is the hull with secondary key 0, the other the turret with key 2.
    ASSERT_EQ(tankModels.size(), 2u);
    // Goes through every pair of a tank and a buggy model, including those that must be off. With
    // key 2 the turret's pairs are on and the hull's off; with key 0 it is the other way round.
    const auto check = [&](int32_t key) {
        for (const auto& a : tankModels)
            for (const auto& b : buggyModels)
                EXPECT_EQ(universe.IsPairEnabled(a.model, b.model),
                          key != 0 ? a.secondary == key : a.secondary == 0)
                    << "key " << key << " secondary " << a.secondary;
    };
    // Activated apart, the tank's hull collides with the buggy and its turret does not.
    check(0);
    // Besides switching the pairs, a key other than 0 records the buggy as what the tank is
    // attached to. Calling it again with key 0 restores the pairs and clears the attachment.
    tank.instance->EnableCollisionWithKey(buggy.instance, 2);
    check(2);
    EXPECT_EQ(tank.instance->GetAttachedTo(), buggy.instance);
    tank.instance->EnableCollisionWithKey(buggy.instance, 0);
    check(0);
    EXPECT_EQ(tank.instance->GetAttachedTo(), nullptr);

    // Frozen models: the turret's aggregate by its key, the root's own model by key 0 (none for an
    // aggregate root).
    tank.instance->FreezeModels(2);
    EXPECT_TRUE(tank.instance->AreModelsFrozen(2));
    EXPECT_FALSE(tank.instance->AreModelsFrozen(0));
    // No aggregate has key 3, and asking for it answers false.
    EXPECT_FALSE(tank.instance->AreModelsFrozen(3));
    tank.instance->UnfreezeModels(2);
    EXPECT_FALSE(tank.instance->AreModelsFrozen(2));
    buggy.instance->FreezeModels(0);
    // The buggy's root has a model of its own, so key 0 works here, unlike on the tank.
    EXPECT_TRUE(buggy.instance->AreModelsFrozen(0));
}

TEST_F(Activation, TheWorldSwitchesReachEveryModelButSecondariesAreNeverEnabled)
{
    StepOwner& tank = Owner("prowler", {kVehicle}, {0.0f, 0.0f, 1.0f});
    tank.instance = factory->CreatePhysics(nullptr, "prowler", {"turret2"});
    tank.instance->SetGameObject(&tank);
    tank.instance->Activate();
    platform::PhysUniverse& universe = factory->Universe();
    std::vector<Physics_C::PartModel> models;
    Of(tank).CollectPartModels(models);
    platform::PhysModel* world = tank.instance->GetWorldModel();
    // Takes the expected state of the hull and of the turret separately, since the switches treat
    // them differently.
    const auto expectWorld = [&](bool primary, bool secondary) {
        for (const auto& entry : models)
            EXPECT_EQ(universe.IsPairEnabled(entry.model, world), entry.secondary ? secondary : primary);
    };
    expectWorld(true, false);
    tank.instance->DisableWorldCollision();
    expectWorld(false, false);
    // Disabling and enabling are not mirror images for the turret: disabling reaches each model,
    // enabling only those with secondary key 0. A turret that collided with the world before would
    // therefore not get that back.
    tank.instance->EnableWorldCollision();
    expectWorld(true, false);

    // A single model: left alone for the secondary parts.
    platform::PhysModel* wall =
        universe.CreateModel(universe.CreateBox(1, 1, 1), platform::PhysMatrix::Identity());
    // The new wall collides with everything until told otherwise. The call switches off the hull's
    // pair alone, so the turret's pair with the wall is still on.
    tank.instance->DisableCollisionWithModel(wall);
    for (const auto& entry : models)
        EXPECT_EQ(universe.IsPairEnabled(entry.model, wall), entry.secondary != 0);
}
