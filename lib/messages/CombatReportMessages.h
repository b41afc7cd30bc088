// The client's reports of what its simulation saw: near misses, projectile flights, AI damage, detections,
// vehicle impacts and vehicle sub-states.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Type 77: a projectile passed close to a target.
class LashMessage : public GameMessage {
public:
    LashMessage();
    // source may be null (guid 0).
    LashMessage(uint32_t timeStamp, const MessageObject* source, const MessageObject& target,
                const MessageObject& projectile, const MessageVector& hitLocation);

    void Dump(std::string& text) override;
    void Pack() override;
    // Valid only when the type matches and both the source and the target are named.
    void Unpack() override;

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetSourceGuid() const { return m_sourceGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }
    uint16_t GetProjectileGuid() const { return m_projectileGuid; }
    const MessageVector& GetHitLocation() const { return m_hitLocation; }

private:
    uint32_t m_timeStamp = 0;
    uint16_t m_sourceGuid = 0;
    uint16_t m_targetGuid = 0;
    uint16_t m_projectileGuid = 0;
    MessageVector m_hitLocation;
};

// Type 61: the state of one projectile, in both directions.
class ProjectileStateMessage : public GameMessage {
public:
    ProjectileStateMessage();
    ProjectileStateMessage(uint16_t projectileGuid, const MessageVector& position,
                           const MessageVector& velocity, const MessageAngles& orientation, int32_t mode,
                           bool hit = false, uint16_t hitGuid = 0);

    // Appends nothing.
    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetProjectileGuid() const { return m_projectileGuid; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageVector& GetVelocity() const { return m_velocity; }
    const MessageAngles& GetOrientation() const { return m_orientation; }
    int32_t GetMode() const { return m_mode; }
    bool GetHit() const { return m_hit; }
    uint16_t GetHitGuid() const { return m_hitGuid; }

private:
    uint16_t m_projectileGuid = 0;
    MessageVector m_position;
    MessageVector m_velocity;
    MessageAngles m_orientation{};
    int32_t m_mode = 0;
    bool m_hit = false;
    uint16_t m_hitGuid = 0;
};

// Type 91: a projectile of an AI-controlled attacker struck the player's object.
class AIDamageMessage : public GameMessage {
public:
    static constexpr size_t kMaxProjectileClass = 63;

    AIDamageMessage();
    // The class name is cut to kMaxProjectileClass characters.
    AIDamageMessage(uint16_t targetGuid, uint16_t attackerGuid, std::string_view projectileClass,
                    uint32_t time);

    void Pack() override;
    void Unpack() override;

    uint16_t GetTargetGuid() const { return m_targetGuid; }
    uint16_t GetAttackerGuid() const { return m_attackerGuid; }
    const std::string& GetProjectileClass() const { return m_projectileClass; }
    uint32_t GetTime() const { return m_time; }

private:
    uint16_t m_targetGuid = 0;
    uint16_t m_attackerGuid = 0;
    std::string m_projectileClass;
    uint32_t m_time = 0;
};

// Type 94: a detector found objects (type 0 a sensor sweep, type 1 a missile lock).
class ObjectDetectedMessage : public GameMessage {
public:
    // The list never grows past this, so that its length fits the 6-bit count.
    static constexpr size_t kMaxDetected = 50;

    ObjectDetectedMessage();
    ObjectDetectedMessage(const MessageObject& detector, const MessageObject& sender, int32_t type);
    ObjectDetectedMessage(const MessageObject& detected, const MessageObject& detector,
                          const MessageObject& sender, int32_t type);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Appends the object's guid while the list holds fewer than kMaxDetected guids.
    void AddDetected(const MessageObject& object);
    // The guid at index, 0 past the end.
    uint16_t GetDetected(size_t index) const { return index < m_detected.size() ? m_detected[index] : 0; }
    size_t GetDetectedCount() const { return m_detected.size(); }
    uint16_t GetDetectorGuid() const { return m_detectorGuid; }
    uint16_t GetSenderGuid() const { return m_senderGuid; }
    int32_t GetDetectionType() const { return m_detectionType; }

private:
    uint16_t m_detectorGuid = 0;
    uint16_t m_senderGuid = 0;
    std::vector<uint16_t> m_detected;
    int32_t m_detectionType = 0;
};

// The fields of a collision between one of the client's vehicles and another object.
struct VehicleImpact {
    uint16_t guid1 = 0;
    uint16_t guid2 = 0;
    int32_t health1 = 0;
    int32_t health2 = 0;
    MessageVector velocity1;
    MessageVector velocity2;
    MessageVector position1;
    MessageVector position2;
    MessageVector impactForce;
};

// The layout shared by the flying and the ground vehicle impacts.
class VehicleImpactMessage : public GameMessage {
public:
    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const VehicleImpact& GetImpact() const { return m_impact; }

protected:
    explicit VehicleImpactMessage(int type);
    VehicleImpactMessage(int type, const VehicleImpact& impact);

private:
    int m_expectedType;
    VehicleImpact m_impact;
};

// Type 57: one of the client's flying vehicles collided.
class AirVehicleImpactMessage : public VehicleImpactMessage {
public:
    AirVehicleImpactMessage() : VehicleImpactMessage(PPT_AIRVEHICLEIMPACT) {}
    explicit AirVehicleImpactMessage(const VehicleImpact& impact)
        : VehicleImpactMessage(PPT_AIRVEHICLEIMPACT, impact)
    {
    }
};

// Type 58: one of the client's ground vehicles collided.
class GroundVehicleImpactMessage : public VehicleImpactMessage {
public:
    GroundVehicleImpactMessage() : VehicleImpactMessage(PPT_GROUNDVEHICLEIMPACT) {}
    explicit GroundVehicleImpactMessage(const VehicleImpact& impact)
        : VehicleImpactMessage(PPT_GROUNDVEHICLEIMPACT, impact)
    {
    }
};

// Type 110: the client's view of a vehicle's motion, sent while the server asks for it.
class VehicleSubStateMessage : public GameMessage {
public:
    VehicleSubStateMessage();
    VehicleSubStateMessage(uint16_t guid, uint16_t avatarGuid, const MessageVector& position,
                           const MessageVector& velocity, const MessageAngles& orientation, bool lastPacket);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Sets Damage[i] and Has Damage Info for every bit i from 0 to 3 set in mask.
    void SetDamageInfo(uint32_t mask);
    // The sum of 2^i over the set Damage flags.
    uint32_t GetDamageMask() const;

    uint16_t GetGuid() const { return m_guid; }
    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageVector& GetVelocity() const { return m_velocity; }
    const MessageAngles& GetOrientation() const { return m_orientation; }
    bool GetLastPacket() const { return m_lastPacket; }
    bool GetHasDamageInfo() const { return m_hasDamageInfo; }

private:
    uint16_t m_guid = 0;
    uint16_t m_avatarGuid = 0;
    MessageVector m_position;
    MessageVector m_velocity;
    MessageAngles m_orientation{};
    bool m_lastPacket = false;
    bool m_hasDamageInfo = false;
    bool m_damage[4] = {};
};
