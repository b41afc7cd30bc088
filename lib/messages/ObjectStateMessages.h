// The object state messages: where avatars, vehicles and child objects are and how they move, a generic
// state value and the jump state.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <array>
#include <cstdint>
#include <string>

// Type 8: an avatar's state. The client sends its own avatar's; others' arrive from the server.
class PlayerStateMessage : public GameMessage {
public:
    struct State {
        uint16_t guid = 0;
        MessageVector position;
        MessageVector velocity;
        int32_t heading = 0;
        int32_t look1 = 0;
        int32_t look2 = 0;
        uint32_t timeStamp = 0;
        bool crouched = false;
        bool jumping = false;
        bool jumpThrusting = false;
        // 0 for no path; the low 7 bits travel.
        int32_t pathNum = 0;
        bool cloaking = false;
        uint8_t cloakValue = 0;
    };

    PlayerStateMessage();
    explicit PlayerStateMessage(const State& state);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const State& GetState() const { return m_state; }

private:
    State m_state;
};

// Type 27: a vehicle's state. The client sends the one it drives; others' arrive from the server.
class VehicleStateMessage : public GameMessage {
public:
    struct State {
        uint16_t guid = 0;
        // A 3-bit id the sender carries along.
        uint8_t agreementId = 0;
        MessageVector position;
        MessageAngles orientation{};
        MessageVector velocity;
        // 0 for none; the low 5 bits travel.
        int32_t flightStatus = 0;
        // The low 7 bits travel.
        int32_t pathNumber = 0;
        // Over [-1, 1], sent in 31 steps.
        float turn = 0.0f;
        bool brakes = false;
        bool cloaking = false;
        uint8_t cloakValue = 0;
    };

    VehicleStateMessage();
    explicit VehicleStateMessage(const State& state);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const State& GetState() const { return m_state; }

    // Damage flags 0 to 3 from bits 0 to 3 of a mask; any set bit sets Has Damage Info.
    void SetDamageBits(uint32_t mask);
    uint32_t GetDamageBits() const;
    bool HasDamageInfo() const { return m_hasDamageInfo; }
    // Resets the stream, Has Damage Info and the damage flags.
    void Clear();

    // The 5-bit turn code: floor((turn + 1) x 15), limited to 0..30, and the value it reads back as.
    static uint32_t TurnCode(float turn);
    static float TurnFromCode(uint32_t code);

private:
    State m_state;
    bool m_hasDamageInfo = false;
    std::array<bool, 4> m_damage{};
};

// Type 29: the aim of an object mounted on another, such as a turret or a held item.
class ChildObjectStateMessage : public GameMessage {
public:
    ChildObjectStateMessage();
    ChildObjectStateMessage(uint16_t guid, int32_t orientation1, int32_t orientation2);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetOrientation1() const { return m_orientation1; }
    int32_t GetOrientation2() const { return m_orientation2; }

private:
    uint16_t m_guid = 0;
    int32_t m_orientation1 = 0;
    int32_t m_orientation2 = 0;
};

// Type 28: a 32-bit state value of an object, from the server.
class GenericObjectStateMessage : public GameMessage {
public:
    GenericObjectStateMessage();
    GenericObjectStateMessage(uint16_t guid, uint32_t state);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    uint32_t GetState() const { return m_state; }

private:
    uint16_t m_guid = 0;
    uint32_t m_state = 0;
};

// Type 51: the client's avatar set or cleared its jump state.
class AvatarJumpMessage : public GameMessage {
public:
    AvatarJumpMessage();
    explicit AvatarJumpMessage(bool jumpState);

    void Pack() override;
    void Unpack() override;

    bool GetJumpState() const { return m_jumpState; }

private:
    bool m_jumpState = false;
};
