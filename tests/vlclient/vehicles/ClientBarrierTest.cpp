// Barriers: the kind their physics name gives them, their fixed model placed, moved, drawn in the physics
// display and given back exactly once, and the warpgate's sphere barrier.
#include "vlclient/vehicles/ClientBarrier.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/RenderContext.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

namespace {

class ClientBarrierTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientBarrierTest() { definitions.Define("barrier").Set("type", "barrier"); }
    void SetUp() override { ASSERT_TRUE(Start()); }

    ClientBarrier& Make(const Vector3d& position = {}, const EulerAngles16& angles = {})
    {
        GameObject* object = Create("barrier");
        object->SetPosition(position);
        object->SetOrientation(angles);
        return *ClientOf<ClientBarrier>(object);
    }
};

TEST_F(ClientBarrierTest, KindIsTheFirstNamePartFoundInOrder)
{
    struct Case {
        const char* name;
        int32_t kind;
    };
    const Case cases[] = {
        {"vehicle_animated_wall", 1}, // "vehicle" comes first in the order
        {"animated_virtual_training", 5}, {"virtual_training_wall", 2}, {"orbital_building_shell", 3},
        {"pad_landing_ring", 6},          {"bunker_wall", 0}, // no match leaves the initial kind
        {"Pad_Landing_Wall", 6}, // names ignore ASCII case, and so do their parts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientBarrier& barrier = Make();
        barrier.SetUpBarrier(InternedName(c.name));
        EXPECT_EQ(barrier.GetBarrierKind(), c.kind);
        EXPECT_EQ(barrier.GetBarrierName(), InternedName(c.name));
        EXPECT_EQ(barrier.GetPhysicsTemplateName(), InternedName(c.name));
    }
    // A name without a kind keeps the one an earlier name gave.
    ClientBarrier& barrier = Make();
    barrier.SetUpBarrier(InternedName("pad_landing_ring"));
    barrier.SetUpBarrier(InternedName("bunker_wall"));
    EXPECT_EQ(barrier.GetBarrierKind(), 6);
}

TEST_F(ClientBarrierTest, FixedModelIsPlacedMovedDrawnAndGivenBackOnce)
{
    ClientBarrier& barrier = Make({1, 2, 3}, {0, 0, 4096});
    EXPECT_FALSE(barrier.IsCollidable());
    EXPECT_TRUE(barrier.HasPhysics());
    EXPECT_FALSE(barrier.HasWreckPhysicsTemplate());
    barrier.SetUpBarrier(InternedName("vehicle_wall"));
    EXPECT_EQ(Lines("physics CreateFixedPhysics"),
              std::vector<std::string>{"physics CreateFixedPhysics vehicle_wall 1,2,3 0,0,4096 kind 1"});
    barrier.MoveBarrier({4, 5, 6}, {0, 0, 100});
    EXPECT_TRUE(Saw("physics MoveFixedPhysics fixed1 4,5,6 0,0,100 null 1"));

    const RenderContext context{};
    barrier.Render(context);
    barrier.RenderDebug(context);
    EXPECT_TRUE(Lines("physics DrawStaticModel").empty()) << "drawn only in the physics display";
    engine.debugFlags = 0x8;
    barrier.RenderDebug(context);
    EXPECT_TRUE(Saw("physics DrawStaticModel fixed1"));

    // A second set-up gives the first model back; releasing the physics and then the object give back
    // the second once.
    barrier.SetUpBarrier(InternedName("animated_wall"));
    EXPECT_TRUE(Saw("physics ReleaseFixedPhysics fixed1"));
    barrier.ReleasePhysics();
    manager->RemoveObject(barrier.GetGameObject(), true);
    manager->GameObjectManager::Update();
    EXPECT_EQ(Count("physics ReleaseFixedPhysics fixed2"), 1u);
    EXPECT_EQ(host.physics.liveFixedModels, 0);
}

TEST_F(ClientBarrierTest, GateBarrierIsASphereOnlyForAWarpgateName)
{
    ClientBarrier& gate = Make({10, 0, 0});
    gate.SetUpGateBarrier(InternedName("warpgate_barrier"), 300.0f);
    EXPECT_EQ(gate.GetBarrierKind(), 4);
    EXPECT_TRUE(Saw("physics CreateFixedPhysics warpgate_barrier 10,0,0 radius 300 kind 4"));

    ClientBarrier& other = Make();
    other.SetUpGateBarrier(InternedName("bunker_wall"), 300.0f);
    EXPECT_EQ(other.GetBarrierKind(), 0);
    EXPECT_EQ(other.GetPhysicsBarrier(), nullptr);
    EXPECT_EQ(Lines("physics CreateFixedPhysics").size(), 1u);
    other.MoveBarrier({1, 1, 1}, {}); // nothing to move
    EXPECT_TRUE(Lines("physics MoveFixedPhysics").empty());
}

} // namespace
