// The character, damage and status messages.
#include "messages/CharacterStatusMessages.h"

#include "messages/StatisticNames.h"

#include <cmath>

// ---- CharacterInfoMessage

CharacterInfoMessage::CharacterInfoMessage() = default;

// The avatar is only asked for its guid here and the pointer is not kept, so the message does not
// depend on the object's lifetime afterwards.
CharacterInfoMessage::CharacterInfoMessage(uint32_t worldId, uint32_t zoneId, uint32_t characterId,
                                           const MessageObject* avatar, bool deleted)
    : GameMessage(PPT_CHARACTERINFO), m_deleted(deleted), m_guid(GuidOf(avatar)), m_worldId(worldId),
      m_zoneId(zoneId), m_characterId(characterId)
{
    SetValid(true);
}

void CharacterInfoMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_worldId);
    m_stream.WriteU32(m_zoneId);
    m_stream.WriteU32(m_characterId);
    m_stream.WriteGuid(m_guid);
    m_stream.WriteFlag(m_deleted);
}

// Reads the fields in exactly the order Pack writes them: world, zone and character id, then the
// guid, then the deleted flag. The stream is read purely by position, so a change to one method
// needs the same change in the other. If BeginUnpack refuses the data, the fields keep their
// earlier values.
void CharacterInfoMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHARACTERINFO))
        return;
    m_worldId = m_stream.ReadU32();
    m_zoneId = m_stream.ReadU32();
    m_characterId = m_stream.ReadU32();
    m_guid = m_stream.ReadGuid();
    m_deleted = m_stream.ReadFlag();
}

void CharacterInfoMessage::Dump(std::string& text)
{
    // Runs before the header is dumped so that the stream matches the fields printed below it.
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "WorldId: %u", m_worldId);
    DumpLine(text, "ZoneId:  %u", m_zoneId);
    DumpLine(text, "CharacterId: %u", m_characterId);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Deleted: %s", BoolText(m_deleted));
}

// ---- CharacterNoRecordMessage

CharacterNoRecordMessage::CharacterNoRecordMessage() = default;

CharacterNoRecordMessage::CharacterNoRecordMessage(uint32_t value)
    : GameMessage(PPT_CHARACTERNORECORD), m_value(value)
{
    SetValid(true);
}

void CharacterNoRecordMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_value);
}

void CharacterNoRecordMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHARACTERNORECORD))
        return;
    m_value = m_stream.ReadU32();
}

// ---- DamageMessage

DamageMessage::DamageMessage() = default;

DamageMessage::DamageMessage(uint16_t targetGuid, int32_t amount, uint16_t sourceGuid, bool hideDirection)
    : GameMessage(PPT_DAMAGE), m_targetGuid(targetGuid), m_amount(amount), m_sourceGuid(sourceGuid),
      m_hideDirection(hideDirection)
{
    SetValid(true);
}

void DamageMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WriteSigned(m_amount, 8);
    m_stream.WriteGuid(m_sourceGuid);
    m_stream.WriteFlag(m_hideDirection);
}

void DamageMessage::Unpack()
{
    if (!BeginUnpack(PPT_DAMAGE))
        return;
    m_targetGuid = m_stream.ReadGuid();
    // The byte is read without a sign, so a received amount is 0 to 255, even though the field is
    // a signed 32-bit integer.
    m_amount = m_stream.ReadU8();
    m_sourceGuid = m_stream.ReadGuid();
    m_hideDirection = m_stream.ReadFlag();
}

// ---- DamageWithPositionMessage

DamageWithPositionMessage::DamageWithPositionMessage() = default;

DamageWithPositionMessage::DamageWithPositionMessage(int32_t amount, const MessageVector& sourcePosition)
    : GameMessage(PPT_DAMAGE_WITH_POSITION), m_amount(amount), m_sourcePosition(sourcePosition)
{
    SetValid(true);
}

void DamageWithPositionMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_amount, 8);
    m_stream.WritePosition(m_sourcePosition);
}

// The amount comes before the position here, whereas DamageMessage puts the target guid first, so
// the two layouts can't share a reader. The amount is again an unsigned byte, 0 to 255.
void DamageWithPositionMessage::Unpack()
{
    if (!BeginUnpack(PPT_DAMAGE_WITH_POSITION))
        return;
    m_amount = m_stream.ReadU8();
    m_sourcePosition = m_stream.ReadPosition();
}

// ---- OxygenStateMessage

OxygenStateMessage::OxygenStateMessage() = default;

OxygenStateMessage::OxygenStateMessage(uint16_t avatarGuid, float avatarOxygen, bool avatarFlag)
    : GameMessage(PPT_OXYGENSTATE), m_avatarGuid(avatarGuid), m_avatarOxygen(avatarOxygen),
      m_avatarFlag(avatarFlag)
{
    SetValid(true);
}

