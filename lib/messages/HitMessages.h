// The hit messages: a direct hit, a splash hit with the objects inside the splash, and the notice that names
// the source and the target of a hit on an avatar.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <vector>

// Type 9: a projectile of the client hit something.
class HitMessage : public GameMessage {
public:
    HitMessage();
    // target may be null: then only the time stamp and the weapon travel.
    HitMessage(uint32_t timeStamp, const MessageObject* target, const MessageObject& weapon,
               const MessageVector& weaponPosition, const MessageVector& hitLocation);

    void Dump(std::string& text) override;
    void Pack() override;
    // Valid only when the type matches, a target was named and no coordinate is below 0.
    void Unpack() override;

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }
    const MessageVector& GetWeaponPosition() const { return m_weaponPosition; }
    const MessageVector& GetHitLocation() const { return m_hitLocation; }

private:
    uint32_t m_timeStamp = 0;
    uint16_t m_weaponGuid = 0;
    uint16_t m_targetGuid = 0;
    MessageVector m_weaponPosition;
    MessageVector m_hitLocation;
};

// Type 10: the source and the target of a hit on an avatar.
class HitNoticeMessage : public GameMessage {
public:
    // The type has an id but no type name.
    static constexpr int kType = 10;

    HitNoticeMessage();
    HitNoticeMessage(uint16_t sourceGuid, uint16_t targetGuid);

    void Pack() override;
    void Unpack() override;

    uint16_t GetSourceGuid() const { return m_sourceGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }

private:
    uint16_t m_sourceGuid = 0;
    uint16_t m_targetGuid = 0;
};

// Type 97: a projectile of the client exploded with a splash. Only the entries with a Value travel, and
// Count says how many do. The client reads the fields up to Count and leaves the entries unread.
class SplashHitMessage : public GameMessage {
public:
    SplashHitMessage();
    // directTarget may be null. The projectile's splash list gives the entries.
    SplashHitMessage(uint32_t timeStamp, const MessageObject* directTarget,
                     const MessageProjectile& projectile, const MessageVector& hitLocation);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    const MessageVector& GetHitLocation() const { return m_hitLocation; }
    uint16_t GetDirectTargetGuid() const { return m_directTargetGuid; }
    uint32_t GetCount() const { return m_count; }
    // The entries to send: those of the splash list whose Value is not 0.
    const std::vector<SplashEntry>& GetEntries() const { return m_entries; }

private:
    uint32_t m_timeStamp = 0;
    uint16_t m_weaponGuid = 0;
    MessageVector m_hitLocation;
    uint16_t m_directTargetGuid = 0;
    uint32_t m_count = 0;
    std::vector<SplashEntry> m_entries;
};
