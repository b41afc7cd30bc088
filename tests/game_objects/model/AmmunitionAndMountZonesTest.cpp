// Ammunition objects and their projectile entries; building, vehicle, cargo and equipment mount zones made
// by the manager from their records, their free-place searches, and the factories' discarding of a zone
// that fails to initialise.
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/BuildingMountZone.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/VehicleMountZone.h"

#include "support/NamePrinter.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testkit::ObjectModelTest;

// Checks ammunition objects and mount zones against small records, some written as key and value
// text and read through the manager, others built directly in the test. The fixture fills the
// definitions first and then makes a manager over the same database, so every test starts with
// those classes in place. The zone tests add places, change their occupant or state, and ask again
// for a free one. The last test follows zones from their record through creation to
// InitializeOrDiscard, which either leaves the zone with its caller or deletes it.
InternedName N(const char* text)
{
    return InternedName(text);
}

class AmmunitionAndZonesTest : public ObjectModelTest {
protected:
    AmmunitionAndZonesTest()
    {
        // Any manager the base class holds goes first, so that none is alive while definitions are
        // added; the one made below starts with the full set.
        manager.reset();
        definitions.Define("bullets")
            .Set("type", "ammunition")
            .Set("projectile", "bullet")
            .Set("projectile2", "tracer")
            .Set("repairamount", "30")
            .Set("reviveamount", "2");
        definitions.Define("blanks").Set("type", "ammunition");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The listener is set on the manager object itself, so the new manager has to be given it
        // again.
        manager->listener = &listener;
    }
};

TEST_F(AmmunitionAndZonesTest, TheFactoryMakesAmmunitionThatNamesItsProjectiles)
{
    auto* ammo = static_cast<Ammunition*>(manager->Create("bullets", 1));
    ASSERT_NE(ammo, nullptr);
    for (GameObjectTypeId type : {0, 5, 28})
        EXPECT_TRUE(ammo->IsKindOf(type)) << type;
    EXPECT_FALSE(ammo->IsKindOf(kGameObjectTypeWeapon));
    EXPECT_EQ(ammo->GetRepairAmount(), 30);
    EXPECT_EQ(ammo->GetReviveAmount(), 2);

    // The keys projectile and projectile2 fill entries 0 and 2. The gap at 1 answers "null", while
    // an index outside the list, here 3, 1000 or -1, falls back to entry 0.
    const struct {
        int32_t index;
        const char* projectile;
    } cases[] = {{0, "bullet"}, {1, "null"}, {2, "tracer"}, {3, "bullet"}, {1000, "bullet"}, {-1, "bullet"}};
    for (const auto& c : cases)
        EXPECT_EQ(ammo->GetProjectileEntry(c.index), N(c.projectile)) << c.index;

    auto* blanks = static_cast<Ammunition*>(manager->Create("blanks", 2));
    EXPECT_EQ(blanks->GetProjectileEntry(5), N("null"));
    blanks->mAmmunitionProperties->projectiles.clear(); // no entry at all
    // With the list empty there is no entry 0 to fall back on, so "null" has to come from the
    // accessor itself.
    EXPECT_EQ(blanks->GetProjectileEntry(0), N("null"));
}

