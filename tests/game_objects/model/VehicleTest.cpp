// Vehicles made by the object manager: kinds by class name, seats and points numbered across their kinds
// and linked to their zones, drivers becoming owners and controllers, the mount check, the trunk, the
// resource level, respawn tubes, default children, moving carried children, and the state stream.
#include "game_objects/model/Vehicle.h"

#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "messages/MessageBitStream.h"
#include "support/AvatarFixture.h"
#include "support/BitText.h"
#include "support/NamePrinter.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BitsOf;
using testkit::Compact;

// Wraps a literal for the lookups and property calls that take an interned name instead of plain
// text.
InternedName N(const char* text)
{
    return InternedName(text);
}

// Each test starts from a manager built over the class definitions below, puts objects into slots
// with AddChild, and then reads the result from the vehicle, its places and the event journal. The
// definitions are shared, so the slot numbers used in the tests follow directly from the keys of
// the jeep.
class VehicleTest : public testkit::AvatarTestBase {
protected:
    // Index keys count from 1 within their own kind, while slots count from 0 across the kinds, so
    // weapon point index 3 is slot 5. The second seat lists its points as "3 1 2" on purpose, to
    // show that the linked order does not follow the key. Zone 1 holds the first two seats and
    // zone 2 only the second, so filling slot 1 fills zone 2 but leaves zone 1 a free seat.
    VehicleTest()
    {
        // Slots: seats 0 (driver) to 2, weapon mount points 3 to 5, cargo point 6, equipment point 7.
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("maxhealth", "100")
            .Set("max_resource_level", "100")
            .Set("canvehiclebedeployed", "true")
            .Set("trunklocation", "0 -2 0")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("mountpoint2_name", "Gunner1")
            .Set("mountpoint2_isgunner", "true")
            .Set("mountpoint2_weaponmountpointindexes", "3 1 2")
            .Set("mountpoint3_name", "gun")
            .Set("weaponpoint1_name", "front_gun")
            .Set("weaponpoint2_name", "rear_gun")
            .Set("weaponpoint3_name", "top_gun")
            .Set("mountzone1_mountpointindexes", "1 2")
            .Set("mountzone1_location", "2 0 0")
            .Set("mountzone2_mountpointindexes", "2")
            .Set("mountzone2_location", "-2 1 0")
            .Set("mountzone2_mirroryposfordismount", "true")
            .Set("cargomountpoint1_name", "bay")
            .Set("cargomountpoint1_stoppointoffset", "0 0 1")
            .Set("equipmentmountpoint1_name", "tube_mount")
            .Set("equipmentmountpoint1_type", "tube")
            .Set("equipmentmountpoint1_location", "1 0 0")
            .Set("equipmentmountzone1_location", "1 0 -10")
            .Set("equipmentmountzone1_equipmentmountpointindexes", "1")
            .Set("equipmentmountzone2_location", "0 2 0")
            .Set("equipmentmountzone2_equipmentmountpointindexes", "1")
            .Set("weapon1", "jeep_gun")
            .Set("weaponorient1", "90");
        // These three classes have nothing but a type, so whatever sets them apart in the tests
        // comes from their class names. The mixed case is part of the check.
        definitions.Define("Implant_Terminal_MECH").Set("type", "vehicle");
        definitions.Define("orbital_shuttle").Set("type", "vehicle");
        definitions.Define("manned_turret").Set("type", "vehicle");
        // The counterpart of the jeep: a width of 0 leaves it without a trunk, and its mount zone
        // hangs on a parent instead of on the vehicle itself. It also has no deployment, maximum
        // resource level, or weapon, cargo or equipment points.
        definitions.Define("cart")
            .Set("type", "vehicle")
            .Set("inventory_x_dim", "0")
            .Set("hasattachedmountzones", "false")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountzone1_mountpointindexes", "1");
        // A width of 65 is one the inventory grid refuses, so creating this class fails.
        definitions.Define("barge").Set("type", "vehicle").Set("inventory_x_dim", "65");
        // The maximum of 30 is also the quantity that the default ammunition is expected to have
        // when the jeep creates its own children.
        definitions.Define("jeep_gun")
            .Set("type", "weapon")
            .Set("firemode0_ammo_types", "gun_ammo")
            .Set("firemode0_ammo_max", "30")
            .Set("firemode0_refiretime", "100");
        definitions.Define("gun_ammo").Set("type", "ammunition");
        definitions.Define("tube").Set("type", "respawn_tube");
        // Comes after the last definition, so that the manager the tests use is built when all the
        // classes above are in place.
        RebuildManager();
    }
    // The switch is a global that outlives the test. Resetting it here rather than at the end of
    // the test body also covers a test that stops early at a failed ASSERT; otherwise later tests
    // in the process would start with it on.
    ~VehicleTest() override { VehicleDefaultChildrenEnabled = false; }

    // Gives null when the manager creates nothing or creates something that is not a vehicle. It
    // also empties the journal, so a second vehicle made in the middle of a test discards the
    // events gathered up to then.
    Vehicle* MakeVehicle(const char* className = "jeep", uint16_t guid = 10)
    {
        GameObject* object = manager->Create(className, guid);
        journal.Clear();
        // The kind check has to come before the cast, as static_cast does not look at the real
        // type.
        return object != nullptr && object->IsKindOf(kGameObjectTypeVehicle) ? static_cast<Vehicle*>(object)
                                                                             : nullptr;
    }
    // Counts the journal entries with this event id since the journal was last cleared, whichever
    // object raised them.
    int Count(int eventId) const
    {
        int count = 0;
        for (int id : journal.Ids())
            count += id == eventId ? 1 : 0;
        return count;
    }
    // The bits the vehicle adds to the base state.
    static std::string VehicleBits(const Vehicle& vehicle, bool detailed)
    {
        // The qualified call bypasses the virtual override and writes the base part alone. Cutting
        // that many bits off the front of the full stream leaves the vehicle's part, which holds
        // as long as the vehicle writes the base state first and unchanged.
        MessageBitStream base;
        vehicle.GameObject::WriteStateToStream(base, detailed);
        MessageBitStream full;
        vehicle.WriteStateToStream(full, detailed);
        return BitsOf(full).substr(BitsOf(base).size());
    }
};

