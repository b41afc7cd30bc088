// The avatar state messages and the training-zone helpers.
#include "messages/AvatarStateMessages.h"

// ---- ArmorChangedMessage

ArmorChangedMessage::ArmorChangedMessage() = default;

// Passes the type to the base and marks the message valid; a default-constructed one has neither
// step and keeps its zero fields until Unpack fills them.
ArmorChangedMessage::ArmorChangedMessage(uint16_t guid, int32_t armor, int32_t weaponLoadout)
    : GameMessage(PPT_ARMORCHANGED), m_guid(guid), m_armor(armor), m_weaponLoadout(weaponLoadout)
{
    SetValid(true);
}

std::string ArmorChangedMessage::ArmorName(int32_t armor)
{
    // The position in the table is the armour value. The null entry holds place 4 so that "def"
    // stays at 5; armour 4 therefore has no name and prints as "Unknown (4)".
    static const char* const kArmors[] = {"lite", "med", "hev", "sth", nullptr, "def"};
    return TableName(kArmors, armor);
}

std::string ArmorChangedMessage::LoadoutName(int32_t loadout)
{
    static const char* const kLoadouts[] = {"non", "per", "veh", "air"};
    return TableName(kLoadouts, loadout);
}

void ArmorChangedMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Three bits have room for 0 to 7, enough for the highest named armour, 5 (binary 101). A
    // wider value needs a wider field here and in Unpack alike.
    m_stream.WriteSigned(m_armor, 3);
    m_stream.WriteSigned(m_weaponLoadout, 3);
}

void ArmorChangedMessage::Unpack()
{
    // On a failed start nothing is read and the fields keep their earlier values. After it, the
    // reads must follow Pack's order and widths exactly, since the fields are written one after
    // another without any tag to tell them apart.
    if (!BeginUnpack(PPT_ARMORCHANGED))
        return;
    m_guid = m_stream.ReadGuid();
    m_armor = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_weaponLoadout = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

void ArmorChangedMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Armor: %s", ArmorName(m_armor).c_str());
    DumpLine(text, "Armor WeaponLoadout: %s", LoadoutName(m_weaponLoadout).c_str());
}

// ---- AvatarDeadStateMessage

AvatarDeadStateMessage::AvatarDeadStateMessage() = default;

AvatarDeadStateMessage::AvatarDeadStateMessage(int32_t state, uint32_t timerTotal, uint32_t timerRemaining,
                                               const MessageVector& position, int32_t mapValue)
    : GameMessage(PPT_AVATARDEADSTATE), m_state(state), m_timerTotal(timerTotal),
      m_timerRemaining(timerRemaining), m_position(position), m_mapValue(mapValue)
{
    SetValid(true);
}

void AvatarDeadStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_state, 3);
    m_stream.WriteU32(m_timerTotal);
    m_stream.WriteU32(m_timerRemaining);
    m_stream.WritePosition(m_position);
    // Written and read as a signed 32-bit number, so the default of -1 comes back as -1. The state
    // above takes the other way: its 3 bits are read unsigned and give 0 to 7.
    m_stream.WriteSigned(m_mapValue, 32);
}

void AvatarDeadStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARDEADSTATE))
        return;
    m_state = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_timerTotal = m_stream.ReadU32();
    m_timerRemaining = m_stream.ReadU32();
    m_position = m_stream.ReadPosition();
    m_mapValue = m_stream.ReadS32();
}

// ---- AvatarVehicleTimerMessage

AvatarVehicleTimerMessage::AvatarVehicleTimerMessage() = default;

// Keeps just the avatar's guid, not the pointer, so the message does not depend on how long the
// object lives.
AvatarVehicleTimerMessage::AvatarVehicleTimerMessage(const MessageObject* avatar, InternedName vehicle,
                                                     uint32_t time)
    : GameMessage(PPT_AVATARVEHICLETIMER), m_guid(GuidOf(avatar)), m_vehicle(vehicle), m_time(time)
{
    SetValid(true);
}

void AvatarVehicleTimerMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteString(m_vehicle.Text());
    m_stream.WriteU32(m_time);
}

void AvatarVehicleTimerMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARVEHICLETIMER))
        return;
    m_guid = m_stream.ReadGuid();
    // A name longer than the bytes left reads as empty.
    std::string name;
    m_stream.ReadStringLimited(name, kMaxVehicleChars);
    // The text is read into a local string first because the field is an InternedName, which is
    // built from finished text and replaces the initial "null".
    m_vehicle = InternedName(name.c_str());
    m_time = m_stream.ReadU32();
}

void AvatarVehicleTimerMessage::Dump(std::string& text)
{
    // Packing comes first so that the length printed below belongs to a packed message.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Object Guid: %d\n", m_guid);
    DumpText(text, "     Vehicle: %s\n", m_vehicle.Text());
    DumpText(text, "        Time: %u\n", m_time);
}

