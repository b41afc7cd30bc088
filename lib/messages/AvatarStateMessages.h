// The state of a player's avatar and of the vehicle it drives: armour, death and release, vehicle timers,
// stasis, training zones and the report of a vehicle on forbidden ground; with the training-zone helpers.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 60: an avatar changed its armour (3 bits) and the armour's weapon loadout (3 bits).
class ArmorChangedMessage : public GameMessage {
public:
    ArmorChangedMessage();
    ArmorChangedMessage(uint16_t guid, int32_t armor, int32_t weaponLoadout);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetArmor() const { return m_armor; }
    int32_t GetWeaponLoadout() const { return m_weaponLoadout; }

    // "lite", "med", "hev", "sth", "def" (5); values without a name are "Unknown (n)".
    static std::string ArmorName(int32_t armor);
    // "non", "per", "veh", "air"; others "Unknown (n)".
    static std::string LoadoutName(int32_t loadout);

private:
    uint16_t m_guid = 0;
    int32_t m_armor = 0;
    int32_t m_weaponLoadout = 0;
};

// Type 173: the player's avatar died (1), may choose where to respawn (2), waits to respawn (3) or lives (0).
class AvatarDeadStateMessage : public GameMessage {
public:
    enum State : int32_t { kAlive = 0, kDead = 1, kRespawnSelection = 2, kRespawnWait = 3 };

    AvatarDeadStateMessage();
    AvatarDeadStateMessage(int32_t state, uint32_t timerTotal, uint32_t timerRemaining,
                           const MessageVector& position, int32_t mapValue);

    void Pack() override;
    void Unpack() override;

    int32_t GetState() const { return m_state; }
    uint32_t GetTimerTotal() const { return m_timerTotal; }
    uint32_t GetTimerRemaining() const { return m_timerRemaining; }
    const MessageVector& GetPosition() const { return m_position; }
    int32_t GetMapValue() const { return m_mapValue; }

private:
    int32_t m_state = 0;
    uint32_t m_timerTotal = 0;
    uint32_t m_timerRemaining = 0;
    MessageVector m_position;
    int32_t m_mapValue = -1;
};

// Type 86: the seconds before the avatar may take another vehicle of a class.
class AvatarVehicleTimerMessage : public GameMessage {
public:
    // The receiver keeps at most this many characters of the class name.
    static constexpr size_t kMaxVehicleChars = 255;

    AvatarVehicleTimerMessage();
    AvatarVehicleTimerMessage(const MessageObject* avatar, InternedName vehicle, uint32_t time);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    InternedName GetVehicle() const { return m_vehicle; }
    uint32_t GetTime() const { return m_time; }

private:
    uint16_t m_guid = 0;
    InternedName m_vehicle{"null"};
    uint32_t m_time = 0;
};

// Type 138: holds the player's avatar in place or lets it go.
class PlayerStasisMessage : public GameMessage {
public:
    // Type 138 and valid.
    PlayerStasisMessage();
    PlayerStasisMessage(uint16_t guid, bool inStasis);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    bool GetInStasis() const { return m_inStasis; }

private:
    uint16_t m_guid = 0;
    bool m_inStasis = false;
};

// Type 117: puts an avatar into a training zone (1 to 3), takes it out (0), or expels it for its rank (4).
class TrainingZoneMessage : public GameMessage {
public:
    enum ZoneType : int32_t {
        kNormal = 0,
        kShootingRange = 1,
        kDrivingRange = 2,
        kCombatRange = 3,
        kExpelledForRank = 4,
    };

    TrainingZoneMessage();
    TrainingZoneMessage(uint16_t guid, int32_t zoneType);

    // The generic dump and a line naming the zone type.
    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetZoneType() const { return m_zoneType; }
    uint16_t GetGuid() const { return m_guid; }

private:
    int32_t m_zoneType = 0;
    uint16_t m_guid = 0;
};

// Type 155: the vehicle the player drives stands on ground where vehicles may not stay, or has left it.
class VehicleOnInvalidTerrainMessage : public GameMessage {
public:
    // Type 155 and valid; the sender fills the fields.
    VehicleOnInvalidTerrainMessage();

    void Set(uint16_t avatarGuid, uint16_t vehicleGuid, bool onInvalidTerrain);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    bool GetOnInvalidTerrain() const { return m_onInvalidTerrain; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_vehicleGuid = 0;
    bool m_onInvalidTerrain = false;
};

// Training-zone helpers over constant tables for zone types 0 to 3; other types give "Unknown (n)".
// "normal", "tzsh", "tzdr", "tzco".
std::string TrainingZoneCode(int32_t zoneType);
// "Not A Training Zone", then the string-map keys "@VRShooting", "@VRDriving", "@VRCombat".
std::string TrainingZoneDisplayName(int32_t zoneType);
// "map67", "map14", "map15", "map16".
std::string TrainingZoneMapName(int32_t zoneType);
// True when the (non-empty) text occurs within the map name of one of the training zones 1 to 3.
bool IsTrainingMapName(std::string_view text);
// The top 16 bits of a character's zone id, and whether any of them is set.
inline uint32_t ZoneIdHighWord(uint32_t zoneId)
{
    return zoneId >> 16;
}
inline bool ZoneIdHasHighWord(uint32_t zoneId)
{
    return (zoneId & 0xFFFF0000u) != 0;
}
