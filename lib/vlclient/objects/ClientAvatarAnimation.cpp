// The client avatar's animation states: the body bound to the slot table, the movement animation chosen ten
// times a second, and the one-shots of emotes, hits, landings, deaths, fire and the bail-out landing.
#include "vlclient/objects/ClientAvatar.h"

#include "game_engine/core/EngineAngle.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "physics/Physics.h"
#include "platform/sys/Rand.h"
#include "utils/Timer.h"
#include "vlclient/objects/AvatarAnimationTable.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <cmath>

namespace Slot = AvatarAnimationTable;

namespace {

// The stance word of the generic avatar.
constexpr uint32_t kStanceAnchoring = Avatar::kAvatarAnchoring;
constexpr uint32_t kStanceAnchored = Avatar::kAvatarAnchored;
constexpr uint32_t kStanceUnanchoring = Avatar::kAvatarUnanchoring;
constexpr uint32_t kStanceJumpJets = Avatar::kAvatarJumpJets;
constexpr uint32_t kStanceCrouched = Avatar::kAvatarCrouching;
// One-shots play on the arms alone while it is set (the avatar moves).
constexpr uint32_t kStanceArmsOnly = Avatar::kAvatarMoving;
constexpr uint32_t kStanceAutorun = 0x4000;

// The movement choice's limits.
constexpr float kMinRate = 0.2f;
constexpr float kMaxRate = 5.0f;
// The run row starts a fifth of the way from walk speed to run speed, so with a walk of 4 and a
// run of 9 anything above 5 counts as running.
constexpr float kRunFraction = 0.2f;
// Taken of the sum of walk and run speed, not of their difference: 4 and 9 give a limit of 7.8.
constexpr float kAutorunFraction = 0.6f;
constexpr float kLocalReferenceLimit = 0.25f;
constexpr float kRemoteReference = 10.0f;
// With the reference of 10 this makes a remote avatar count as moving above a speed of 0.5.
constexpr float kRemoteReferenceLimit = 0.05f;
constexpr float kFacingFraction = 0.25f;
// A choice forced at the next update waits this long already.
constexpr float kForcedChoiceTimer = 47.0f;
constexpr uint32_t kPainIntervalMs = 1000;
constexpr int32_t kRandRange = platform::kRandMax + 1;
// The scheduled kind that ends the bail-out landing.
constexpr int32_t kBailLandingOverKind = 32;

// Emote types below this one map to slots by a fixed offset. This type and the salute choose among
// several slots, which is why the offset grows after each of them.
constexpr int32_t kEmoteJump = 14;
constexpr int32_t kEmoteSalute = 18;
constexpr int32_t kLastEmoteType = 22;

// Rows crouch, walk, run; forward +1, 0, -1; side -1, 0, +1.
constexpr int32_t kMovementTable[3][3][3] = {
    {{130, 129, 131}, {135, 115, 136}, {133, 132, 134}},
    {{117, 116, 118}, {137, 114, 138}, {124, 123, 125}},
    {{120, 119, 121}, {139, 114, 140}, {127, 126, 128}},
};
// Rows crouch, walk, run; columns idle, forward, left, backward, right.
constexpr int32_t kPreviewTable[3][5] = {
    {115, 129, 135, 132, 136},
    {114, 116, 137, 123, 138},
    {114, 119, 139, 126, 140},
};
constexpr int32_t kPreviewRifleColumn = 3;

int32_t Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// A draw of the 15-bit generator scaled to 0..count-1.
int32_t RandomVariant(int32_t count)
{
    // The product is formed before the division, so integer truncation yields the variant: a draw
    // of 20000 with three variants gives 60000 / 32768 = 1. The divisor is one more than the
    // largest draw, so the result stays below count.
    return platform::Rand() * count / kRandRange;
}

bool IsEquipOrHolster(int32_t index)
{
    const auto within = [index](int32_t first, int32_t last) { return index >= first && index <= last; };
    // Five runs of four slots, both ends included. The first three lie 36 apart, the same step as
    // between the class offsets 32, 68 and 104 in MapToClassSet.
    return within(176, 179) || within(212, 215) || within(248, 251) || within(257, 260) || within(270, 273);
}

// The on-foot slot of the movement table for the keys' (or the velocity's) direction and the speed, with the
// playback rate: crouched by the crouch mesh speeds, standing walking or running by the stance's speeds.
int32_t OnFootChoice(const Avatar& avatar, int32_t forward, int32_t side, float speed, float& rate)
{
    // Row 0 is the crouch row and stays chosen for every crouched speed; only the standing branch
    // moves to row 1 or 2.
    int32_t row = 0;
    rate = 1.0f;
    if ((avatar.mAvatarFlags & kStanceCrouched) != 0) {
        float meshSpeed = 0.0f;
        // The forward key wins over the side key when picking the mesh speed, so a diagonal is
        // paced by its forward or backward part. With no direction meshSpeed stays 0 and the rate
        // stays 1.
        if (forward >= 1)
            meshSpeed = avatar.GetCrouchForwardMeshSpeed();
        else if (forward < 0)
            meshSpeed = avatar.GetCrouchBackwardMeshSpeed();
        else if (side != 0)
            meshSpeed = avatar.GetStrafeCrouchMeshSpeed();
        if (meshSpeed > 0.0f)
            rate = speed / meshSpeed;
    } else {
        // These stay zero when there is no direction. Any speed then selects the run row with rate
        // 1, which does no harm because the centre cells of the walk and run rows are both slot
        // 114.
        float walk = 0.0f;
        float run = 0.0f;
        float walkMesh = 0.0f;
        float runMesh = 0.0f;
        if (forward > 0) {
            walk = avatar.GetWalkForwardSpeed();
            run = avatar.GetRunSpeed();
            walkMesh = avatar.GetWalkForwardMeshSpeed();
            runMesh = avatar.GetRunMeshSpeed();
        } else if (forward < 0) {
            walk = avatar.GetWalkBackwardSpeed();
            run = avatar.GetRunBackwardSpeed();
            walkMesh = avatar.GetWalkBackwardMeshSpeed();
            runMesh = avatar.GetRunBackwardMeshSpeed();
        } else if (side != 0) {
            walk = avatar.GetStrafeWalkSpeed();
            run = avatar.GetStrafeRunSpeed();
            walkMesh = avatar.GetStrafeWalkMeshSpeed();
            runMesh = avatar.GetStrafeRunMeshSpeed();
        }
        row = 1;
        // With a walk of 4 and a run of 9, a speed of 5.5 passes the limit of 5 and takes the run
        // row; 4.5 keeps the walk row. A speed of zero also keeps the walk row, at rate 1.
        if (speed > 0.0f && speed > walk + (run - walk) * kRunFraction) {
            row = 2;
            // The rate scales playback so the feet match the ground: a speed of 6 on a mesh made
            // for 8 plays at 0.75. A mesh speed of zero would divide by zero, so it falls back to
            // 1.
            rate = runMesh > 0.0f ? speed / runMesh : 1.0f;
        } else if (speed > 0.0f) {
            rate = walkMesh > 0.0f ? speed / walkMesh : 1.0f;
        }
    }
    // Keeps a near-standstill from freezing the animation and a tiny mesh speed from racing it. A
    // crouched avatar with a direction but no speed gets rate 0, which becomes 0.2 here.
    rate = std::clamp(rate, kMinRate, kMaxRate);
    // Forward is flipped because the table lists +1 first, and side is shifted to start at 0. Both
    // must be within -1..1. Walking forward and left reads [1][0][0], slot 117.
    return kMovementTable[row][1 - forward][side + 1];
}

} // namespace

