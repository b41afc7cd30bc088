// The avatar's holsters: the holster actions that draw and put away items through the generic avatar's
// event queue, the draw and put-away animations of a new held object, and where holstered items hang and
// show.
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/vehicles/ClientArmorRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// The generic avatar's queued commands: put the held item away, draw the item of the guid.
constexpr int32_t kCommandPutAway = 8;
constexpr int32_t kCommandDraw = 9;
// The holster slots (right hip, left hip, right back, left back, knife, and the unnamed slot 5).
constexpr int32_t kHolsterSlotCount = 6;
constexpr int32_t kKnifeSlot = 4;
// The generic avatar's state of a new held object, ended when the item is drawn.
constexpr int32_t kStateItemChange = 4;
// The events a held weapon is watched for: its fire and its ammunition state.
constexpr int32_t kWeaponFiredEvent = 126;
constexpr int32_t kWeaponAmmoEvent = 129;
// The draw and put-away animations: a hand grenade's (crouched one more), and the standing ones that a
// crouched avatar replaces.
constexpr int32_t kGrenadeAnimation = 270;
// Only these standing numbers have a crouched counterpart here: 257 turns into 258 and 259 into
// 260. Another number from the armour record is played unchanged, crouched or not.
constexpr int32_t kStandingDraw = 257;
constexpr int32_t kCrouchedDraw = 258;
constexpr int32_t kStandingPutAway = 259;
constexpr int32_t kCrouchedPutAway = 260;
// The scheduled kinds (plus the slot): the item in the hand, the draw over, the item in its holster, the
// put-away over.
constexpr int32_t kItemInHandKind = 1;
// The kinds lie six apart, one per slot: 1 to 6, 7 to 12, 13 to 18 and 19 to 24. Raising the slot
// count without moving them would make the ranges overlap.
constexpr int32_t kDrawOverKind = 7;
constexpr int32_t kItemHolsteredKind = 13;
constexpr int32_t kPutAwayOverKind = 19;

// UseHolster ignores the key while this holds, so a weapon is not put away in the middle of a
// shot.
bool IsMidShot(GameObject* held)
{
    return held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) &&
           (static_cast<Weapon*>(held)->mWeaponState & Weapon::kStateFiring) != 0;
}

// The weapon's animation type; 0 for anything else.
int32_t WeaponKind(GameObject* item)
{
    return item != nullptr && item->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(item)->GetAnimationType()
                                                                      : 0;
}

// Only weapons carry a rank; another item, or a weapon without properties, is never above it.
bool AboveCommandRank(GameObject* item, const Avatar& avatar)
{
    if (item == nullptr || !item->IsKindOf(kGameObjectTypeWeapon))
        return false;
    const WeaponProperties* properties = static_cast<Weapon*>(item)->mWeaponProperties;
    return properties != nullptr && properties->command_rank_required > avatar.GetCommandRank();
}

// The item must have properties. Both the null name and the word "none" mean that no certification
// is needed.
bool CertifiedFor(GameObject* item, const Avatar& avatar)
{
    const InternedName certification = item->mProperties->certification;
    return certification == NullName() || certification == InternedName("none") ||
           avatar.HasCertification(certification);
}

// The item's draw or holster time in seconds (1 without an inventory record).
float ItemTime(GameObject* item, bool draw)
{
    if (item == nullptr || !item->IsKindOf(kGameObjectTypeInventoryObject))
        return 1.0f;
    const InventoryObjectProperties* properties = static_cast<InventoryObject*>(item)->GetInventoryProperties();
    if (properties == nullptr)
        return 1.0f;
    return draw ? properties->equiptime : properties->holstertime;
}

} // namespace

