// The vehicle and building mount messages.
#include "messages/MountMessages.h"

// ---- MountVehicleMessage

MountVehicleMessage::MountVehicleMessage() = default;

// The constructor for sending: it sets the type and marks the message valid at once, since every
// field is given. A default-constructed message, as the factory creates it, gets its fields from
// Unpack instead.
MountVehicleMessage::MountVehicleMessage(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat)
    : GameMessage(PPT_MOUNTVEHICLE), m_mountingGuid(mountingGuid), m_vehicleGuid(vehicleGuid), m_seat(seat)
{
    SetValid(true);
}

// The order of the writes is the wire layout and has to match Unpack. Both guids are written
// alike, so swapping them on one side only would exchange the mounting object and the vehicle
// without any error.
void MountVehicleMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_mountingGuid);
    m_stream.WriteGuid(m_vehicleGuid);
    m_stream.WriteU8(m_seat);
}

void MountVehicleMessage::Unpack()
{
    // When BeginUnpack fails, the fields keep the values they had, so they say nothing about the
    // received data.
    if (!BeginUnpack(PPT_MOUNTVEHICLE))
        return;
    m_mountingGuid = m_stream.ReadGuid();
    m_vehicleGuid = m_stream.ReadGuid();
    m_seat = m_stream.ReadU8();
}

// ---- DismountVehicleMessage

DismountVehicleMessage::DismountVehicleMessage() = default;

DismountVehicleMessage::DismountVehicleMessage(uint16_t guid, int32_t bail, int32_t kick)
    : GameMessage(PPT_DISMOUNTVEHICLE), m_guid(guid), m_bail(bail), m_kick(kick)
{
    SetValid(true);
}

void DismountVehicleMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Bail goes before kick. The two flags look the same on the wire, so only their position tells
    // them apart.
    m_stream.WriteFlagValue(m_bail);
    m_stream.WriteFlagValue(m_kick);
}

void DismountVehicleMessage::Unpack()
{
    if (!BeginUnpack(PPT_DISMOUNTVEHICLE))
        return;
    m_guid = m_stream.ReadGuid();
    // A received flag is stored as exactly 0 or 1, so a sender's other non-zero value, such as 2,
    // does not come back as 2.
    m_bail = m_stream.ReadFlag() ? 1 : 0;
    m_kick = m_stream.ReadFlag() ? 1 : 0;
}

// ---- MountVehicleCargoMessage

MountVehicleCargoMessage::MountVehicleCargoMessage() = default;

// Three neighbouring parameters have the same type, so the compiler accepts them in any order:
// avatar first, then the cargo vehicle, then its carrier.
MountVehicleCargoMessage::MountVehicleCargoMessage(uint16_t avatarGuid, uint16_t cargoGuid,
                                                   uint16_t carrierGuid, uint8_t mountPoint)
    : GameMessage(PPT_MOUNTVEHICLE_CARGO), m_avatarGuid(avatarGuid), m_cargoGuid(cargoGuid),
      m_carrierGuid(carrierGuid), m_mountPoint(mountPoint)
{
    SetValid(true);
}

void MountVehicleCargoMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_cargoGuid);
    m_stream.WriteGuid(m_carrierGuid);
    m_stream.WriteU8(m_mountPoint);
}

void MountVehicleCargoMessage::Unpack()
{
    if (!BeginUnpack(PPT_MOUNTVEHICLE_CARGO))
        return;
    // Same order as in Pack: avatar, cargo, carrier, then the mount point as one byte.
    m_avatarGuid = m_stream.ReadGuid();
    m_cargoGuid = m_stream.ReadGuid();
    m_carrierGuid = m_stream.ReadGuid();
    m_mountPoint = m_stream.ReadU8();
}

// ---- DismountVehicleCargoMessage

DismountVehicleCargoMessage::DismountVehicleCargoMessage() = default;

DismountVehicleCargoMessage::DismountVehicleCargoMessage(uint16_t avatarGuid, uint16_t cargoGuid,
                                                         int32_t bail, int32_t extraFlag, int32_t kick)
    : GameMessage(PPT_DISMOUNTVEHICLE_CARGO), m_avatarGuid(avatarGuid), m_cargoGuid(cargoGuid), m_bail(bail),
      m_extraFlag(extraFlag), m_kick(kick)
{
    SetValid(true);
}

void DismountVehicleCargoMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_cargoGuid);
    m_stream.WriteFlagValue(m_bail);
    // This flag sits between bail and kick, so kick is the third flag here but the second in
    // DismountVehicleMessage; the two layouts are not interchangeable.
    m_stream.WriteFlagValue(m_extraFlag);
    m_stream.WriteFlagValue(m_kick);
}

void DismountVehicleCargoMessage::Unpack()
{
    if (!BeginUnpack(PPT_DISMOUNTVEHICLE_CARGO))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_cargoGuid = m_stream.ReadGuid();
    m_bail = m_stream.ReadFlag() ? 1 : 0;
    m_extraFlag = m_stream.ReadFlag() ? 1 : 0;
    m_kick = m_stream.ReadFlag() ? 1 : 0;
}

// ---- DismountBuildingMessage

DismountBuildingMessage::DismountBuildingMessage() = default;

DismountBuildingMessage::DismountBuildingMessage(uint16_t avatarGuid, uint16_t buildingGuid)
    : GameMessage(PPT_DISMOUNTBUILDING), m_avatarGuid(avatarGuid), m_buildingGuid(buildingGuid)
{
    SetValid(true);
}

// Two guids and nothing more: unlike the vehicle dismounts, this message carries no bail or kick
// flag.
void DismountBuildingMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_buildingGuid);
}

void DismountBuildingMessage::Unpack()
{
    if (!BeginUnpack(PPT_DISMOUNTBUILDING))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_buildingGuid = m_stream.ReadGuid();
}

// ---- MountBuildingMessage

MountBuildingMessage::MountBuildingMessage() = default;

// The table lists this type as Logged, so the client does not send it in play. The mount point is
// 8 bits wide, which limits it to 0 to 255.
MountBuildingMessage::MountBuildingMessage(uint16_t mountingGuid, uint16_t buildingGuid, uint8_t mountPoint)
    : GameMessage(PPT_MOUNTBUILDING), m_mountingGuid(mountingGuid), m_buildingGuid(buildingGuid),
      m_mountPoint(mountPoint)
{
    SetValid(true);
}

void MountBuildingMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_mountingGuid);
    m_stream.WriteGuid(m_buildingGuid);
    m_stream.WriteU8(m_mountPoint);
}

void MountBuildingMessage::Unpack()
{
    if (!BeginUnpack(PPT_MOUNTBUILDING))
        return;
    // The same field layout as MountVehicleMessage, guid, guid, byte; only the type passed to
    // BeginUnpack distinguishes the two.
    m_mountingGuid = m_stream.ReadGuid();
    m_buildingGuid = m_stream.ReadGuid();
    m_mountPoint = m_stream.ReadU8();
}
