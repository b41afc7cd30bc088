// The input-fed behaviour of the player's own avatar.
#include "vlclient/objects/LocalPlayerBehavior.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// A full turn is 16384 units. As that is a power of two, a bit mask can do the wrapping.
constexpr int32_t kAngleMask = 16383;
constexpr int32_t kHalfTurn = 8192;
// The mouse's motion in angle units per unit of motion at sensitivity 1.
constexpr float kMouseScale = 3.3333333f;

// Halves to even, as the angle arithmetic everywhere rounds.
int32_t Round(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t Wrap(int32_t angle)
{
    // This also holds for negative angles: -100 becomes 16284.
    return angle & kAngleMask;
}

// The wrapped angle as a turn either way: above half a turn it counts backwards.
int32_t Signed(int32_t angle)
{
    const int32_t wrapped = Wrap(angle);
    // The result runs from -8191 to 8192: 16284 becomes -100, while exactly half a turn stays
    // positive.
    return wrapped > kHalfTurn ? wrapped - (kAngleMask + 1) : wrapped;
}

// The idle and standing animations in which the head turns before the body follows.
bool IsHeadTurnAnimation(int32_t animation)
{
    switch (animation) {
    case 114:
    case 115:
    case 147:
    case 148:
    case 183:
    case 184:
    case 219:
    case 220:
    case 255:
        return true;
    default:
        return false;
    }
}
// The anchored heavy armour's animation, in which the head turns alone.
constexpr int32_t kAnchoredAnimation = 280;

} // namespace

void LocalPlayerBehavior::ProcessStatePacket(GameMessage& message)
{
    // The type test is what makes the static_cast below valid; other messages are ignored.
    if (message.GetType() != PPT_PLAYERSTATE)
        return;
    ProcessState(static_cast<PlayerStateMessage&>(message));
}

void LocalPlayerBehavior::ProcessState(const PlayerStateMessage& message)
{
    ClientGameObject* owner = GetOwner();
    GameObject* generic = owner != nullptr ? owner->GetGameObject() : nullptr;
    if (generic == nullptr)
        return;
    const PlayerStateMessage::State& state = message.GetState();
    generic->SetPosition({state.position.x, state.position.y, state.position.z});
    generic->SetOrientation({0, 0, state.heading});
    // The two look angles go into the slots that Update reads back as the pitch and the head's
    // yaw.
    if (generic->IsKindOf(kGameObjectTypeAvatar))
        static_cast<Avatar*>(generic)->SetViewAngles(0, state.look1, state.look2);
}

