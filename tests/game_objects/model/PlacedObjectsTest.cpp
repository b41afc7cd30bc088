// The objects placed in the map, made by the factory from their definitions: warpgate use checks and
// events, doors, spawn tubes and points, generators, the orbital shuttle pad's report to its building, the
// animated barrier's pad, and the landing pad.
#include "game_objects/model/AnimatedBarrier.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/OrbitalShuttlePad.h"
#include "game_objects/model/SpawnPoint.h"
#include "game_objects/model/VehicleLandingPad.h"
#include "game_objects/model/Warpgate.h"

#include "support/NamePrinter.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

// A generic object of one more kind: flight vehicles, vehicles, vehicle creation pads.
template <GameObjectTypeId Kind> class KindObject : public GameObject {
public:
    // The constructor has the signature that the factory's RegisterPlain needs to make objects of
    // this class.
    KindObject(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid) {}
    // Answers for its own kind and otherwise as the base class does, so it still counts as a
    // generic object.
    bool IsKindOf(GameObjectTypeId type) const override { return type == Kind || GameObject::IsKindOf(type); }
};

class PlacedObjectsTest : public ObjectModelTest {
protected:
    PlacedObjectsTest()
    {
        // The manager of the base fixture is dropped first, because the definitions below must be
        // in the database before a manager is built from it.
        manager.reset();
        // The values are text, as in a definition file. The offset has two numbers on purpose, to
        // show that an incomplete vector leaves the default. The plain_ classes further down set
        // nothing but their type, which brings out the other defaults.
        definitions.Define("gate")
            .Set("type", "warpgate")
            .Set("warp_zone_radius", "20")
            .Set("warp_zone_height", "10")
            .Set("wrp_barrier_offset", "1 2")
            .Set("wrp_barrier_physics", "gate_wall");
        definitions.Define("plain_gate").Set("type", "warpgate");
        definitions.Define("gate_zone").Set("type", "warp_zone");
        definitions.Define("bay_door").Set("type", "door").Set("player_open_door_height", "-2.5");
        definitions.Define("plain_door").Set("type", "door");
        definitions.Define("small_lock").Set("type", "lock_small");
        definitions.Define("wall").Set("type", "barrier");
        definitions.Define("tube").Set("type", "respawn_tube");
        definitions.Define("creature_spawn").Set("type", "spawn_point").Set("spawn_empire", "nc");
        definitions.Define("player_spawn").Set("type", "spawn_player");
        definitions.Define("genbase").Set("type", "GS_genbase");
        definitions.Define("battery").Set("type", "GS_batt1");
        definitions.Define("shuttle_pad").Set("type", "orbital_shuttle_pad");
        definitions.Define("landing").Set("type", "vehicle_landing_pad").Set("landing_radius", "12");
        definitions.Define("plain_landing").Set("type", "vehicle_landing_pad");
        definitions.Define("gate_barrier").Set("type", "animated_barrier");
        definitions.Define("tower").Set("type", "building");
        definitions.Define("shuttle").Set("type", "flightvehicle");
        definitions.Define("buggy").Set("type", "vehicle");
        definitions.Define("vehicle_pad").Set("type", "vehicle_creation_pad");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The listener has to be set again on the new manager, or the journal would hear nothing
        // from its objects.
        manager->listener = &listener;
        GameObjectFactory& factory = manager->GetFactory();
        // Flight vehicles, vehicles and creation pads are needed here just for their kind, so the
        // template stands in for them. They must be registered before the first Make of such a
        // class.
        factory.RegisterPlain<KindObject<kGameObjectTypeFlightVehicle>, GameObjectProperties>(
            kGameObjectTypeFlightVehicle, "CreateFlightVehicle", &GameObjectManager::GetGameObjectProperties);
        factory.RegisterPlain<KindObject<kGameObjectTypeVehicle>, GameObjectProperties>(
            kGameObjectTypeVehicle, "CreateVehicle", &GameObjectManager::GetGameObjectProperties);
        factory.RegisterPlain<KindObject<kGameObjectTypeVehicleCreationPad>, GameObjectProperties>(
            kGameObjectTypeVehicleCreationPad, "CreateVehicleCreationPad",
            &GameObjectManager::GetGameObjectProperties);
    }

