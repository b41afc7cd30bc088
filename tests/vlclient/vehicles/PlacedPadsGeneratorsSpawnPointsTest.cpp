// Landing pads, generators and spawn points as the client object manager makes them: the landing surfaces
// marked, a generator's power going off, and a spawn point's types and the destroyed objects it clears.
#include "game_objects/model/GameObject.h"
#include "vlclient/vehicles/ClientGeneratorBase.h"
#include "vlclient/vehicles/ClientGeneratorSub.h"
#include "vlclient/vehicles/ClientSpawnPoint.h"
#include "vlclient/vehicles/ClientVehicleLandingPad.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Classes are defined in the constructor because they have to be there before SetUp calls Start.
// If Start fails, the assertion in SetUp keeps the test body from running.
class PlacedPadsTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    PlacedPadsTest()
    {
        definitions.Define("landing").Set("type", "vehicle_landing_pad");
        definitions.Define("genbase").Set("type", "GS_genbase");
        definitions.Define("battery").Set("type", "GS_batt1");
        // The numbered spawn types leave a gap between 0 and 5, and the plain spawn_type has no
        // number. All three are expected, the plain one first and the rest by number.
        definitions.Define("spawner")
            .Set("type", "spawn_point")
            .Set("spawn_type", "wolf")
            .Set("spawn_type0", "bear")
            .Set("spawn_type5", "crow");
        definitions.Define("crate").Set("type", "generic");
    }
    void SetUp() override { ASSERT_TRUE(Start()); }
};

TEST_F(PlacedPadsTest, ALandingPadMarksItsHeldMaterialsAsLandingSurfacesOnce)
{
    // One pad material of another type, the platform's already a landing surface; no other is held.
    engine.materialSurfaces = {{"landing_pad", 12}, {"landing_platform+null", 37}};
    ASSERT_NE(ClientOf<ClientVehicleLandingPad>(Create("landing", 1)), nullptr);
    // Only the pad's material is changed, from 12 to 37. The platform's already has 37, so no call
    // is made for it.
    EXPECT_EQ(Lines("engine SetSurfaceType"),
              std::vector<std::string>{"engine SetSurfaceType material:landing_pad 37"});
    EXPECT_EQ(engine.materialSurfaces["landing_pad"], 37u);

    // A second pad finds both marked; with neither held nothing is set.
    journal.clear();
    ASSERT_NE(Create("landing", 2), nullptr);
    // With no materials held, the third pad finds nothing to mark, so the journal must stay empty
    // after both further pads.
    engine.materialSurfaces.clear();
    ASSERT_NE(Create("landing", 3), nullptr);
    EXPECT_TRUE(Lines("engine SetSurfaceType").empty());
    manager->NotifyMapObjectsLoaded(); // each pad stops waiting for the map's objects
}

TEST_F(PlacedPadsTest, AGeneratorGoingOffClearsTheMeshStatesOwnSurfaceEffects)
{
    auto* base = ClientOf<ClientGeneratorBase>(Create("genbase", 1));
    auto* battery = ClientOf<ClientGeneratorSub>(Create("battery", 2));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(battery, nullptr);
    journal.clear();
    base->OnActivated(Handle("gen_state"));
    battery->OnActivated(Handle("batt_state"));
    EXPECT_TRUE(journal.empty()) << "the power coming on shows nothing";
    base->OnDeactivated(Handle("gen_state"));
    battery->OnDeactivated(Handle("batt_state"));
    // A null mesh state is accepted and does nothing: three calls lead to just two removal lines.
    battery->OnDeactivated(nullptr);
    EXPECT_EQ(Lines("engine RemoveMeshStateSurfaceEffect"),
              (std::vector<std::string>{"engine RemoveMeshStateSurfaceEffect gen_state 9 null",
                                        "engine RemoveMeshStateSurfaceEffect batt_state 9 null"}));
}

TEST_F(PlacedPadsTest, ASpawnPointsDestroyedObjectGoesWithItsChildrenCountedDown)
{
    GameObject* point = Create("spawner", 1);
    auto* spawner = ClientOf<ClientSpawnPoint>(point);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetSpawnTypes(),
              (std::vector<InternedName>{InternedName("wolf"), InternedName("bear"), InternedName("crow")}));
    EXPECT_EQ(spawner->GetLivingCount(), 0);

    GameObject* first = Create("crate", 10);
    GameObject* rider = Create("crate", 11);
    GameObject* second = Create("crate", 12);
    GameObject* stranger = Create("crate", 13);
    // The rider is a child of the first crate and is not tracked itself, so the count of two is
    // made up of the two crates alone.
    ASSERT_TRUE(first->AddChild(rider, 0));
    EXPECT_TRUE(spawner->TrackSpawnedObject(first));
    EXPECT_TRUE(spawner->TrackSpawnedObject(second));
    EXPECT_FALSE(spawner->TrackSpawnedObject(first)) << "counted once";
    EXPECT_FALSE(spawner->TrackSpawnedObject(point)) << "never itself";
    EXPECT_EQ(spawner->GetLivingCount(), 2);

    // Neither the untracked crate nor the spawn point itself may lower the count, even though both
    // raise the same event.
    stranger->RaiseEvent(kEventObjectDestroyed);
    point->RaiseEvent(kEventObjectDestroyed);
    EXPECT_EQ(spawner->GetLivingCount(), 2) << "nothing it spawned";

    first->RaiseEvent(kEventObjectDestroyed);
    EXPECT_EQ(spawner->GetLivingCount(), 1);
    first->RaiseEvent(kEventObjectDestroyed); // no longer watched
    EXPECT_EQ(spawner->GetLivingCount(), 1);
    // The count drops with the event, but the objects are looked up after the manager's update,
    // which carries out the removal. The qualified name calls the base class's Update directly
    // instead of an override.
    manager->GameObjectManager::Update();
    EXPECT_EQ(manager->GetObject(10), nullptr);
    EXPECT_EQ(manager->GetObject(11), nullptr) << "with its children";
    // The stranger raised the destroyed event too but was not tracked, so the spawn point leaves
    // it in place.
    EXPECT_NE(manager->GetObject(13), nullptr);

    // One deleted without dying is no longer counted either.
    manager->RemoveObject(second, true);
    // Here no destroyed event is raised. The deletion alone has to take the second crate off the
    // count, bringing it from 1 to 0.
    manager->GameObjectManager::Update();
    EXPECT_EQ(spawner->GetLivingCount(), 0);
}

} // namespace