// Setting m_hasVehicle is what makes Pack append the vehicle's guid, oxygen and flag. No setter
// clears it again; only an Unpack that reads a clear flag does. MarkChanged is needed because the
// message may already have been packed without this part.
void OxygenStateMessage::SetVehicle(uint16_t vehicleGuid, float vehicleOxygen, bool vehicleFlag)
{
    m_hasVehicle = true;
    m_vehicleGuid = vehicleGuid;
    m_vehicleOxygen = vehicleOxygen;
    m_vehicleFlag = vehicleFlag;
    MarkChanged();
}

uint32_t OxygenStateMessage::EncodeOxygen(float value)
{
    // A full supply of 1.0 becomes 1000 and 0.5 becomes 500. The mask keeps 11 bits, so the
    // largest value that survives is 2.047 (code 2047); 2.048 gives 2048 and wraps to 0, and
    // -0.001 gives -1 and wraps to 2047. Callers therefore keep the fraction between 0 and 2.047.
    // Rounding rather than truncating makes a float just below a thousandth land on that
    // thousandth.
    return static_cast<uint32_t>(std::lround(static_cast<double>(value) * 1000.0)) & 0x7FF;
}

float OxygenStateMessage::DecodeOxygen(uint32_t code)
{
    // Code 1000 gives 1.0 and code 250 gives 0.25, so a value that has travelled is accurate to
    // about half a thousandth.
    return static_cast<float>(code * 0.001);
}

void OxygenStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteBitsMasked(EncodeOxygen(m_avatarOxygen), 11);
    m_stream.WriteFlag(m_avatarFlag);
    m_stream.WriteFlag(m_hasVehicle);
    // The flag just written tells the reader whether these fields follow. Without a vehicle the
    // message ends at the flag.
    if (m_hasVehicle) {
        m_stream.WriteGuid(m_vehicleGuid);
        m_stream.WriteBitsMasked(EncodeOxygen(m_vehicleOxygen), 11);
        m_stream.WriteFlag(m_vehicleFlag);
    }
}

void OxygenStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_OXYGENSTATE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_avatarOxygen = DecodeOxygen(m_stream.ReadUnsigned(11));
    m_avatarFlag = m_stream.ReadFlag();
    m_hasVehicle = m_stream.ReadFlag();
    // With the flag clear, nothing more is read and the vehicle fields keep whatever they held
    // before, so they mean something only while GetHasVehicle answers true.
    if (m_hasVehicle) {
        m_vehicleGuid = m_stream.ReadGuid();
        m_vehicleOxygen = DecodeOxygen(m_stream.ReadUnsigned(11));
        m_vehicleFlag = m_stream.ReadFlag();
    }
}

// ---- AvatarStatisticsMessage

AvatarStatisticsMessage::AvatarStatisticsMessage() = default;

AvatarStatisticsMessage::AvatarStatisticsMessage(int32_t action, int32_t counter, int32_t statistic,
                                                 const std::array<int32_t, 3>& values)
    : GameMessage(PPT_AVATARSTATISTICSMESSAGE), m_action(action), m_counter(counter), m_statistic(statistic),
      m_values(values)
{
    SetValid(true);
}

// Pack and Unpack both take the width from here, which keeps them in step. The three values take 3
// x 2 = 6 bits for an increment or decrement and 3 x 32 = 96 bits for a set or an unlisted action.
unsigned AvatarStatisticsMessage::ValueBits(int32_t action)
{
    return action == kIncrement || action == kDecrement ? 2 : 32;
}

void AvatarStatisticsMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteSigned(m_counter, 2);
    m_stream.WriteSigned(m_statistic, 6);
    const unsigned bits = ValueBits(m_action);
    for (int32_t value : m_values)
        m_stream.WriteSigned(value, bits);
}

void AvatarStatisticsMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARSTATISTICSMESSAGE))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_counter = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    // Counter and statistic are read unsigned, giving 0 to 3 and 0 to 63, so the initial -1 of
    // either field never comes out of Unpack.
    m_statistic = static_cast<int32_t>(m_stream.ReadUnsigned(6));
    // The width depends on the action just read, so the action has to stay ahead of the values in
    // the stream.
    const unsigned bits = ValueBits(m_action);
    for (int32_t& value : m_values)
        value = static_cast<int32_t>(m_stream.ReadUnsigned(bits));
}

void AvatarStatisticsMessage::Dump(std::string& text)
{
    static const char* const kActions[] = {"set stat value", "incrementing stat value",
                                           "decrementing stat value"};
    // Packing comes first because the byte length printed next is taken from the packed message.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    // Three bits can carry actions 0 to 7 and the constructor takes any integer, but kActions has
    // three entries. Actions 3 to 7 are printed as "unknown action" instead of indexing past the
    // table.
    const bool known = m_action >= 0 && m_action < 3;
    DumpText(text, "      action: %s\n", known ? kActions[m_action] : "unknown action");
    DumpText(text, "   statistic: %s\n", CurrentStatisticNames().GetName(m_statistic));
    DumpText(text, "      values: %d(tr) %d(nc) %d(vs)\n", m_values[0], m_values[1], m_values[2]);
}