// Turns a holster key into queued commands and moves nothing itself: the swap happens when the
// generic avatar works through its queue, and the animations start in OnHeldObjectChanged. Holster
// -1 means put away what is held. An avatar in heavy armour has no holsters to use, so the call
// does nothing.
void ClientAvatar::UseHolster(int32_t holster)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->GetArmorType() == Avatar::kArmorHeavy)
        return;
    GameObject* held = avatar->GetHeldObject();
    if (IsMidShot(held))
        return;
    // A number outside the child slots, -1 included, gives no item instead of an invalid access.
    GameObject* item = holster >= 0 && holster < avatar->GetNumChildSlots()
                           ? avatar->GetChildAt(static_cast<uint32_t>(holster))
                           : nullptr;
    const bool player = IsLocalPlayer();
    // The queued draws and put-aways give way to the new one; what is held goes away first.
    const auto replaceQueued = [&] {
        // Earlier commands are removed so that quick presses do not pile up: pressing 0, 1 and 2
        // in a row leaves only the draw for 2. The put-away is posted here, and callers post the
        // draw afterwards, so the hand is emptied first.
        avatar->RemoveQueuedEvents(kCommandDraw);
        avatar->RemoveQueuedEvents(kCommandPutAway);
        if (held != nullptr)
            avatar->PostEvent(kCommandPutAway, 0, 0);
    };

    // Stands before the training branch, so the rank counts there too, while the certification is
    // checked only outside training. Both refusals concern the local player alone.
    if (player && item != nullptr && AboveCommandRank(item, *avatar)) {
        ShowRefusal("@NotEnoughCommandRankToUseObject");
        return;
    }
    if (ClientObjectHost::Get().IsOfflineTraining()) {
        if (holster == m_currentHolster || holster == -1) {
            // In training a second press of the current holster puts the item away, unless its
            // draw is still queued; then the press is ignored and the draw goes ahead.
            if (item == nullptr || !avatar->HasQueuedEvent(kCommandDraw, item->GetGuid())) {
                replaceQueued();
                m_currentHolster = -1;
            }
            return;
        }
        // An empty holster falls through to the report at the end.
        if (item != nullptr) {
            replaceQueued();
            avatar->PostEvent(kCommandDraw, item->GetGuid(), 0);
            m_currentHolster = holster;
            return;
        }
    } else if (holster == -1) {
        // Putting away without a holster: whatever is held goes.
        if (held != nullptr) {
            replaceQueued();
            if (player)
                SetStateFlag(AvatarFlags::kStateRedrawAllowed, false);
        }
        m_currentHolster = -1;
        return;
    } else if (item != nullptr) {
        if (player && !CertifiedFor(item, *avatar)) {
            ShowRefusal("@NoCertification");
            return;
        }
        if (holster != m_currentHolster) {
            // An item already in the hand is drawn again only while the redraw flag allows it;
            // otherwise the press changes neither the queue nor the current holster.
            if (item != held || HasStateFlag(AvatarFlags::kStateRedrawAllowed)) {
                replaceQueued();
                avatar->PostEvent(kCommandDraw, item->GetGuid(), 0);
                if (player) {
                    GameObject* previous = avatar->GetPreviousHeldObject();
                    // Allowed only when something other than this item was held before, so a first
                    // draw leaves the flag clear.
                    SetStateFlag(AvatarFlags::kStateRedrawAllowed, previous != nullptr && previous != item);
                }
                m_currentHolster = holster;
            }
        } else if (HasStateFlag(AvatarFlags::kStateRedrawAllowed) && item == held) {
            // Reached by pressing the current holster again with its item in the hand. Unlike the
            // training branch, it leaves the other queued commands alone, and without the redraw
            // flag the press does nothing.
            avatar->PostEvent(kCommandPutAway, 0, 0);
            if (player)
                SetStateFlag(AvatarFlags::kStateRedrawAllowed, false);
            m_currentHolster = -1;
        }
        return;
    }
    // Only an empty holster gets this far. The local player gets a line of debug output; for
    // another avatar the error log names the guid and the slot.
    if (player) {
        if (HUD* hud = Hud()) {
            const UIString text = hud->Localize("@NoObjectInHolster");
            ClientObjectHost::Get().DebugOutput(std::string(text.begin(), text.end()).c_str());
        }
        return;
    }
    LogWrite(LOG_ERROR, "ClientAvatar", "UseHolster", "Client %d attempted to use empty holster %d!",
             static_cast<int>(GetGuid()), holster);
}