    GameObject* Make(const char* className, uint16_t guid, const Vector3d& position = {})
    {
        GameObject* object = manager->Create(className, guid);
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this
        // function has one to return. A failed creation therefore comes back as null.
        EXPECT_NE(object, nullptr) << className;
        if (object != nullptr)
            object->SetPosition(position);
        return object;
    }
};

TEST_F(PlacedObjectsTest, TheFactoryMakesEachPlacedClassOfItsKind)
{
    const struct {
        const char* className;
        GameObjectTypeId code;
        bool isDoor;
    } cases[] = {
        {"gate", 26, false},           {"gate_zone", 50, false},    {"bay_door", 10, true},
        {"small_lock", 33, false},     {"wall", 38, false},         {"tube", 9, false},
        {"creature_spawn", 45, false}, {"player_spawn", 46, false}, {"genbase", 22, false},
        {"battery", 23, false},        {"shuttle_pad", 42, false},  {"landing", 52, false},
        {"gate_barrier", 43, false},
    };
    uint16_t guid = 1;
    for (const auto& c : cases) {
        // The guids follow the order of the table: the wall is 5, creature_spawn 7 and
        // player_spawn 8. The checks after the loop rely on this, so new rows belong at the end.
        GameObject* object = Make(c.className, guid++);
        ASSERT_NE(object, nullptr) << c.className;
        EXPECT_TRUE(object->IsKindOf(c.code)) << c.className;
        EXPECT_TRUE(object->IsKindOf(kGameObjectTypeMapObject)) << c.className;
        EXPECT_TRUE(object->IsKindOf(kGameObjectTypeGeneric)) << c.className;
        EXPECT_FALSE(object->IsKindOf(kGameObjectTypeBuilding)) << c.className;
        EXPECT_EQ(object->IsDoor(), c.isDoor) << c.className;
        EXPECT_TRUE(object->IsDestructible()) << c.className;
    }

    // A spawn point is of its own code only.
    EXPECT_FALSE(manager->GetObject(8)->IsKindOf(kGameObjectTypeSpawnPoint));
    EXPECT_FALSE(manager->GetObject(7)->IsKindOf(kGameObjectTypeSpawnPlayer));
    // The empire comes from the text "nc" in the definition; the other spawn point names none and
    // gets kEmpireNone.
    EXPECT_EQ(static_cast<SpawnPoint*>(manager->GetObject(7))->GetSpawnEmpire(), GameObject::kEmpireNC);
    EXPECT_EQ(static_cast<SpawnPoint*>(manager->GetObject(8))->GetSpawnEmpire(), GameObject::kEmpireNone);

    auto* wall = static_cast<MapObject*>(manager->GetObject(5));
    EXPECT_TRUE(wall->IsFunctional());
    wall->SetHealth(0.0f);
    EXPECT_FALSE(wall->IsFunctional());
}

TEST_F(PlacedObjectsTest, SpawnTubesAndGeneratorsIgnoreCommandsThatKillOtherObjects)
{
    GameObject* tube = Make("tube", 1);
    GameObject* genbase = Make("genbase", 2);
    GameObject* battery = Make("battery", 3);
    GameObject* wall = Make("wall", 4);
    // Command 0 kills an ordinary object. The wall is in the list to prove that the command works,
    // so that the survival of the other three means something.
    for (GameObject* object : {tube, genbase, battery, wall})
        object->PostEvent(0, 0, 0);
    EXPECT_FALSE(tube->IsDestroyed());
    EXPECT_FALSE(genbase->IsDestroyed());
    EXPECT_FALSE(battery->IsDestroyed());
    EXPECT_TRUE(wall->IsDestroyed());
    // A tube answers slot 0 even for a name that nothing defines.
    EXPECT_EQ(tube->GetSlotIndexByName(InternedName("anything")), 0);
}

