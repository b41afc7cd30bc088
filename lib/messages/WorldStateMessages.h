// The messages about the state of the world: the game clock, the weather, facilities, continental locks,
// empire incentives and the empire that owns an object.
#pragma once

#include "messages/GameMessage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Type 70: sets the game clock.
class TimeOfDayMessage : public GameMessage {
public:
    TimeOfDayMessage();
    TimeOfDayMessage(float time, float speed);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Seconds since midnight of the game day.
    float GetTime() const { return m_time; }
    // Game seconds per real second.
    float GetSpeed() const { return m_speed; }

private:
    float m_time = 0.0f;
    float m_speed = 0.0f;
};

struct WeatherCloud {
    uint8_t id = 0;
    float locationX = 0.0f;
    float locationY = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
};

struct WeatherStorm {
    float locationX = 0.0f;
    float locationY = 0.0f;
    uint8_t intensity = 0;
    uint8_t radius = 0;
};

// Type 150: the clouds and storms over the current continent.
class WeatherMessage : public GameMessage {
public:
    WeatherMessage();

    void AddCloud(const WeatherCloud& cloud);
    void AddStorm(const WeatherStorm& storm);

    void Dump(std::string& text) override;
    void Pack() override;
    // Reads each count and then that many records, appending as it goes: the counts never reserve memory,
    // and counts past the bytes end with BitStream::EBufferUnderflow after the records read.
    void Unpack() override;

    const std::vector<WeatherCloud>& GetClouds() const { return m_clouds; }
    const std::vector<WeatherStorm>& GetStorms() const { return m_storms; }

private:
    std::vector<WeatherCloud> m_clouds;
    std::vector<WeatherStorm> m_storms;
};

// The state of one facility.
struct BuildingInfo {
    int32_t zoneId = 0;
    int32_t mapGuid = 0;
    int32_t resourceLevelIndicator = 0;
    // Empires 0 to 2, -1 for none.
    int32_t hackEmpire = -1;
    int32_t ownership = -1;
    int32_t generatorState = 0;
    bool spawnTubesActive = true;
};

// Type 161: the state of one facility.
class BuildingInfoUpdateMessage : public GameMessage {
public:
    BuildingInfoUpdateMessage();
    explicit BuildingInfoUpdateMessage(const BuildingInfo& info);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const BuildingInfo& GetInfo() const { return m_info; }

private:
    BuildingInfo m_info;
};

// Type 168: an empire has locked a continent, or the lock is lifted.
class ContinentalLockUpdateMessage : public GameMessage {
public:
    ContinentalLockUpdateMessage();
    ContinentalLockUpdateMessage(int32_t zoneId, int32_t zoneOwner);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetZoneId() const { return m_zoneId; }
    // The locking empire, -1 for none.
    int32_t GetZoneOwner() const { return m_zoneOwner; }

private:
    int32_t m_zoneId = 0;
    int32_t m_zoneOwner = -1;
};

// Type 154: the bonuses each empire gets and each empire's share of the population, in empire order.
class EmpireIncentivesMessage : public GameMessage {
public:
    using PerEmpire = std::array<float, 3>;

    EmpireIncentivesMessage();
    EmpireIncentivesMessage(const PerEmpire& experience, const PerEmpire& hitPoints,
                            const PerEmpire& population);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const PerEmpire& GetExperienceIncentive() const { return m_experience; }
    const PerEmpire& GetHitPointsIncentive() const { return m_hitPoints; }
    const PerEmpire& GetPopulationPercent() const { return m_population; }

private:
    PerEmpire m_experience{};
    PerEmpire m_hitPoints{};
    PerEmpire m_population{};
};

// Type 35: the empire that an object belongs to.
class SetEmpireMessage : public GameMessage {
public:
    SetEmpireMessage();
    SetEmpireMessage(uint16_t guid, int32_t empire);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    // 0 to 2, -1 for none.
    int32_t GetEmpire() const { return m_empire; }

private:
    uint16_t m_guid = 0;
    int32_t m_empire = 0;
};
