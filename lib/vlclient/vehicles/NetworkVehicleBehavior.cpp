// Another driver's vehicle, following the server's states.
#include "vlclient/vehicles/NetworkVehicleBehavior.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPushedConstraint = 0.005f;
constexpr float kFollowPosition = 0.3f;
constexpr float kFollowOrientation = 0.75f;
// A flight vehicle may lag four times its top speed before it jumps.
constexpr float kFlightLimitFactor = 4.0f;
// Kilometres per hour to metres per second; degrees to angle units; radians to angle units.
constexpr float kKmhToMs = 0.27778f;
// A full turn is 16384 angle units, so 90 degrees are 4096 units and 360 degrees wrap to 0.
constexpr float kDegreesToUnits = 45.511112f;
constexpr float kRadiansToUnits = 2607.5945f;
constexpr float kUnitsToRadians = 6.2831853f / 16384.0f;
constexpr float kMinTurn = 0.001f;
constexpr float kMinSpeed = 0.001f;
constexpr uint32_t kPredictionCrossColour = 0xFFFF0000;
constexpr float kPredictionDrawValue = 2.5f;
constexpr float kGravity = 9.81f;

// Brings an angle into -8191..8192 so that its size can be compared: 16000 becomes -384, and 8192,
// the half turn, stays positive.
int32_t Signed(int32_t angle)
{
    const int32_t wrapped = angle & 16383;
    return wrapped > 8192 ? wrapped - 16384 : wrapped;
}

} // namespace

void NetworkVehicleBehavior::SetOwner(ClientGameObject* owner)
{
    VehicleBehavior::SetOwner(owner);
    if (m_vehicle == nullptr)
        return;
    if (Physics* physics = m_vehicle->GetPhysics()) {
        physics->ConstrainOrientation(true);
        physics->SyncConstraintToBody();
    }
    if (GameObject* generic = m_vehicle->GetGameObject())
        m_vehicle->SetVelocity(generic->mVelocity);
    // Last, so that the packet and receipt states both start from the object's present pose and no
    // stale values of an earlier owner remain.
    TakeOwnerState();
}

void NetworkVehicleBehavior::TakeOwnerState()
{
    GameObject* generic = m_vehicle != nullptr ? m_vehicle->GetGameObject() : nullptr;
    if (generic == nullptr)
        return;
    m_packetPosition = m_positionAtReceipt = generic->mPosition;
    m_packetAngles = generic->mOrientation;
    m_packetRotation = m_rotationAtReceipt = AnglesToQuaternion(generic->mOrientation);
    m_packetVelocity = m_velocityAtReceipt = generic->mVelocity;
}

void NetworkVehicleBehavior::Reset()
{
    m_resetTime = Now();
    TakeOwnerState();
    // The speed is the length of the velocity, so it is never negative, whichever way the vehicle
    // moves.
    if (m_vehicle != nullptr && m_vehicle->GetGameObject() != nullptr)
        m_vehicle->SetForwardSpeed(m_vehicle->GetGameObject()->mVelocity.Length());
    // Equal to the reset time until a state arrives; Update does not move the vehicle while the
    // two match.
    m_receiveTime = m_resetTime;
}

// Interpolates from the rotation held at receipt, not the present one, so the result depends on
// the time since the state and not on the frame rate. The weight reaches 1 after 1 / kEaseRate
// seconds, and the packet's rotation is held from then on.
EulerAngles16 NetworkVehicleBehavior::EasedAngles(float seconds) const
{
    Quaternion eased;
    QuaternionSlerp(eased, m_rotationAtReceipt, m_packetRotation, std::min(seconds * kEaseRate, 1.0f));
    EulerAngles16 angles;
    QuaternionToAngles16(eased, angles.x, angles.y, angles.z);
    return angles;
}

