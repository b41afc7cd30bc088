// The avatar's scheduled events and the body's animation events: what each kind does when it is due, the
// animation-event map, the reload timing and the heavy armour's anchoring.
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/LogSink.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/vehicles/ClientArmorRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// The scheduled kinds, by what they end.
enum TimedKind : int32_t {
    // The four slot ranges are six wide and follow each other without a gap, and a kind minus the
    // first of its range gives the holster slot: 16 is 16 - 13, slot 3. OnAvatarEvent relies on
    // both, so a new kind belongs after the last one, not between the ranges.
    kKindItemInHand = 1,       // 1-6: the slot's item in the hand
    kKindDrawOver = 7,         // 7-12: the slot's draw animation over
    kKindItemHolstered = 13,   // 13-18: the slot's item in its holster
    kKindPutAwayOver = 19,     // 19-24: the slot's put-away animation over
    kKindMountOver = 25,
    kKindDismountOver = 26,
    kKindClipHidden = 27,
    kKindClipShown = 28,
    kKindWeaponRaised = 29,
    kKindReloadRequestOver = 30,
    kKindBailOver = 31,
    kKindBailLandingOver = 32,
    kKindAnchored = 33,
    kKindUnanchored = 34,
    kKindSingleUseSpent = 35,
    kKindTimedHoldOver = 36,
    kKindFireAnimation = 37,
    kKindShieldHidden = 38,
    kKindAutorunSpunUp = 39,
    kKindCollisionShape = 40,
};
// Closes the last slot range, 19 to 24; the three ranges before it end where the next one begins.
constexpr int32_t kHolsterSlots = 6;
// Seconds the movement choice waits after a draw or a put-away.
constexpr float kAfterEquipSeconds = 47.0f;
// The body's animations: anchoring and unanchoring; the bail idle; the jump-ups and their idles.
constexpr int32_t kAnchorAnimation = 279;
constexpr int32_t kUnanchorAnimation = 282;
// The number is both the animation played and the value put in m_specialState, which
// ClientAvatar::Update compares with 144 to find an avatar that is still falling.
constexpr int32_t kBailIdle = 144;
constexpr int32_t kFirstEmote = 10;
constexpr int32_t kLastEmote = 113;
// The body's 14-bit turn.
constexpr int32_t kTurnMask = 16383;

// The animation-event types and the kind each runs at once.
struct AnimationEventKind {
    int32_t type;
    int32_t kind;
};
// The second number is a TimedKind: type 176 gives 15, slot 2's item in its holster (15 - 13), and
// type 213 gives 1, slot 0's item in the hand.
constexpr AnimationEventKind kAnimationEventKinds[] = {
    {176, 15}, {248, 15}, {177, 3},  {249, 3},  {178, 16}, {250, 16}, {179, 4},  {251, 4},
    {212, 13}, {213, 1},  {214, 14}, {215, 2},  {257, 5},  {258, 5},  {259, 17}, {260, 17},
    {270, 6},  {271, 6},  {272, 18}, {273, 18}, {274, 35}, {276, 35},
};
// The animation event at which the anchoring armour's spikes reach the ground.
constexpr int32_t kAnchorSpikesDownEvent = 279;

// Clamping comes before the conversion, so a negative time becomes 0 instead of a huge unsigned
// delay, and the longest delay is one hour, 3,600,000. The rest is rounded to the nearest
// millisecond: 0.0126 gives 13.
uint32_t Milliseconds(float seconds)
{
    return static_cast<uint32_t>(std::lround(std::clamp(seconds, 0.0f, 3600.0f) * 1000.0f));
}

// Callers must be ready for null, which comes back when the armour has no client record.
const ClientArmorProperties* ClientArmourDefinition(Avatar& avatar)
{
    const ClientArmorRecord* record = ClientArmorRecord::Of(avatar.GetAvatarArmor());
    return record != nullptr ? record->GetClientDefinition() : nullptr;
}

} // namespace

// Searches the table for the type. Zero can stand for "nothing to run" because no TimedKind has
// that value.
int32_t ClientAvatar::KindOfAnimationEvent(int32_t type)
{
    for (const AnimationEventKind& entry : kAnimationEventKinds)
        if (entry.type == type)
            return entry.kind;
    return 0;
}

// The spikes event has no entry in the table, since it places the decals directly and needs no
// kind. Other types go on to EventNotify under their kind, and a type without one is dropped.
void ClientAvatar::OnAnimationEvent(int32_t type)
{
    if (type == kAnchorSpikesDownEvent) {
        PlaceAnchorDecals();
        return;
    }
    if (const int32_t kind = KindOfAnimationEvent(type); kind != 0)
        EventNotify(true, 0, kind);
}