// Runs after the generic avatar has changed the item. It moves the event watches from the old item
// to the new, then either plays a timed sequence or places the items at once, and tells both
// weapons. A sequence only sets a pending flag and schedules events that finish the move, so the
// items are not yet in place when this returns.
void ClientAvatar::OnHeldObjectChanged(GameObject* held, GameObject* old)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    if (GameObjectManager* manager = GameObjectManager::Instance()) {
        // The old item is released before the new one is watched; if both were the same object,
        // the reverse order would end with no watch on it.
        if (old != nullptr) {
            manager->StopObservingObject(this, old, kWeaponFiredEvent);
            manager->StopObservingObject(this, old, kWeaponAmmoEvent);
        }
        if (held != nullptr) {
            manager->StartObservingObject(this, held, kWeaponFiredEvent);
            manager->StartObservingObject(this, held, kWeaponAmmoEvent);
        }
    }
    const bool heavy = avatar->GetArmorType() == Avatar::kArmorHeavy;
    // An avatar that is neither drawn nor the player's own skips the animation, and so does heavy
    // armour, whose weapon is attached directly.
    const bool animated = (IsDrawnNow() || IsLocalPlayer()) && !heavy;
    const bool crouched = avatar->IsCrouching();
    ClientArmorRecord* armour = ClientArmorRecord::Of(avatar->GetAvatarArmor());
    // Starts the sequence's animation fitted into the time; one that cannot start moves the item at once.
    const auto runSequence = [&](int32_t animation, float seconds, int32_t atOnceKind, int32_t overKind) {
        seconds = std::max(seconds, 0.0f);
        // An animation that is already running is not started over, but the hold and the closing
        // event below still apply to the new item.
        if (animation != m_currentAnimation) {
            const float length = m_animationSystem != nullptr
                                     ? ClientObjectHost::Get().GetEngine().GetAnimationDuration(m_animationSystem,
                                                                                                 animation)
                                     : 0.0f;
            // Example: an animation of 3 seconds that must fit into 1.5 runs at rate 2. With an
            // unknown length or no time the rate stays 1, which also avoids a division by zero.
            const float rate = seconds > 0.0f && length > 0.0f ? length / seconds : 1.0f;
            if (!PlayAnimation(animation, rate, nullptr) && m_scheduler != nullptr)
                m_scheduler->Schedule(atOnceKind, 0, 0, 0, nullptr, this);
        }
        HoldEvents(seconds);
        // Seconds become whole milliseconds: 0.75 gives 750. The cap of one hour keeps the value
        // well within the integer's range when the speed factor is tiny.
        if (m_scheduler != nullptr)
            m_scheduler->Schedule(overKind, static_cast<uint32_t>(std::lround(std::min(seconds, 3600.0f) * 1000.0f)),
                                  0, 0, nullptr, this);
    };

    if (held != nullptr) {
        if (old != nullptr)
            StopUsingObject();
        avatar->mStates.RemoveState(kStateItemChange);
        ClientGameObject* client = held->mClientObject;
        // An item that is no longer the avatar's child gets slot -1 and with it no sequence; the
        // slot must be valid because it is added to the event kinds.
        const int32_t slot = held->mParent == avatar ? static_cast<int32_t>(held->mSlotIndex) : -1;
        if (!animated) {
            if (heavy)
                AttachHeavyArmorWeapon(client);
            else if (client != nullptr) {
                client->SetAttachmentNames(InternedName("hp_hand_right"), InternedName("hp_hand"), 0);
                client->ShowTree();
            }
        } else if (slot >= 0 && slot < kHolsterSlotCount) {
            int32_t animation = 0;
            if (held->IsKindOf(kGameObjectTypeHandGrenade))
                animation = kGrenadeAnimation + (crouched ? 1 : 0);
            else {
                animation = armour != nullptr ? armour->GetDrawAnimation(slot, WeaponKind(held))
                                              : ClientArmorRecord::kDefaultDrawAnimation;
                if (crouched && animation == kStandingDraw)
                    animation = kCrouchedDraw;
            }
            SetControlFlag(AvatarFlags::kControlDrawPending, true);
            // A higher speed factor shortens the draw: 1 second at factor 2 takes half a second.
            // The floor of 0.01 keeps a factor of zero from dividing.
            runSequence(animation, ItemTime(held, true) / std::max(m_equipSpeedFactor, 0.01f), kItemInHandKind + slot,
                        kDrawOverKind + slot);
        }
        if (auto* weapon = dynamic_cast<ClientWeapon*>(client))
            weapon->OnDrawn();
    }
    if (old != nullptr) {
        const int32_t slot = old->mParent == avatar ? static_cast<int32_t>(old->mSlotIndex) : -1;
        if (slot >= 0 && slot < kHolsterSlotCount) {
            // When a new item is drawn the old one goes to its holster at once, since the body
            // plays only the draw. The put-away animation is left for hands that end up empty.
            if (!animated || held != nullptr) {
                AttachToHolster(slot);
            } else {
                int32_t animation = 0;
                if (old->IsKindOf(kGameObjectTypeHandGrenade))
                    animation = kGrenadeAnimation + (crouched ? 1 : 0);
                else {
                    animation = armour != nullptr ? armour->GetPutAwayAnimation(slot, WeaponKind(old))
                                                  : ClientArmorRecord::kDefaultPutAwayAnimation;
                    if (crouched && animation == kStandingPutAway)
                        animation = kCrouchedPutAway;
                }
                SetControlFlag(AvatarFlags::kControlPutAwayPending, true);
                runSequence(animation, ItemTime(old, false) / std::max(m_equipSpeedFactor, 0.01f),
                            kItemHolsteredKind + slot, kPutAwayOverKind + slot);
            }
        }
        if (auto* weapon = dynamic_cast<ClientWeapon*>(old->mClientObject))
            weapon->OnHolstered();
    }
    // A zoom belongs to the item that was held, so it returns to 1 unless the magnifier is what
    // zooms.
    if (!HasMagnifierZoom()) {
        m_zoomTarget = 1.0f;
        m_zoomCurrent = 1.0f;
    }
}