void LocalPlayerBehavior::MouseMotion(ClientAvatar& owner, Avatar& avatar, float seconds, int32_t& yaw,
                                      int32_t& pitch)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    const float scale = host.GetMouseSensitivity() * kMouseScale;
    const float fy = owner.m_mouseTurn[0] * scale;
    const float fp = owner.m_mouseTurn[1] * scale;
    // Armour other than heavy uses these values as they are: a motion of 3 at sensitivity 1 gives
    // 10 units.
    yaw = Round(fy);
    pitch = Round(fp);
    AvatarArmor* armor = avatar.GetAvatarArmor();
    if (avatar.GetArmorType() != Avatar::kArmorHeavy || armor == nullptr)
        return;
    // Heavy armour turns slower the faster it moves: fully at its armour speed and below, least at its
    // running speed and above, along a cubic in between.
    Vector3d velocity;
    owner.GetVelocity(velocity);
    // Only the horizontal speed counts, so falling does not slow the turn.
    const float h = std::hypot(velocity.x, velocity.y);
    const float slow = owner.GetArmorSpeed();
    const float fast = owner.GetSpeedFactor();
    float yawFactor = 0.0f;
    float pitchFactor = 0.0f;
    // Testing the fast end first also protects the division below: the last branch runs only when
    // slow < h < fast, so the two speeds differ there.
    if (h >= fast) {
        yawFactor = avatar.GetMinTurnRate();
        pitchFactor = armor->GetMinPitchRate();
    } else if (h <= slow) {
        yawFactor = avatar.GetMaxTurnRate();
        pitchFactor = armor->GetMaxPitchRate();
    } else {
        // u falls from 1 at the slow speed to 0 at the fast one. With speeds 4 and 8 and h = 6, u
        // is 0.5 and its cube 0.125, so just an eighth of the range above the minimum rate is
        // left.
        const float u = (h - fast) / (slow - fast);
        const float cube = u * u * u;
        yawFactor = avatar.GetMinTurnRate() + cube * (avatar.GetMaxTurnRate() - avatar.GetMinTurnRate());
        pitchFactor = armor->GetMinPitchRate() + cube * (armor->GetMaxPitchRate() - armor->GetMinPitchRate());
    }
    // The caps are rates per second, so they scale with the frame: 4000 over 0.05 seconds allows
    // 200 units. They must not be negative, as clamp needs its lower bound no higher than its
    // upper one.
    const int32_t yawCap = Round(static_cast<float>(armor->GetHeavyTurnRateCap()) * seconds);
    const int32_t pitchCap = Round(static_cast<float>(armor->GetHeavyPitchRateCap()) * seconds);
    // The factors apply to the unrounded motion, so it is not rounded twice.
    yaw = std::clamp(Signed(Round(fy * yawFactor)), -yawCap, yawCap);
    pitch = std::clamp(Signed(Round(fp * pitchFactor)), -pitchCap, pitchCap);
}

void LocalPlayerBehavior::StepViewHeight(ClientAvatar& owner, Avatar& avatar, float seconds)
{
    // The offset is changed in place on the owner, so the movement of the eye carries on from
    // frame to frame.
    float& offset = owner.m_crouchEyeOffset;
    const ClientAvatarProperties* definition = owner.GetAvatarDefinition();
    const bool anchoring = (avatar.mAvatarFlags & (Avatar::kAvatarAnchoring | Avatar::kAvatarAnchored)) != 0;
    if (definition == nullptr || (!avatar.IsCrouching() && !anchoring)) {
        // Standing: the eye rises a unit a second back to the standing height.
        offset = offset < 0.0f ? std::min(offset + seconds, 0.0f) : 0.0f;
        return;
    }
    // Crouching takes precedence over anchoring. With heights of 1.8 standing and 1.2 crouching
    // the target is -0.6, and the eye sinks at 0.6 / 0.4 = 1.5 units a second.
    const float target =
        (avatar.IsCrouching() ? definition->crouch_view_height : definition->anchored_view_height) -
        definition->stand_view_height;
    // Down to the lower stance's height over the change time; up to it at once.
    if (offset > target)
        offset -= std::fabs(target) / kViewHeightChangeTime * seconds;
    // This also catches a step that went too far: -0.55 less 0.15 is -0.70, which is set back to
    // -0.6.
    if (offset < target)
        offset = target;
}

