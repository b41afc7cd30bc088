// The messages around death and respawn and the use of deployable vehicles and medical terminals: spawn
// requests, avatar release, drop-pod launches, bind notices, deploy requests and terminal use.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 72: the dead player asks to respawn with a chosen option.
class SpawnRequestMessage : public GameMessage {
public:
    SpawnRequestMessage();
    SpawnRequestMessage(uint16_t guid, int32_t spawnOption, uint16_t spawnGuid = 0);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetSpawnOption() const { return m_spawnOption; }
    uint16_t GetSpawnGuid() const { return m_spawnGuid; }

private:
    uint16_t m_guid = 0;
    int32_t m_spawnOption = 0;
    uint16_t m_spawnGuid = 0;
};

// Type 73: a deployable vehicle changes its deploy state.
class DeployRequestMessage : public GameMessage {
public:
    DeployRequestMessage();
    DeployRequestMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t argument = 0, int32_t state = 4);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    int32_t GetState() const { return m_state; }
    int32_t GetArgument() const { return m_argument; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_vehicleGuid = 0;
    int32_t m_state = 4;
    int32_t m_argument = 0;
};

// Type 82: the player launches a drop pod towards a point of a zone. The target point's two values travel as
// their 32 bits, whatever the overhead map keeps in them.
class DropPodLaunchMessage : public GameMessage {
public:
    static constexpr size_t kMaxZoneName = 32;

    DropPodLaunchMessage();
    // The zone name is cut to kMaxZoneName characters; Variant stays -1.
    DropPodLaunchMessage(uint16_t avatarGuid, std::string_view zoneName, uint32_t targetX, uint32_t targetY);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    const std::string& GetZoneName() const { return m_zoneName; }
    uint32_t GetTargetX() const { return m_targetX; }
    uint32_t GetTargetY() const { return m_targetY; }
    int32_t GetVariant() const { return m_variant; }

private:
    uint16_t m_avatarGuid = 0;
    std::string m_zoneName;
    uint32_t m_targetX = 0;
    uint32_t m_targetY = 0;
    int32_t m_variant = -1;
};

// Type 172: the player releases his dead avatar.
class ReleaseAvatarRequestMessage : public GameMessage {
public:
    ReleaseAvatarRequestMessage();
    explicit ReleaseAvatarRequestMessage(uint16_t avatarGuid);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }

private:
    uint16_t m_avatarGuid = 0;
};

// Type 147: use of a medical terminal.
class MedicalTerminalUseMessage : public GameMessage {
public:
    MedicalTerminalUseMessage();
    MedicalTerminalUseMessage(uint16_t avatarGuid, uint16_t terminalGuid, bool active = false);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetTerminalGuid() const { return m_terminalGuid; }
    bool GetActive() const { return m_active; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_terminalGuid = 0;
    bool m_active = false;
};

// The fields of a bind notice.
struct BindPlayerInfo {
    // 1 bound, 2 unbound, 3 full, 4 kicked, 5 available, 6 unavailable.
    int32_t action = 0;
    std::string locationName;
    bool bound = false;
    bool notify = false;
    // Which of the four bind kinds (1: a mobile spawn vehicle; the others: facilities).
    int32_t bindType = 0;
    uint32_t dataA = 0;
    uint32_t dataB = 0;
    MessageVector position;
};

// Type 22: the state of one of the player's bind locations; received only.
class BindPlayerMessage : public GameMessage {
public:
    static constexpr size_t kMaxLocationName = 32;

    BindPlayerMessage();
    // The location name is cut to kMaxLocationName characters.
    explicit BindPlayerMessage(const BindPlayerInfo& info);

    void Pack() override;
    void Unpack() override;

    const BindPlayerInfo& GetInfo() const { return m_info; }

private:
    BindPlayerInfo m_info;
};