// ---- The table ----

void ClientAvatar::BindAnimationTable(EngineHandle* animationSystem)
{
    // An avatar without an animation system leaves nothing bound, and PlayAnimation refuses every
    // request for it.
    if (animationSystem == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Room for the whole table is reserved before the slots are filled in. Each name is bound
    // under its own slot number, so the rest of the class can hand slot numbers straight to the
    // engine.
    engine.ReserveAnimIndex(animationSystem, Slot::kSlotCount, static_cast<AnimationListener*>(this));
    for (int32_t index = Slot::kFirstBoundSlot; index < Slot::kSlotCount; ++index)
        if (Slot::IsBound(index))
            engine.AnimId(animationSystem, index, Slot::NameAt(index));
}

bool ClientAvatar::PlayAnimation(int32_t index, float rate, EngineHandle* boneTemplate)
{
    // Callers may pass -1 for "no animation"; it is refused here along with slots past the table.
    if (m_animationSystem == nullptr || index < 0 || index >= Slot::kSlotCount)
        return false;
    // Asking for the slot already recorded succeeds without restarting it. A caller that needs a
    // restart must first set m_currentAnimation to -1, as the death and grenade paths do.
    if (index == m_currentAnimation)
        return true;
    if (!ClientObjectHost::Get().GetEngine().TriggerAnimation(m_animationSystem, index, rate, boneTemplate))
        return false;
    // Recorded only after the engine accepted the trigger, so a failed request can be tried again
    // instead of being taken for a repeat.
    m_currentAnimation = index;
    return true;
}

int32_t ClientAvatar::GetAnimationClass()
{
    Avatar* avatar = GetAvatar();
    // Empty hands and held objects that are not weapons both give the base class; the kind check
    // must come before the cast to Weapon below.
    GameObject* held = avatar != nullptr ? avatar->GetHeldObject() : nullptr;
    if (held == nullptr || !held->IsKindOf(kGameObjectTypeWeapon))
        return kClassBase;
    switch (static_cast<Weapon*>(held)->GetAnimationType()) {
    case WeaponProperties::kAnimationPistol:
        return kClassPistol;
    case WeaponProperties::kAnimationRifle:
        return kClassRifle;
    case WeaponProperties::kAnimationLow:
        return kClassLow;
    case WeaponProperties::kAnimationChaingun:
        return kClassChaingun;
    default:
        return kClassBase;
    }
}

int32_t ClientAvatar::MapToClassSet(int32_t index, int32_t animationClass)
{
    // Only the base set's own range is shifted. Other slots, including ones already mapped to
    // another class and lying above the range, pass through unchanged, as does the autorun slot,
    // which every class shares.
    if (index < Slot::kBase || index > Slot::kJumpDownBase || index == Slot::kAutorunForwardBase)
        return index;
    // The class sets leave out slot 122, so the offset drops by one after 121. For a rifle 121
    // becomes 154 and 123 becomes 155, with no hole between them.
    const bool firstPart = index <= 121;
    switch (animationClass) {
    case kClassRifle:
        return index + (firstPart ? 33 : 32);
    case kClassPistol:
        return index + (firstPart ? 69 : 68);
    case kClassChaingun:
        // The chaingun differs from the low class only in its idle slot; its other movements fall
        // through to the low set.
        if (index == Slot::kBase)
            return Slot::kMiniChaingun;
        [[fallthrough]];
    case kClassLow:
        return index + (firstPart ? 105 : 104);
    default:
        return index;
    }
}

// ---- The movement choice ----

void ClientAvatar::DirectionFromVelocity(float fraction, int32_t& forward, int32_t& side)
{
    // Both outputs are cleared first, so a missing object or a standstill reports no direction.
    forward = 0;
    side = 0;
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Vector3d velocity;
    GetVelocity(velocity);
    // Height is left out, so rising or falling does not dilute the horizontal direction.
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    if (speed <= 0.0f)
        return;
    const float yaw = static_cast<float>(generic->mOrientation.z) / kRadiansToEngineAngle;
    // Projects the velocity on the facing (cos, sin) and, below, on its right-hand side (sin,
    // -cos). At yaw 0 a velocity of (0, -2) gives along 0 and right 2, a step to the right.
    const float along = velocity.x * std::cos(yaw) + velocity.y * std::sin(yaw);
    const float right = velocity.x * std::sin(yaw) - velocity.y * std::cos(yaw);
    // A component counts only above the given fraction of the speed. With 0.25 and a velocity of
    // (3, 0.5) at yaw 0 the limit is about 0.76, so the avatar goes forward and the small sideways
    // part is ignored. Since the two axes are perpendicular, at least one passes at that fraction.
    if (std::fabs(along) > fraction * speed)
        forward = Sign(along);
    if (std::fabs(right) > fraction * speed)
        side = Sign(right);
}

int32_t ClientAvatar::GetPreviewWalkAnimation(int32_t row, int32_t column)
{
    // Row and column index the table directly, so anything outside it yields -1, which
    // PlayAnimation refuses.
    if (row < 0 || row > 2 || column < 0 || column > 4)
        return -1;
    const int32_t animationClass = GetAnimationClass();
    if (animationClass == kClassRifle)
        column = kPreviewRifleColumn;
    return MapToClassSet(kPreviewTable[row][column], animationClass);
}

void ClientAvatar::ChooseMovementAnimation(float seconds)
{
    m_animationSelectTimer += seconds;
    if (m_animationSelectTimer < kAnimationChoiceSeconds)
        return;
    // The excess is dropped rather than carried over, so a long frame leads to one choice and not
    // to several in a row. It also clears the large value left by ResetMovementChoice.
    m_animationSelectTimer = 0.0f;
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    // Death and the bail-out idle have animations of their own; -1 leaves no movement choice to
    // compete with them.
    if (!avatar->IsAlive() || m_specialState == Slot::kBailIdle) {
        m_desiredAnimation = -1;
        return;
    }
    // Reset on each choice because only OnFootChoice sets another rate; otherwise a walking rate
    // would linger into jumps and idles.
    m_animationRate = 1.0f;
    if (HasControlFlag(AvatarFlags::kControlShownOnCreation)) {
        m_desiredAnimation = Slot::kWalkForwardBase;
        return;
    }
    if (HasControlFlag(AvatarFlags::kControlShownOnView)) {
        m_desiredAnimation = GetPreviewWalkAnimation(1, 1);
        return;
    }
    if (HasControlFlag(AvatarFlags::kControlSeatSequence))
        m_desiredAnimation = Slot::kBase;

    const uint32_t stance = avatar->mAvatarFlags;
    // Read from the object's mFlags and taken as airborne throughout this code. It is not the
    // anchored stance of the armour, which is a separate bit in mAvatarFlags.
    const bool airborne = (avatar->mFlags & GameObject::kFlagAnchored) != 0;
    // Starts from the previous choice because the airborne branch must recognise a landing already
    // chosen and leave it alone.
    int32_t desired = m_desiredAnimation;
    Vector3d velocity;
    GetVelocity(velocity);
    const float horizontalSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);

    if (airborne && GetPhysics() != nullptr) {
        const AvatarArmor* armour = avatar->GetAvatarArmor();
        const bool landing = desired == Slot::kJumpDownBase || desired == Slot::kJumpDownRifle ||
                             desired == Slot::kJumpDownPistol;
        // Armour without jump lift, or no armour at all, shows the jump idle while airborne unless
        // a landing slot was already chosen.
        if (armour == nullptr || armour->GetJumpLift() == 0.0f) {
            if (!landing)
                desired = Slot::kJumpIdleBase;
        } else if ((stance & kStanceJumpJets) != 0) {
            // Opposite keys cancel out, so holding both gives the plain upward thrust.
            const int32_t forward = (m_moveKeys[0] ? 1 : 0) - (m_moveKeys[1] ? 1 : 0);
            desired = forward > 0   ? Slot::kJumpThrustForward
                      : forward < 0 ? Slot::kJumpThrustBackward
                                    : Slot::kJumpThrust;
        } else if (desired != Slot::kJumpDownBase) {
            desired = Slot::kJumpIdleBase;
        }
    } else if ((stance & (kStanceAnchoring | kStanceAnchored)) != 0) {
        // The unanchoring bit may be set together with the others and wins: the avatar returns to
        // the idle while it is still coming out of lockdown.
        desired = (stance & kStanceUnanchoring) != 0 ? Slot::kBase : Slot::kLockdown;
    } else if ((stance & kStanceAutorun) != 0) {
        // Autorun is judged by real velocity and not by keys. With a walk of 4 and a run of 9, the
        // autorun slot needs more than 7.8; any slower movement shows the ordinary run, and a
        // standstill the idle.
        const float threshold = (avatar->GetWalkForwardSpeed() + avatar->GetRunSpeed()) * kAutorunFraction;
        desired = horizontalSpeed > threshold ? Slot::kAutorunForwardBase
                  : horizontalSpeed > 0.0f    ? Slot::kRunForwardBase
                                              : Slot::kBase;
    } else if (m_ridingObject != nullptr) {
        desired = 0;
    } else {
        // The larger of the two speeds is used, so either one alone is enough to animate the
        // avatar.
        const float speed = std::max(m_movementSpeed, horizontalSpeed);
        // Keys 0 to 3 are forward, backward, left and right. Opposite keys cancel to 0, and if
        // both axes end up 0 the velocity decides below.
        int32_t forward = (m_moveKeys[0] ? 1 : 0) - (m_moveKeys[1] ? 1 : 0);
        int32_t side = (m_moveKeys[3] ? 1 : 0) - (m_moveKeys[2] ? 1 : 0);
        if (forward == 0 && side == 0) {
            // Without keys (another player's avatar, or the player's still drifting) the velocity tells the
            // direction once the speed is a noticeable part of the reference.
            Behavior* behavior = GetBehavior();
            const bool local = behavior != nullptr && behavior->IsLocallyControlled();
            const float reference = local ? avatar->GetMovementAcceleration() : kRemoteReference;
            const float limit = local ? kLocalReferenceLimit : kRemoteReferenceLimit;
            // A local avatar with an acceleration of 20 must drift faster than 5 to count as
            // moving. A reference of zero or less would spoil the division, so any speed then
            // counts.
            const bool moving = reference > 0.0f ? speed / reference > limit : speed > 0.0f;
            if (moving)
                DirectionFromVelocity(kFacingFraction, forward, side);
        }
        desired = OnFootChoice(*avatar, forward, side, speed, m_animationRate);
    }
    // The branches above work in base slots; the held weapon's class is applied once here. Slots
    // outside the base range, such as the autorun one, come through unchanged.
    m_desiredAnimation = MapToClassSet(desired, GetAnimationClass());
}

