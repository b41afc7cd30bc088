// The vehicle state applied to the owner, for both vehicle behaviours.
#include "vlclient/vehicles/VehicleBehavior.h"

#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cmath>

namespace {

// The debug drawing of a state.
constexpr uint32_t kStateCrossColour = 0x8080FF;
constexpr float kStateDrawValue = 60.0f;
// The path field carries the path number plus one in seven bits.
constexpr int32_t kMaxPathField = 127;
// A turn beyond this shows as a steering flag.
constexpr float kSteerFlagTurn = 0.01f;

Vector3d ToVector(const MessageVector& v)
{
    return {v.x, v.y, v.z};
}

// One NaN or infinite component is enough to fail the whole vector.
bool Finite(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

EulerAngles16 ToAngles(const MessageAngles& angles)
{
    return {angles[0], angles[1], angles[2]};
}

} // namespace

uint32_t VehicleBehavior::Now()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

float VehicleBehavior::SecondsSince(uint32_t time)
{
    // Subtracting unsigned and then reading the result as signed survives the wrap of the
    // millisecond counter: from 0xFFFFFF00 to 0x00000100 is 512 ms, or 0.512 s. A time still ahead
    // of the clock comes out negative and gives 0.
    const auto difference = static_cast<int32_t>(Now() - time);
    return difference > 0 ? static_cast<float>(difference) * 0.001f : 0.0f;
}

void VehicleBehavior::SetOwner(ClientGameObject* owner)
{
    Behavior::SetOwner(owner);
    // The cast yields null for an owner that is not a ClientVehicle, and ProcessState then leaves
    // at its first test.
    m_vehicle = dynamic_cast<ClientVehicle*>(owner);
}

void VehicleBehavior::ProcessStatePacket(GameMessage& message)
{
    if (message.GetType() == PPT_VEHICLESTATE)
        ProcessState(static_cast<VehicleStateMessage&>(message));
}

// The order matters: a pending jump comes first, then the pose at receipt is recorded, then the
// packet's values are kept, and last come the cloaking, steering and brake inputs.
// IsLocallyControlled decides which of these steps touch the vehicle.
void VehicleBehavior::ProcessState(const VehicleStateMessage& message)
{
    ClientVehicle* owner = m_vehicle;
    Vehicle* vehicle = owner != nullptr ? owner->GetVehicle() : nullptr;
    if (vehicle == nullptr)
        return;
    const VehicleStateMessage::State& state = message.GetState();
    const Vector3d position = ToVector(state.position);
    const Vector3d velocity = ToVector(state.velocity);
    // A state that names no place is no state.
    if (!Finite(position) || !Finite(velocity))
        return;
    const EulerAngles16 angles = ToAngles(state.orientation);
    const bool serverFed = !IsLocallyControlled();
    // A flight vehicle takes the server's flight state through its own setter, which raises the event.
    auto* flight = dynamic_cast<ClientFlightVehicle*>(owner);
    Physics* physics = owner->GetPhysics();
    const bool physicsActive = ClientVehicle::IsSimulated(physics);

    m_active = true;
    bool reagreed = false;
    if (serverFed) {
        // The field is the path number plus one, so 0 becomes -1 (no path), 1 becomes path 0 and
        // 127 becomes path 126. A value outside 0 to 127 also becomes -1.
        const bool validPath = state.pathNumber >= 0 && state.pathNumber <= kMaxPathField;
        vehicle->mAutoDrivePath = validPath ? state.pathNumber - 1 : -1;
    } else if (state.agreementId != owner->GetAgreementId()) {
        // For a locally driven vehicle only a changed agreement id lets the state move it; the new
        // id is stored at once, so the next state with the same id does not take the vehicle over
        // again.
        owner->SetAgreementId(state.agreementId);
        reagreed = true;
    }
    m_receiveTime = Now();

    // The pending flag is used up by the first state for both kinds of behaviour, but only a
    // server-fed vehicle jumps. This has to precede the recording of the pose at receipt, which
    // would otherwise hold the place from before the jump.
    if (m_snapPending) {
        m_snapPending = false;
        if (serverFed) {
            vehicle->SetPosition(position);
            vehicle->SetOrientation(angles);
            owner->SetVehicleVelocity(velocity);
            if (physicsActive) {
                physics->SetOrientation(angles);
                physics->SetPosition(position);
                owner->SetVelocity(velocity);
            }
        }
    }

    // A simulated body is the authority on where the vehicle is, so its pose and velocity are read
    // back. Without one the vehicle's own pose serves, and the packet's velocity stands in for a
    // measured one.
    if (physicsActive) {
        physics->GetPosition(m_positionAtReceipt);
        EulerAngles16 bodyAngles;
        physics->GetOrientation(bodyAngles);
        m_rotationAtReceipt = AnglesToQuaternion(bodyAngles);
        owner->GetVelocity(m_velocityAtReceipt);
    } else {
        m_velocityAtReceipt = velocity;
        m_positionAtReceipt = vehicle->mPosition;
        m_rotationAtReceipt = AnglesToQuaternion(vehicle->mOrientation);
    }
    m_packetPosition = position;
    m_packetVelocity = velocity;
    m_packetAngles = angles;
    m_packetRotation = AnglesToQuaternion(angles);

    if (serverFed) {
        // Cloaking is started or stopped only when the state differs from the vehicle's, so a
        // repeated state does not start it again.
        if (state.cloaking != vehicle->IsCloaking()) {
            if (state.cloaking)
                vehicle->StartCloaking(false);
            else
                vehicle->StopCloaking();
        }
        if (vehicle->CanCloak())
            vehicle->SetCloakingLevel(state.cloakValue);
        owner->SetForwardSpeed(velocity.Length());
        if (flight != nullptr)
            flight->SetFlightSpeed(velocity.Length());
    }

    // Only a locally driven vehicle gets here: the server's pose, velocity and inputs replace its
    // own. The body is set whenever there is one, even if it is not being simulated.
    if (reagreed) {
        owner->StopDriving();
        if (flight != nullptr)
            flight->SetFlightState(state.flightStatus);
        vehicle->mVelocity = velocity;
        vehicle->SetPosition(position);
        vehicle->SetOrientation(angles);
        vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
        vehicle->mSteeringInput = state.turn;
        vehicle->mBrake = state.brakes;
        if (physics != nullptr) {
            physics->SetPosition(position);
            physics->SetOrientation(angles);
            owner->SetVelocity(velocity);
        }
        m_velocityAtReceipt = m_packetVelocity;
        m_active = true;
    } else if (owner->HasStateFlag(ClientVehicle::kStatePowerLost)) {
        // With the power lost, the packet's velocity replaces the one read from the body.
        m_velocityAtReceipt = m_packetVelocity;
    }

    if (!serverFed) {
        vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
        vehicle->mSteeringInput = state.turn;
        vehicle->mBrake = state.brakes;
    } else {
        // Both steering flags are cleared first, so a turn within 0.01 of zero leaves neither set:
        // 0.5 sets left, -0.5 sets right and 0.005 sets none.
        owner->ClearDriveFlags(ClientVehicle::kDriveSteerLeft | ClientVehicle::kDriveSteerRight);
        if (flight != nullptr)
            flight->SetFlightState(state.flightStatus);
        // A flight vehicle keeps the turn's exact value as its steering input; other vehicles get
        // just its direction, as a flag.
        if (vehicle->IsKindOf(kGameObjectTypeFlightVehicle)) {
            vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
            vehicle->mSteeringInput = state.turn;
        } else if (state.turn > kSteerFlagTurn) {
            owner->SetDriveFlags(ClientVehicle::kDriveSteerLeft);
        } else if (state.turn < -kSteerFlagTurn) {
            owner->SetDriveFlags(ClientVehicle::kDriveSteerRight);
        }
        vehicle->mBrake = state.brakes;
    }

    if (ClientObjectHost::Get().ShowsNetworkAvatarStates())
        ClientObjectHost::Get().GetEngine().DebugCross(position, kStateCrossColour, kStateDrawValue);
}
