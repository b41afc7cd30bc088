// What the two vehicle behaviours share: the last vehicle state the server sent and how it is applied.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "vlclient/objects/Behavior.h"

#include <cstdint>

class ClientVehicle;
class VehicleStateMessage;

// The state is applied to the owner's generic vehicle and kept, with where the vehicle was when it came; the
// server-fed behaviour follows it, the input-fed one only takes it over when the server re-agrees the drive.
class VehicleBehavior : public Behavior {
public:
    // The slerp weight per second that brings the vehicle to a state's orientation 0.75 s after it came.
    static constexpr float kEaseRate = 1.3333334f;

    void SetOwner(ClientGameObject* owner) override;
    // A VehicleStateMessage; other messages are ignored.
    void ProcessStatePacket(GameMessage& message) override;
    void ProcessState(const VehicleStateMessage& message);
    void Suspend() override {}
    void Resume() override {}

    bool IsActive() const { return m_active; }
    bool IsSnapPending() const { return m_snapPending; }
    uint32_t GetReceiveTime() const { return m_receiveTime; }
    uint32_t GetResetTime() const { return m_resetTime; }
    const Vector3d& GetPacketPosition() const { return m_packetPosition; }
    const Vector3d& GetPacketVelocity() const { return m_packetVelocity; }
    const EulerAngles16& GetPacketAngles() const { return m_packetAngles; }

    // The timer's milliseconds.
    static uint32_t Now();
    // Seconds since the time, never negative.
    static float SecondsSince(uint32_t time);

protected:
    ClientVehicle* OwnerVehicle() const { return m_vehicle; }

    ClientVehicle* m_vehicle = nullptr;
    bool m_active = true;
    bool m_snapPending = true;
    bool m_suspended = false;
    uint32_t m_resetTime = 0;
    uint32_t m_receiveTime = 0;
    Vector3d m_packetPosition;
    Vector3d m_packetVelocity;
    EulerAngles16 m_packetAngles;
    Quaternion m_packetRotation{};
    Vector3d m_positionAtReceipt;
    Vector3d m_velocityAtReceipt;
    Quaternion m_rotationAtReceipt{};
};