// ---- One-shots ----

bool ClientAvatar::PlayEmote(int32_t type)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || !avatar->IsAlive() || HasParent() || type < 0)
        return false;
    // The type comes from the network: a slot past the table is refused before the engine sees it, and a
    // type past it before the class offset is added (no slot is below its type).
    if (type >= Slot::kSlotCount)
        return false;
    // Types 0..13 become slots 10..23, 14 becomes 24 or 25, 15..17 become 26..28, the salute takes
    // 29..31 by empire, and 19..22 become 32..35. Higher types are used as slot numbers as they
    // are.
    int32_t index = type;
    if (type < kEmoteJump) {
        index = type + 10;
    } else if (type == kEmoteJump) {
        index = platform::Rand() % 2 == 0 ? 25 : 24;
    } else if (type < kEmoteSalute) {
        index = type + 11;
    } else if (type == kEmoteSalute) {
        switch (avatar->mEmpire) {
        case GameObject::kEmpireTR:
            index = 30;
            break;
        case GameObject::kEmpireNC:
            index = 29;
            break;
        case GameObject::kEmpireVS:
            index = 31;
            break;
        default:
            break;
        }
    } else if (type <= kLastEmoteType) {
        index = type + 13;
    }
    // The base emotes fill the 26 slots 10..35, and each weapon class repeats them 26 further on.
    // Type 3 is slot 13 bare-handed, 39 with a pistol, 65 with a rifle and 91 with a low weapon.
    switch (GetAnimationClass()) {
    case kClassPistol:
        index += 26;
        break;
    case kClassRifle:
        index += 52;
        break;
    case kClassLow:
    case kClassChaingun:
        index += 78;
        break;
    default:
        break;
    }
    // The class offset can carry a valid high type past the table, so the bound is checked again
    // after it is added.
    if (index >= Slot::kSlotCount)
        return false;
    m_lastEmote = type;
    return PlayAnimation(index, 1.0f,
                         (avatar->mAvatarFlags & kStanceArmsOnly) != 0 ? m_armsTemplate : nullptr);
}

