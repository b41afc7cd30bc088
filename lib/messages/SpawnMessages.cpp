// The spawn, bind and deploy messages.
#include "messages/SpawnMessages.h"

#include <algorithm>

// ---- SpawnRequestMessage

SpawnRequestMessage::SpawnRequestMessage() = default;

// Unlike the default constructor, which hands the base no type, this one names the message type
// and marks the message valid.
SpawnRequestMessage::SpawnRequestMessage(uint16_t guid, int32_t spawnOption, uint16_t spawnGuid)
    : GameMessage(PPT_SPAWNREQUEST), m_guid(guid), m_spawnOption(spawnOption), m_spawnGuid(spawnGuid)
{
    SetValid(true);
}

// The order and widths of these writes are the wire layout. Unpack has to read the same fields in
// the same order, so a change to one needs the same change in the other.
void SpawnRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The option takes all 32 bits and is read back signed, so a negative option survives the
    // trip.
    m_stream.WriteSigned(m_spawnOption, 32);
    m_stream.WriteGuid(m_spawnGuid);
}

void SpawnRequestMessage::Unpack()
{
    // When the header is not accepted, the method leaves before the first assignment and the
    // fields keep their earlier values.
    if (!BeginUnpack(PPT_SPAWNREQUEST))
        return;
    m_guid = m_stream.ReadGuid();
    m_spawnOption = m_stream.ReadS32();
    m_spawnGuid = m_stream.ReadGuid();
}

// ---- DeployRequestMessage

DeployRequestMessage::DeployRequestMessage() = default;

// The argument comes before the state here, while on the wire the state comes first. A call with
// three values sets the argument and leaves the state at its default of 4.
DeployRequestMessage::DeployRequestMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t argument,
                                           int32_t state)
    : GameMessage(PPT_DEPLOYREQUEST), m_avatarGuid(avatarGuid), m_vehicleGuid(vehicleGuid), m_state(state),
      m_argument(argument)
{
    SetValid(true);
}

void DeployRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_vehicleGuid);
    m_stream.WriteSigned(m_state, 3);
    m_stream.WriteSigned(m_argument, 5);
}

void DeployRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_DEPLOYREQUEST))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_vehicleGuid = m_stream.ReadGuid();
    // Read as unsigned on purpose of range: three bits give 0 to 7, so the default state 4 (binary
    // 100) stays 4, where a signed three-bit read would give -4.
    m_state = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    // Five bits limit the argument to 0 to 31 after a round trip.
    m_argument = static_cast<int32_t>(m_stream.ReadUnsigned(5));
}

// ---- DropPodLaunchMessage

DropPodLaunchMessage::DropPodLaunchMessage() = default;

// The name is copied out of the view, so the caller's buffer may go away afterwards. A name
// shorter than the limit is taken whole, since substr stops at the end of the text.
DropPodLaunchMessage::DropPodLaunchMessage(uint16_t avatarGuid, std::string_view zoneName, uint32_t targetX,
                                           uint32_t targetY)
    : GameMessage(PPT_DROPPODLAUNCH), m_avatarGuid(avatarGuid), m_zoneName(zoneName.substr(0, kMaxZoneName)),
      m_targetX(targetX), m_targetY(targetY)
{
    SetValid(true);
}

void DropPodLaunchMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteString(m_zoneName);
    m_stream.WriteU32(m_targetX);
    m_stream.WriteU32(m_targetY);
    // The default variant -1 has both low bits set, so it travels as 3. Unpack turns that value
    // back.
    m_stream.WriteSigned(m_variant, 2);
}

void DropPodLaunchMessage::Unpack()
{
    if (!BeginUnpack(PPT_DROPPODLAUNCH))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    // A name announcing more characters than remain reads as empty.
    m_zoneName.clear();
    m_stream.ReadStringLimited(m_zoneName, kMaxZoneName);
    m_targetX = m_stream.ReadU32();
    m_targetY = m_stream.ReadU32();
    const uint32_t variant = m_stream.ReadUnsigned(2);
    // Only 3 stands for a negative value: 0, 1 and 2 come back as they are and 3 becomes -1. An
    // ordinary two-bit sign extension would turn 2 into -2.
    m_variant = variant == 3 ? -1 : static_cast<int32_t>(variant);
}

// ---- ReleaseAvatarRequestMessage

ReleaseAvatarRequestMessage::ReleaseAvatarRequestMessage() = default;

ReleaseAvatarRequestMessage::ReleaseAvatarRequestMessage(uint16_t avatarGuid)
    : GameMessage(PPT_RELEASEAVATARREQUEST), m_avatarGuid(avatarGuid)
{
    SetValid(true);
}

void ReleaseAvatarRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
}

void ReleaseAvatarRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_RELEASEAVATARREQUEST))
        return;
    m_avatarGuid = m_stream.ReadGuid();
}

// ---- MedicalTerminalUseMessage

MedicalTerminalUseMessage::MedicalTerminalUseMessage() = default;

MedicalTerminalUseMessage::MedicalTerminalUseMessage(uint16_t avatarGuid, uint16_t terminalGuid, bool active)
    : GameMessage(PPT_MEDICALTERMINALUSE), m_avatarGuid(avatarGuid), m_terminalGuid(terminalGuid),
      m_active(active)
{
    SetValid(true);
}

void MedicalTerminalUseMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_terminalGuid);
    m_stream.WriteFlag(m_active);
}

void MedicalTerminalUseMessage::Unpack()
{
    if (!BeginUnpack(PPT_MEDICALTERMINALUSE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_terminalGuid = m_stream.ReadGuid();
    m_active = m_stream.ReadFlag();
}

// ---- BindPlayerMessage

BindPlayerMessage::BindPlayerMessage() = default;

BindPlayerMessage::BindPlayerMessage(const BindPlayerInfo& info) : GameMessage(PPT_BINDPLAYER), m_info(info)
{
    // The minimum matters because resize also lengthens: a 5-character name stays at 5 instead of
    // being padded with null characters to 32, and a 40-character name is cut to 32. Only the
    // message's own copy changes.
    m_info.locationName.resize(std::min(m_info.locationName.size(), kMaxLocationName));
    SetValid(true);
}

void BindPlayerMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_info.action, 8);
    m_stream.WriteString(m_info.locationName);
    m_stream.WriteFlag(m_info.bound);
    m_stream.WriteFlag(m_info.notify);
    // Two bits hold the four bind kinds 0 to 3. Unpack reads them unsigned so that 2 and 3 do not
    // turn negative.
    m_stream.WriteSigned(m_info.bindType, 2);
    m_stream.WriteU32(m_info.dataA);
    m_stream.WriteU32(m_info.dataB);
    m_stream.WritePosition(m_info.position);
}

void BindPlayerMessage::Unpack()
{
    if (!BeginUnpack(PPT_BINDPLAYER))
        return;
    m_info.action = m_stream.ReadU8();
    // Cleared first so that a read that stores nothing leaves an empty name and not the one from
    // an earlier message.
    m_info.locationName.clear();
    m_stream.ReadStringLimited(m_info.locationName, kMaxLocationName);
    m_info.bound = m_stream.ReadFlag();
    m_info.notify = m_stream.ReadFlag();
    m_info.bindType = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_info.dataA = m_stream.ReadU32();
    m_info.dataB = m_stream.ReadU32();
    m_info.position = m_stream.ReadPosition();
}