// Looks kinds up by text, then through created objects, and ends with what the kind and type
// change in behaviour.
TEST_F(VehicleTest, KindsComeFromTheClassNameInAnyCase)
{
    EXPECT_EQ(GetVehicleKindByName("IMPLANT_TERMINAL_MECH"), kVehicleKindImplantTerminal);
    // Two class names lead to this kind, but the kind leads back to just one of them, so going
    // from name to kind to name need not return the name it began with.
    EXPECT_EQ(GetVehicleKindByName("implant_swap_terminal"), kVehicleKindImplantTerminal);
    EXPECT_EQ(GetVehicleKindByName("Mosquito"), kVehicleKindMosquito);
    EXPECT_EQ(GetVehicleKindByName("jeep"), kVehicleKindInvalid);
    EXPECT_STREQ(GetVehicleKindName(kVehicleKindImplantTerminal), "implant_terminal_mech");
    EXPECT_STREQ(GetVehicleKindName(kVehicleKindAms), "ams");
    EXPECT_STREQ(GetVehicleKindName(kVehicleKindVanguard), "vanguard");
    // Numbers outside the table, above or below, give the text "invalid" rather than reading past
    // its ends.
    EXPECT_STREQ(GetVehicleKindName(22), "invalid");
    EXPECT_STREQ(GetVehicleKindName(-1), "invalid");

    EXPECT_EQ(MakeVehicle("Implant_Terminal_MECH", 11)->GetVehicleKind(), kVehicleKindImplantTerminal);
    EXPECT_EQ(MakeVehicle("jeep", 12)->GetVehicleKind(), kVehicleKindInvalid);
    EXPECT_TRUE(MakeVehicle("manned_turret", 13)->IsTurret());

    // The orbital shuttle keeps its health; other vehicles take theirs.
    Vehicle* shuttle = MakeVehicle("orbital_shuttle", 14);
    // The setter is called with 10 and has no effect on this class; the comparison with the
    // maximum avoids depending on what that maximum is.
    shuttle->SetHealth(10.0f);
    EXPECT_EQ(shuttle->mHealth, shuttle->mMaxHealth);
    Vehicle* jeep = MakeVehicle("jeep", 15);
    jeep->SetHealth(10.0f);
    EXPECT_EQ(jeep->mHealth, 10.0f);
    EXPECT_TRUE(jeep->IsKindOf(kGameObjectTypeGeneric));
    EXPECT_FALSE(jeep->IsKindOf(kGameObjectTypeFlightVehicle));
}