void ClientAvatar::PlayHitReaction()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || !avatar->IsAlive())
        return;
    // An active ability or a personal shield takes the hit: at most its flash is shown, and the
    // pain voice and its timer stay untouched.
    if (HasEffectFlag(AvatarFlags::kEffectAbilityActive)) {
        if (m_shieldMesh != nullptr && HasEffectFlag(AvatarFlags::kEffectShieldMeshShown))
            FlashShieldMesh();
        return;
    }
    if (HasEffectFlag(AvatarFlags::kEffectPersonalShield)) {
        if (IsDrawnNow())
            PlayPersonalShieldFlash();
        return;
    }
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    // The signed difference keeps the comparison right when the millisecond counter wraps. With a
    // next time of 0xFFFFFFF0 and now at 5 the difference is 21, so the time has passed; a plain
    // comparison would block pain for weeks.
    if (static_cast<int32_t>(now - m_nextPainTime) < 0)
        return;
    PlayPainVoice();
    // The interval limits the voice as well as the animation, and it starts even when the avatar
    // is not drawn or is moving and only the voice plays.
    m_nextPainTime = now + kPainIntervalMs;
    const bool anyKey = std::find(m_moveKeys.begin(), m_moveKeys.end(), true) != m_moveKeys.end();
    if (!IsDrawnNow() || anyKey)
        return;

    const uint32_t stance = avatar->mAvatarFlags;
    const bool crouched = (stance & kStanceCrouched) != 0;
    int32_t count = 3;
    int32_t base = crouched ? Slot::kPainBaseCrouch : Slot::kPainBase;
    // Heavy armour ignores the weapon class. It has three variants in lockdown and two otherwise.
    if (avatar->GetArmorType() == Avatar::kArmorHeavy) {
        if ((stance & kStanceAnchored) != 0)
            base = Slot::kPainLockdown;
        else
            count = 2;
    } else {
        switch (GetAnimationClass()) {
        case kClassPistol:
            base = crouched ? Slot::kPainPistolCrouch : Slot::kPainPistol;
            break;
        case kClassRifle:
            base = crouched ? Slot::kPainRifleCrouch : Slot::kPainRifle;
            break;
        case kClassLow:
        case kClassChaingun:
            base = crouched ? Slot::kPainLowCrouch : Slot::kPainLow;
            break;
        default:
            break;
        }
    }
    // The variants of a set lie in consecutive slots, so count must match the set at base or a
    // neighbouring set would be played.
    PlayAnimation(base + RandomVariant(count), 1.0f, nullptr);
}

