// The vehicle definition's keys: mount records by number, default weapons, speeds and wheel angles,
// collision tables and keywords; and the copying of a duplicated seat.
#include "game_objects/definitions/VehicleProperties.h"

#include "game_objects/model/GameObjectManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Turns the keys of a vehicle definition into members and numbered mount records. SetProperty
// offers each key to the mount records, then the numbered keys, then the speed and wheel keys with
// their derived values, then the keyword table, and last the base class. Records are made on first
// use and kept in one list per kind, at number - 1. PostLoad belongs after the keys have been set:
// it writes the first seat's values back as text and feeds them through SetProperty of the other
// seats, so the text helpers here must match what the seat's parsers read.
#define VEHICLE_ROW(member, type, def, parser) KEYWORD_ROW(VehicleProperties, member, parser),

const std::vector<KeywordRow<VehicleProperties>>& Keywords()
{
    // Expanded from the same list that declares the members, so a keyword added to the header is
    // parsed here without a further edit. The rows are built on the first call and shared by all
    // vehicle definitions.
    static const std::vector<KeywordRow<VehicleProperties>> rows{VEHICLE_PROPERTIES_KEYWORDS(VEHICLE_ROW)};
    return rows;
}

const InternedName kMaxForwardKey("maxforward");
const InternedName kMaxReverseKey("maxreverse");
const InternedName kMaxWheelWhenStoppedKey("maxwheelwhenstopped");
const InternedName kMaxWheelAtFullSpeedKey("maxwheelatfullspeed");

constexpr float kKilometresPerHourToMetresPerSecond = 0.27778f;
// Angle units per degree, 16384 / 360.
constexpr double kDegreesToAngle = 45.511112;
constexpr float kDegreesToRadians = 0.017453292f;

int32_t DegreesToAngle(double degrees)
{
    // Rounds to the nearest unit instead of truncating: 30 degrees give 1365.33 and become 1365,
    // 10 degrees give 455.11 and become 455.
    return static_cast<int32_t>(std::nearbyint(degrees * kDegreesToAngle));
}

// The number after a key's prefix, when the key has it: the value of "<prefix><number>".
std::optional<int32_t> NumberAfter(InternedName key, const char* prefix, int32_t max)
{
    if (!KeyHasPrefix(key, prefix))
        return std::nullopt;
    // Callers index fixed arrays with the result minus 1 and make no check of their own, so max
    // must be the size of the array they write to.
    return ParseKeyIndex(key.Text() + std::strlen(prefix), 1, max);
}

// Finds the record of a number in a list kept at number - 1, or makes it with make().
template <class Record, class Make>
Record* FindOrCreate(std::vector<std::unique_ptr<Record>>& list, int32_t number, Make make)
{
    // The upper bound also caps the list, since a single high number makes it grow to that many
    // slots.
    if (number < 1 || number > VehicleProperties::kMaxRecordNumber)
        return nullptr;
    const size_t index = static_cast<size_t>(number) - 1;
    // Later keys of the same number must reach the same record, so that its sub-keys add up over
    // many calls.
    if (index < list.size() && list[index])
        return list[index].get();
    // Made before the list grows, so a failed creation leaves the list as it was.
    Record* record = make();
    if (record == nullptr)
        return nullptr;
    record->number = number;
    // Skipped numbers stay as null slots: number 5 in an empty list gives five slots, the first
    // four null. Readers of the lists must test each slot.
    if (list.size() < index + 1)
        list.resize(index + 1);
    // The list takes ownership here; the pointer returned is only borrowed.
    list[index].reset(record);
    return record;
}