TEST_F(PlacedObjectsTest, AWarpgateChecksContainerThenEmpireThenDistance)
{
    auto* gate = static_cast<Warpgate*>(Make("gate", 1, {100, 100, 0}));
    EXPECT_EQ(gate->mWarpZoneRadius, 20.0f);
    EXPECT_EQ(gate->mWarpZoneHeight, 10.0f);
    // Not given in the definition, so this is the default.
    EXPECT_EQ(gate->mSpawnRadiusMax, 200.0f);
    EXPECT_EQ(gate->mBarrierOffset.z, 100.0f); // two numbers are not an offset
    EXPECT_EQ(gate->mBarrierPhysics, InternedName("gate_wall"));
    EXPECT_EQ(static_cast<Warpgate*>(Make("plain_gate", 2))->mBarrierPhysics,
              InternedName("warpgate_barrier"));

    GameObject* walker = Make("thing", 3);
    // With a margin of 2 the zone reaches 22 across and 12 up or down. Distance across is measured
    // in a circle: 16 and 16 give about 22.6 and are outside, though each alone would be inside. A
    // gate of empire -1 lets any empire through.
    const struct {
        int32_t gateEmpire;
        int32_t objectEmpire;
        Vector3d position;
        int32_t use;
        bool inside;
    } cases[] = {
        {-1, 2, {100, 100, 0}, Warpgate::kUsable, true},
        {0, 1, {100, 100, 0}, Warpgate::kUseOtherEmpire, true},
        {0, 1, {900, 100, 0}, Warpgate::kUseOtherEmpire, false}, // the empire before any distance
        {0, 0, {122, 100, 0}, Warpgate::kUsable, true},          // exactly radius + margin
        {0, 0, {122.01f, 100, 0}, Warpgate::kUseOutOfRange, false},
        {0, 0, {116, 116, 0}, Warpgate::kUseOutOfRange, false}, // 16 and 16 across: over 22
        {0, 0, {100, 100, -12}, Warpgate::kUsable, true},       // height + margin
        {0, 0, {100, 100, 12.5f}, Warpgate::kUseOutOfRange, false},
    };
    for (const auto& c : cases) {
        gate->mEmpire = c.gateEmpire;
        walker->mEmpire = c.objectEmpire;
        walker->SetPosition(c.position);
        EXPECT_EQ(gate->CheckUse(walker, 2.0f), c.use) << c.gateEmpire << " " << c.position.x;
        // IsInside looks at the position alone, so the object of another empire at the gate's
        // centre is inside although its use is refused.
        EXPECT_EQ(gate->IsInside(c.position, 2.0f), c.inside) << c.position.x;
    }

    // In a vehicle: a passenger is refused; the driver is checked with its own position.
    gate->mEmpire = 0;
    GameObject* buggy = Make("buggy", 4, {100, 100, 0});
    GameObject* driver = Make("thing", 5, {500, 100, 0});
    GameObject* passenger = Make("thing", 6, {100, 100, 0});
    driver->mEmpire = passenger->mEmpire = 0;
    buggy->AddChild(driver, 0);
    buggy->AddChild(passenger, 1);
    // Being in slot 0 does not make the driver; the controller set here does.
    GameObject::SetController(buggy, driver);
    // The passenger stands at the centre of the gate, so it is refused for being in the vehicle
    // and not for its distance.
    EXPECT_EQ(gate->CheckUse(passenger, 2.0f), Warpgate::kUseInsideContainer);
    // The vehicle is at the gate, but the driver's own position is 400 away, and that is the one
    // that counts.
    EXPECT_EQ(gate->CheckUse(driver, 2.0f), Warpgate::kUseOutOfRange);
    driver->SetPosition({101, 100, 0});
    EXPECT_EQ(gate->CheckUse(driver, 2.0f), Warpgate::kUsable);
}

TEST_F(PlacedObjectsTest, AWarpgateAnnouncesUseAndLinkChanges)
{
    auto* gate = static_cast<Warpgate*>(Make("gate", 1));
    GameObject* walker = Make("thing", 2);
    journal.Clear();
    gate->NotifyUsed(walker);
    EXPECT_EQ(gate->mLinkValue, -1);
    gate->SetLinkValue(-1);
    gate->SetLinkValue(4);
    gate->SetLinkValue(4);
    // One use gives two events, 142 on the gate and 32 on the object, each naming the other. The
    // link value starts at -1, so of the three calls only the change to 4 raises 143.
    EXPECT_EQ(journal.Lines(), (Strings{"L 142 #1 other=#2", "L 32 #2 other=#1", "L 143 #1"}));
}