int32_t ClientAvatar::PlayDeathAnimation()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_animationSystem == nullptr)
        return -1;
    const uint32_t stance = avatar->mAvatarFlags;
    const bool crouched = (stance & kStanceCrouched) != 0;
    int32_t base = Slot::kDeathBase;
    int32_t count = 3;
    if (avatar->GetArmorType() == Avatar::kArmorHeavy) {
        // Lockdown keeps three variants, as does the TR empire outside it; the other empires have
        // two.
        if ((stance & kStanceAnchored) != 0)
            base = Slot::kDeathLockdown;
        else if (avatar->mEmpire != GameObject::kEmpireTR)
            count = 2;
    } else {
        // The male sets have five variants and the others three, whatever the weapon class or
        // stance.
        count = avatar->GetSex() == Avatar::kSexMale ? 5 : 3;
        switch (GetAnimationClass()) {
        case kClassPistol:
            base = crouched ? Slot::kDeathPistolCrouch : Slot::kDeathPistol;
            break;
        case kClassRifle:
            base = crouched ? Slot::kDeathRifleCrouch : Slot::kDeathRifle;
            break;
        case kClassLow:
        case kClassChaingun:
            base = crouched ? Slot::kDeathLowCrouch : Slot::kDeathLow;
            break;
        default:
            base = crouched ? Slot::kDeathBaseCrouch : Slot::kDeathBase;
            break;
        }
    }
    const int32_t index = base + RandomVariant(count);
    // Everything still playing is released first so that no movement or emote blends into the
    // death.
    ClientObjectHost::Get().GetEngine().ReleaseAllInfluence(m_animationSystem, 0);
    // Released, nothing plays any more: the same slot as before must start again.
    m_currentAnimation = -1;
    PlayAnimation(index, 1.0f, nullptr);
    // The chosen slot is returned whether or not the engine started it; -1 comes back only without
    // an avatar or an animation system.
    return index;
}