// A seat value written back as the text its key reads.
std::string ValueText(InternedName value)
{
    return value.Text();
}
std::string ValueText(bool value)
{
    return value ? "true" : "false";
}
std::string ValueText(float value)
{
    // The largest float has 39 digits before the point, so with sign, point, two decimals and
    // terminator it still fits.
    char text[64];
    // Two decimals are what a copied seat receives: 0.333 is handed on as 0.33.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}
std::string ValueText(const Vector3d& value)
{
    return ValueText(value.x) + " " + ValueText(value.y) + " " + ValueText(value.z);
}
std::string AngleText(int32_t angle)
{
    // Back to whole degrees, the unit the key is written in: 1365 units are 29.99 degrees and give
    // "30".
    return std::to_string(static_cast<long>(std::nearbyint(angle / kDegreesToAngle)));
}
std::string ValueText(const EulerAngles16& value)
{
    return AngleText(value.x) + " " + AngleText(value.y) + " " + AngleText(value.z);
}
std::string ValueText(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (const int32_t number : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(number);
    }
    return text;
}
// The allowed armour types as the signed codes that "validarmortypes" reads.
std::string ArmorTypesText(const VehicleSeatProperties& seat)
{
    struct Code {
        const char* letters;
        uint32_t bit;
    };
    // The same letters and bits as kArmorCodes in VehicleSeatProperties.cpp. A code added to one
    // table has to be added to the other, or copied seats lose it.
    static const Code kCodes[] = {
        {"std", VehicleSeatProperties::kArmorStandardIssue}, {"stl", VehicleSeatProperties::kArmorStealth},
        {"lit", VehicleSeatProperties::kArmorLite},          {"med", VehicleSeatProperties::kArmorMedium},
        {"hev", VehicleSeatProperties::kArmorHeavy},
    };
    std::string text;
    for (const Code& code : kCodes) {
        if (!text.empty())
            text += ' ';
        text += code.letters;
        // Forbidden types are written too, because the receiving seat starts from the default mask
        // and would otherwise keep them allowed. The default mask gives "std+ stl+ lit+ med+
        // hev-".
        text += (seat.validarmortypes & code.bit) != 0 ? '+' : '-';
    }
    return text;
}

} // namespace

VehicleProperties::~VehicleProperties() = default;