TEST_F(AmmunitionAndZonesTest, ZonesFindFreePlacesInTheOrderAdded)
{
    VehicleSeatProperties seatRecord;
    // The vector owns the seats and the zone gets plain pointers. Locals are destroyed in reverse
    // order, so the zone goes before the seats and records it was given.
    std::vector<std::unique_ptr<VehicleSeat>> seats;
    for (int i = 0; i < 3; ++i)
        seats.push_back(std::make_unique<VehicleSeat>(&seatRecord));
    MountZoneProperties zoneRecord;
    zoneRecord.number = 4;
    zoneRecord.name = N("rear");
    VehicleMountZone zone(&zoneRecord);

    zone.AddPoint(seats[0].get()); // no list before Initialize: kept nowhere
    EXPECT_EQ(zone.GetPointCount(), 0u);
    ASSERT_TRUE(zone.Initialize());
    EXPECT_EQ(zone.FindFreeMountPoint(), nullptr);
    // Added as 2, 0, 1, so that a search going by order of creation would answer seat 0 and show
    // itself.
    zone.AddPoint(seats[2].get());
    zone.AddPoint(seats[0].get());
    zone.AddPoint(seats[1].get());
    EXPECT_EQ(zone.FindFreeMountPoint(), seats[2].get());
    GameObject* const occupant = manager->Create("thing", 9);
    // The occupant is written straight into the seat, without any mounting; one object can
    // therefore fill all three.
    seats[2]->mOccupant = occupant;
    EXPECT_EQ(zone.FindFreeMountPoint(), seats[0].get());
    seats[0]->mOccupant = occupant;
    seats[1]->mOccupant = occupant;
    EXPECT_EQ(zone.FindFreeMountPoint(), nullptr);
    EXPECT_EQ(zone.GetZoneNumber(), 4);
    EXPECT_EQ(zone.GetName(), N("rear"));
    zone.ClearPoints();
    EXPECT_EQ(zone.GetPointCount(), 0u);

    EquipmentMountPointProperties pointRecord;
    EquipmentMountPoint busy(&pointRecord), free(&pointRecord);
    // The busy point is added first, so a search that ignored the state would return it.
    busy.mState = 2;
    EquipmentMountZoneProperties equipmentRecord;
    equipmentRecord.requiresdeployment = true;
    EquipmentMountZone equipment(&equipmentRecord);
    ASSERT_TRUE(equipment.Initialize());
    equipment.AddPoint(&busy);
    equipment.AddPoint(&free);
    EXPECT_EQ(equipment.FindFreeMountPoint(), &free);
    free.mOccupant = occupant; // only the state counts
    EXPECT_EQ(equipment.FindFreeMountPoint(), &free);
    EXPECT_TRUE(equipment.RequiresDeployment());
    EXPECT_FALSE(equipment.RequiresOwnerPermission());

    CargoMountPointProperties cargoRecord;
    CargoMountPoint bay(&cargoRecord);
    CargoMountZoneProperties cargoZoneRecord;
    CargoMountZone cargo(&cargoZoneRecord);
    ASSERT_TRUE(cargo.Initialize());
    cargo.AddPoint(&bay);
    EXPECT_EQ(cargo.FindFreeMountPoint(), &bay);
    // Cargo bays go by their occupant, unlike the equipment points above, where setting one
    // changed nothing.
    bay.mOccupant = occupant;
    EXPECT_EQ(cargo.FindFreeMountPoint(), nullptr);
}

// A zone whose place list can't be made.
class BrokenZone : public VehicleMountZone {
public:
    BrokenZone(const MountZoneProperties* record, bool& deleted)
        : VehicleMountZone(record), m_deleted(deleted)
    {
    }
    // Writes to the caller's variable, so the deletion can still be seen once the zone is gone.
    // That variable must outlive the zone.
    ~BrokenZone() override { m_deleted = true; }
    bool Initialize() override { return false; }

private:
    bool& m_deleted;
};

TEST_F(AmmunitionAndZonesTest, TheManagerMakesZonesAndAFailingZoneIsNotKept)
{
    // The 1 in the key becomes the zone number, though the record stands at index 0 of
    // mount_zones. The first of the three location values, 4, is x.
    definitions.Define("bunker").Set("type", "building").Set("mountzone1_location", "4 0 1");
    BuildingProperties* building = manager->GetBuildingProperties(N("bunker"));
    ASSERT_NE(building, nullptr);
    std::unique_ptr<BuildingMountZone> zone(manager->CreateBuildingMountZone(building->mount_zones[0].get()));
    ASSERT_NE(zone, nullptr);
    // On success the zone stays with its caller, so the unique_ptr goes on owning it. On failure
    // the function deletes the zone, which is why the broken one below is passed as a plain new
    // without an owner.
    EXPECT_TRUE(MountZone::InitializeOrDiscard(zone.get(), MountZone::Kind::kBuilding, 0, "bunker"));
    EXPECT_EQ(zone->GetZoneNumber(), 1);
    EXPECT_EQ(zone->GetLocation().x, 4.0f);
    EXPECT_EQ(zone->GetOwner(), nullptr);
    GameObject* owner = manager->Create("thing", 1);
    zone->SetOwner(owner);
    EXPECT_EQ(zone->GetOwner(), owner);
    EXPECT_EQ(manager->CreateMountZone(nullptr), nullptr);

    MountZoneProperties record;
    std::unique_ptr<VehicleMountZone> working(manager->CreateMountZone(&record));
    EXPECT_TRUE(MountZone::InitializeOrDiscard(working.get(), MountZone::Kind::kVehicle, 0, "buggy"));
    bool deleted = false;
    EXPECT_FALSE(MountZone::InitializeOrDiscard(new BrokenZone(&record, deleted), MountZone::Kind::kVehicle,
                                                1, "buggy"));
    EXPECT_TRUE(deleted);
    // The message is built from the call's arguments: index 1, the vehicle kind and the class
    // name.
    EXPECT_EQ(CountLog("Mount zone 1 failed to initialize for vehicle of class 'buggy'"), 1);
    // A null zone counts as a failure, with nothing to delete.
    EXPECT_FALSE(MountZone::InitializeOrDiscard(nullptr, MountZone::Kind::kVehicle, 2, "buggy"));
}

} // namespace
