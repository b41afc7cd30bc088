// The vehicle definition: speeds and wheel angles with their derived values, numbered weapons and collision
// tables within their bounds, mount records by number made through the owner's factory, a duplicated seat
// copied into its range, and keys left to the game object definition.
#include "game_objects/definitions/VehicleProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Exact comparison with no tolerance, so a default must match bit for bit in value. A Vector3d
// argument goes to the plain overload below instead, because overload resolution prefers a
// non-template function when both fit equally well.
template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(VehicleProperties, DefaultsWithoutKeys)
{
    testkit::DefinitionsFixture defs;
    defs.Define("buggy");
    const auto vehicle = defs.Load<VehicleProperties>("buggy");
    ASSERT_NE(vehicle, nullptr);
// Expands once for each row of the keyword table and takes the expected value from the row itself,
// so a new keyword is checked without touching this test. The parser column is not needed here.
// The literal values further down catch a default that is changed in the table by mistake.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_TRUE(Same(vehicle->member, type{def})) << #member;
    VEHICLE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_FLOAT_EQ(vehicle->droppodorbitaloffset.z, -2.35f);
    EXPECT_EQ(vehicle->maxforward, 10.0f);
    // The stored angle counts 16384 units to a full turn: 30 degrees * 16384 / 360 = 1365.3, kept
    // as 1365, and 10 degrees give 455.1, kept as 455.
    EXPECT_EQ(vehicle->maxwheelwhenstopped_angle, 1365);
    EXPECT_EQ(vehicle->maxwheelatfullspeed_angle, 455);
    EXPECT_EQ(vehicle->collision_xy_hp[4], 45.0f);
    EXPECT_EQ(vehicle->GetWeaponCount(), 0);
    // An index without a weapon answers with the name "null" instead of failing, so a caller can
    // ask for any index without checking the count first.
    EXPECT_EQ(vehicle->GetWeapon(0), N("null"));
    EXPECT_TRUE(vehicle->seats.empty());
}

TEST(VehicleProperties, ForwardSpeedInMetresPerSecondWithItsInverse)
{
    struct Case {
        const char* text;
        float speed;
        float inverse;
    };
    // The text is in km/h and the member in m/s, so "36" / 3.6 = 10 with the inverse 1 / 10 = 0.1.
    // A speed of 0 gets the finite inverse 10000 instead of a division by zero. Text that is no
    // number keeps the default speed of 10 and its inverse.
    const Case cases[] = {{"36", 10.0f, 0.1f}, {"0", 0.0f, 10000.0f}, {"fast", 10.0f, 0.1f}};
    for (const Case& c : cases) {
        testkit::DefinitionsFixture defs;
        // The upper-case key shows that keys match whatever their case; 18 / 3.6 gives the 5 m/s
        // expected below.
        defs.Define("buggy").Set("maxforward", c.text).Set("MAXREVERSE", "18");
        const auto vehicle = defs.Load<VehicleProperties>("buggy");
        ASSERT_NE(vehicle, nullptr);
        EXPECT_NEAR(vehicle->maxforward, c.speed, 1e-3) << c.text;
        EXPECT_NEAR(vehicle->maxforward_inverse, c.inverse, 1e-3) << c.text;
        EXPECT_NEAR(vehicle->maxreverse, 5.0f, 1e-3);
    }
}

TEST(VehicleProperties, WheelAnglesInDegreesAngleUnitsAndRadians)
{
    testkit::DefinitionsFixture defs;
    defs.Define("buggy").Set("maxwheelwhenstopped", "45");
    auto vehicle = defs.Load<VehicleProperties>("buggy");
    ASSERT_NE(vehicle, nullptr);
    // 45 degrees are an eighth of the 16384 units in a turn, which is 2048.
    EXPECT_EQ(vehicle->maxwheelwhenstopped_angle, 2048);
    EXPECT_NEAR(vehicle->maxwheelwhenstopped_radians, 0.7854f, 1e-4);
    // The range is the angle when stopped minus the angle at full speed. Only the first is set
    // here, so it is 45 - 10 (the default) = 35 degrees, or 0.6109 radians. The derived values
    // must therefore be worked out even when just one of the two keys is given.
    EXPECT_EQ(vehicle->wheel_angle_range, 35.0f);
    EXPECT_NEAR(vehicle->wheel_angle_range_radians, 0.6109f, 1e-4);

    defs.Define("tank").Set("maxwheelatfullspeed", "15").Set("maxwheelwhenstopped", "sharp");
    vehicle = defs.Load<VehicleProperties>("tank");
    ASSERT_NE(vehicle, nullptr);
    // 15 * 16384 / 360 = 682.67 becomes 683, so the conversion rounds to the nearest unit and does
    // not cut.
    EXPECT_EQ(vehicle->maxwheelatfullspeed_angle, 683);
    EXPECT_EQ(vehicle->maxwheelwhenstopped_angle, 1365);
    // "sharp" is no number and leaves the stopped angle at its default of 30 degrees, so the range
    // is 30 - 15 = 15.
    EXPECT_EQ(vehicle->wheel_angle_range, 15.0f);
}

