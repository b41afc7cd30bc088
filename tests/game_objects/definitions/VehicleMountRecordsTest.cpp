// The vehicle mount records: seat armour rules, seat-number ranges of mount zones, arcs of fire in angle
// units, defaults, and sub-keys a record does not know kept raw.
#include "game_objects/definitions/CargoMountPointProperties.h"
#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "game_objects/definitions/EquipmentMountPointProperties.h"
#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/definitions/MountZoneProperties.h"
#include "game_objects/definitions/VehicleSeatProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"

#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the records that describe a vehicle's seats, weapon, cargo and equipment points and the
// zones that refer to them. Each record takes sub-keys through SetProperty, parses those it knows
// into members and leaves the rest in its raw values. Seats hold allowed armour as a bit mask
// edited word by word, and zones hold lists of point numbers that grow with each value. The Same
// overloads let one macro compare members of differing types.
InternedName N(const char* text)
{
    return InternedName(text);
}

// Exact comparison without tolerance, which suits values copied or parsed from short literals.
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(const EulerAngles16& a, const EulerAngles16& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Takes the types that have their own ==. For the two structs above the plain overloads win over
// the template, so both macros can call Same on any member.
template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}

TEST(VehicleMountRecords, FreshRecordsHoldTheirDefaults)
{
    const VehicleSeatProperties seat;
    const WeaponMountPointProperties point;
// One check per keyword row; type{def} builds the expected default just as the row declares it.
#define CHECK_SEAT(member, type, def, parser) EXPECT_TRUE(Same(seat.member, type{def})) << #member;
#define CHECK_POINT(member, type, def, parser) EXPECT_TRUE(Same(point.member, type{def})) << #member;
    VEHICLE_SEAT_PROPERTIES_KEYWORDS(CHECK_SEAT)
    WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(CHECK_POINT)
#undef CHECK_SEAT
#undef CHECK_POINT
    EXPECT_EQ(seat.validarmortypes, 0x2Bu);
    // 4096 units are 90 degrees, at 16384 units to a turn.
    EXPECT_EQ(point.leftaof, 4096);

    const MountZoneProperties zone;
    const EquipmentMountPointProperties equipment;
    const EquipmentMountZoneProperties equipmentZone;
    EXPECT_EQ(zone.name, N("null"));
    EXPECT_FALSE(zone.mirroryposfordismount);
    EXPECT_EQ(CargoMountPointProperties().name, N("null"));
    EXPECT_EQ(equipment.type, N("null"));
    EXPECT_FALSE(equipment.occupantnotneeded);
    EXPECT_FALSE(equipmentZone.requiresdeployment);
    EXPECT_FALSE(equipmentZone.requiresownerpermission);
}

// Bit n of validarmortypes allows armour code n. The default 0x2B has bits 0, 1, 3 and 5 set,
// which is what the first table reads back one code at a time.
TEST(VehicleMountRecords, SeatArmorRulesFollowSignsWordByWord)
{
    VehicleSeatProperties seat;
    const struct {
        int32_t type;
        bool allowed;
    } defaults[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, false}, {5, true}};
    for (const auto& c : defaults)
        EXPECT_EQ(seat.IsArmorAllowed(c.type), c.allowed) << c.type;
    // Sets bit 2: 0x2B becomes 0x2F.
    seat.SetArmorAllowed(true, 2);
    EXPECT_EQ(seat.validarmortypes, 0x2Fu);
    // 37 modulo 32 is 5, so bit 5 is cleared and 0x2F becomes 0x0F.
    seat.SetArmorAllowed(false, 32 + 5); // the code is taken modulo 32
    EXPECT_EQ(seat.validarmortypes, 0x0Fu);

    const struct {
        const char* text;
        // The mask after the text has been applied to a fresh 0x2B. lit is bit 0, med bit 1 and
        // hev bit 2, so "lit- med-" clears 0x03 and leaves 0x28.
        uint32_t bits;
    } cases[] = {
        {"hev+", 0x2F},
        {"lit- med-", 0x28},
        {"std stl", 0x2B},
        {"hev lit-", 0x2E}, // no sign on the first word: allow
        {"lit- hev", 0x2A}, // an unsigned word takes the sign before it
        {"HEV+", 0x2F},     // letters without regard to case
        {"med+x", 0x2B},    // "+x" is no sign: the first word allows
        {"xyz- hev", 0x2B}, // an unknown code still passes its sign on
        {"l- hev", 0x2F},   // a word under three letters is skipped, sign and all
        {"", 0x2B},         // an empty value changes nothing
        {"stl- std- lit- med-", 0x00},
    };
    for (const auto& c : cases) {
        // A new seat per row, because the words edit the current mask instead of replacing it.
        VehicleSeatProperties fresh;
        fresh.SetProperty(N("validarmortypes"), c.text);
        EXPECT_EQ(fresh.validarmortypes, c.bits) << c.text;
    }
}