// Tests the slot ranges first and leaves the single kinds to the switch. A draw or put-away can
// report twice: once when the item changes its place and once when the animation is over. The
// pending control flags record whether the item still has to move, so the second report doesn't
// move it again.
void ClientAvatar::OnAvatarEvent(bool scheduled, int32_t animation, int32_t kind)
{
    if (!scheduled) {
        OnAnimationEnded(animation);
        return;
    }
    Avatar* avatar = GetAvatar();
    // The slot number goes unused here: PutItemInHand takes whatever the avatar holds when the
    // event is due.
    if (kind >= kKindItemInHand && kind < kKindDrawOver) {
        PutItemInHand();
        ResetAfterDraw();
        return;
    }
    if (kind >= kKindDrawOver && kind < kKindItemHolstered) {
        // A draw that already put the item in the hand is over.
        if (!HasControlFlag(AvatarFlags::kControlDrawPending))
            return;
        PutItemInHand();
        ResetAfterDraw();
        return;
    }
    if (kind >= kKindItemHolstered && kind < kKindPutAwayOver) {
        // With the flag cleared, the later "put-away over" kind knows that the item already hangs
        // in its holster. A use that waits for the put-away isn't resumed yet; that happens at the
        // end of the animation.
        SetControlFlag(AvatarFlags::kControlPutAwayPending, false);
        AttachToHolster(kind - kKindItemHolstered);
        ResetAfterPutAway();
        return;
    }
    if (kind >= kKindPutAwayOver && kind < kKindPutAwayOver + kHolsterSlots) {
        // Still pending means that no event has moved the item during the animation, so it goes to
        // its holster now.
        if (HasControlFlag(AvatarFlags::kControlPutAwayPending)) {
            SetControlFlag(AvatarFlags::kControlPutAwayPending, false);
            AttachToHolster(kind - kKindPutAwayOver);
        }
        ResetAfterPutAway();
        if (GameObject* target = m_pendingUseTarget) {
            // UseObject turns away an avatar whose events are held, so the hold is released before
            // the call. The pending target stays set until then: UseObject compares it with the
            // object it is given and takes a match as the resumed use, which doesn't ask for
            // another put-away. A target destroyed in the meantime is just forgotten.
            ReleaseEvents();
            if (!target->IsDestroyed())
                UseObject(target);
            else
                StopUsingObject();
        }
        SetStateFlag(AvatarFlags::kStateRedrawAllowed, true);
        return;
    }
    switch (kind) {
    case kKindMountOver:
        FinishMount();
        SetStateFlag(AvatarFlags::kStateMountSequence, false);
        break;
    case kKindDismountOver:
        FinishDismount();
        SetStateFlag(AvatarFlags::kStateDismountSequence, false);
        ReleaseBodyInfluences();
        break;
    case kKindClipHidden:
    case kKindClipShown:
        // The weapon is looked up when the event is due, not when it was scheduled, so the change
        // applies to whatever is in the hand by then. An empty hand fails the cast and nothing
        // happens.
        if (auto* weapon = dynamic_cast<ClientWeapon*>(GetHeldWeapon())) {
            if (kind == kKindClipHidden)
                weapon->HideClipMaterials();
            else
                weapon->ShowClipMaterials();
        }
        break;
    case kKindWeaponRaised:
        SetStateFlag(AvatarFlags::kStateWeaponRaisePending, false);
        break;
    case kKindReloadRequestOver:
        // The event has run, so its pointer is dropped; otherwise the next BeginReloadTiming would
        // try to cancel it.
        m_reloadEvent = nullptr;
        break;
    case kKindBailOver:
        FinishDismount();
        // While this state lasts, Update doesn't start movement animations over the idle, and for
        // an avatar without physics it watches the distance to the ground to end the fall.
        m_specialState = kBailIdle;
        PlayAnimation(kBailIdle, 1.0f, nullptr);
        break;
    case kKindBailLandingOver:
        m_specialState = -1;
        break;
    case kKindAnchored:
        if (avatar != nullptr)
            avatar->SetAnchored(true);
        break;
    case kKindUnanchored:
        if (avatar != nullptr) {
            // The view's turn moves into the body, so the avatar keeps looking the same way once
            // the view's own turn is zero. The sum wraps at a full turn: 16000 + 1000 = 17000,
            // masked to 616. It has to be taken before SetViewAngles clears the view's part.
            EulerAngles16 body = avatar->mOrientation;
            const EulerAngles16& view = avatar->GetViewAngles();
            body.z = (body.z + view.z) & kTurnMask;
            avatar->SetViewAngles(view.x, view.y, 0);
            avatar->SetOrientation(body);
            avatar->SetAnchored(false);
        }
        break;
    case kKindSingleUseSpent:
        // The throw is over: a weapon that is used up by firing goes once its magazine is empty.
        if (avatar != nullptr && avatar->GetHeldObject() != nullptr &&
            avatar->GetHeldObject()->IsKindOf(kGameObjectTypeWeapon)) {
            auto* weapon = static_cast<Weapon*>(avatar->GetHeldObject());
            // Both conditions must hold: a weapon of this sort with rounds left stays with the
            // avatar.
            if ((weapon->mWeaponProperties->inventory_flags & InventoryObjectProperties::kFlagDeleteAfterUse) != 0 &&
                weapon->GetAmmoCount() == 0)
                if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
                    manager->RemoveObject(weapon, true);
        }
        break;
    case kKindTimedHoldOver:
        SetStateFlag(AvatarFlags::kStateDeployingObject, false);
        break;
    case kKindFireAnimation:
        PlayWeaponFireAnimation();
        break;
    case kKindShieldHidden:
        // As with the reload event, the pointer must not outlive the event that has just run.
        m_shieldHideEvent = nullptr;
        SetEffectFlag(AvatarFlags::kEffectShieldMeshShown, false);
        break;
    case kKindAutorunSpunUp:
        OnAutorunSpunUp();
        break;
    case kKindCollisionShape:
        UpdateCollisionShape();
        break;
    default:
        break;
    }
}

