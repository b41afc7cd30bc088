// The server-fed behaviour of another player's avatar.
#include "vlclient/objects/NetworkPlayerBehavior.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics.h"
#include "utils/DebugTrace.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>

namespace {

// The debug drawings of a state and of a prediction.
constexpr uint32_t kStateCrossColour = 0x80FF80;
constexpr uint32_t kStateLineColour = 0xFFFF00;
constexpr float kStateDrawValue = 20.0f;
constexpr uint32_t kPredictionCrossColour = 0xFFFFFF00;
constexpr float kPredictionDrawValue = 2.5f;

// The path field carries the path number plus one in seven bits; anything else names no path.
constexpr int32_t kMaxPathField = 127;

// A millisecond stamp that wraps as an unsigned value; a stored stamp of 0 is taken by Update as
// no state received yet.
uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

Vector3d ToVector(const MessageVector& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// The cast leaves m_avatar null for a null owner or one that is not an avatar. Such an owner is
// still moved by Update, but the angle easing, the move keys and the avatar part of a state are
// skipped.
void NetworkPlayerBehavior::SetOwner(ClientGameObject* owner)
{
    Behavior::SetOwner(owner);
    m_avatar = dynamic_cast<ClientAvatar*>(owner);
    if (owner != nullptr)
        if (Physics* physics = owner->GetPhysics())
            physics->SyncConstraintToBody();
}

// Setting the receive time also ends the idle phase: Update then extrapolates from the owner's own
// place and velocity until a packet replaces them.
void NetworkPlayerBehavior::Reset()
{
    ClientGameObject* owner = GetOwner();
    GameObject* generic = owner != nullptr ? owner->GetGameObject() : nullptr;
    if (generic == nullptr)
        return;
    m_packetPosition = generic->mPosition;
    m_packetVelocity = generic->mVelocity;
    m_receiveTime = Now();
}

void NetworkPlayerBehavior::ProcessStatePacket(GameMessage& message)
{
    // The type test must come before the downcast, which is unchecked.
    if (message.GetType() != PPT_PLAYERSTATE)
        return;
    ProcessState(static_cast<PlayerStateMessage&>(message));
}

void NetworkPlayerBehavior::ProcessState(const PlayerStateMessage& message)
{
    ClientGameObject* owner = GetOwner();
    if (owner == nullptr)
        return;
    // Returns before anything is stored, so a stray packet cannot make Update steer the local
    // avatar.
    if ((owner->GetClientFlags() & ClientGameObject::kFlagPlayer) != 0) {
        DebugTrace(
            "NetworkPlayerBehavior::ProcessStatePacket(): Received a state packet for the player's avatar, "
            "the packet was ignored.\n");
        return;
    }
    const PlayerStateMessage::State& state = message.GetState();
    // Stamped with the local clock on arrival, so Update extrapolates from when the state came in,
    // not from when it was sent.
    m_receiveTime = Now();
    m_packetPosition = ToVector(state.position);
    m_packetVelocity = ToVector(state.velocity);
    m_packetHeading = state.heading;
    m_packetLook = {state.look1, state.look2};

    Avatar* avatar = m_avatar != nullptr ? m_avatar->GetAvatar() : nullptr;
    if (avatar != nullptr) {
        if (state.crouched)
            avatar->SetCrouching();
        else
            avatar->ClearCrouching();

        // Only a real path is remembered as the previous one: going from path 5 to none and then
        // to 7 leaves 5 as the previous path.
        if (avatar->mPathIndex >= 0)
            avatar->mPreviousPathIndex = avatar->mPathIndex;
        // A field of 0 gives -1 (no path), 1 gives path 0 and 127 gives path 126; 128 or a
        // negative value gives -1 as well.
        const bool validPath = state.pathNum >= 0 && state.pathNum <= kMaxPathField;
        avatar->mPathIndex = validPath ? state.pathNum - 1 : -1;

        // A jump the avatar may make now; during the jump delay or in the air the flag changes nothing.
        if (state.jumping && !state.jumpThrusting && avatar->CanAnchor()) {
            if (owner->GetPhysics() != nullptr)
                avatar->Anchor();
            const float jumpSpeed = avatar->GetJumpSpeed();
            Vector3d velocity;
            owner->GetVelocity(velocity);
            // The jump adds to the vertical speed but never lifts it above the jump speed. With a
            // jump speed of 8, falling at -3 gives 5, while rising at 2 gives 8 and not 10.
            velocity.z = std::min(velocity.z + jumpSpeed, jumpSpeed);
            owner->SetVelocity(velocity);
        }

        // While the jets thrust the force source leaves the avatar to its own motion.
        owner->SetFlag19(state.jumpThrusting);
        if (state.jumpThrusting)
            avatar->StartJumpJets();
        else
            avatar->StopJumpJets();

        // The server decides whether the avatar cloaks, whatever its armour; the level follows every state.
        if (state.cloaking != avatar->IsCloaking()) {
            // The state is added only on a change, so repeated cloaking packets do not stack
            // states. If the allocation fails, nothing is added and the avatar stays as it was.
            if (!state.cloaking)
                avatar->StopCloaking();
            else if (auto* cloak = new (std::nothrow) GOS_IsCloaking)
                avatar->mStates.AddState(cloak);
        }
        avatar->SetCloakingLevel(state.cloakValue);
    }
    // The same clock as the receive time: the owner's stamp of the last state.
    owner->StampTime();

    if (ClientObjectHost::Get().ShowsNetworkAvatarStates()) {
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        // The velocity added once is one second of travel; the triangle below repeats this corner,
        // which makes it a line.
        const Vector3d end = m_packetPosition + m_packetVelocity;
        engine.DebugCross(m_packetPosition, kStateCrossColour, kStateDrawValue);
        engine.AddWireTri(m_packetPosition, end, end, kStateLineColour, kStateDrawValue);
    }
}

// Interpolating rotations instead of the raw numbers avoids the jump where the angle wraps: in
// degrees, from 350 towards 10 with weight 0.125 gives 352.5, not a turn back through 180.
int32_t NetworkPlayerBehavior::EaseAngle(int32_t present, int32_t target, float weight)
{
    const Quaternion from = AnglesToQuaternion({0, 0, present});
    const Quaternion to = AnglesToQuaternion({0, 0, target});
    Quaternion eased;
    QuaternionSlerp(eased, from, to, weight);
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    return QuaternionToAngles16(eased, x, y, z);
}

// The weight applies per call, whatever the frame time: after eight calls about a third of the
// turn is left (0.875 to the eighth power). The body turns only about the vertical axis, its other
// two angles being set to 0 each time.
void NetworkPlayerBehavior::EaseAngles(ClientAvatar& owner)
{
    GameObject* generic = owner.GetGameObject();
    generic->SetOrientation({0, 0, EaseAngle(generic->mOrientation.z, m_packetHeading, kEaseWeight)});
    if (Avatar* avatar = owner.GetAvatar()) {
        const EulerAngles16& view = avatar->GetViewAngles();
        avatar->SetViewAngles(0, EaseAngle(view.y, m_packetLook[0], kEaseWeight),
                              EaseAngle(view.z, m_packetLook[1], kEaseWeight));
    }
}

bool NetworkPlayerBehavior::Update(float seconds)
{
    ClientGameObject* owner = GetOwner();
    GameObject* generic = owner != nullptr ? owner->GetGameObject() : nullptr;
    if (generic == nullptr || owner->HasParent())
        return false;
    Physics* physics = owner->GetPhysics();
    // Done ahead of the idle test, so the constraints are also applied while suspended or before
    // the first state.
    if (physics != nullptr && ClientObjectHost::Get().IsConnected()) {
        physics->ConstrainPosition(1.0f, 1.0f, 1.0f);
        physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
    }
    if (m_suspended || m_receiveTime == 0)
        return false;

    // The unsigned difference stays right when the timer wraps between the two readings.
    const float elapsed = static_cast<float>(Now() - m_receiveTime) * 0.001f;
    if (m_avatar != nullptr && !generic->IsAutoTargeting())
        EaseAngles(*m_avatar);

    // Compared with a steering speed, not a distance. At a packet speed of 10 the limit is 45,
    // which the gain of 5 reaches 9 units from the prediction; for a standing avatar it is 25, or
    // 5 units.
    const float limit = 2.0f * m_packetVelocity.Length() + kSnapMargin;
    const float t = std::min(elapsed, kMaxExtrapolationSeconds);
    const Vector3d predicted = m_packetPosition + m_packetVelocity.Scaled(t);
    if (ClientObjectHost::Get().ShowsNetworkPredictions())
        ClientObjectHost::Get().GetEngine().DebugCross(predicted, kPredictionCrossColour,
                                                       kPredictionDrawValue);

    float speed = (predicted - generic->mPosition).Length() * kSteerGain;
    if (speed > limit) {
        generic->SetPosition(predicted);
        // After the jump the avatar carries on with the state's velocity instead of the one it had
        // while off course.
        owner->SetVelocity(m_packetVelocity);
    } else {
        // The floor takes over within 0.1 units of the prediction, where the gain alone would give
        // less than 0.5.
        speed = std::max(speed, kMinSteerSpeed);
        // The force source gets its target and strength before the step, so that the motion of
        // this frame uses the new prediction.
        owner->SetPointForce(predicted, 0.0f, 1.0f, 0.0f);
        owner->GetForceSource().SetStrength(speed);
        owner->StepMotion(MotionStep{seconds, 1.0f, 0.0f});
    }
    // Taken from the state's velocity and not the steering speed, so a positional correction does
    // not pass for walking.
    if (m_avatar != nullptr)
        m_avatar->InferMoveKeys(m_packetVelocity);
    return false;
}
