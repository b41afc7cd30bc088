// The vehicle and building mount messages: taking and leaving a seat, loading and releasing cargo, and
// leaving or mounting a building.
#pragma once

#include "messages/GameMessage.h"

#include <cstdint>

// Flags of these messages are kept as the values the callers give; only a value of exactly 1 travels as 1.

// Type 14: an avatar takes a seat in a vehicle.
class MountVehicleMessage : public GameMessage {
public:
    MountVehicleMessage();
    MountVehicleMessage(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat);

    void Pack() override;
    void Unpack() override;

    uint16_t GetMountingGuid() const { return m_mountingGuid; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    uint8_t GetSeat() const { return m_seat; }

private:
    uint16_t m_mountingGuid = 0;
    uint16_t m_vehicleGuid = 0;
    uint8_t m_seat = 0;
};

// Type 15: an avatar leaves its seat, bails out, or is removed by the vehicle's owner.
class DismountVehicleMessage : public GameMessage {
public:
    DismountVehicleMessage();
    DismountVehicleMessage(uint16_t guid, int32_t bail, int32_t kick);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    bool GetBail() const { return m_bail == 1; }
    bool GetKick() const { return m_kick == 1; }

private:
    uint16_t m_guid = 0;
    int32_t m_bail = 0;
    int32_t m_kick = 0;
};

// Type 62: a vehicle is loaded onto a carrier's mount point.
class MountVehicleCargoMessage : public GameMessage {
public:
    MountVehicleCargoMessage();
    MountVehicleCargoMessage(uint16_t avatarGuid, uint16_t cargoGuid, uint16_t carrierGuid,
                             uint8_t mountPoint);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetCargoGuid() const { return m_cargoGuid; }
    uint16_t GetCarrierGuid() const { return m_carrierGuid; }
    uint8_t GetMountPoint() const { return m_mountPoint; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_cargoGuid = 0;
    uint16_t m_carrierGuid = 0;
    uint8_t m_mountPoint = 0;
};

// Type 63: a carried vehicle is released, bails, or is ejected by the carrier's owner (avatar guid 0).
class DismountVehicleCargoMessage : public GameMessage {
public:
    DismountVehicleCargoMessage();
    DismountVehicleCargoMessage(uint16_t avatarGuid, uint16_t cargoGuid, int32_t bail, int32_t extraFlag,
                                int32_t kick);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetCargoGuid() const { return m_cargoGuid; }
    bool GetBail() const { return m_bail == 1; }
    bool GetExtraFlag() const { return m_extraFlag == 1; }
    bool GetKick() const { return m_kick == 1; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_cargoGuid = 0;
    int32_t m_bail = 0;
    int32_t m_extraFlag = 0;
    int32_t m_kick = 0;
};

// Type 124: the player leaves a building.
class DismountBuildingMessage : public GameMessage {
public:
    DismountBuildingMessage();
    DismountBuildingMessage(uint16_t avatarGuid, uint16_t buildingGuid);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetBuildingGuid() const { return m_buildingGuid; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_buildingGuid = 0;
};

// Type 125: an avatar mounts a building at a mount point. The client never builds one; it is only logged.
class MountBuildingMessage : public GameMessage {
public:
    MountBuildingMessage();
    MountBuildingMessage(uint16_t mountingGuid, uint16_t buildingGuid, uint8_t mountPoint);

    void Pack() override;
    void Unpack() override;

    uint16_t GetMountingGuid() const { return m_mountingGuid; }
    uint16_t GetBuildingGuid() const { return m_buildingGuid; }
    uint8_t GetMountPoint() const { return m_mountPoint; }

private:
    uint16_t m_mountingGuid = 0;
    uint16_t m_buildingGuid = 0;
    uint8_t m_mountPoint = 0;
};
