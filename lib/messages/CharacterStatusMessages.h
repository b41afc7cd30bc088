// The world server's messages about the player's characters and condition: character list entries, damage
// taken, oxygen supply and statistics updates.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <array>
#include <cstdint>
#include <string>

// Type 20: one entry of the account's character list on the selected world.
class CharacterInfoMessage : public GameMessage {
public:
    CharacterInfoMessage();
    // Guid comes from the avatar object, 0 when there is none.
    CharacterInfoMessage(uint32_t worldId, uint32_t zoneId, uint32_t characterId, const MessageObject* avatar,
                         bool deleted);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    bool GetDeleted() const { return m_deleted; }
    uint16_t GetGuid() const { return m_guid; }
    uint32_t GetWorldId() const { return m_worldId; }
    uint32_t GetZoneId() const { return m_zoneId; }
    uint32_t GetCharacterId() const { return m_characterId; }

private:
    bool m_deleted = false;
    uint16_t m_guid = 0;
    uint32_t m_worldId = 0;
    uint32_t m_zoneId = 0;
    uint32_t m_characterId = 0;
};

// Type 19: the account has no character on the selected world. Value is not interpreted.
class CharacterNoRecordMessage : public GameMessage {
public:
    CharacterNoRecordMessage();
    explicit CharacterNoRecordMessage(uint32_t value);

    void Pack() override;
    void Unpack() override;

    uint32_t GetValue() const { return m_value; }

private:
    uint32_t m_value = 0;
};

// Type 11: damage dealt to an object, for the damage indicator. The amount travels in 8 bits.
class DamageMessage : public GameMessage {
public:
    DamageMessage();
    DamageMessage(uint16_t targetGuid, int32_t amount, uint16_t sourceGuid, bool hideDirection);

    void Pack() override;
    void Unpack() override;

    uint16_t GetTargetGuid() const { return m_targetGuid; }
    int32_t GetAmount() const { return m_amount; }
    uint16_t GetSourceGuid() const { return m_sourceGuid; }
    bool GetHideDirection() const { return m_hideDirection; }

private:
    uint16_t m_targetGuid = 0;
    int32_t m_amount = 0;
    uint16_t m_sourceGuid = 0;
    bool m_hideDirection = false;
};

// Type 166: damage to the player from a place; a position whose x is 0 has no direction.
class DamageWithPositionMessage : public GameMessage {
public:
    DamageWithPositionMessage();
    DamageWithPositionMessage(int32_t amount, const MessageVector& sourcePosition);

    void Pack() override;
    void Unpack() override;

    int32_t GetAmount() const { return m_amount; }
    const MessageVector& GetSourcePosition() const { return m_sourcePosition; }
    // The damage indicator points at the source only when the position's x is set.
    bool HasDirection() const { return m_sourcePosition.x != 0.0f; }

private:
    int32_t m_amount = 0;
    MessageVector m_sourcePosition;
};

// Type 120: the oxygen supply of an avatar and, optionally, of its vehicle, as fractions of the full supply.
class OxygenStateMessage : public GameMessage {
public:
    OxygenStateMessage();
    OxygenStateMessage(uint16_t avatarGuid, float avatarOxygen, bool avatarFlag);
    // Adds the vehicle part (Has Vehicle set).
    void SetVehicle(uint16_t vehicleGuid, float vehicleOxygen, bool vehicleFlag);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    float GetAvatarOxygen() const { return m_avatarOxygen; }
    bool GetAvatarFlag() const { return m_avatarFlag; }
    bool GetHasVehicle() const { return m_hasVehicle; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    float GetVehicleOxygen() const { return m_vehicleOxygen; }
    bool GetVehicleFlag() const { return m_vehicleFlag; }

    // Thousandths in 11 bits: round(value x 1000) modulo 2048, read back times 0.001.
    static uint32_t EncodeOxygen(float value);
    static float DecodeOxygen(uint32_t code);

private:
    uint16_t m_avatarGuid = 0;
    float m_avatarOxygen = 1.0f;
    bool m_avatarFlag = false;
    bool m_hasVehicle = false;
    uint16_t m_vehicleGuid = 0;
    float m_vehicleOxygen = 1.0f;
    bool m_vehicleFlag = false;
};

// Type 127: sets (Action 0), raises (1) or lowers (2) one of the player's statistics, one value per empire.
class AvatarStatisticsMessage : public GameMessage {
public:
    enum Action : int32_t { kSet = 0, kIncrement = 1, kDecrement = 2 };

    AvatarStatisticsMessage();
    AvatarStatisticsMessage(int32_t action, int32_t counter, int32_t statistic,
                            const std::array<int32_t, 3>& values);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetAction() const { return m_action; }
    int32_t GetCounter() const { return m_counter; }
    int32_t GetStatistic() const { return m_statistic; }
    // tr, nc, vs.
    const std::array<int32_t, 3>& GetValues() const { return m_values; }

    // Increments and decrements carry 2-bit values, every other action 32-bit ones.
    static unsigned ValueBits(int32_t action);

private:
    int32_t m_action = 0;
    int32_t m_counter = -1;
    int32_t m_statistic = -1;
    std::array<int32_t, 3> m_values{};
};
