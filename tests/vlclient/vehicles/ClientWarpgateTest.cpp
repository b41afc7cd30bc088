// Warpgates made by the object manager: the dome's colour by empire, the player's range (on foot and in a
// vehicle) and its near-warpgate flag, whether the gate blocks, its one barrier and its pulse.
#include "vlclient/vehicles/ClientWarpgate.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/vehicles/ClientBarrier.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

namespace {

// Counts the near-warpgate events (17) of the object it watches.
class DomeWatcher final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        if (event.id == kEventInsideDomeChanged)
            ++changes;
    }
    int changes = 0;
};

class ClientWarpgateTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientWarpgateTest()
    {
        definitions.Define("gate").Set("type", "warpgate");
        definitions.Define("barrier").Set("type", "barrier");
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("buggy").Set("type", "vehicle").Set("radius", "6").Set("sphere_offset", "0 10 0");
    }
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        engine.placedObjects["domea"] = "dome";
        player = manager->GameObjectManager::CreateGameObject(InternedName("soldier"), 50, 0);
        ASSERT_NE(player, nullptr);
        gateObject = Create("gate", 10);
        gate = ClientOf<ClientWarpgate>(gateObject);
        ASSERT_NE(gate, nullptr);
    }
    void TearDown() override
    {
        if (player != nullptr)
            player->mParent = nullptr;
    }
    // The game's announcement of the player's new object (event 0).
    void ControlPlayer(GameObject* object)
    {
        manager->NotifyEventObservers(ControlledObjectChangedEvent(object, nullptr));
    }

    GameObject* player = nullptr;
    GameObject* gateObject = nullptr;
    ClientWarpgate* gate = nullptr;
};

TEST_F(ClientWarpgateTest, DomeTakesTheColourOfTheGatesEmpire)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "FFFF0000"}, {1, "FF0000FF"}, {2, "FFFF00D0"}, {-1, "FF00FF00"}};
    for (const auto& [empire, colour] : cases) {
        SCOPED_TRACE(empire);
        gateObject->SetEmpire(empire);
        EXPECT_EQ(Lines("engine SetTfactor dome").back(), std::string("engine SetTfactor dome ") + colour);
    }
    EXPECT_EQ(Lines("engine LocateObject domea").size(), 1u) << "the dome is found once";
}

TEST_F(ClientWarpgateTest, GateBlocksOnlyAForeignPlayerOutOfRange)
{
    EXPECT_TRUE(gate->IsBlocking()) << "no player yet";
    struct Case {
        int32_t gateEmpire;
        int32_t playerEmpire;
        float distance;
        bool blocking;
    };
    const Case cases[] = {
        {-1, 0, 1000.0f, false}, // a neutral gate never blocks
        {0, 1, 1000.0f, true},
        {0, 1, 100.0f, false}, // in range
        {1, 1, 1000.0f, false},
    };
    ControlPlayer(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gateEmpire << " " << c.playerEmpire << " " << c.distance);
        player->mEmpire = c.playerEmpire;
        player->SetPosition({c.distance, 0.0f, 0.0f});
        gateObject->SetEmpire(c.gateEmpire);
        gate->Update(0.0f);                          // the range of this frame
        gateObject->RaiseEvent(kEventHealthChanged); // any event decides again
        EXPECT_EQ(gate->IsBlocking(), c.blocking);
    }
    // Between events a frame only ever starts blocking: a foreign player leaving the range is blocked at
    // once, one coming back stays blocked until the gate's next event.
    gateObject->SetEmpire(0);
    player->SetPosition({100.0f, 0.0f, 0.0f});
    gate->Update(0.0f);
    gateObject->RaiseEvent(kEventHealthChanged);
    ASSERT_FALSE(gate->IsBlocking());
    player->SetPosition({1000.0f, 0.0f, 0.0f});
    gate->Update(0.0f);
    EXPECT_TRUE(gate->IsBlocking());
    player->SetPosition({100.0f, 0.0f, 0.0f});
    gate->Update(0.0f);
    EXPECT_TRUE(gate->IsBlocking());

    ControlPlayer(nullptr);
    EXPECT_TRUE(gate->IsBlocking());
}

TEST_F(ClientWarpgateTest, RangeGrowsByTheVehiclesRadiusAndTheFlagChangesOncePerCrossing)
{
    ControlPlayer(player);
    DomeWatcher watcher;
    manager->StartObservingObject(&watcher, player, kEventInsideDomeChanged);
    struct Case {
        bool inVehicle;
        float distance; // of the player's test point (the vehicle's sphere centre) from the gate
        bool inRange;
    };
    const Case cases[] = {
        {false, 231.5f, true}, {false, 232.5f, false}, {true, 237.5f, true}, {true, 238.5f, false}};
    GameObject* buggy = manager->GameObjectManager::CreateGameObject(InternedName("buggy"), 51, 0);
    ASSERT_NE(buggy, nullptr);
    int crossings = 0;
    bool wasIn = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inVehicle << " " << c.distance);
        player->mParent = c.inVehicle ? buggy : nullptr;
        // The buggy's sphere centre is 10 along y from its position; the player itself stands far off.
        buggy->SetPosition({c.distance, -10.0f, 0.0f});
        player->SetPosition(c.inVehicle ? Vector3d{5000.0f, 0.0f, 0.0f} : Vector3d{c.distance, 0.0f, 0.0f});
        for (int frame = 0; frame < 3; ++frame)
            gate->Update(0.0f);
        EXPECT_EQ(gate->IsPlayerInRange(), c.inRange);
        EXPECT_EQ((player->mFlags & GameObject::kFlagInsideDome) != 0, c.inRange);
        crossings += c.inRange != wasIn ? 1 : 0;
        wasIn = c.inRange;
    }
    EXPECT_EQ(watcher.changes, crossings);
    EXPECT_EQ(crossings, 4);

    // Another object for the player: the old player leaves the range.
    player->mParent = nullptr;
    player->SetPosition({});
    gate->Update(0.0f);
    ASSERT_NE(player->mFlags & GameObject::kFlagInsideDome, 0u);
    ControlPlayer(buggy);
    EXPECT_EQ(player->mFlags & GameObject::kFlagInsideDome, 0u);
    EXPECT_EQ(gate->GetPlayer(), nullptr) << "only an avatar is a player";
    manager->StopObservingObject(&watcher, player, kEventInsideDomeChanged);
}

TEST_F(ClientWarpgateTest, GateMakesOneBarrierAtItsOffsetAndPulses)
{
    gateObject->SetPosition({100.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 3; ++frame)
        gate->Update(0.0f);
    const auto made = Lines("physics CreateFixedPhysics");
    ASSERT_EQ(made.size(), 1u);
    // The generic gate's default barrier: offset (0, 50, 100), radius 300.
    EXPECT_EQ(made[0], "physics CreateFixedPhysics warpgate_barrier 100,50,100 radius 300 kind 4");
    ASSERT_NE(gate->GetGateBarrier(), nullptr);
    EXPECT_EQ(gate->GetGateBarrier()->GetBarrierKind(), ClientBarrier::kKindWarpgate);
    EXPECT_TRUE(Saw("engine TriggerEffect pkg:gate pulse"));

    // The barrier deleted by the manager is forgotten, never read again.
    manager->RemoveObject(gate->GetGateBarrier()->GetGameObject(), true);
    manager->GameObjectManager::Update();
    EXPECT_EQ(gate->GetGateBarrier(), nullptr);
    gate->Update(0.0f);
    EXPECT_EQ(Lines("physics CreateFixedPhysics").size(), 1u);
}

} // namespace