// Checks the two numberings side by side: slots run on from seats to weapon, cargo and equipment
// points, while each kind's own number starts again at 1. The getters take a slot, the ByNumber
// lookups take the number within the kind.
TEST_F(VehicleTest, PlacesAreNumberedAcrossTheirKindsAndLinkedToTheirZones)
{
    Vehicle* jeep = MakeVehicle();
    ASSERT_NE(jeep, nullptr);
    ASSERT_NE(jeep->GetSeat(0), nullptr);
    EXPECT_TRUE(jeep->GetSeat(0)->IsDriverSeat());
    EXPECT_EQ(jeep->GetSeat(1)->GetName(), N("Gunner1"));
    // Slot 3 is the first after the three seats, so it is weapon point 1; slot 5 is weapon point
    // 3.
    EXPECT_EQ(jeep->GetWeaponMountPoint(3)->GetNumber(), 1);
    EXPECT_EQ(jeep->GetWeaponMountPoint(5)->GetNumber(), 3);
    EXPECT_EQ(jeep->GetCargoMountPoint(6)->mSlotIndex, 6);
    EXPECT_EQ(jeep->GetEquipmentMountPoint(7)->mSlotIndex, 7);
    // A slot that belongs to another kind gives null, as does a negative one, so a caller can
    // probe a slot without knowing its kind.
    EXPECT_EQ(jeep->GetSeat(3), nullptr);
    EXPECT_EQ(jeep->GetWeaponMountPoint(0), nullptr);
    EXPECT_EQ(jeep->GetCargoMountPoint(-1), nullptr);

    const auto numbers = [](const VehicleSeat* seat) {
        std::vector<int32_t> result;
        for (const WeaponMountPoint* point : seat->GetWeaponMountPoints())
            result.push_back(point->GetNumber());
        return result;
    };
    // Linking twice gives the same lists: the points' seat lists are emptied first.
    for (int pass = 0; pass < 2; ++pass) {
        // The key says "3 1 2" and the list comes out as 1, 2, 3: the order is that of the points,
        // not of the key.
        EXPECT_EQ(numbers(jeep->GetSeat(1)), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(numbers(jeep->GetSeat(0)), (std::vector<int32_t>{1}));
        // Point 1 is named by both the driver's and the gunner's keys, so it links back to two
        // seats; point 3 is named by the gunner's alone.
        EXPECT_EQ(jeep->FindWeaponMountPointByNumber(1)->mSeats.size(), 2u);
        EXPECT_EQ(jeep->FindWeaponMountPointByNumber(3)->mSeats.size(), 1u);
        EXPECT_EQ(jeep->GetMountZone(0)->GetPointCount(), 2u);
        EXPECT_EQ(jeep->GetEquipmentMountZone(1)->GetPointCount(), 1u);
        jeep->LinkMountZones();
    }
    EXPECT_EQ(jeep->GetMountZoneCount(), 2);
    EXPECT_EQ(jeep->FindMountZoneByNumber(2), jeep->GetMountZone(1));
    EXPECT_EQ(jeep->GetMountZone(0)->GetOwner(), jeep);

    // The text matches the start of a seat name in any case, and the first seat that fits wins.
    // "gun" therefore finds Gunner1 in slot 1, although slot 2 holds a seat called exactly "gun".
    // Text longer than the name, such as "gunners", does not match.
    EXPECT_EQ(jeep->FindSeatByName("gun"), jeep->GetSeat(1));
    EXPECT_EQ(jeep->FindSeatByName("GUNNER"), jeep->GetSeat(1));
    EXPECT_EQ(jeep->FindSeatByName("gunners"), nullptr);
    EXPECT_EQ(jeep->FindSeatByNumber(3), jeep->GetSeat(2));
    EXPECT_EQ(jeep->FindEquipmentMountPointByName("TUBE"), jeep->GetEquipmentMountPoint(7));
    // The slot lookup covers seats and all three kinds of point with one call and also ignores
    // case; -1 means that no place has the name.
    EXPECT_EQ(jeep->GetSlotIndexByName(N("gunner1")), 1);
    EXPECT_EQ(jeep->GetSlotIndexByName(N("rear_gun")), 4);
    EXPECT_EQ(jeep->GetSlotIndexByName(N("bay")), 6);
    EXPECT_EQ(jeep->GetSlotIndexByName(N("tube_mount")), 7);
    EXPECT_EQ(jeep->GetSlotIndexByName(N("nowhere")), -1);

    // A slot is taken once, and none from 256 on.
    EXPECT_FALSE(jeep->AddSeat(0, jeep->GetSeat(1)));
    EXPECT_FALSE(jeep->AddCargoMountPoint(256, jeep->GetCargoMountPoint(6)));
    EXPECT_FALSE(jeep->AddMountZone(nullptr));
    // A child the base refuses takes no place.
    EXPECT_FALSE(jeep->AddChild(jeep, 6));
    EXPECT_EQ(jeep->GetCargoOccupant(6), nullptr);
}

// Ownership and control are separate links: taking the driver's seat sets both, leaving it clears
// the controller and keeps the owner.
TEST_F(VehicleTest, TheDriverBecomesOwnerAndControllerAndLeavingClearsTheControl)
{
    Vehicle* jeep = MakeVehicle();
    Avatar* first = MakeAvatar("avatar", 20);
    Avatar* second = MakeAvatar("avatar", 21);
    // The first avatar becomes owner without sitting in the vehicle, so the driver who comes next
    // has someone to displace.
    first->SetControlledVehicle(jeep);
    EXPECT_EQ(jeep->GetOwner(), first);
    // The position is set before anyone is seated, so that the rider's height of 7 can only come
    // from being seated.
    jeep->SetPosition(Vector3d{5, 6, 7});
    journal.Clear();

    ASSERT_TRUE(jeep->AddChild(second, 0));
    EXPECT_EQ(jeep->GetOwner(), second);
    EXPECT_EQ(first->GetControlledVehicle(), nullptr);
    EXPECT_EQ(second->GetControlledVehicle(), jeep);
    EXPECT_EQ(jeep->mController, second);
    EXPECT_EQ(jeep->GetDriver(), second);
    EXPECT_TRUE(jeep->IsDriver(second));
    EXPECT_FALSE(jeep->IsGunner(second));
    EXPECT_EQ(second->mPosition.z, 7.0f);
    EXPECT_EQ(Count(kEventVehicleOwnerChanged), 2); // dropped by the first, taken by the second
    // One event for the avatar that loses the vehicle and one for the avatar that gains it.
    EXPECT_EQ(Count(kEventControlledVehicleChanged), 2);

    jeep->RemoveChild(second);
    EXPECT_EQ(jeep->mController, nullptr);
    EXPECT_FALSE(jeep->HasDriver());
    EXPECT_FALSE(jeep->GetSeat(0)->mOccupied);
    // The driver has left the seat and is still the owner, which is why deleting that avatar below
    // has an owner link to clear.
    EXPECT_EQ(jeep->GetOwner(), second);

    // A deleted vehicle is let go of; a deleted owner is dropped.
    manager->DestroyGameObject(second, true);
    manager->Update();
    EXPECT_EQ(jeep->GetOwner(), nullptr);
    first->SetControlledVehicle(jeep);
    journal.Clear();
    manager->DestroyGameObject(jeep, true);
    manager->Update();
    EXPECT_EQ(first->GetControlledVehicle(), nullptr);
    EXPECT_EQ(Count(kEventControlledVehicleChanged), 1);
}

// Uses slot 5, a weapon point linked to the gunner's seat but not to the driver's, so that control
// of the weapon can only come through the gunner.
TEST_F(VehicleTest, AGunnersWeaponsFollowTheSeatAndStopWhenTheGunnerLeaves)
{
    Vehicle* jeep = MakeVehicle();
    auto* gun = static_cast<Weapon*>(manager->Create("jeep_gun", 30));
    GameObject* ammo = manager->Create("gun_ammo", 31);
    ammo->SetQuantity(30);
    gun->AddChild(ammo, 0);
    // The weapon is mounted while the seat is still empty; it gets its controller when the gunner
    // sits down afterwards.
    ASSERT_TRUE(jeep->AddChild(gun, 5));
    EXPECT_EQ(jeep->FindWeaponMountPointOfWeapon(gun), jeep->GetWeaponMountPoint(5));
    Avatar* gunner = MakeAvatar("avatar", 20);
    ASSERT_TRUE(jeep->AddChild(gunner, 1));
    EXPECT_EQ(gun->mController, gunner);
    EXPECT_TRUE(jeep->IsGunner(gunner));
    EXPECT_TRUE(jeep->IsWeaponOfChildSeat(gunner, gun));
    EXPECT_EQ(jeep->mController, nullptr); // not the driver
    EXPECT_EQ(jeep->GetOwner(), nullptr);

    gun->StartFiring();
    // An ASSERT, because the later check that firing has stopped proves nothing unless the weapon
    // was firing first.
    ASSERT_NE(gun->mWeaponState & Weapon::kStateFiring, 0u);
    jeep->RemoveChild(gunner);
    EXPECT_EQ(gun->mController, nullptr);
    EXPECT_EQ(gun->mWeaponState & Weapon::kStateFiring, 0u);
    EXPECT_EQ(jeep->GetSeatOccupant(1), nullptr);

    // The trigger reaches the first mounted weapon; a removed weapon leaves its point.
    GameObject::SetController(gun, gunner);
    // Nobody is seated now and the weapon's controller was set by hand, so the trigger finds the
    // weapon through the mount points. Slots 3 and 4 are empty, which makes the one in slot 5 the
    // first mounted.
    jeep->SetTriggerPulled(true);
    EXPECT_NE(gun->mWeaponState & Weapon::kStateFiring, 0u);
    jeep->RemoveChild(gun);
    EXPECT_EQ(jeep->GetWeaponMountPoint(5)->mWeapon, nullptr);
}

// Moves children between slots without removing them. The old place must be emptied and the new
// one filled in the same step, or two places would point at one child.
TEST_F(VehicleTest, AChildMovedToAnotherSlotTakesItsSeatOrPointAlong)
{
    Vehicle* jeep = MakeVehicle();
    Avatar* rider = MakeAvatar("avatar", 20);
    auto* gun = static_cast<Weapon*>(manager->Create("jeep_gun", 30));
    Vehicle* cart = MakeVehicle("cart", 11);
    ASSERT_TRUE(jeep->AddChild(rider, 1));
    ASSERT_TRUE(jeep->AddChild(gun, 3));
    ASSERT_TRUE(jeep->AddChild(cart, 6));
    // The same child again at its own slot is refused and keeps its seat.
    EXPECT_FALSE(jeep->AddChild(rider, 1));
    EXPECT_EQ(jeep->GetSeatOccupant(1), rider);

    // The gunner takes the driver's seat and drives; then a passenger's seat, and nobody drives.
    jeep->ChangeChildSlotIndex(rider, 0);
    // Both the occupant and the occupied flag of the old seat are checked, since a seat keeps the
    // two separately.
    EXPECT_EQ(jeep->GetSeatOccupant(1), nullptr);
    EXPECT_FALSE(jeep->GetSeat(1)->mOccupied);
    EXPECT_EQ(jeep->GetDriver(), rider);
    EXPECT_EQ(jeep->mController, rider);
    EXPECT_EQ(jeep->GetOwner(), rider);
    // Control runs from the vehicle to its driver: the jeep's controller is the rider, and the
    // rider's own controller stays null.
    EXPECT_EQ(rider->mController, nullptr);
    jeep->ChangeChildSlotIndex(rider, 2);
    EXPECT_EQ(jeep->GetSeatOccupant(2), rider);
    EXPECT_FALSE(jeep->HasDriver());
    EXPECT_EQ(jeep->mController, nullptr);
    EXPECT_EQ(rider->mController, nullptr);

    jeep->ChangeChildSlotIndex(gun, 5);
    EXPECT_EQ(jeep->GetWeaponMountPoint(3)->mWeapon, nullptr);
    EXPECT_EQ(jeep->GetWeaponMountPoint(5)->mWeapon, gun);
    // A slot without a point of the child's kind leaves it in none.
    jeep->ChangeChildSlotIndex(cart, 7);
    // Slot 7 does exist, but as an equipment point, and a vehicle does not fill one. The cart has
    // left the cargo point without entering another place.
    EXPECT_EQ(jeep->GetCargoOccupant(6), nullptr);
    EXPECT_EQ(jeep->GetEquipmentMountPoint(7)->mOccupant, nullptr);

    // The children are destroyed while still attached, after their moves, so a place that had kept
    // an old pointer would show up in the loops below.
    for (GameObject* child : std::vector<GameObject*>{rider, gun, cart})
        manager->DestroyGameObject(child, true);
    manager->Update();
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(jeep->GetSeatOccupant(slot), nullptr) << slot;
    for (int32_t slot = 3; slot < 6; ++slot)
        EXPECT_EQ(jeep->GetWeaponMountPoint(slot)->mWeapon, nullptr) << slot;
}

// Takes the refusals one at a time, undoing each condition before the next, so that the reason
// reported belongs to the condition just set.
TEST_F(VehicleTest, TheMountCheckGivesItsReasons)
{
    Vehicle* jeep = MakeVehicle();
    Avatar* owner = MakeAvatar("avatar", 20);
    Avatar* stranger = MakeAvatar("avatar", 21);
    owner->SetEmpire(0);
    stranger->SetEmpire(1);
    jeep->SetEmpire(0);
    owner->SetControlledVehicle(jeep);
    // This zone leads to the gunner's seat alone, so that one seat decides the result.
    const VehicleMountZone* gunnerZone = jeep->GetMountZone(1);
    // A reference into the definition held by the manager, not a copy: changing it changes what
    // the already created jeep allows.
    VehicleSeatProperties& record = *manager->GetVehicleProperties(N("jeep"))->seats[1];
    // Both seats accept the owner's armor from the start, or the armor check could refuse the
    // mounts that are meant to succeed.
    record.SetArmorAllowed(true, owner->GetArmorType());
    manager->GetVehicleProperties(N("jeep"))->seats[0]->SetArmorAllowed(true, owner->GetArmorType());
    int32_t reason = -1;

    EXPECT_TRUE(jeep->CheckMount(owner, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountAllowed);
    EXPECT_FALSE(jeep->CheckMount(stranger, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountNoAccess);
    // The hacked state lets an avatar of another empire in, and clearing it shuts that avatar out
    // again; mount access 1 below has the same effect by a different way.
    jeep->mStates.SetState(kStateHacked, true);
    EXPECT_TRUE(jeep->CheckMount(stranger, gunnerZone, reason));
    jeep->mStates.SetState(kStateHacked, false);
    jeep->SetMountAccess(1);
    EXPECT_TRUE(jeep->CheckMount(stranger, gunnerZone, reason));
    jeep->SetMountAccess(0);
    EXPECT_FALSE(jeep->CheckMount(stranger, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountNoAccess);
    EXPECT_TRUE(jeep->CheckMount(owner, gunnerZone, reason));

    jeep->SetOnlyDriverCanMount(true);
    EXPECT_FALSE(jeep->CheckMount(owner, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountOnlyDriver);
    // The restriction is judged by zone: the first zone includes the driver's seat and still lets
    // the owner in, the second has no driver's seat and refuses even the owner.
    EXPECT_TRUE(jeep->CheckMount(owner, jeep->GetMountZone(0), reason));
    jeep->SetOnlyDriverCanMount(false);

    record.SetArmorAllowed(false, owner->GetArmorType());
    EXPECT_FALSE(jeep->CheckMount(owner, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountArmorNotAllowed);
    record.SetArmorAllowed(true, owner->GetArmorType());

    // AddChild does not ask CheckMount: the stranger is seated here although the check has just
    // refused the same avatar for lack of access.
    ASSERT_TRUE(jeep->AddChild(stranger, 1));
    EXPECT_FALSE(jeep->CheckMount(owner, gunnerZone, reason));
    EXPECT_EQ(reason, Vehicle::kMountNoFreeSeat);
    EXPECT_EQ(jeep->GetMountZone(0)->FindFreeMountPoint(), jeep->GetSeat(0));
}

// Zone offsets are added to the vehicle's position. With the jeep at x = 100 the zones lie at
// (102, 0, 0) and (98, 1, 0), so the point at x = 103 is 1 away from the first.
TEST_F(VehicleTest, NearestZonesAndZonePositions)
{
    Vehicle* jeep = MakeVehicle();
    jeep->SetPosition(Vector3d{100, 0, 0});
    float distance = -1.0f;
    EXPECT_EQ(jeep->FindNearestMountZone(Vector3d{103, 0, 0}, false, distance), jeep->GetMountZone(0));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    Vector3d at;
    // The last argument asks for the position for dismounting. This zone's definition mirrors y
    // for that, so its offset of 1 becomes -1; the same zone asked for mounting keeps 1.
    ASSERT_TRUE(jeep->GetMountZonePosition(1, at, true));
    EXPECT_FLOAT_EQ(at.x, 98.0f);
    EXPECT_FLOAT_EQ(at.y, -1.0f);
    ASSERT_TRUE(jeep->GetMountZonePosition(1, at, false));
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FALSE(jeep->GetMountZonePosition(2, at, false));

    // Free-only skips full zones; the distance of a failed search is left alone.
    jeep->AddChild(MakeAvatar("avatar", 20), 1);
    distance = -1.0f;
    // The point lies exactly on the second zone, whose seat is now taken. The search falls back to
    // the first zone, 4 away in x and 1 in y, hence the root of 17.
    EXPECT_EQ(jeep->FindNearestMountZone(Vector3d{98, 1, 0}, true, distance), jeep->GetMountZone(0));
    EXPECT_FLOAT_EQ(distance, std::sqrt(17.0f));

    // Equipment zones are measured across the ground: 1 m away and 10 m below beats 2 m away.
    EXPECT_EQ(jeep->FindNearestEquipmentMountZone(Vector3d{100, 0, 0}, false, distance),
              jeep->GetEquipmentMountZone(0));
    EXPECT_FLOAT_EQ(distance, 1.0f);

    // Zones that hang on the parent need a parent.
    Vehicle* cart = MakeVehicle("cart", 11);
    distance = -1.0f;
    EXPECT_EQ(cart->FindNearestMountZone(Vector3d{}, false, distance), nullptr);
    EXPECT_EQ(distance, -1.0f);
    EXPECT_FALSE(cart->GetMountZonePosition(0, at, false));
}

// Places each kind of child once, then moves and turns the vehicle to see which of them follow and
// with what offset.
TEST_F(VehicleTest, MovingTheVehicleMovesSeatedAndDockedChildren)
{
    Vehicle* jeep = MakeVehicle();
    Avatar* rider = MakeAvatar("avatar", 20);
    jeep->AddChild(rider, 1);
    Vehicle* docked = MakeVehicle("cart", 11);
    jeep->AddChild(docked, 6);
    GameObject* tube = manager->Create("tube", 12);
    jeep->AddChild(tube, 7);

    jeep->SetPosition(Vector3d{10, 20, 30});
    EXPECT_EQ(rider->mPosition.x, 10.0f);
    EXPECT_EQ(rider->mPosition.z, 30.0f);
    // A carried vehicle stays where it is until it is docked.
    EXPECT_EQ(docked->mPosition.x, 0.0f);
    // The equipment point's location is (1, 0, 0), so a jeep at x = 10 puts the tube at 11,
    // whereas a rider sits at the vehicle's own position.
    EXPECT_FLOAT_EQ(tube->mPosition.x, 11.0f);
    // The first position set is kept as the initial one; the second move below leaves it at 10.
    EXPECT_EQ(jeep->GetInitialPosition().x, 10.0f);

    jeep->GetCargoMountPoint(6)->mState = CargoMountPoint::kStateDocked;
    jeep->SetPosition(Vector3d{1, 2, 3});
    // The height is the jeep's 3 plus the 1 of the cargo point's stop point offset.
    EXPECT_FLOAT_EQ(docked->mPosition.z, 4.0f);
    EXPECT_EQ(jeep->GetInitialPosition().x, 10.0f);

    // A quarter turn about z turns the offsets with it.
    jeep->SetOrientation(EulerAngles16{0, 0, 4096});
    EXPECT_EQ(rider->mOrientation.z, 4096);
    EXPECT_EQ(docked->mOrientation.z, 4096);
    // Turned by 90 degrees, the offset of 1 along x lies along y: x falls back to the jeep's 1 and
    // y is 1 away from its 2. The absolute value accepts either direction of turn.
    EXPECT_NEAR(tube->mPosition.x, 1.0f, 1e-3);
    EXPECT_NEAR(std::abs(tube->mPosition.y - 2.0f), 1.0f, 1e-3);
}

// The jeep defines no trunk size, so this is the default one: slots 30 to 129 belong to the grid
// and 130 is the first beyond it.
TEST_F(VehicleTest, TheTrunkTakesItemsInItsHalfOpenRange)
{
    Vehicle* jeep = MakeVehicle();
    ASSERT_NE(jeep->GetInventoryGrid(), nullptr);
    EXPECT_TRUE(jeep->HasTrunk());
    GameObject* first = manager->Create("medkit", 30);
    GameObject* last = manager->Create("medkit", 31);
    GameObject* past = manager->Create("medkit", 32);
    jeep->AddChild(first, 30);
    jeep->AddChild(last, 129);
    jeep->AddChild(past, 130);
    EXPECT_TRUE(jeep->GetInventoryGrid()->Contains(first));
    EXPECT_TRUE(jeep->GetInventoryGrid()->Contains(last));
    EXPECT_FALSE(jeep->GetInventoryGrid()->Contains(past));

    // Moving out of the range takes the item out of the grid; removing it too.
    jeep->ChangeChildSlotIndex(last, 140);
    EXPECT_FALSE(jeep->GetInventoryGrid()->Contains(last));
    jeep->ChangeChildSlotIndex(last, 31);
    EXPECT_TRUE(jeep->GetInventoryGrid()->Contains(last));
    jeep->RemoveChild(first);
    EXPECT_FALSE(jeep->GetInventoryGrid()->Contains(first));

    GameObject* ammo = manager->Create("gun_ammo", 33);
    ammo->SetQuantity(12);
    jeep->AddChild(ammo, 50);
    // The count adds up quantities, so one stack of 12 gives 12. The medkit count is 0 even though
    // one still lies in slot 31, as it is not ammunition.
    EXPECT_EQ(jeep->CountTrunkAmmunition(N("gun_ammo")), 12);
    EXPECT_EQ(jeep->CountTrunkAmmunition(N("medkit")), 0);

    float distance = 0.0f;
    jeep->SetPosition(Vector3d{0, 0, 0});
    ASSERT_TRUE(jeep->GetTrunkDistance(Vector3d{0, -5, 0}, distance));
    // The trunk lies at y = -2 and the point at y = -5.
    EXPECT_FLOAT_EQ(distance, 3.0f);

    int32_t reason = -1;
    Avatar* stranger = MakeAvatar("avatar", 20);
    EXPECT_FALSE(jeep->CanAccessTrunk(stranger, reason));
    EXPECT_EQ(reason, 1);
    jeep->SetTrunkAccess(1);
    EXPECT_TRUE(jeep->CanAccessTrunk(stranger, reason));
    EXPECT_EQ(reason, 0);

    Vehicle* cart = MakeVehicle("cart", 11);
    EXPECT_FALSE(cart->HasTrunk());
    EXPECT_FALSE(cart->GetTrunkDistance(Vector3d{}, distance));
    // On failure the distance is overwritten with the largest finite float, so it compares as
    // farther than any real trunk. The mount zone search differs here and leaves its output
    // untouched.
    EXPECT_EQ(distance, 3.4028235e38f);
}

TEST_F(VehicleTest, ATrunkSizeTheGridRefusesFailsTheVehicle)
{
    // Counted before the attempt, so that the comparison at the end shows that the failed vehicle
    // left no grid alive.
    const int grids = manager->liveGrids;
    EXPECT_EQ(manager->Create("barge", 11), nullptr);
    EXPECT_EQ(CountLog("failed to initialize"), 1);
    EXPECT_EQ(manager->liveGrids, grids);
}

// The tenths come from level / maximum * 10 + 0.5, rounded to the nearest whole with ties to even.
// Half a tenth is added before rounding, so a small remainder already counts as a whole tenth.
TEST_F(VehicleTest, ResourceLevelsAndTheirTenths)
{
    Vehicle* jeep = MakeVehicle();
    jeep->SetResourceLevel(150.0f);
    // 150 is cut to the maximum of 100 before the events are raised, so the full event comes along
    // with the ordinary change.
    EXPECT_EQ(jeep->GetResourceLevel(), 100.0f);
    EXPECT_EQ(jeep->GetResourceLevelTenths(), 10); // 10.5 goes to the even neighbour
    EXPECT_EQ(Count(kEventResourceLevelFull), 1);
    EXPECT_EQ(Count(kEventResourceLevelChanged), 1);
    EXPECT_EQ(Count(kEventResourceTenthsChanged), 1);

    jeep->SetResourceLevel(0.04f);
    EXPECT_EQ(jeep->GetResourceLevelTenths(), 1); // 0.504 rounds up

    journal.Clear();
    jeep->SetResourceLevel(0.0f);
    EXPECT_EQ(Count(kEventResourceLevelEmpty), 1);
    EXPECT_EQ(jeep->GetResourceLevelTenths(), 0); // 0.5 goes to the even neighbour

    // Without a maximum every level is full and its tenths are 0.
    Vehicle* cart = MakeVehicle("cart", 11);
    cart->SetResourceLevel(5.0f);
    // With a maximum of 0 the level is cut to 0, and the tenths must not come from a division by
    // that maximum.
    EXPECT_EQ(cart->GetResourceLevel(), 0.0f);
    EXPECT_EQ(cart->GetResourceLevelTenths(), 0);
}

TEST_F(VehicleTest, StateSettersRaiseTheirEventsOnlyOnChange)
{
    Vehicle* jeep = MakeVehicle();
    jeep->SetDeployState(3);
    jeep->SetDeployState(3);
    // A change to power state 3 raises its event although the vehicle does not count as powered;
    // state 1 does count.
    jeep->SetPowerState(3);
    EXPECT_FALSE(jeep->IsPowered());
    jeep->SetPowerState(1);
    EXPECT_TRUE(jeep->IsPowered());
    jeep->SetMountAccess(2);
    jeep->SetTrunkAccess(0);
    jeep->SetDeconstructing(true);
    jeep->SetOnlyDriverCanMount(true);
    jeep->SetOnlyDriverCanMount(true);
    // The two flags share one field, so setting the second has to leave the first in place.
    EXPECT_EQ(jeep->mVehicleFlags,
              Vehicle::kVehicleFlagDeconstructing | Vehicle::kVehicleFlagOnlyDriverCanMount);
    // The whole list is compared, in order: the repeated deploy state and the repeated driver
    // restriction add nothing, and neither do the two access setters called here.
    EXPECT_EQ(journal.Ids(),
              (std::vector<int>{kEventVehicleDeployStateChanged, kEventVehiclePowerStateChanged,
                                kEventVehiclePowerStateChanged, kEventVehicleDeconstructingChanged,
                                kEventVehicleOnlyDriverCanMountChanged}));
    EXPECT_EQ(jeep->GetDeployState(), 3);
    EXPECT_EQ(MakeVehicle("cart", 11)->GetDeployState(), 0);
}

// Pins the layout bit for bit, so that a field moved, widened or dropped in the writer fails here
// even if the reader was changed to match.
TEST_F(VehicleTest, TheStateStreamsVehiclePartBitByBit)
{
    Vehicle* jeep = MakeVehicle();
    jeep->SetHealth(50.0f);
    jeep->SetDeployState(3);
    jeep->SetMountAccess(1);
    jeep->SetTrunkAccess(2);
    jeep->SetResourceLevel(34.0f);
    jeep->mDetailValue = 7.5f;
    // Short: health 50 of 100 as 127.5, to 128; flags; deploy byte 2; no auto-target; trunk 2, mount 1;
    // tenths 4 (3.9).
    EXPECT_EQ(VehicleBits(*jeep, false), Compact("10000000 0 0 00000010 0 10 01 0100"));
    // Detailed: health and the detail value (7.5 to 8) in 16 bits each, the low byte first.
    EXPECT_EQ(VehicleBits(*jeep, true),
              Compact("00110010 00000000 00001000 00000000 0 0 00000010 0 10 01 0100"));
    // Deploy state 0 goes out as byte 1, while state 3 went out as byte 2: the byte is a
    // translation of the state, not the state itself, and a reader has to translate it back.
    jeep->SetDeployState(0);
    jeep->SetOnlyDriverCanMount(true);
    EXPECT_EQ(VehicleBits(*jeep, false), Compact("10000000 1 0 00000001 0 10 01 0100"));

    // Neither trunk access nor deploy byte for a vehicle without them; no health byte for a carried one.
    Vehicle* cart = MakeVehicle("cart", 11);
    cart->SetMountAccess(0);
    // Full health is 255 in the short form. The deploy byte and the two trunk bits are absent
    // rather than zero, so reader and writer must agree on the vehicle's definition.
    EXPECT_EQ(VehicleBits(*cart, false), Compact("11111111 0 0 0 00 0000"));
    jeep->AddChild(cart, 6);
    EXPECT_EQ(VehicleBits(*cart, false), Compact("0 0 0 00 0000"));
}

// Writes one jeep and reads it into a fresh one in both forms, with values unlike those a new
// vehicle starts with.
TEST_F(VehicleTest, TheStateReadsBackIntoAnotherVehicle)
{
    Vehicle* jeep = MakeVehicle();
    jeep->SetHealth(40.0f);
    jeep->SetDeployState(2);
    jeep->SetOnlyDriverCanMount(true);
    jeep->SetMountAccess(0);
    jeep->SetTrunkAccess(3);
    jeep->SetResourceLevel(72.0f);
    for (const bool detailed : {false, true}) {
        // Each pass has its own guid because the copy of the first pass is still alive. Making the
        // copy also clears the journal, so the event counts below are those of this pass alone.
        Vehicle* copy = MakeVehicle("jeep", detailed ? 12 : 11);
        MessageBitStream stream;
        jeep->WriteStateToStream(stream, detailed);
        copy->ReadStateFromStream(stream, detailed, false);
        // The short form scales health to 8 bits, in steps of about 0.4 for a maximum of 100, so
        // it is compared within 0.5; the detailed form must return 40 exactly.
        EXPECT_NEAR(copy->mHealth, 40.0f, detailed ? 0.0f : 0.5f);
        EXPECT_TRUE(copy->GetOnlyDriverCanMount());
        EXPECT_FALSE(copy->IsDeconstructing());
        EXPECT_EQ(copy->GetDeployState(), 2);
        EXPECT_EQ(copy->GetMountAccess(), 0);
        EXPECT_EQ(copy->GetTrunkAccess(), 3);
        // 72 of 100 gives 7.2 + 0.5 = 7.7, which rounds to 8.
        EXPECT_EQ(copy->GetResourceLevelTenths(), 8);
        EXPECT_EQ(Count(kEventVehicleDeployStateChanged), 1);
        EXPECT_EQ(Count(kEventVehicleMountAccessChanged), 1);
        EXPECT_EQ(Count(kEventResourceTenthsChanged), 1);
        // The reader has to stop exactly at the end; bits left over or read past it would put
        // everything behind the vehicle in a longer stream out of step.
        EXPECT_EQ(stream.GetReadPosition(), stream.GetBitLength());
    }
}

TEST_F(VehicleTest, AnAutoTargetInTheStreamStartsAutomaticTargeting)
{
    BuildSinCosTables();
    Vehicle* jeep = MakeVehicle();
    Vehicle* cart = MakeVehicle("cart", 11);
    jeep->StartAutoTargeting(11);
    MessageBitStream stream;
    jeep->WriteStateToStream(stream, false);
    Vehicle* copy = MakeVehicle("jeep", 12);
    copy->ReadStateFromStream(stream, false, false);
    EXPECT_TRUE(copy->IsAutoTargeting());
    EXPECT_EQ(copy->GetAutoTargetGuid(), 11);
    // The stream carries a guid, and the reading side turns it back into the object, so the cart
    // must exist before the copy reads its state.
    EXPECT_EQ(copy->mStates.GetState(kStateAutoTargeting)->GetRelatedObject(), cart);
    EXPECT_EQ(stream.GetReadPosition(), stream.GetBitLength());
}

TEST_F(VehicleTest, RespawnTubesAreListedUntilTheyLeaveOrAreDeleted)
{
    Vehicle* jeep = MakeVehicle();
    GameObject* tube = manager->Create("tube", 12);
    GameObject* other = manager->Create("tube", 13);
    jeep->AddChild(tube, 7);
    // Slot 40 is no equipment point, yet the tube is listed: the list goes by the kind of the
    // child, not by where it is put, and keeps the order of adding.
    jeep->AddChild(other, 40);
    EXPECT_EQ(jeep->GetRespawnTubes(), (std::vector<GameObject*>{tube, other}));
    EXPECT_EQ(jeep->GetEquipmentMountPoint(7)->mOccupant, tube);
    EXPECT_TRUE(jeep->HasChildOfKind(kGameObjectTypeSpawnTube));

    jeep->RemoveChild(other);
    EXPECT_EQ(jeep->GetRespawnTubes(), (std::vector<GameObject*>{tube}));
    manager->DestroyGameObject(tube, true);
    manager->Update();
    EXPECT_TRUE(jeep->GetRespawnTubes().empty());
    EXPECT_EQ(jeep->GetEquipmentMountPoint(7)->mOccupant, nullptr);
}

// Calls the creation twice, first with the switch off, so that the children found afterwards come
// from the second call.
TEST_F(VehicleTest, DefaultChildrenOnlyWhileTheSwitchIsOn)
{
    Vehicle* jeep = MakeVehicle();
    jeep->CreateDefaultChildren();
    EXPECT_EQ(jeep->mChildCount, 0);

    VehicleDefaultChildrenEnabled = true;
    jeep->CreateDefaultChildren();
    // weapon1 belongs to weapon point 1, which is slot 3 on the jeep.
    GameObject* gun = jeep->GetChildAt(3);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetClassName(), std::string("jeep_gun"));
    // The 90 degrees of weaponorient1 in units of 16384 to a full turn.
    EXPECT_EQ(gun->mOrientation.z, 4096);
    EXPECT_EQ(jeep->GetWeaponMountPoint(3)->mWeapon, gun);
    GameObject* ammo = gun->GetChildAt(0);
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->GetQuantity(), 30);
    // The equipment point's type key names the class to create, here "tube", and the new object
    // enters the respawn tube list like one added by hand.
    GameObject* tube = jeep->GetChildAt(7);
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(tube->IsKindOf(kGameObjectTypeSpawnTube));
    EXPECT_EQ(jeep->GetRespawnTubes().size(), 1u);
}

} // namespace