TEST(VehicleProperties, NumberedWeaponsOrientationsAndCollisionTablesKeepTheirBounds)
{
    testkit::DefinitionsFixture defs;
    // Key numbers start at 1 and the tables at 0, so weapon1 fills index 0. The numbers 0, 5 for
    // weapons and their orientations, and 6 for the collision tables fall outside and must change
    // nothing.
    defs.Define("buggy")
        .Set("weapon1", "buggy_gun")
        .Set("weapon2", "buggy_cannon")
        .Set("weaponorient1", "90")
        .Set("weaponorient2", "-90")
        .Set("weapon5", "too_many")
        .Set("weapon0", "none")
        .Set("weaponorient5", "45")
        .Set("collision_z_hp3", "7.5")
        .Set("collision_xy_throttle1", "none")
        .Set("collision_z_height6", "99")
        .Set("collision_xy_hp0", "99");
    const auto vehicle = defs.Load<VehicleProperties>("buggy");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetWeaponCount(), 2);
    EXPECT_EQ(vehicle->GetWeapon(0), N("buggy_gun"));
    EXPECT_EQ(vehicle->GetWeapon(1), N("buggy_cannon"));
    // 90 degrees are a quarter turn, 16384 / 4 = 4096, and the sign is kept for -90.
    EXPECT_EQ(vehicle->GetWeaponOrientation(0), 4096);
    EXPECT_EQ(vehicle->GetWeaponOrientation(1), -4096);
    EXPECT_EQ(vehicle->GetWeapon(2), N("null"));
    EXPECT_EQ(vehicle->GetWeaponOrientation(2), 0);
    EXPECT_EQ(vehicle->GetWeapon(-1), N("null"));
    EXPECT_EQ(vehicle->collision_z_hp[2], 7.5f);
    EXPECT_EQ(vehicle->collision_xy_throttle[0], 0.0f); // no number reads as 0
    // These are the defaults. Comparing the whole array shows that number 6 neither replaced the
    // last entry nor wrapped round to another one.
    const std::array<float, 5> heights{5.0f, 10.0f, 15.0f, 20.0f, 25.0f};
    EXPECT_EQ(vehicle->collision_z_height, heights);
    // Still the default: number 0 did not land in the first slot.
    EXPECT_EQ(vehicle->collision_xy_hp[0], 1.0f);
    // None of these reached the raw values either.
    InternedName raw;
    // A numbered key out of bounds is dropped for good. It is not handed on to the base
    // definition, which would keep an unknown key as a raw value.
    EXPECT_FALSE(vehicle->GetValue(N("weapon5"), raw));
    EXPECT_FALSE(vehicle->GetValue(N("collision_z_height6"), raw));
}

TEST(VehicleProperties, MountRecordKeysReachTheRecordOfTheirNumber)
{
    testkit::DefinitionsFixture defs;
    defs.Define("buggy")
        .Set("mountpoint2_isdriver", "true")
        .Set("MountPoint2_name", "driver")
        .Set("weaponpoint1_name", "gun")
        .Set("mountzone1_mountpointindexes", "2")
        .Set("cargomountpoint3_name", "bay")
        .Set("cargomountzone1_name", "bayzone")
        .Set("equipmentmountpoint1_name", "tube")
        .Set("equipmentmountzone2_name", "tubezone")
        // Ignored: nothing or only the separator after the number, number 0 or 257, no number.
        .Set("mountpoint3", "x")
        .Set("mountpoint4_", "x")
        .Set("mountpoint0_name", "x")
        .Set("mountpoint257_name", "x")
        .Set("mountpoint_name", "x");
    const auto vehicle = defs.Load<VehicleProperties>("buggy");
    ASSERT_NE(vehicle, nullptr);
    // Number 2 is the highest that was accepted, so the list has two slots. The keys with numbers
    // 3 and 4 lack a field name and did not make it longer.
    ASSERT_EQ(vehicle->seats.size(), 2u);
    // Record N sits at index N - 1, and a number that no key mentioned leaves a null slot. Code
    // that walks the seats has to check for null.
    EXPECT_EQ(vehicle->seats[0], nullptr);
    ASSERT_NE(vehicle->seats[1], nullptr);
    EXPECT_EQ(vehicle->seats[1]->number, 2);
    EXPECT_TRUE(vehicle->seats[1]->isdriver);
    EXPECT_EQ(vehicle->seats[1]->name, N("driver"));
    // Asking again for a number that exists gives the same record, still owned by the vehicle, and
    // not a second one.
    EXPECT_EQ(vehicle->FindOrCreateSeat(2), vehicle->seats[1].get());

    ASSERT_EQ(vehicle->weapon_mount_points.size(), 1u);
    EXPECT_EQ(vehicle->weapon_mount_points[0]->number, 1);
    ASSERT_EQ(vehicle->mount_zones.size(), 1u);
    // The value is the mount point number as written in the text, not moved down by one to an
    // index.
    EXPECT_EQ(vehicle->mount_zones[0]->mountpointindexes, std::vector<int32_t>{2});
    ASSERT_EQ(vehicle->cargo_mount_points.size(), 3u);
    EXPECT_EQ(vehicle->cargo_mount_points[2]->number, 3);
    EXPECT_EQ(vehicle->cargo_mount_zones.size(), 1u);
    EXPECT_EQ(vehicle->equipment_mount_points.size(), 1u);
    ASSERT_EQ(vehicle->equipment_mount_zones.size(), 2u);
    EXPECT_EQ(vehicle->equipment_mount_zones[1]->number, 2);
    // Numbers outside the range give null and no record, so the result has to be checked before
    // use.
    EXPECT_EQ(vehicle->FindOrCreateSeat(0), nullptr);
    EXPECT_EQ(vehicle->FindOrCreateSeat(257), nullptr);
}

