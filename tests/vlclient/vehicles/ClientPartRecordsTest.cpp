// The client's parts of vehicles and avatars: the seat's hold for a dismount animation, the armour record's
// holster animations, the wheel corners, the cargo bay's door, and the parts the manager makes.
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "vlclient/vehicles/ClientArmorRecord.h"
#include "vlclient/vehicles/ClientCargoBay.h"
#include "vlclient/vehicles/ClientEquipmentMountPoint.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"
#include "vlclient/vehicles/ClientWheel.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

namespace {

// The fixture adds one bare seat definition to the vehicle fixture. Most tests build a part
// directly from a definition and need no running manager; only the last one calls Start and lets
// the manager make the parts.
class ClientPartRecordsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientVehicleSeatProperties seatDefinition;
};

// RunUntil takes an absolute time in milliseconds, while a hold takes seconds from the current
// time. The checks sit 1 ms before and after each due time, so both an early and a late release
// would fail.
TEST_F(ClientPartRecordsTest, ADismountHoldKeepsTheSeatBusyUntilItsLastHoldEnds)
{
    ClientVehicleSeat seat(&seatDefinition);
    EXPECT_TRUE(seat.IsReady());
    seat.HoldForAnimation(1.25f);
    EXPECT_FALSE(seat.IsReady());
    scheduler.RunUntil(1249);
    EXPECT_FALSE(seat.IsReady());
    scheduler.RunUntil(1251);
    EXPECT_TRUE(seat.IsReady()) << "ready 1250 ms after the hold";

    // A longer hold started before the first ends replaces it: the first no longer frees the seat.
    ClientVehicleSeat held(&seatDefinition);
    held.HoldForAnimation(1.25f); // due at 2501
    scheduler.RunUntil(1751);
    held.HoldForAnimation(2.0f); // due at 3751
    // 2600 lies after the first hold's 2501 and before the second's 3751, so only a first hold
    // that still counted could have freed the seat by now.
    scheduler.RunUntil(2600);
    EXPECT_FALSE(held.IsReady()) << "the earlier, shorter hold must not free the seat";
    scheduler.RunUntil(3750);
    EXPECT_FALSE(held.IsReady());
    scheduler.RunUntil(3752);
    EXPECT_TRUE(held.IsReady());
    // Neither the replaced hold nor the finished one may leave an event behind on the seat.
    EXPECT_TRUE(held.GetPendingEvents().empty());
}

TEST_F(ClientPartRecordsTest, WithoutTheGamesSchedulerAHoldChangesNothing)
{
    // The scheduler is removed before the seat exists. With nothing to end a hold later, the seat
    // must stay ready rather than be held for good.
    avatarHost.scheduler = nullptr;
    ClientVehicleSeat seat(&seatDefinition);
    seat.HoldForAnimation(1.0f);
    EXPECT_TRUE(seat.IsReady());
}

TEST_F(ClientPartRecordsTest, ASeatDeletedWhileHeldIsNeverCalledBack)
{
    auto seat = std::make_unique<ClientVehicleSeat>(&seatDefinition);
    seat->HoldForAnimation(0.5f);
    // The seat goes at time 0 with its event due at 500, and the run to 1000 passes that time.
    seat.reset();
    scheduler.RunUntil(1000); // would reach a deleted seat (ASan) if its event outlived it
    SUCCEED();
}

TEST_F(ClientPartRecordsTest, HolsterAnimationsFallBackWhereTheTableHasNone)
{
    ClientArmorProperties definition;
    ClientArmorRecord armor(&definition);
    EXPECT_EQ(ClientArmorRecord::Of(&armor), &armor);
    struct Case {
        int32_t slot, kind, draw, putAway;
    };
    // The draw is the entry's equip animation, the put-away its holster animation.
    const Case cases[] = {
        {0, 0, 213, 212},                    // the hip's own entry
        {2, 0, 215, 214},                    // kind 0 with entry -1: the defaults
        {2, 1, 177, 176},                    // kinds 1 to 4 answer their entry
        {0, 1, -1, -1},                      // even when it is -1
        {4, 4, 257, 259},  {0, 7, 215, 214}, // any other kind: the defaults
        {0, -1, 215, 214}, {9, 0, 215, 214}, // outside the table the entry is -1
    };
    // Draw and put-away are looked up separately for the same slot and kind, so each row checks
    // both tables. Slot 2 shows the rule: kind 0 has no entry there and gives the defaults 215 and
    // 214, kind 1 gives its own 177 and 176.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " kind " << c.kind);
        EXPECT_EQ(armor.GetDrawAnimation(c.slot, c.kind), c.draw);
        EXPECT_EQ(armor.GetPutAwayAnimation(c.slot, c.kind), c.putAway);
    }
    // The definition is changed after the record was built from it, and the answers change too, so
    // the record reads the definition at each call. Slot 0, kind 0 gave 213 and 212 above and now
    // falls back to 215 and 214.
    definition.holster_numbers_a[0] = -1;
    definition.holster_numbers_b[0] = -1;
    EXPECT_EQ(armor.GetDrawAnimation(0, 0), 215);
    EXPECT_EQ(armor.GetPutAwayAnimation(0, 0), 214);
    EXPECT_STREQ(armor.GetHolsterBoneName(3, 2).Text(), "hp_shoulder_left");
    // Where there is no bone the answer is the text "null", not a null pointer, so a caller has to
    // compare names.
    EXPECT_STREQ(armor.GetHolsterBoneName(6, 0).Text(), "null");
}