// Hangs the item of the slot on its holster bone and sets whether it is seen. A slot without an
// item, or an item without a client object, is left alone.
void ClientAvatar::AttachToHolster(int32_t slot)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || slot < 0 || slot >= avatar->GetNumChildSlots())
        return;
    GameObject* item = avatar->GetChildAt(static_cast<uint32_t>(slot));
    ClientGameObject* client = item != nullptr ? item->mClientObject : nullptr;
    if (client == nullptr)
        return;
    // The knife and items that are not weapons keep the attachment names they have, as does a
    // weapon for which the armour record gives no bone.
    if (item->IsKindOf(kGameObjectTypeWeapon) && slot != kKnifeSlot) {
        ClientArmorRecord* armour = ClientArmorRecord::Of(avatar->GetAvatarArmor());
        const InternedName bone = armour != nullptr ? armour->GetHolsterBoneName(slot, WeaponKind(item)) : NullName();
        if (bone != NullName())
            client->SetAttachmentNames(bone, bone, 0);
    }
    if (item->IsKindOf(kGameObjectTypeHeavyWeapon))
        client->ShowTree();
    else
        client->HideTree();
}

// Sets the holstered items' visibility from the avatar's state: destroyed hides them, on foot
// shows them, and in a vehicle the seat decides. The held item is passed over because it hangs in
// the hand.
void ClientAvatar::UpdateHolsteredItems()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    // Slots 0-5 but the knife's; a hand grenade is never shown.
    const auto show = [&](int32_t first, int32_t last, bool shown) {
        // Bounded by the avatar's own slot count as well, since an avatar can have fewer slots
        // than the range asks for.
        for (int32_t slot = first; slot <= last && slot < avatar->GetNumChildSlots(); ++slot) {
            GameObject* item = avatar->GetChildAt(static_cast<uint32_t>(slot));
            if (slot == kKnifeSlot || item == nullptr || item->mClientObject == nullptr ||
                item == avatar->GetHeldObject())
                continue;
            if (shown && !item->IsKindOf(kGameObjectTypeHandGrenade))
                item->mClientObject->ShowTree();
            else
                item->mClientObject->HideTree();
        }
    };
    if (avatar->IsDestroyed()) {
        show(0, kHolsterSlotCount - 1, false);
        return;
    }
    GameObject* parent = avatar->mParent;
    // While the seat sequence runs, the avatar counts as on foot even if it already has a parent.
    if (parent == nullptr || HasControlFlag(AvatarFlags::kControlSeatSequence)) {
        ShowTree();
        show(0, kHolsterSlotCount - 1, true);
        return;
    }
    // With any other kind of parent the items stay as they were.
    if (!parent->IsKindOf(kGameObjectTypeVehicle))
        return;
    VehicleSeat* seat = static_cast<Vehicle*>(parent)->GetSeatOfChild(avatar);
    const ClientVehicleSeatProperties* seatLook = seat != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(seat->GetProperties()) : nullptr;
    if (seatLook != nullptr && seatLook->hideavatar) {
        // The avatar's whole tree is hidden here, so the slots are not set one by one.
        HideTree();
        return;
    }
    // Slots 0 and 1 are the hips, 2 and 3 the back, each with its own switch in the seat's
    // properties; without such properties both are shown. Slot 5 is not touched in a seat.
    show(0, 1, seatLook == nullptr || !seatLook->hidehip);
    show(2, 3, seatLook == nullptr || !seatLook->hideback);
}