TEST(VehicleProperties, RecordsComeFromTheOwningManagersFactory)
{
    testkit::DefinitionsFixture defs;
    defs.Define("buggy").Set("mountpoint1_isgunner", "true").Set("mass", "1500");
    // Declared after the fixture, so it is destroyed first, while the database it was built from
    // still exists.
    testkit::TestObjectManager manager(defs.Database());
    auto* vehicle = manager.GetVehicleProperties(N("buggy"));
    ASSERT_NE(vehicle, nullptr);
    ASSERT_EQ(vehicle->seats.size(), 1u);
    EXPECT_TRUE(vehicle->seats[0]->isgunner);
    // A key of no vehicle step goes to the game object definition.
    EXPECT_EQ(vehicle->mass, 1500.0f);
}

TEST(VehicleProperties, ADuplicatedSeatHandsItsValuesToItsRange)
{
    testkit::DefinitionsFixture defs;
    // The two numbers of duplicateindexes are the first and last seat of an inclusive range, not a
    // list: "2 4" fills seats 2, 3 and 4. The duplicate keys are set before most of the values,
    // yet the copies below hold those values too.
    defs.Define("transport")
        .Set("mountpoint1_name", "passenger")
        .Set("mountpoint1_duplicate", "true")
        .Set("mountpoint1_duplicateindexes", "2 4")
        .Set("mountpoint1_splashdamagepercentage", "0.25")
        .Set("mountpoint1_viewpoint", "1 2.5 -3")
        .Set("mountpoint1_viewpointorientation", "0 90 -45")
        .Set("mountpoint1_weaponmountpointindexes", "3 1")
        .Set("mountpoint1_validarmortypes", "hev+ stl-");
    const auto vehicle = defs.Load<VehicleProperties>("transport");
    ASSERT_NE(vehicle, nullptr);
    ASSERT_EQ(vehicle->seats.size(), 4u);
    const VehicleSeatProperties& first = *vehicle->seats[0];
    EXPECT_EQ(first.weaponmountpointindexes, (std::vector<int32_t>{3, 1}));
    for (size_t i = 1; i < 4; ++i) {
        const VehicleSeatProperties& seat = *vehicle->seats[i];
        // The number is the one thing a copy does not take over: each keeps the number of its own
        // slot.
        EXPECT_EQ(seat.number, static_cast<int32_t>(i + 1));
        EXPECT_EQ(seat.name, N("passenger"));
        EXPECT_FLOAT_EQ(seat.splashdamagepercentage, 0.25f);
        EXPECT_FLOAT_EQ(seat.viewpoint.y, 2.5f);
        EXPECT_FLOAT_EQ(seat.viewpoint.z, -3.0f);
        // Compared with the source seat and not with a literal, since the point is an equal copy,
        // whatever unit the orientation is stored in.
        EXPECT_EQ(seat.viewpointorientation.y, first.viewpointorientation.y);
        EXPECT_EQ(seat.viewpointorientation.z, first.viewpointorientation.z);
        EXPECT_EQ(seat.weaponmountpointindexes, first.weaponmountpointindexes);
        EXPECT_EQ(seat.validarmortypes, first.validarmortypes);
        EXPECT_FALSE(seat.isdriver);
    }
}

TEST(VehicleProperties, ADuplicateWithAnUnusableRangeCopiesNothing)
{
    // In turn: the end lies before the start, the start is below 1, the end is above the highest
    // seat number, one number is missing, and one is too many.
    const char* ranges[] = {"3 2", "0 2", "2 300", "2", "2 3 4"};
    for (const char* range : ranges) {
        testkit::DefinitionsFixture defs;
        defs.Define("transport")
            .Set("mountpoint1_duplicate", "true")
            .Set("mountpoint1_duplicateindexes", range);
        const auto vehicle = defs.Load<VehicleProperties>("transport");
        ASSERT_NE(vehicle, nullptr);
        // Only the source seat is left. A range is refused as a whole: "0 2" does not fill seat 2,
        // and "2 300" does not fill the seats up to the limit.
        EXPECT_EQ(vehicle->seats.size(), 1u) << range;
    }
}

} // namespace