// Extends the last state along a straight line or, for a flight vehicle that is turning, along a
// circular arc. The time is capped, so the point stands still when states stop coming.
Vector3d NetworkVehicleBehavior::Predict(float seconds) const
{
    const float t = std::min(seconds, kMaxExtrapolationSeconds);
    const float speed = m_packetVelocity.Length();
    Vehicle* vehicle = m_vehicle != nullptr ? m_vehicle->GetVehicle() : nullptr;
    // Only flight vehicles get a definition here; for others it stays null and the straight line
    // is taken.
    const auto* flight = vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeFlightVehicle)
                             ? dynamic_cast<const ClientFlightVehicleProperties*>(m_vehicle->GetVehicleDefinition())
                             : nullptr;
    const float turn = vehicle != nullptr ? vehicle->mSteeringInput : 0.0f;
    if (flight == nullptr || std::fabs(turn) <= kMinTurn || speed <= kMinSpeed)
        return m_packetPosition + m_packetVelocity.Scaled(t);

    // The yaw rate (angle units a second) the turn gives at this speed, less while pitched.
    const float f = std::min(SafeDiv(speed, flight->maxspeed * kKmhToMs, 1.0f), 1.0f);
    // 4096 units are a quarter turn, so 45 degrees of pitch, up or down, gives 0.5 and 90 or more
    // gives 1.
    const float pitch = std::min(std::fabs(static_cast<float>(Signed(m_packetAngles.y))) / 4096.0f, 1.0f);
    const float pitchShare = std::clamp(1.0f - pitch * flight->flightmaxyawmaxpitchpenaltypercentage * f, 0.0f, 1.0f);
    // Falls from maxyawspeed toward minyawspeed as speed and steering input grow. With 90 and 30
    // degrees a second, full input and f = 0.5, unpitched, it is 60 degrees, about 2731 units a
    // second.
    const float yawRate = pitchShare * (flight->maxyawspeed * kDegreesToUnits -
                                        std::fabs(turn) * f * (flight->maxyawspeed - flight->minyawspeed) *
                                            kDegreesToUnits);
    // Speed divided by the yaw rate in radians: 50 m/s at 60 degrees a second gives a radius of
    // about 47.7. A yaw rate of zero yields 0 and falls back to the straight line below.
    const float radius = SafeDiv(speed * kRadiansToUnits, yawRate, 0.0f);
    if (radius <= 0.0f)
        return m_packetPosition + m_packetVelocity.Scaled(t);
    // Arc length over radius is the angle in radians. One second of the same example at full input
    // gives 2731 units, or 60 degrees; the mask wraps whole turns.
    const auto theta =
        static_cast<int32_t>(std::lround(t * speed / radius * std::fabs(turn) * kRadiansToUnits)) & 16383;
    const float angle = static_cast<float>(theta) * kUnitsToRadians;
    // Along the heading by R sin, toward the turn's side by R (1 - cos).
    const float side = turn >= 0.0f ? 1.0f : -1.0f;
    // For those 60 degrees the offset is about 41.3 ahead and 23.9 to the side.
    const Vector3d local{radius * std::sin(angle), radius * (1.0f - std::cos(angle)) * side, 0.0f};
    Matrix rotation;
    // The first angle is zero, not the packet's x angle, so the arc follows only the y and z
    // angles of the state.
    MatrixFromEuler(rotation, 0.0f, static_cast<float>(m_packetAngles.y & 16383) * kUnitsToRadians,
                    static_cast<float>(m_packetAngles.z & 16383) * kUnitsToRadians);
    Vector3d offset;
    rotation.TransformNormal(local, offset);
    return m_packetPosition + offset;
}