// Clears the pending flag before looking at the hand, so even a failed attempt counts as done and
// the "draw over" kind doesn't repeat it. Heavy armour has its own way of attaching; other avatars
// get the item on a bone of the right hand.
void ClientAvatar::PutItemInHand()
{
    SetControlFlag(AvatarFlags::kControlDrawPending, false);
    Avatar* avatar = GetAvatar();
    GameObject* held = avatar != nullptr ? avatar->GetHeldObject() : nullptr;
    ClientGameObject* client = held != nullptr ? held->mClientObject : nullptr;
    if (client == nullptr) {
        LogWrite(LOG_ERROR, "ClientAvatar", "EventNotify",
                 "Received timed event messsage to perform equip bone attachment but the avatar has no weapon "
                 "in hand");
        return;
    }
    if (avatar->GetArmorType() == Avatar::kArmorHeavy) {
        AttachHeavyArmorWeapon(client);
        return;
    }
    const bool grenade = held->IsKindOf(kGameObjectTypeHandGrenade);
    // A grenade hangs on a finger bone, any other item on the hand's own mount point.
    client->SetAttachmentNames(InternedName(grenade ? "bip01_r_finger01" : "hp_hand_right"), InternedName("hp_hand"),
                               0);
    client->ShowTree();
}

// A finished draw needs the same animation reset as a put-away, and also refreshes the look and
// allows the next draw.
void ClientAvatar::ResetAfterDraw()
{
    ResetAfterPutAway();
    SetClientFlags(kFlagRefreshLook, true);
    SetStateFlag(AvatarFlags::kStateRedrawAllowed, true);
}

void ClientAvatar::ResetAfterPutAway()
{
    m_animationSelectTimer = kAfterEquipSeconds;
    // With no current animation on record, StartDesiredAnimation sees a difference as soon as a
    // movement animation is chosen and starts it, even if it is the one that ran before the draw.
    m_currentAnimation = -1;
    m_desiredAnimation = -1;
    SetClientFlags(kFlagReapplyOpacity, true);
}

