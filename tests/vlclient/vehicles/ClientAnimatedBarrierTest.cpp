// Animated barriers: the expand and retract that follow the linked pad's events (an expand again only after
// a full retract), the barriers they carry on their bones, and the limits on what the definition asks for.
#include "vlclient/vehicles/ClientAnimatedBarrier.h"
#include "game_objects/model/GameObject.h"
#include "testkit/CapturingLogSink.h"
#include "vlclient/vehicles/ClientBarrier.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ClientAnimatedBarrierTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientAnimatedBarrierTest()
    {
        definitions.Define("pad").Set("type", "vehicle_creation_pad");
        definitions.Define("pad_walls")
            .Set("type", "animated_barrier")
            .Set("animattachbonename", "root")
            .Set("num_barriers", "2")
            .Set("barrier_angles", "90 0")
            .Set("barrier_names", "animated_wall_a animated_wall_b")
            .Set("barrier_bone_names_pos", "p1 p2")
            .Set("barrier_bone_names_rot", "r1 r2");
        definitions.Define("greedy_walls")
            .Set("type", "animated_barrier")
            .Set("animattachbonename", "root")
            .Set("num_barriers", "5")
            .Set("barrier_angles", "0 0 0")
            .Set("barrier_names", "animated_a animated_b")
            .Set("barrier_bone_names_pos", "p1 p2 p1")
            .Set("barrier_bone_names_rot", "r1 r2 r1");
        engine.bones = {{"p1", 1}, {"p2", 2}, {"r1", 3}, {"r2", 4}};
        engine.bonePositions = {{1, {1, 2, 3}}, {2, {4, 5, 6}}};
        engine.boneRotations = {{3, {100, 0, 7}}, {4, {50, 200, 9}}};
    }
    void SetUp() override
    {
        if (withBarrierClass)
            definitions.Define("barrier").Set("type", "barrier");
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        walls.reset();
        manager.reset();
    }

    // The pad, and the walls of the class beside it with a placed mesh state, made as the map loader makes
    // them; then the map's objects are all there.
    void Build(const char* className)
    {
        pad = manager->GameObjectManager::CreateGameObject(InternedName("pad"), 1, 0);
        GameObject* generic = manager->GameObjectManager::CreateGameObject(InternedName(className), 2, 0);
        ASSERT_NE(pad, nullptr);
        ASSERT_NE(generic, nullptr);
        generic->SetOrientation({0, 0, 1000});
        walls = std::make_unique<ClientAnimatedBarrier>(
            generic, manager->GetDefinitionStore().GetPlacedObject(InternedName(className)));
        walls->SetEngineMeshState(Handle("walls"));
        ASSERT_TRUE(walls->Initialize());
        manager->NotifyMapObjectsLoaded();
    }
    size_t Triggers(int32_t index) const
    {
        return Count("engine TriggerAnimation anim:" + std::string(className) + " " + std::to_string(index) +
                     " 1 null");
    }

    GameObject* pad = nullptr;
    std::unique_ptr<ClientAnimatedBarrier> walls;
    const char* className = "pad_walls";
    bool withBarrierClass = true;
};

// No barrier class: the manager refuses every barrier object.
class RefusedBarriersTest : public ClientAnimatedBarrierTest {
protected:
    RefusedBarriersTest() { withBarrierClass = false; }
};

TEST_F(ClientAnimatedBarrierTest, ExpandPlaysAgainOnlyAfterAFullRetract)
{
    Build(className);
    EXPECT_TRUE(Saw("engine ReserveAnimIndex anim:pad_walls 2"));
    EXPECT_EQ(Triggers(1), 1u) << "the walls start retracted";
    walls->AnimationEnded(1);
    struct Step {
        int32_t event; // 140 opened, 141 closed, or -1 for the end of the animation in "ended"
        int32_t ended;
        size_t expands;
        size_t retracts;
    };
    const Step steps[] = {
        {kEventDoorOpened, 0, 1, 1},
        {kEventDoorOpened, 0, 1, 1}, // a second open while it plays
        {-1, 0, 1, 1},
        {kEventDoorOpened, 0, 1, 1}, // nor after it ended
        {kEventDoorClosed, 0, 1, 2},
        {kEventDoorOpened, 0, 1, 2}, // nor while retracting
        {-1, 1, 1, 2},
        {kEventDoorOpened, 0, 2, 2}, // a full retract lets it play
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].event >= 0)
            pad->RaiseEvent(steps[i].event);
        else
            walls->AnimationEnded(steps[i].ended);
        EXPECT_EQ(Triggers(0), steps[i].expands);
        EXPECT_EQ(Triggers(1), steps[i].retracts);
    }
    EXPECT_TRUE(walls->IsAnimating());
}

TEST_F(ClientAnimatedBarrierTest, BarriersStandOnTheirBonesAndFollowThemWhileAnimating)
{
    Build(className);
    const auto& barriers = walls->GetChildBarriers();
    ASSERT_EQ(barriers.size(), 2u);
    // Placed upright: the position bone, the object's third angle plus 90 degrees (and plus 0).
    EXPECT_TRUE(Saw("physics CreateFixedPhysics animated_wall_a 1,2,3 0,0,5096 kind 5"));
    EXPECT_TRUE(Saw("physics CreateFixedPhysics animated_wall_b 4,5,6 0,0,1000 kind 5"));

    journal.clear();
    walls->Update(0.1f); // the retract plays: the barriers follow the rotation bones
    // The first bone turns about the first axis; the second's turn about the second becomes one about the
    // first, less a quarter.
    EXPECT_TRUE(Saw("physics MoveFixedPhysics fixed1 1,2,3 100,0,5096 null 1"));
    EXPECT_TRUE(Saw("physics MoveFixedPhysics fixed2 4,5,6 -3896,0,1000 null 1"));
    EXPECT_TRUE(Saw("engine ProcessAnims seq:walls 0.1")) << "an object not drawn animates itself";

    walls->AnimationEnded(1);
    journal.clear();
    walls->Update(0.1f);
    EXPECT_TRUE(Lines("physics MoveFixedPhysics").empty());

    // A barrier the manager deletes is dropped and never moved again.
    pad->RaiseEvent(kEventDoorOpened);
    manager->RemoveObject(barriers[0]->GetGameObject(), true);
    manager->GameObjectManager::Update();
    EXPECT_EQ(walls->GetChildBarriers()[0], nullptr);
    journal.clear();
    walls->Update(0.1f);
    EXPECT_EQ(Lines("physics MoveFixedPhysics").size(), 1u);
}

TEST_F(ClientAnimatedBarrierTest, CountIsCutToTheShortestListWithALogLine)
{
    testkit::CapturingLogSink log;
    className = "greedy_walls";
    Build(className);
    EXPECT_EQ(walls->GetChildBarriers().size(), 2u);
    EXPECT_TRUE(log.Contains("asks for 5 barriers"));
}

TEST_F(RefusedBarriersTest, RefusedBarriersLeaveEmptyEntries)
{
    Build(className);
    ASSERT_EQ(walls->GetChildBarriers().size(), 2u);
    EXPECT_EQ(walls->GetChildBarriers()[0], nullptr);
    walls->Update(0.1f);
    EXPECT_TRUE(Lines("physics MoveFixedPhysics").empty());
}

} // namespace