bool ClientAvatar::PlayWeaponFireAnimation()
{
    Avatar* avatar = GetAvatar();
    GameObject* held = avatar != nullptr ? avatar->GetHeldObject() : nullptr;
    if (held == nullptr || !held->IsKindOf(kGameObjectTypeWeapon) || !avatar->IsAlive())
        return false;
    auto* weapon = static_cast<Weapon*>(held);
    const uint32_t stance = avatar->mAvatarFlags;
    const bool melee = weapon->IsKnife();
    const bool grenade = held->IsKindOf(kGameObjectTypeHandGrenade);
    const bool anyKey = std::find(m_moveKeys.begin(), m_moveKeys.end(), true) != m_moveKeys.end();
    const bool airborne = (avatar->mFlags & GameObject::kFlagAnchored) != 0;
    // Guns fire their body animation only standing or crouching still on the ground.
    if (!melee && !grenade && (anyKey || airborne || (stance & kStanceJumpJets) != 0))
        return false;
    InternedName ammunition;
    if (!weapon->GetAmmoTypeAt(ammunition, 0) || ammunition == InternedName("none"))
        return false;

    const int32_t animationClass = GetAnimationClass();
    const bool crouched = (stance & kStanceCrouched) != 0;
    // The third swing of a combination has no field in the weapon's state here: every swing alternates
    // between the first two by the shot count.
    const bool thirdAttack = false;
    // Shots 1, 2 and 3 give the first, second and first swing. Without a client weapon the count
    // is 0, which is even and picks the second.
    const bool oddShot = HeldShotCount() % 2 == 1;
    EngineHandle* boneTemplate = nullptr;
    int32_t index = -1;
    if (avatar->GetArmorType() == Avatar::kArmorHeavy) {
        index = (stance & kStanceAnchored) != 0 ? Slot::kLockdownFire : Slot::kBaseFire;
    } else if (animationClass == kClassBase) {
        if (melee) {
            int32_t first = Slot::kKnifeFire1;
            if (crouched) {
                first = Slot::kKnifeCrouchFire1;
            } else if (anyKey || airborne) {
                // A swing on the move plays on the arms alone, leaving the legs to the movement
                // animation.
                first = Slot::kKnifeRunFire1;
                boneTemplate = m_armsTemplate;
            }
            index = thirdAttack ? first + 2 : first + (oddShot ? 0 : 1);
        } else if (grenade) {
            index = crouched ? Slot::kGrenadeCrouchFire : Slot::kGrenadeRunFire;
        }
    } else if (animationClass == kClassPistol) {
        index = crouched ? Slot::kPistolFireCrouch : Slot::kPistolFire;
    } else if (animationClass == kClassRifle) {
        index = crouched ? Slot::kRifleFireCrouch : Slot::kRifleFire;
    } else if (animationClass == kClassLow || crouched) {
        // A standing chaingun does not reach this line unless heavy armour handled it above, so it
        // keeps -1 and plays no body animation. Crouched, it shares the low class's slot.
        index = crouched ? Slot::kLowFireCrouch : Slot::kLowFire;
    }
    if (index < 0)
        return false;
    if (index == Slot::kGrenadeRunFire || index == Slot::kGrenadeCrouchFire) {
        // Throwing twice uses the same slot, and PlayAnimation ignores a repeat. Releasing the
        // influence and clearing the record makes each throw start afresh.
        if (m_animationSystem != nullptr) {
            ClientObjectHost::Get().GetEngine().ReleaseAllInfluence(m_animationSystem, 0);
            m_currentAnimation = -1;
        }
        boneTemplate = m_armsTemplate;
        // The thrown grenade is drawn by the throw; the one in the hand goes out of sight.
        if (ClientGameObject* client = held->mClientObject)
            client->SetClientFlags(kFlagNeverDraw, true);
    }
    return PlayAnimation(index, 1.0f, boneTemplate);
}