TEST_F(ClientPartRecordsTest, WheelsAreClassifiedByTheEndOfTheirModelName)
{
    // Each corner is accepted with and without an underscore between its two letters. The last
    // rows cover the corner letters at the front, and names shorter than any ending, which must
    // not be read before their start.
    const std::pair<const char*, int32_t> cases[] = {
        {"buggy_fl", ClientWheel::kFrontLeft},
        {"buggy_f_l", ClientWheel::kFrontLeft},
        {"buggy_fr", ClientWheel::kFrontRight},
        {"buggy_f_r", ClientWheel::kFrontRight},
        {"buggy_rl", ClientWheel::kRearLeft},
        {"buggy_r_l", ClientWheel::kRearLeft},
        {"buggy_rr", ClientWheel::kRearRight},
        {"buggy_r_r", ClientWheel::kRearRight},
        {"buggy_mid", ClientWheel::kOther},
        {"fl_buggy", ClientWheel::kOther},
        {"l", ClientWheel::kOther},
        {"", ClientWheel::kOther},
    };
    for (const auto& [name, corner] : cases)
        EXPECT_EQ(ClientWheel::ClassifyCorner(name), corner) << name;
}

TEST_F(ClientPartRecordsTest, ACargoBayIsClosedWithinAHundredthOfItsClosedAngle)
{
    ClientCargoMountPointProperties definition;
    // With a closed angle of 0 the opening value is itself the distance from closed. The limit
    // holds on both sides and includes 0.01.
    definition.startangle = 0;
    ClientCargoBay bay(&definition);
    EXPECT_FALSE(bay.IsClosed()) << "-1 until the door moves";
    const std::pair<float, bool> cases[] = {{0.0f, true}, {0.01f, true}, {-0.009f, true}, {0.02f, false}};
    for (const auto& [value, closed] : cases) {
        bay.openingValue = value;
        EXPECT_EQ(bay.IsClosed(), closed) << value;
    }
    CargoMountPointProperties plain;
    ClientCargoBay bare(&plain);
    // The value that counted as closed for the first bay is not enough here, because the plain
    // definition has no closed angle to compare with.
    bare.openingValue = 0.0f;
    EXPECT_FALSE(bare.IsClosed()) << "a bay without its client definition";
}

TEST_F(ClientPartRecordsTest, TheManagerMakesTheClientKindOfEveryPart)
{
    DefineBuggy();
    definitions.Define("carrier")
        .Set("type", "vehicle")
        .Set("mountpoint1_name", "pilot")
        .Set("mountpoint1_isdriver", "true")
        .Set("cargomountpoint1_name", "bay")
        .Set("equipmentmountpoint1_name", "tube");
    definitions.Define("soldier").Set("type", "avatar");
    definitions.Define("agile").Set("armortype", "agile");
    Start();

    auto* buggy = static_cast<Vehicle*>(Create("buggy"));
    ASSERT_NE(buggy, nullptr);
    ASSERT_EQ(buggy->mSeats.size(), 2u);
    // Of must return the same object seen as its client class, so casting the result back to the
    // base has to give the original pointer.
    for (VehicleSeat* seat : buggy->mSeats) {
        ASSERT_NE(ClientVehicleSeat::Of(seat), nullptr);
        EXPECT_EQ(static_cast<VehicleSeat*>(ClientVehicleSeat::Of(seat)), seat);
    }
    // Mount points share one numbering: the buggy's two seats take 0 and 1, so its first weapon is
    // 2. In the carrier the pilot takes 0, the cargo bay 1 and the equipment 2.
    EXPECT_NE(ClientSeatTurretRecord::Of(buggy->GetWeaponMountPoint(2)), nullptr) << "slots after the seats";

    auto* carrier = static_cast<Vehicle*>(Create("carrier"));
    ASSERT_NE(carrier, nullptr);
    ClientCargoBay* bay = ClientCargoBay::Of(carrier->GetCargoMountPoint(1));
    ASSERT_NE(bay, nullptr);
    EXPECT_NE(bay->GetBayProperties(), nullptr);
    EXPECT_NE(ClientEquipmentMountPoint::Of(carrier->GetEquipmentMountPoint(2)), nullptr);

    AvatarArmor* armor = manager->GetArmorRecord(InternedName("agile"));
    ClientArmorRecord* record = ClientArmorRecord::Of(armor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<AvatarArmor*>(record), armor);
    // The class sets no holster numbers of its own, and the answer is the default draw from the
    // holster test.
    EXPECT_EQ(record->GetDrawAnimation(1, 0), 215);
    // The record obtained by name above is handed back once the checks on it are done; an unknown
    // name gives null, with nothing to hand back.
    manager->ReleaseArmorRecord(armor);
    EXPECT_EQ(manager->GetArmorRecord(InternedName("no_such_armour")), nullptr);
}

} // namespace