void ClientAvatar::ReleaseBodyInfluences()
{
    if (m_animationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().ReleaseAllInfluence(m_animationSystem, 0);
}

// Starts what the client shows of a reload. For a weapon in the hand that is the animation, the
// clip's hiding and showing, the hold and the sound; for a soldier with empty hands in a vehicle
// seat, the hold and sound of the seat's first weapon. An earlier reload event is cancelled first,
// even if the avatar turns out to be missing or destroyed.
void ClientAvatar::BeginReloadTiming()
{
    if (m_reloadEvent != nullptr && m_scheduler != nullptr)
        m_scheduler->Cancel(m_reloadEvent);
    m_reloadEvent = nullptr;
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    GameObject* held = avatar->GetHeldObject();
    auto* weapon = dynamic_cast<ClientWeapon*>(held != nullptr ? held->mClientObject : nullptr);
    // Holds the avatar's events for the reload and marks the weapon as not yet raised; the
    // scheduled kind takes the mark away after the same time.
    const auto holdForReady = [&](float seconds) {
        if (m_scheduler != nullptr)
            m_scheduler->Schedule(kKindWeaponRaised, Milliseconds(seconds), 0, 0, nullptr, this);
        HoldEvents(seconds);
        SetStateFlag(AvatarFlags::kStateWeaponRaisePending, true);
    };
    if (held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) && weapon != nullptr) {
        // Another player's soldier who isn't drawn gets the sound and a refreshed look, but no
        // animation, clip events or hold.
        if (!IsDrawnNow() && !IsLocalPlayer()) {
            SetClientFlags(kFlagRefreshLook, true);
            weapon->PlayReloadSound();
            return;
        }
        const int32_t animation = weapon->GetAvatarReloadAnimation();
        m_specialState = animation;
        if (animation != m_currentAnimation)
            PlayAnimation(animation, 1.0f, m_armsTemplate);
        // The clip times are given in milliseconds, scaled by the soldier's reload factor.
        const float factor = avatar->mReloadSpeedFactor;
        if (m_scheduler != nullptr) {
            // Divided by 1000 because Milliseconds expects seconds: a hide time of 800 with a
            // factor of 1.5 gives 1.2 seconds and is scheduled as 1200.
            m_scheduler->Schedule(kKindClipHidden, Milliseconds(weapon->GetReloadClipHideTime() * factor / 1000.0f),
                                  0, 0, nullptr, this);
            m_scheduler->Schedule(kKindClipShown, Milliseconds(weapon->GetReloadClipShowTime() * factor / 1000.0f),
                                  0, 0, nullptr, this);
        }
        // If an earlier hold is still running, it keeps its own end and no second one is added.
        if (!HasStateFlag(AvatarFlags::kStateWeaponRaisePending))
            holdForReady(avatar->GetReloadTime(held));
        weapon->PlayReloadSound();
        return;
    }
    GameObject* vehicle = avatar->mParent;
    // The seat's weapon counts only when the hands are empty, so a held item that isn't a weapon
    // ends the method here.
    if (held != nullptr || vehicle == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    VehicleSeat* seat = static_cast<Vehicle*>(vehicle)->GetSeatOfChild(avatar);
    const auto* mount = seat != nullptr ? seat->GetFirstWeaponMountPoint() : nullptr;
    GameObject* seatWeapon = mount != nullptr ? mount->mWeapon : nullptr;
    if (seatWeapon == nullptr)
        return;
    holdForReady(avatar->GetReloadTime(seatWeapon));
    if (auto* client = dynamic_cast<ClientWeapon*>(seatWeapon->mClientObject))
        client->PlayReloadSound();
}

void ClientAvatar::OnBeginAnchor()
{
    BeginAnchorSequence(true);
}

void ClientAvatar::OnBeginUnanchor()
{
    BeginAnchorSequence(false);
}

// Plays the animation, stretched or squeezed to the armour's delay, and schedules the kind that
// changes the anchored state when the delay is over. The state doesn't depend on the animation: if
// that can't be played, the error is logged and the sound, the hold and the event still follow.
void ClientAvatar::BeginAnchorSequence(bool anchor)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    const int32_t animation = anchor ? kAnchorAnimation : kUnanchorAnimation;
    if (anchor)
        m_specialState = animation;
    const ArmorProperties* armour =
        avatar->GetAvatarArmor() != nullptr ? avatar->GetAvatarArmor()->GetArmorProperties() : nullptr;
    float seconds = armour != nullptr ? armour->anchor_delay : 0.0f;
    // Armour without a positive delay gets one second, which also keeps the division for the play
    // rate away from zero.
    if (seconds <= 0.0f)
        seconds = 1.0f;
    const char* source = anchor ? "OnBeginAnchor" : "OnBeginUnanchor";
    const char* text = anchor ? "Client %d failed to trigger the anchor animation."
                              : "Client %d failed to trigger the unanchor animation.";
    const float length = m_animationSystem != nullptr
                             ? ClientObjectHost::Get().GetEngine().GetAnimationDuration(m_animationSystem, animation)
                             : 0.0f;
    if (length <= 0.0f) {
        // The rate is the animation's length over the delay: 3 seconds of animation in a delay of
        // 1.5 play at rate 2. An animation that is already running is left alone and isn't an
        // error.
        LogWrite(LOG_ERROR, "ClientAvatar", source, text, static_cast<int>(GetGuid()));
    } else if (animation != m_currentAnimation && !PlayAnimation(animation, length / seconds, nullptr)) {
        LogWrite(LOG_ERROR, "ClientAvatar", source, text, static_cast<int>(GetGuid()));
    }
    if (const ClientArmorProperties* look = ClientArmourDefinition(*avatar))
        PlayArmorSoundAtCentre(anchor ? look->sound_activate : look->sound_deactivate);
    // Hold and event share the same time, so the avatar is kept from other actions until the
    // anchored state changes.
    HoldEvents(seconds);
    if (m_scheduler != nullptr)
        m_scheduler->Schedule(anchor ? kKindAnchored : kKindUnanchored, Milliseconds(seconds), 0, 0, nullptr, this);
}