void LocalPlayerBehavior::Move(ClientAvatar& owner, Avatar& avatar, float seconds, int32_t heading)
{
    Vector3d position = avatar.mPosition;
    if (Physics* physics = owner.GetPhysics())
        physics->GetPosition(position);
    // A previous x below 0 counts as no position yet, which is how kNoPosition keeps the first
    // frame out of the distance.
    if (!avatar.IsTimedFlagSet() && m_previousPosition.x >= 0.0f)
        owner.m_walkedDistance +=
            std::hypot(position.x - m_previousPosition.x, position.y - m_previousPosition.y);
    // Stored even when nothing was counted, so the ground covered meanwhile is not added in one
    // jump later.
    m_previousPosition = position;

    owner.UpdateMovementHeading(seconds);
    // The wrap keeps the sum usable as a table index: 16000 + 4096 becomes 3712.
    const int32_t direction = Wrap(heading + owner.m_headingOffset);
    float water = 1.0f;
    const AvatarArmor* armor = avatar.GetAvatarArmor();
    if (owner.m_waterDepth > 0.01f && armor != nullptr && armor->GetArmorProperties() != nullptr) {
        // The speed falls linearly with depth but not below this share. With a floor of 0.4 and a
        // drag depth of 2, water 1 deep gives 1 - 0.6 * 0.8 = 0.52, and water 2 deep would give
        // 0.04, so the floor holds.
        const float floor = armor->GetArmorProperties()->water_maxspeedpercentage;
        const float depth = armor->GetWaterMaxDragDepth();
        // No drag depth: the deepest water's speed at once.
        water = depth > 0.0f
                    ? std::max(1.0f - (1.0f - floor) * std::fabs(owner.m_waterDepth * 1.6f / depth), floor)
                    : floor;
    }
    // The direction below is set with a magnitude of 1, so the strength alone carries the speed.
    owner.GetForceSource().SetStrength(owner.m_movementSpeed * water);
    owner.SetDirectionForce({EngineSinTable::cosine[direction], EngineSinTable::sine[direction], -0.0f},
                            1.0f);
    owner.StepMotion(MotionStep{seconds, 1.0f, static_cast<float>(avatar.GetMaxSlope())});
}