// A range includes its first number and excludes its last, so "range 1 4" gives 1, 2, 3. It needs
// exactly two numbers in rising order and may hold at most 256; otherwise the list stays empty.
// The last row spans 4294967295 numbers, more than int32_t can hold, so the size check must not
// overflow on it.
TEST(VehicleMountRecords, MountPointIndexesTakeListsAndHalfOpenRanges)
{
    // 10 up to 265 is 256 numbers, the largest range accepted.
    std::vector<int32_t> longRange;
    for (int32_t n = 10; n < 266; ++n)
        longRange.push_back(n);
    const struct {
        const char* text;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"range 1 4", {1, 2, 3}},
        {"range 4 1", {}},
        {"range 3", {}},
        {"range 1 2 3", {}},
        {"1 2 5", {1, 2, 5}},
        {"Range 1 4", {}},           // "range" only in lower case; the text reads as no integers
        {"xrange 2 4", {2, 3}},      // the integers after the first "range", wherever it stands
        {"range 10 266", longRange}, // 256 numbers
        {"range 10 267", {}},        // 257: refused
        {"range -2147483648 2147483647", {}},
    };
    for (const auto& c : cases) {
        MountZoneProperties zone;
        zone.SetProperty(N("mountpointindexes"), c.text);
        EXPECT_EQ(zone.mountpointindexes, c.numbers) << c.text;
    }

    // Values along a resource chain accumulate, duplicates included.
    MountZoneProperties zone;
    // The range adds 1 and 2, then the plain list adds 2 and 7; the second 2 is kept.
    zone.SetProperty(N("mountpointindexes"), "range 1 3");
    zone.SetProperty(N("MountPointIndexes"), "2 7");
    EXPECT_EQ(zone.mountpointindexes, (std::vector<int32_t>{1, 2, 2, 7}));
}

TEST(VehicleMountRecords, SubKeysFillTheirMembersAndUnknownOnesAreKeptRaw)
{
    WeaponMountPointProperties point;
    point.SetProperty(N("leftaof"), "45");
    // Three angles in degrees, stored in the same units as the arcs: 90 becomes 4096 and 180
    // becomes 8192.
    point.SetProperty(N("DefaultOrientation"), "0 90 180");
    point.SetProperty(N("updownusesy"), "false");
    EXPECT_EQ(point.leftaof, 2048);
    EXPECT_TRUE(Same(point.defaultorientation, EulerAngles16{0, 4096, 8192}));
    EXPECT_FALSE(point.updownusesy);

    VehicleSeatProperties seat;
    seat.SetProperty(N("isdriver"), "true");
    seat.SetProperty(N("weaponmountpointindexes"), "3 1");
    // A repeated key appends, and the numbers stay in order of arrival, not sorted.
    seat.SetProperty(N("weaponmountpointindexes"), "2");
    seat.SetProperty(N("viewpoint"), "1 2 3");
    seat.SetProperty(N("stoppointoffset"), "1 2 3"); // a cargo point's sub-key
    EXPECT_TRUE(seat.isdriver);
    EXPECT_EQ(seat.weaponmountpointindexes, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_TRUE(Same(seat.viewpoint, Vector3d{1, 2, 3}));
    std::string raw;
    ASSERT_TRUE(seat.GetValueString(N("stoppointoffset"), raw));
    EXPECT_EQ(raw, "1 2 3");
    // A sub-key the record knows goes into its member only and leaves no raw copy.
    EXPECT_FALSE(seat.GetValueString(N("isdriver"), raw));

    CargoMountPointProperties cargo;
    cargo.SetProperty(N("stoppointoffset"), "0 -4 1.5");
    cargo.SetProperty(N("isdriver"), "true");
    EXPECT_TRUE(Same(cargo.stoppointoffset, Vector3d{0, -4, 1.5f}));
    // The reverse of the seat above: isdriver means nothing to a cargo point, so here it is the
    // one kept raw.
    EXPECT_TRUE(cargo.GetValueString(N("isdriver"), raw));

    CargoMountZoneProperties cargoZone;
    cargoZone.SetProperty(N("cargomountpointindexes"), "1 2");
    EXPECT_EQ(cargoZone.cargomountpointindexes, (std::vector<int32_t>{1, 2}));

    EquipmentMountPointProperties equipment;
    equipment.SetProperty(N("type"), "spawn_tube_ams");
    equipment.SetProperty(N("occupantnotneeded"), "true");
    EXPECT_EQ(equipment.type, N("spawn_tube_ams"));
    EXPECT_TRUE(equipment.occupantnotneeded);

    EquipmentMountZoneProperties equipmentZone;
    equipmentZone.SetProperty(N("requiresownerpermission"), "1");
    // This list is read as plain integers, and reading stops at the word "range" before any
    // number, so it stays empty. The same text in mountpointindexes would give 1 and 2.
    equipmentZone.SetProperty(N("equipmentmountpointindexes"), "range 1 3"); // no ranges here
    EXPECT_TRUE(equipmentZone.requiresownerpermission);
    EXPECT_TRUE(equipmentZone.equipmentmountpointindexes.empty());
}

} // namespace