void VehicleProperties::SetProperty(InternedName key, const char* text)
{
    // Mount records must come first: "weaponpoint1_leftaof" also begins with "weapon", and the
    // numbered keys would swallow it. Both calls return true for any key with one of their
    // prefixes, even when its number is unusable, so such a key goes no further.
    if (SetMountRecordProperty(key, text) || SetNumberedProperty(key, text))
        return;
    if (key == kMaxForwardKey || key == kMaxReverseKey) {
        float value = 0.0f;
        // Text that doesn't parse leaves the earlier speed and its inverse in place.
        if (!ParseFloat(text, value))
            return;
        if (key == kMaxReverseKey) {
            maxreverse = value * kKilometresPerHourToMetresPerSecond;
            return;
        }
        maxforward = value * kKilometresPerHourToMetresPerSecond;
        // The inverse is kept in step with the speed: 36 km/h become about 10 m/s and 0.1. Speeds
        // below 0.001, zero and negative ones included, get a fixed large inverse, which avoids a
        // division by zero.
        maxforward_inverse = maxforward < 0.001f ? 10000.0f : 1.0f / maxforward;
        return;
    }
    if (key == kMaxWheelWhenStoppedKey || key == kMaxWheelAtFullSpeedKey) {
        SetWheelAngle(key == kMaxWheelWhenStoppedKey, text);
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    GameObjectProperties::SetProperty(key, text);
}

bool VehicleProperties::SetMountRecordProperty(InternedName key, const char* text)
{
    // Tested in this order; each kind's records take "<prefix><number>_<sub-key>".
    static const char* const kPrefixes[] = {"mountzone",       "mountpoint",         "cargomountzone",
                                            "cargomountpoint", "equipmentmountzone", "equipmentmountpoint",
                                            "weaponpoint"};
    // The position in kPrefixes is the kind that the switch below selects by, so both must change
    // together. No prefix here is the beginning of another.
    for (size_t kind = 0; kind < std::size(kPrefixes); ++kind) {
        if (!KeyHasPrefix(key, kPrefixes[kind]))
            continue;
        const char* afterPrefix = key.Text() + std::strlen(kPrefixes[kind]);
        size_t length = 0;
        // For "mountpoint2_isdriver" the number is 2 and length 1, which leaves "_isdriver" as the
        // rest and "isdriver" as the sub-key.
        const std::optional<int32_t> number =
            ParseKeyIndex(afterPrefix, 1, kMaxRecordNumber, false, 10, length);
        // One separator character after the number, then the sub-key.
        const std::string_view rest(afterPrefix + length);
        // A key without a usable number or sub-key, such as "mountpoint2_", counts as handled but
        // makes no record.
        if (!number || rest.size() < 2)
            return true;
        const InternedName subKey(std::string(rest.substr(1)).c_str());
        ObjectProperties* record = nullptr;
        switch (kind) {
        case 0:
            record = FindOrCreateMountZone(*number);
            break;
        case 1:
            record = FindOrCreateSeat(*number);
            break;
        case 2:
            record = FindOrCreateCargoMountZone(*number);
            break;
        case 3:
            record = FindOrCreateCargoMountPoint(*number);
            break;
        case 4:
            record = FindOrCreateEquipmentMountZone(*number);
            break;
        case 5:
            record = FindOrCreateEquipmentMountPoint(*number);
            break;
        default:
            record = FindOrCreateWeaponMountPoint(*number);
            break;
        }
        // The record's own SetProperty decides what the sub-key means. Without a record the value
        // is dropped, and the key still counts as handled.
        if (record != nullptr)
            record->SetProperty(subKey, text);
        return true;
    }
    return false;
}

bool VehicleProperties::SetNumberedProperty(InternedName key, const char* text)
{
    // Tested before "weapon", which is also the beginning of "weaponorient1".
    if (KeyHasPrefix(key, "weaponorient")) {
        if (const std::optional<int32_t> n = NumberAfter(key, "weaponorient", kMaxDefaultWeapons)) {
            int32_t degrees = 0;
            ParseLong(text, degrees);
            // Whole degrees become angle units, so 90 is stored as 4096. The weapon count isn't
            // raised here: an orientation can be read only once a weapon of that number or a
            // higher one is named.
            mWeaponOrientations[static_cast<size_t>(*n - 1)] = DegreesToAngle(degrees);
        }
        return true;
    }
    if (KeyHasPrefix(key, "weapon")) {
        if (const std::optional<int32_t> n = NumberAfter(key, "weapon", kMaxDefaultWeapons)) {
            ParseName(text, mWeapons[static_cast<size_t>(*n - 1)]);
            // The count is the highest number given, not how many were named: "weapon3" alone
            // gives 3, and the first two names stay "null".
            mWeaponCount = std::max(mWeaponCount, *n);
        }
        return true;
    }
    // Holds a reference to the member array, so a write through entries changes the definition
    // itself.
    struct Table {
        const char* prefix;
        std::array<float, kCollisionTableSize>& entries;
    };
    const Table tables[] = {{"collision_z_height", collision_z_height},
                            {"collision_z_hp", collision_z_hp},
                            {"collision_xy_throttle", collision_xy_throttle},
                            {"collision_xy_hp", collision_xy_hp}};
    for (const Table& table : tables) {
        if (!KeyHasPrefix(key, table.prefix))
            continue;
        // "collision_z_hp3" sets entry 2. Entries that no key names keep their defaults.
        if (const std::optional<int32_t> n =
                NumberAfter(key, table.prefix, static_cast<int32_t>(kCollisionTableSize)))
            ParseDouble(text, table.entries[static_cast<size_t>(*n - 1)]);
        return true;
    }
    return false;
}

void VehicleProperties::SetWheelAngle(bool whenStopped, const char* text)
{
    float degrees = 0.0f;
    if (!ParseFloat(text, degrees))
        return;
    if (whenStopped) {
        maxwheelwhenstopped = degrees;
        maxwheelwhenstopped_angle = DegreesToAngle(degrees);
        maxwheelwhenstopped_radians = degrees * kDegreesToRadians;
    } else {
        maxwheelatfullspeed = degrees;
        maxwheelatfullspeed_angle = DegreesToAngle(degrees);
        maxwheelatfullspeed_radians = degrees * kDegreesToRadians;
    }
    // Worked out anew from both angles whichever key came, so the order of the two keys doesn't
    // matter. With 40 degrees when stopped and the default 10 at full speed, the range is 30
    // degrees, or 0.5236 radians.
    wheel_angle_range = maxwheelwhenstopped - maxwheelatfullspeed;
    wheel_angle_range_radians = wheel_angle_range * kDegreesToRadians;
}

bool VehicleProperties::PostLoad()
{
    // As a record sits at number - 1, a list of one slot means that no seat above 1 was defined. A
    // definition that lists further seats itself gets no copies.
    if (seats.size() != 1 || !seats[0])
        return false;
    // Refers to the record, not to its slot, so it stays valid when the list grows in the loop
    // below.
    const VehicleSeatProperties& first = *seats[0];
    // The index list grows with each "duplicateindexes" key, so exactly two numbers are required
    // for a clear range.
    if (!first.duplicate || first.duplicateindexes.size() != 2)
        return false;
    const int32_t from = first.duplicateindexes[0];
    const int32_t to = first.duplicateindexes[1];
    if (from < 1 || to > kMaxRecordNumber || from > to)
        return false;

    // The first seat's values as the texts its keys read, taken before any seat is made.
    std::vector<std::pair<InternedName, std::string>> values;
// The member's name doubles as its key, and its type picks the ValueText overload. A seat keyword
// of a new type needs an overload that writes what its parser reads.
#define SEAT_VALUE(member, type, def, parser)                                                                \
    values.emplace_back(InternedName(#member), ValueText(first.member));
    VEHICLE_SEAT_PROPERTIES_KEYWORDS(SEAT_VALUE)
#undef SEAT_VALUE
    values.emplace_back(InternedName("weaponmountpointindexes"), ValueText(first.weaponmountpointindexes));
    values.emplace_back(InternedName("duplicateindexes"), ValueText(first.duplicateindexes));
    values.emplace_back(InternedName("validarmortypes"), ArmorTypesText(first));

    // Both ends are included: 2 and 4 make seats 2, 3 and 4, while 1 and 4 make the same three
    // because seat 1 is skipped.
    for (int32_t number = from; number <= to; ++number) {
        // The first seat already has its values (its lists would only grow again).
        if (number == first.number)
            continue;
        VehicleSeatProperties* seat = FindOrCreateSeat(number);
        if (seat == nullptr)
            continue;
        for (const auto& [key, text] : values)
            seat->SetProperty(key, text.c_str());
    }
    return false;
}

InternedName VehicleProperties::GetWeapon(int32_t index) const
{
    // The count never exceeds kMaxDefaultWeapons, so an index below it also lies inside the array.
    if (index < 0 || index >= mWeaponCount)
        return NullName();
    return mWeapons[static_cast<size_t>(index)];
}

int32_t VehicleProperties::GetWeaponOrientation(int32_t index) const
{
    if (index < 0 || index >= mWeaponCount)
        return 0;
    return mWeaponOrientations[static_cast<size_t>(index)];
}

VehicleSeatProperties* VehicleProperties::FindOrCreateSeat(int32_t number)
{
    // The lambda runs only when the slot is empty. It hands over a raw pointer that FindOrCreate
    // puts under the list's ownership, and the non-throwing new lets a failed allocation come back
    // as null. The other six FindOrCreate methods follow the same pattern.
    return FindOrCreate(seats, number, [this] {
        return owner != nullptr ? owner->CreateVehicleSeatProperties()
                                : new (std::nothrow) VehicleSeatProperties;
    });
}

WeaponMountPointProperties* VehicleProperties::FindOrCreateWeaponMountPoint(int32_t number)
{
    return FindOrCreate(weapon_mount_points, number, [this] {
        return owner != nullptr ? owner->CreateWeaponMountPointProperties()
                                : new (std::nothrow) WeaponMountPointProperties;
    });
}

MountZoneProperties* VehicleProperties::FindOrCreateMountZone(int32_t number)
{
    return FindOrCreate(mount_zones, number, [this] {
        return owner != nullptr ? owner->CreateMountZoneProperties() : new (std::nothrow) MountZoneProperties;
    });
}

CargoMountPointProperties* VehicleProperties::FindOrCreateCargoMountPoint(int32_t number)
{
    return FindOrCreate(cargo_mount_points, number, [this] {
        return owner != nullptr ? owner->CreateCargoMountPointProperties()
                                : new (std::nothrow) CargoMountPointProperties;
    });
}

CargoMountZoneProperties* VehicleProperties::FindOrCreateCargoMountZone(int32_t number)
{
    return FindOrCreate(cargo_mount_zones, number, [this] {
        return owner != nullptr ? owner->CreateCargoMountZoneProperties()
                                : new (std::nothrow) CargoMountZoneProperties;
    });
}

EquipmentMountPointProperties* VehicleProperties::FindOrCreateEquipmentMountPoint(int32_t number)
{
    return FindOrCreate(equipment_mount_points, number, [this] {
        return owner != nullptr ? owner->CreateEquipmentMountPointProperties()
                                : new (std::nothrow) EquipmentMountPointProperties;
    });
}

// Each kind has its own list, so equipment zone 1 and mount zone 1 are separate records.
EquipmentMountZoneProperties* VehicleProperties::FindOrCreateEquipmentMountZone(int32_t number)
{
    return FindOrCreate(equipment_mount_zones, number, [this] {
        return owner != nullptr ? owner->CreateEquipmentMountZoneProperties()
                                : new (std::nothrow) EquipmentMountZoneProperties;
    });
}