bool LocalPlayerBehavior::Update(float seconds)
{
    auto* owner = dynamic_cast<ClientAvatar*>(GetOwner());
    Avatar* avatar = owner != nullptr ? owner->GetAvatar() : nullptr;
    // An owner that is no avatar is left alone, and the result is still true because false is kept
    // for a destroyed avatar.
    if (avatar == nullptr)
        return true;
    ClientGameObject* parent = owner->GetParent();
    Physics* physics = owner->GetPhysics();
    // Nothing draws the avatar, so nothing else steps its animations.
    if ((owner->GetClientFlags() & (ClientGameObject::kFlagDraw | ClientGameObject::kFlagAlwaysDraw)) == 0)
        owner->ProcessAnims(seconds);
    if (physics != nullptr)
        physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
    if (avatar->IsDestroyed()) {
        // A strength of 0 makes the goal speed 0, and the motion step still has to run for that to
        // take effect. Returning here keeps input from turning or moving the avatar.
        owner->GetForceSource().SetStrength(0.0f);
        owner->StepMotion(MotionStep{seconds, 1.0f, static_cast<float>(avatar->GetMaxSlope())});
        return false;
    }

    // The angles are changed in local variables and written back once at the end; view.x passes
    // through untouched.
    const EulerAngles16 view = avatar->GetViewAngles();
    // Pitch is kept unwrapped while it is limited, so that a flick past half a turn cannot flip the view.
    int32_t pitch = Signed(view.y);
    int32_t headYaw = view.z;
    int32_t heading = avatar->mOrientation.z;
    int32_t turn = 0;
    int32_t pitchMotion = 0;

    const ClientAvatarProperties* definition = owner->GetAvatarDefinition();
    if (owner->HasControlFlag(AvatarFlags::kControlTurnLeft | AvatarFlags::kControlTurnRight)) {
        const int32_t rate = definition != nullptr ? definition->turn_rate : 120;
        // At the fallback rate of 120 a frame of 0.05 seconds turns 6 units. Left is positive, and
        // it wins when both keys are held.
        const int32_t k = Round(static_cast<float>(rate) * seconds);
        turn = owner->HasControlFlag(AvatarFlags::kControlTurnLeft) ? k : -k;
        // The keys turn the head first; the animation branches below decide how much of it the
        // body takes.
        headYaw += turn;
    }

    if (owner->HasControlFlag(AvatarFlags::kControlMouseMotion)) {
        int32_t dy = 0;
        int32_t dp = 0;
        MouseMotion(*owner, *avatar, seconds, dy, dp);
        const bool heavy = avatar->GetArmorType() == Avatar::kArmorHeavy;
        // Heavy armour can turn its head apart from the body only while anchored.
        const bool headLook = !heavy || (avatar->mAvatarFlags & Avatar::kAvatarAnchored) != 0;
        if (!ClientObjectHost::Get().IsMouseFreelook()) {
            // Without freelook the view stays level and straight ahead, the body takes the mouse's
            // turn, and vertical motion is ignored.
            pitch = 0;
            headYaw = 0;
            heading += dy;
            turn += dy;
        } else if (headLook) {
            headYaw += dy;
            pitch += dp;
            turn += dy;
            pitchMotion = dp;
        } else {
            // Heavy armour on the move pitches the view but turns as a whole, so the head is
            // centred on the body.
            pitch += dp;
            heading += dy;
            headYaw = 0;
            turn += dy;
            pitchMotion = dp;
        }
    }
    // The motion is used up here; left in place, it would be applied again on the next frame.
    owner->m_mouseTurn = {};
    owner->SetControlFlag(AvatarFlags::kControlMouseMotion, false);
    // A turn of 30 with a pitch of 40 stores 50. This is the motion asked for, before the limits
    // below cut it, and a frame without any keeps the old value.
    if (turn != 0 || pitchMotion != 0)
        avatar->mTurnAmount = std::hypot(static_cast<float>(turn), static_cast<float>(pitchMotion));

    if (parent != nullptr) {
        // Seated: only the view turns, within the seat's limits.
        int32_t l1 = 0;
        int32_t l2 = 0;
        int32_t l3 = 0;
        int32_t l4 = 0;
        parent->GetViewLimits(avatar, l1, l2, l3, l4);
        // The lower limits come as magnitudes and are negated. The max keeps the upper bound from
        // falling below the lower one, which clamp does not allow.
        pitch = std::clamp(pitch, -l1, std::max(-l1, l2));
        headYaw = std::clamp(Signed(headYaw), -l3, std::max(-l3, l4));
    } else {
        // A pitch of 3000 plus a flick of 6000 is 9000 and stops at 3414; wrapped first it would
        // read as -7384 and end at the opposite limit.
        pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);

        // The head turns ahead of the body in the idle animations; otherwise the body takes the turn at once.
        const int32_t animation = owner->m_desiredAnimation;
        if (IsHeadTurnAnimation(animation)) {
            const int32_t limit =
                avatar->GetArmorType() == Avatar::kArmorHeavy ? kHeavyHeadYawLimit : kHeadYawLimit;
            const int32_t signedYaw = Signed(headYaw);
            if (std::abs(signedYaw) > limit) {
                const int32_t kept = signedYaw > 0 ? limit : -limit;
                // The body takes only what the head cannot: with a limit of 2731, a head yaw of
                // 3000 turns the body by 269 and leaves the head at 2731. Their sum, the direction
                // looked in, does not change.
                heading = Wrap(heading + signedYaw - kept);
                headYaw = kept;
            } else {
                headYaw = signedYaw;
            }
        } else if (animation == kAnchoredAnimation) {
            // While anchored the excess is dropped instead of being passed to the body.
            headYaw = std::clamp(Signed(headYaw), -kHeadYawLimit, kHeadYawLimit);
        } else {
            // Moving the yaw from head to body keeps the direction looked in, so the view does not
            // jump when the animation changes.
            heading = Wrap(heading + headYaw);
            headYaw = 0;
        }

        StepViewHeight(*owner, *avatar, seconds);
        // Movement follows the new heading even during auto-targeting, when neither the
        // orientation nor the view angles are written from it.
        Move(*owner, *avatar, seconds, heading);
        if (!avatar->IsAutoTargeting())
            avatar->SetOrientation({0, 0, heading});
        // The held weapon is updated after the move and the turn, and only on foot.
        if (ClientGameObject* weapon = owner->GetHeldWeapon())
            weapon->Update(seconds);
    }
    // The pitch may be negative here; Signed restores its sign when the next frame reads it.
    if (!avatar->IsAutoTargeting())
        avatar->SetViewAngles(view.x, pitch, headYaw);
    return true;
}