bool NetworkVehicleBehavior::Update(float seconds)
{
    ClientVehicle* vehicle = m_vehicle;
    Vehicle* generic = vehicle != nullptr ? vehicle->GetVehicle() : nullptr;
    if (generic == nullptr)
        return false;
    Physics* physics = vehicle->GetPhysics();
    const bool pushed = vehicle->IsBeingPushed();
    // While disconnected the constraints are left as they are. Otherwise a pushed vehicle is
    // almost free, one without power is entirely free, and the rest are partly held so that they
    // can follow the states.
    if (physics != nullptr && ClientObjectHost::Get().IsConnected()) {
        if (pushed) {
            physics->ConstrainPosition(kPushedConstraint, kPushedConstraint, kPushedConstraint);
            physics->ConstrainOrientation(kPushedConstraint, kPushedConstraint, kPushedConstraint);
        } else if (vehicle->HasStateFlag(ClientVehicle::kStatePowerLost)) {
            physics->ConstrainPosition(0.0f, 0.0f, 0.0f);
            physics->ConstrainOrientation(0.0f, 0.0f, 0.0f);
        } else {
            physics->ConstrainPosition(kFollowPosition, kFollowPosition, kFollowPosition);
            physics->ConstrainOrientation(kFollowOrientation, kFollowOrientation, 1.0f);
        }
    }
    // Done before the early returns below, so steering, wheels and turrets keep stepping while the
    // vehicle is pushed, suspended or parented.
    vehicle->StepSteering(seconds);
    vehicle->ApplyWheelDrive(seconds);
    vehicle->UpdateTurrets(seconds);
    if (pushed)
        return false;
    // The one case that returns true.
    if (!m_active || m_suspended)
        return true;
    GameObject* parent = generic->mParent;
    if ((parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding)) ||
        generic->GetVehicleKind() == kVehicleKindOrbitalShuttle)
        return false;

    const float elapsed = SecondsSince(m_receiveTime);
    const EulerAngles16 eased = EasedAngles(elapsed);
    const float speed = m_packetVelocity.Length();
    const bool flight = generic->IsKindOf(kGameObjectTypeFlightVehicle);
    // Compared with twice the distance, so a flight vehicle with a top speed of 50 has a limit of
    // 200 and jumps when it is more than 100 away. For others the limit grows with the speed in
    // the last state.
    const float limit = flight ? kFlightLimitFactor * vehicle->GetMaxForwardSpeed() : 2.0f * speed + kSnapMargin;
    const Vector3d predicted = Predict(elapsed);
    if (ClientObjectHost::Get().ShowsNetworkPredictions())
        ClientObjectHost::Get().GetEngine().DebugCross(predicted, kPredictionCrossColour, kPredictionDrawValue);
    if (m_receiveTime == m_resetTime)
        return false;

    // Doubled once for both uses: the jump test and the strength of the pull. A vehicle 10 away is
    // drawn with strength 20.
    const float d = (predicted - generic->mPosition).Length() * 2.0f;
    if (d > limit) {
        generic->SetPosition(predicted);
        if (physics != nullptr) {
            vehicle->SetVelocity(m_packetVelocity);
            // A jump takes over velocity and orientation as well, so the body does not carry its
            // old motion on from the new place.
            physics->SetOrientation(eased);
        }
        return false;
    }
    vehicle->SetPointForce(predicted, 0.0f, 1.0f, 0.0f);
    // At least 1, so the strength does not drop to zero when the vehicle is at the predicted
    // point.
    vehicle->GetForceSource().SetStrength(std::max(d, 1.0f));
    vehicle->SetForwardSpeed(speed);
    vehicle->StepMotion(MotionStep{seconds, 1.0f, 0.0f});
    // While auto-targeting the vehicle keeps its own orientation and only its position follows the
    // server.
    if (!generic->IsAutoTargeting())
        generic->SetOrientation(eased);
    if (flight && ClientVehicle::IsSimulated(physics)) {
        const int32_t state = static_cast<FlightVehicle*>(generic)->GetFlightState();
        // In these flight states the body gets a force as large as its weight, 9810 for a mass of
        // 1000. State 0 and states 8 to 10 get none.
        if ((state >= 1 && state <= 7) || (state >= 11 && state <= 14)) {
            if (PhysicsPart* body = vehicle->GetRootBodyIndex())
                physics->AddModelForce(body, 0.0f, 0.0f, physics->GetTotalMass() * kGravity);
        }
    }
    return false;
}
