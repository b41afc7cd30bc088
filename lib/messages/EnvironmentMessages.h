// The messages about things that happen around the player: positional sounds, environmental damage, the
// server overriding the player's vehicle, link-dead driver warnings and first-time avatar events.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

// Type 108: a sound to play at a place in the world.
class TriggerSoundMessage : public GameMessage {
public:
    TriggerSoundMessage();
    TriggerSoundMessage(int32_t sound, const MessageVector& position, uint32_t range, float volume);

    // The sound-name table's row, or null for a value past its five rows (the field carries 0 to 7).
    static const InternedName* FindSoundName(int64_t sound);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetSound() const { return m_sound; }
    const MessageVector& GetPosition() const { return m_position; }
    uint32_t GetRange() const { return m_range; }
    float GetVolume() const { return m_volume; }

private:
    int32_t m_sound = 0;
    MessageVector m_position;
    uint32_t m_range = 0;
    float m_volume = 0.0f;
};

// Type 116: an object takes damage from lava or water.
class TriggerEnvironmentalDamageMessage : public GameMessage {
public:
    TriggerEnvironmentalDamageMessage();
    TriggerEnvironmentalDamageMessage(int32_t environmentType, uint16_t guid, uint32_t damageAmount);

    // The environment-name table's row ("lava_damage", "water_damage"), or null past it.
    static const InternedName* FindEnvironmentName(int64_t environmentType);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetEnvironmentType() const { return m_environmentType; }
    uint16_t GetGuid() const { return m_guid; }
    uint32_t GetDamageAmount() const { return m_damageAmount; }

private:
    int32_t m_environmentType = 0;
    uint16_t m_guid = 0;
    uint32_t m_damageAmount = 0;
};

// Type 76: the server overrides the speed and the turning of the player's vehicle.
class VehicleOverrideMessage : public GameMessage {
public:
    // The largest speed magnitude SetSpeed keeps.
    static constexpr int32_t kMaxSpeed = 256;

    VehicleOverrideMessage();

    // A negative speed sets Speed Negative and is negated; the magnitude is cut to kMaxSpeed. Touches
    // neither Has Speed nor the packed form.
    void SetSpeed(int32_t speed);
    void SetHasSpeed(bool hasSpeed) { m_hasSpeed = hasSpeed; }
    void SetTurn(float turn) { m_turn = turn; }
    void SetHasTurn(bool hasTurn) { m_hasTurn = hasTurn; }

    void Pack() override;
    void Unpack() override;

    int32_t GetSpeed() const { return m_speed; }
    bool GetHasSpeed() const { return m_hasSpeed; }
    float GetTurn() const { return m_turn; }
    bool GetHasTurn() const { return m_hasTurn; }
    bool GetSpeedNegative() const { return m_speedNegative; }

private:
    int32_t m_speed = 0;
    bool m_hasSpeed = false;
    float m_turn = 0.0f;
    bool m_hasTurn = false;
    bool m_speedNegative = false;
};

// Type 104: a warning about the link-dead driver of a vehicle.
class LinkDeadAwarenessMessage : public GameMessage {
public:
    LinkDeadAwarenessMessage();
    LinkDeadAwarenessMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t event);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    int32_t GetEvent() const { return m_event; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_vehicleGuid = 0;
    int32_t m_event = 0;
};

// Type 106: events that happened to an avatar for the first time.
class AvatarFirstTimeEventMessage : public GameMessage {
public:
    // The reader keeps at most this many characters of each name.
    static constexpr size_t kMaxEventName = 255;

    AvatarFirstTimeEventMessage();
    AvatarFirstTimeEventMessage(uint16_t avatarGuid, InternedName event, uint16_t subject);
    AvatarFirstTimeEventMessage(uint16_t avatarGuid, const std::vector<InternedName>& events,
                                uint16_t subject);

    void Dump(std::string& text) override;
    void Pack() override;
    // Appends the names while reading: a count announcing more names than the bytes hold stops with
    // BitStream::EBufferUnderflow after the names read so far.
    void Unpack() override;

    const std::vector<InternedName>& GetEvents() const { return m_events; }
    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetSubject() const { return m_subject; }

private:
    std::vector<InternedName> m_events;
    uint16_t m_avatarGuid = 0;
    uint16_t m_subject = 0;
};