void ClientAvatar::PlayFireAnimation(float /*seconds*/)
{
    PlayWeaponFireAnimation();
}

void ClientAvatar::OnLanded()
{
    // State 1 is a landing waiting to be shown, 2 one already started in the air and 0 none.
    // UpdateLandingAnimations moves it on.
    m_bailLandingState = 1;
    // With a physics body the next update starts the landing while the avatar is still airborne.
    if (GetPhysics() != nullptr)
        return;
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr && avatar->IsAlive())
        PlayAnimation(MapToClassSet(Slot::kJumpDownBase, GetAnimationClass()), 1.0f, nullptr);
}

void ClientAvatar::UpdateLandingAnimations(float /*seconds*/)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const bool airborne = (generic->mFlags & GameObject::kFlagAnchored) != 0;
    if (airborne) {
        if (m_bailLandingState == 1) {
            PlayAnimation(MapToClassSet(Slot::kJumpDownBase, GetAnimationClass()), 1.0f, nullptr);
            // Moving to 2 keeps the landing from being triggered again on each further airborne
            // update.
            m_bailLandingState = 2;
        }
        return;
    }
    // On the ground the state is cleared unless a bail-out is in progress. A waiting landing in
    // the bail-out idle turns into the bail-out landing instead.
    if (m_specialState != Slot::kBailIdle && m_specialState != Slot::kBailLand)
        m_bailLandingState = 0;
    else if (m_specialState == Slot::kBailIdle && m_bailLandingState == 1)
        LandFromBailOut();
}