// ---- PlayerStasisMessage

PlayerStasisMessage::PlayerStasisMessage() : GameMessage(PPT_PLAYER_STASIS)
{
    SetValid(true);
}

PlayerStasisMessage::PlayerStasisMessage(uint16_t guid, bool inStasis)
    : GameMessage(PPT_PLAYER_STASIS), m_guid(guid), m_inStasis(inStasis)
{
    SetValid(true);
}

void PlayerStasisMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteFlag(m_inStasis);
}

void PlayerStasisMessage::Unpack()
{
    if (!BeginUnpack(PPT_PLAYER_STASIS))
        return;
    m_guid = m_stream.ReadGuid();
    m_inStasis = m_stream.ReadFlag();
}

void PlayerStasisMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpText(text, "   In Stasis: %s", BoolText(m_inStasis));
}

// ---- TrainingZoneMessage

TrainingZoneMessage::TrainingZoneMessage() = default;

TrainingZoneMessage::TrainingZoneMessage(uint16_t guid, int32_t zoneType)
    : GameMessage(PPT_TRAININGZONE), m_zoneType(zoneType), m_guid(guid)
{
    SetValid(true);
}

void TrainingZoneMessage::Pack()
{
    BeginPack();
    // The zone type travels ahead of the guid, the reverse of the constructor's arguments; Unpack
    // relies on this order. The full 32 bits also carry type 4, which has no entry in the name
    // tables.
    m_stream.WriteSigned(m_zoneType, 32);
    m_stream.WriteGuid(m_guid);
}

void TrainingZoneMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRAININGZONE))
        return;
    m_zoneType = m_stream.ReadS32();
    m_guid = m_stream.ReadGuid();
}

void TrainingZoneMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpGeneric(text);
    // The name comes from the table for types 0 to 3, so type 2 prints "tzdr", while an expulsion
    // (4) prints "Unknown (4)".
    DumpText(text, "\n        ZoneType: %s\n", TrainingZoneCode(m_zoneType).c_str());
}

// ---- VehicleOnInvalidTerrainMessage

VehicleOnInvalidTerrainMessage::VehicleOnInvalidTerrainMessage() : GameMessage(PPT_VEHICLE_ON_INVALID_TERRAIN)
{
    SetValid(true);
}

// The constructor takes no fields, so this is how a sender fills them. It may be called again on
// the same object, each call replacing all three values.
void VehicleOnInvalidTerrainMessage::Set(uint16_t avatarGuid, uint16_t vehicleGuid, bool onInvalidTerrain)
{
    m_avatarGuid = avatarGuid;
    m_vehicleGuid = vehicleGuid;
    m_onInvalidTerrain = onInvalidTerrain;
    // Comes after the new values are stored and tells the base message that its contents changed,
    // since Set can run on a message that was packed before.
    MarkChanged();
}

void VehicleOnInvalidTerrainMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_vehicleGuid);
    m_stream.WriteFlag(m_onInvalidTerrain);
}

void VehicleOnInvalidTerrainMessage::Unpack()
{
    if (!BeginUnpack(PPT_VEHICLE_ON_INVALID_TERRAIN))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_vehicleGuid = m_stream.ReadGuid();
    m_onInvalidTerrain = m_stream.ReadFlag();
}

// ---- Training-zone helpers

namespace {

// Three parallel tables indexed by zone type: type 2 is "tzdr", "@VRDriving" and "map15". A new
// type needs an entry at the same place in each of them.
const char* const kZoneCodes[] = {"normal", "tzsh", "tzdr", "tzco"};
const char* const kZoneDisplayNames[] = {"Not A Training Zone", "@VRShooting", "@VRDriving", "@VRCombat"};
const char* const kZoneMapNames[] = {"map67", "map14", "map15", "map16"};

} // namespace

std::string TrainingZoneCode(int32_t zoneType)
{
    return TableName(kZoneCodes, zoneType);
}

std::string TrainingZoneDisplayName(int32_t zoneType)
{
    return TableName(kZoneDisplayNames, zoneType);
}

std::string TrainingZoneMapName(int32_t zoneType)
{
    return TableName(kZoneMapNames, zoneType);
}

bool IsTrainingMapName(std::string_view text)
{
    // An empty text would occur within every name; it names no map.
    if (text.empty())
        return false;
    // Starts at 1 to leave out "map67", the map of the normal zone, and stops at 3, the last index
    // of the table; type 4 would read past its end.
    for (int32_t zone = TrainingZoneMessage::kShootingRange; zone <= TrainingZoneMessage::kCombatRange;
         ++zone) {
        // Looks for the text inside the map name, not the other way round: "map1" and "14" match
        // "map14", but "map145" matches nothing and "map67" gives false.
        if (std::string_view(kZoneMapNames[zone]).find(text) != std::string_view::npos)
            return true;
    }
    return false;
}