TEST_F(PlacedObjectsTest, DoorsOpenAndCloseOnceByCommand)
{
    auto* door = static_cast<Door*>(Make("bay_door", 1));
    // The definition says -2.5; the door keeps the height without its sign.
    EXPECT_EQ(door->GetOpenHeight(), 2.5f);
    EXPECT_EQ(static_cast<Door*>(Make("plain_door", 2))->GetOpenHeight(), 3.0f);
    journal.Clear();

    door->PostEvent(Door::kCommandOpen, 0, 0);
    door->PostEvent(Door::kCommandOpen, 0, 0);
    EXPECT_TRUE(door->IsOpen());
    door->Close();
    door->PostEvent(Door::kCommandClose, 0, 0);
    door->Open();
    // Five requests give three events: opening an open door or closing a closed one is silent,
    // whether by command or by direct call.
    EXPECT_EQ(journal.Lines(), (Strings{"L 140 #1", "L 141 #1", "L 140 #1"}));
    door->PostEvent(0, 0, 0); // the base commands still apply
    EXPECT_TRUE(door->IsDestroyed());
}

TEST_F(PlacedObjectsTest, TheShuttlePadTellsItsBuildingAboutFlightVehicles)
{
    auto* tower = static_cast<Building*>(Make("tower", 1));
    GameObject* pad = Make("shuttle_pad", 2);
    GameObject* shuttle = Make("shuttle", 3);
    GameObject* buggy = Make("buggy", 4);

    // Not yet on a building: nothing to tell.
    pad->AddChild(shuttle, 0);
    // The pad is emptied again, so that it joins the building with no shuttle on it.
    pad->RemoveChild(shuttle);
    EXPECT_EQ(tower->GetStatusBits(), 0xA00u);

    tower->AddChild(pad, 0);
    // A vehicle is not a flight vehicle, so the building's status stays as it was.
    pad->AddChild(buggy, 1);
    EXPECT_EQ(tower->GetStatusBits(), 0xA00u);
    pad->AddChild(shuttle, 0);
    // The shuttle sets bit 0x1000 and leaves the others alone: 0xA00 becomes 0x1A00.
    EXPECT_EQ(tower->GetStatusBits(), 0x1A00u);
    // With the shuttle still on the pad, the departure of another vehicle must not clear the bit.
    pad->RemoveChild(buggy);
    EXPECT_EQ(tower->GetStatusBits(), 0x1A00u);
    pad->RemoveChild(shuttle);
    EXPECT_EQ(tower->GetStatusBits(), 0xA00u);
}

TEST_F(PlacedObjectsTest, AnAnimatedBarrierTakesTheNearestPadWithinReachAndForgetsItWhenDeleted)
{
    auto* barrier = static_cast<AnimatedBarrier*>(Make("gate_barrier", 1));
    // The barrier stands at the origin with a reach of 100. This pad is too far away, the next is
    // exactly on the limit and counts, and the third is half a unit past it.
    Make("vehicle_pad", 2, {150, 0, 0});
    GameObject* near = Make("vehicle_pad", 3, {0, 100, 0}); // exactly at the reach
    Make("vehicle_pad", 4, {0, -100.5f, 0});
    // The pads exist already, but the search waits for the notice that the map's objects are
    // loaded.
    EXPECT_EQ(barrier->GetPad(), nullptr);

    manager->NotifyMapObjectsLoaded();
    EXPECT_EQ(barrier->GetPad(), near);
    GameObject* nearer = Make("vehicle_pad", 5, {10, 0, 0});
    // The new pad is only 10 away, but the barrier ignores a second notice and keeps the pad it
    // has.
    manager->NotifyMapObjectsLoaded(); // handled once
    EXPECT_EQ(barrier->GetPad(), near);

    manager->DestroyGameObject(near, true);
    manager->Update();
    // The barrier forgets the deleted pad and does not search again, although the nearer one is
    // still there.
    EXPECT_EQ(barrier->GetPad(), nullptr);
    manager->DestroyGameObject(nearer, true);
    manager->Update();
    EXPECT_EQ(barrier->GetPad(), nullptr);
}

TEST_F(PlacedObjectsTest, ALandingPadTakesItsRadiusFromTheDefinition)
{
    EXPECT_EQ(static_cast<VehicleLandingPad*>(Make("landing", 1))->GetLandingRadius(), 12.0f);
    // Without landing_radius in the definition the radius is 1.
    EXPECT_EQ(static_cast<VehicleLandingPad*>(Make("plain_landing", 2))->GetLandingRadius(), 1.0f);
}

} // namespace