void ClientAvatar::LandFromBailOut()
{
    if (Audio* audio = ClientObjectHost::Get().GetAudio(); audio != nullptr && m_kineticDampenerLoop != 0)
        audio->Stop3D(m_kineticDampenerLoop);
    // Zero means no loop is playing; clearing the handle keeps a later call from stopping it a
    // second time.
    m_kineticDampenerLoop = 0;
    SetEffectFlag(AvatarFlags::kEffectBailIdleLoop, false);

    // Leaving the idle state is what stops UpdateLandingAnimations from calling this again,
    // because m_bailLandingState is still 1.
    m_specialState = Slot::kBailLand;
    PlayAnimation(Slot::kBailLand, 1.0f, nullptr);
    const float duration =
        m_animationSystem != nullptr
            ? ClientObjectHost::Get().GetEngine().GetAnimationDuration(m_animationSystem, Slot::kBailLand)
            : 0.0f;
    // Without a length or a scheduler the landing is over at once rather than never.
    ScheduledEvent* end = nullptr;
    // The length is in seconds and the scheduler takes milliseconds, so 1.25 becomes 1250.
    if (duration > 0.0f && m_scheduler != nullptr)
        end = m_scheduler->Schedule(kBailLandingOverKind,
                                    static_cast<uint32_t>(std::lround(duration * 1000.0f)), 0, 0, nullptr,
                                    this);
    if (end == nullptr)
        m_specialState = -1;
    PlayBailLandingEffect();
    SetStateFlag(AvatarFlags::kStateBailing, false);
}

uint32_t ClientAvatar::HeldShotCount()
{
    Avatar* avatar = GetAvatar();
    const ClientWeapon* weapon = ClientWeapon::Of(avatar != nullptr ? avatar->GetHeldObject() : nullptr);
    return weapon != nullptr ? weapon->GetShotCount() : 0;
}

// ---- Animation ends ----

void ClientAvatar::OnAnimationEnded(int32_t index)
{
    // The range covers the emotes of all weapon classes, so one test ends an emote whatever was
    // held when it began.
    if (index >= Slot::kEmoteBase && index <= Slot::kEmoteLowEnd) {
        m_lastEmote = -1;
        return;
    }
    switch (index) {
    case Slot::kJumpUpBase:
    case 173:
    case 209:
    case 245:
        // 173, 209 and 245 are slot 141 moved by the class offsets 32, 68 and 104. The slot after
        // a jump's start continues it in the same class.
        PlayAnimation(index + 1, 1.0f, nullptr);
        return;
    default:
        break;
    }
    // Once a weapon is drawn or put away the class may have changed, so the movement slot is
    // chosen anew without waiting for the usual interval.
    if (IsEquipOrHolster(index))
        ResetMovementChoice();
}

void ClientAvatar::ResetMovementChoice()
{
    // Forgetting the current slot lets the next choice start even if it is the same one; otherwise
    // PlayAnimation would take it for a repeat.
    m_currentAnimation = -1;
    m_desiredAnimation = -1;
    m_animationSelectTimer = kForcedChoiceTimer;
}
