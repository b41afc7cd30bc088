// The weapon messages: a shot fired, a dry fire or a jam, a delayed shot, fire state and fire mode changes,
// the grenade state, and another player's projectile launch.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>

// The launch kind (0 to 3) of a thrown projectile: the only kind whose velocity travels.
constexpr uint32_t kLaunchKindThrown = 3;

// Type 50: a weapon fired a projectile.
class WeaponFireMessage : public GameMessage {
public:
    // Weapons of this object kind throw their projectiles.
    static constexpr int kThrowingWeaponKind = 37;

    WeaponFireMessage();
    // Copies the projectile's position, orientation and velocity, computes its reach from its definition
    // and picks the launch kind from the weapon and the definition.
    WeaponFireMessage(uint32_t timeStamp, const MessageObject& weapon, const MessageProjectile& projectile);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    uint16_t GetProjectileGuid() const { return m_projectileGuid; }
    const MessageVector& GetProjectilePosition() const { return m_projectilePosition; }
    const MessageAngles& GetProjectileOrientation() const { return m_projectileOrientation; }
    uint16_t GetProjectileReach() const { return m_projectileReach; }
    uint32_t GetLaunchKind() const { return m_launchKind; }
    // The zero vector unless the launch kind is kLaunchKindThrown.
    const MessageVector& GetProjectileVelocity() const { return m_projectileVelocity; }

    // 3 (thrown) from a throwing weapon; otherwise 2 when bit 7 of the definition's word 32 is set; otherwise
    // 1 when its word 5 is not 0; otherwise 0.
    static uint32_t ChooseLaunchKind(const MessageObject& weapon, const MessageProjectile& projectile);

private:
    uint32_t m_timeStamp = 0;
    uint16_t m_weaponGuid = 0;
    uint16_t m_projectileGuid = 0;
    MessageVector m_projectilePosition;
    MessageAngles m_projectileOrientation{};
    uint16_t m_projectileReach = 0;
    uint32_t m_launchKind = 0;
    MessageVector m_projectileVelocity;
};

// Types 81 and 103: the trigger was pulled on an empty weapon, or the weapon jammed. One layout, one guid.
class WeaponGuidMessage : public GameMessage {
public:
    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetWeaponGuid() const { return m_weaponGuid; }

protected:
    explicit WeaponGuidMessage(int ownType);
    WeaponGuidMessage(int ownType, uint16_t weaponGuid);

private:
    int m_ownType;
    uint16_t m_weaponGuid = 0;
};

class WeaponDryFireMessage : public WeaponGuidMessage {
public:
    WeaponDryFireMessage();
    explicit WeaponDryFireMessage(const MessageObject& weapon);
};

class WeaponJammedMessage : public WeaponGuidMessage {
public:
    WeaponJammedMessage();
    explicit WeaponJammedMessage(const MessageObject& weapon);
};

// Type 136: a weapon began a delayed (charged) shot.
class WeaponDelayFireMessage : public GameMessage {
public:
    WeaponDelayFireMessage();
    WeaponDelayFireMessage(uint32_t timeStamp, const MessageObject& weapon);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetWeaponGuid() const { return m_weaponGuid; }

private:
    uint32_t m_timeStamp = 0;
    uint16_t m_weaponGuid = 0;
};

// Type 55: a weapon started or stopped firing.
class ChangeFireStateMessage : public GameMessage {
public:
    ChangeFireStateMessage();
    // The weapon's guid and bit 0 of its state flags.
    explicit ChangeFireStateMessage(const MessageObject& weapon);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    bool GetFireMode() const { return m_fireMode; }

private:
    uint16_t m_weaponGuid = 0;
    bool m_fireMode = false;
};

// Type 68: a weapon switched fire mode.
class ChangeFireModeMessage : public GameMessage {
public:
    ChangeFireModeMessage();
    ChangeFireModeMessage(uint16_t guid, int32_t mode);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetMode() const { return m_mode; }

private:
    uint16_t m_guid = 0;
    int32_t m_mode = 0;
};

// Type 169: an avatar's grenade state. All 32 bits of State are written, but the reader takes only the
// first 8 (the value's low byte) and reads no further.
class AvatarGrenadeStateMessage : public GameMessage {
public:
    AvatarGrenadeStateMessage();
    AvatarGrenadeStateMessage(uint16_t guid, uint32_t state);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    uint32_t GetState() const { return m_state; }

private:
    uint16_t m_guid = 0;
    uint32_t m_state = 0;
};

// Type 162: another player's weapon launched a projectile that the client shows.
class ProjectileLaunchMessage : public GameMessage {
public:
    // The type has an id but no type name.
    static constexpr int kType = 162;

    ProjectileLaunchMessage();
    ProjectileLaunchMessage(uint16_t weaponGuid, const MessageVector& position,
                            const MessageAngles& orientation, uint32_t launchKind,
                            const MessageVector& velocity);

    void Pack() override;
    void Unpack() override;

    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageAngles& GetOrientation() const { return m_orientation; }
    uint32_t GetLaunchKind() const { return m_launchKind; }
    // The zero vector unless the launch kind is kLaunchKindThrown.
    const MessageVector& GetVelocity() const { return m_velocity; }

private:
    uint16_t m_weaponGuid = 0;
    MessageVector m_position;
    MessageAngles m_orientation{};
    uint32_t m_launchKind = 0;
    MessageVector m_velocity;
};
