// The avatar's reactions to the changes of its generic avatar and of the objects it watches, after the base
// client object's own, and the death that two of them start.
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "physics/Physics.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientArmorRecord.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include <cstdio>
#include <string>

namespace {

// The jump jets' start sound plays at most this often.
constexpr uint32_t kJetSoundIntervalMs = 1000;
// The grenade's pin-pulled arm animation.
constexpr int32_t kPinPulledAnimation = 278;
// The implant types the catalogue has.
constexpr int32_t kDarklightImplant = 3;
constexpr int32_t kMeleeImplant = 4;
constexpr int32_t kShieldImplant = 5;
constexpr int32_t kMagnifierImplant = 6;
constexpr int32_t kSilentImplant = 8;
// The music manager's cue of a rank rise.
constexpr int32_t kRankMusicCue = 3;
// A 2D sound that loops until stopped, and the pan of a sound from straight ahead.
constexpr int32_t kLoopUntilStopped = 0;
constexpr float kCentredPan = 0.5f;
// The death view's starting values.
constexpr float kDeathViewStart[3] = {0.02f, 0.72f, 0.1f};

// The client definition of the armour the avatar wears: its armour record's, else the one its class name
// finds; null without either.
const ClientArmorProperties* ClientArmourOf(Avatar& avatar)
{
    // A record without a client definition falls through to the lookup by name, just as a missing
    // record does.
    if (const ClientArmorRecord* worn = ClientArmorRecord::Of(avatar.GetAvatarArmor()))
        if (const ClientArmorProperties* definition = worn->GetClientDefinition())
            return definition;
    std::string className;
    // The class name is built from empire, armour type, sex and subtype. When no name can be built
    // for that combination there is nothing to look up, and the callers must cope with the null.
    if (!Avatar::BuildArmorClassName(avatar.mEmpire, avatar.GetArmorType(), avatar.GetSex(),
                                     avatar.GetArmorSubtype(), className))
        return nullptr;
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    return manager != nullptr ? manager->GetDefinitionStore().GetArmor(InternedName(className.c_str()))
                              : nullptr;
}

// Type numbers start at 0, so a type equal to kImplantTypeCount is already out of range. Both
// implant handlers test the type here before they use it for a flag, a sound or a name.
bool IsKnownImplant(int32_t type)
{
    return type >= 0 && type < kImplantTypeCount;
}

// The localised name of an implant type: its catalogue name with "@" in front.
UIString ImplantDisplayName(int32_t type)
{
    const std::string key = std::string("@") + GetImplantNameByType(type).Text();
    VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap();
    if (strings != nullptr)
        return strings->LookupString(key);
    // Without a string map the key itself is shown, "@" included, widened character by character.
    return UIString(key.begin(), key.end());
}

} // namespace

// The base class handles the event first, so the avatar's handlers work on whatever state it
// leaves. ReactToEvent then decides whether the event concerns this avatar at all.
void ClientAvatar::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
    ReactToEvent(event);
}

// Looks the key up through the HUD, fills the argument into the text and prints the result to the
// chat. Pass null for a text that takes no argument. Without a HUD the message is dropped, not
// kept for later.
void ClientAvatar::Localized(const char* key, const UIString* argument)
{
    HUD* hud = Hud();
    if (hud == nullptr)
        return;
    const UIString format = hud->Localize(key);
    UIString text;
    FormatLocalizedText(text, format.c_str(), argument != nullptr ? argument->c_str() : nullptr, nullptr);
    hud->PrintToChat(text);
}

// ClientArmourOf takes a reference, so the missing avatar has to be caught here. A null result can
// therefore mean no avatar as well as no definition.
const ClientArmorProperties* ClientAvatar::GetClientArmour()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? ClientArmourOf(*avatar) : nullptr;
}

// Plays one of the armour's sounds in the world at the body's centre, which is read once, at the
// moment of the call. A record with an empty name means that the armour has no such sound, and
// nothing plays.
void ClientAvatar::PlayArmorSoundAtCentre(const SoundRecord& sound)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (audio == nullptr || sound.name.Text()[0] == '\0')
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    audio->Play3D(sound.name, 1, {centre.x, centre.y, centre.z}, sound.range, sound.volume, 0);
}

// Sorts the events by id and hands them to the handlers. The avatar also hears of objects other
// than itself, such as its held weapon or the missile it guides, so a case either tests "own" or
// compares the event's object with what the avatar keeps. The static casts rely on each id being
// raised with its matching event class; a new case must keep to that pairing.
void ClientAvatar::ReactToEvent(const GameObjectEvent& event)
{
    Avatar* avatar = GetAvatar();
    GameObject* generic = GetGameObject();
    // The handlers called below fetch the avatar again, mostly without testing it, and rely on
    // this check.
    if (avatar == nullptr)
        return;
    const bool own = event.object == generic;
    switch (event.id) {
    case kEventStateReceivedChanged:
        if (!own)
            break;
        // The wanted weapon is put in hand before the death is looked at. An avatar already
        // destroyed when this event comes did not die in view, so OnDeath is told to skip the
        // animation.
        TakeDesiredHolster();
        if (avatar->IsDestroyed())
            OnDeath(true);
        break;
    case kEventArmorReplaced:
        // The body is the armour's model: the look is made again (a soldier made before he was dressed, as
        // offline, gets his body now).
        if (own)
            RebuildAppearance(true);
        break;
    case kEventReleased:
        // The corpse became a coffin: its held item no longer speaks to it.
        if (!own)
            break;
        if (GameObjectManager* manager = GameObjectManager::Instance())
            if (GameObject* held = avatar->GetHeldObject()) {
                manager->StopObservingObject(this, held, kEventWeaponShotFired);
                manager->StopObservingObject(this, held, kEventWeaponFireModeChanged);
            }
        UpdateHolsteredItems();
        RebuildAppearance(false);
        break;
    case kEventChildSlotChanged:
        if (own)
            OnChildMoved(static_cast<const ChildSlotChangeEvent&>(event));
        break;
    case kEventParentChanged:
        // Raised without the change it reports, the event says nothing to act on.
        if (const auto* change = dynamic_cast<const ParentChangeEvent*>(&event); own && change != nullptr)
            OnParentChanged(*change);
        break;
    case kEventStateProgress:
        if (own)
            OnStateUpdated(static_cast<const StateProgressEvent&>(event));
        break;
    case kEventChildRemoved:
        if (own)
            StopHacking();
        break;
    case kEventHeldObjectChanged:
        if (own) {
            // The hack is ended before the change of hands is handled, since it belongs to the
            // tool that was held.
            StopHacking();
            const auto& change = static_cast<const HeldObjectEvent&>(event);
            OnHeldObjectChanged(change.newObject, change.oldObject);
        }
        break;
    case kEventAnchoringStarted:
        if (own)
            OnBeginAnchor();
        break;
    case kEventUnanchoringStarted:
        if (own)
            OnBeginUnanchor();
        break;
    // A change of ammunition is timed exactly like a reload.
    case kEventAmmoTypeChangeCommand:
    case kEventReloadCommand:
        if (own)
            BeginReloadTiming();
        break;
    case kEventObjectDestroyed:
        // Not limited to the avatar's own event: the handler also looks for the ridden hover
        // vehicle and the object about to be used.
        OnObjectDestroyed(event.object);
        break;
    case kEventProjectileBounced:
    case kEventProjectileDetonated:
        // The missile the avatar steers hit something: the guidance ends.
        if (event.object != nullptr && avatar->IsGuidingObject(event.object))
            avatar->StopGuiding();
        break;
    case kEventObjectDeleted:
        if (event.object == nullptr)
            break;
        // The object is about to be invalid, so the pointers kept to it are let go here. The use
        // target and the action's target are tested separately, because one object can be both at
        // once.
        if (avatar->IsGuidingObject(event.object))
            avatar->StopGuiding();
        if (event.object == m_watchedVehicle) {
            // The vehicle the avatar was about to mount is gone; the manager drops its watchers.
            m_watchedVehicle = nullptr;
            m_pathWatchIndex = -1;
        } else if (m_ridingObject != nullptr && event.object == m_ridingObject->GetGameObject())
            SetRiddenHoverVehicle(nullptr);
        if (event.object == m_pendingUseTarget)
            StopUsingObject();
        // The record is reset to its default contents and stays allocated.
        if (m_actionRecord && m_actionRecord->target == event.object)
            *m_actionRecord = AvatarActionRecord{};
        break;
    case kEventHealthChanged:
        // The event carries the health before the change; the handler reads the new value from the
        // avatar.
        if (own)
            OnHealthChanged(static_cast<const FloatValueEvent&>(event).value);
        break;
    case kEventStateChanged:
        if (own)
            OnStateChanged(static_cast<const StateChangeEvent&>(event));
        break;
    case kEventBattleRankChanged:
        // As with health, the value in the event is the old rank, which OnRankRose compares with
        // the avatar's present one.
        if (own)
            OnRankRose(static_cast<const IntValueEvent&>(event).value, true);
        break;
    case kEventCommandRankChanged:
        if (own)
            OnRankRose(static_cast<const IntValueEvent&>(event).value, false);
        break;
    case kEventCrouchingSet:
    case kEventCrouchingCleared:
        if (own) {
            // One case serves both events, and the id tells which way the camera moves. The
            // collision shape has to follow the posture as well.
            StartCrouchCamera(event.id == kEventCrouchingSet);
            UpdateCollisionShape();
        }
        break;
    case kEventOutfitDecalChanged:
        if (own) {
            UpdateDecalName();
            ApplyDecal();
        }
        break;
    case kEventJumped:
        // Jump jets lift with their own sound; a plain jump is voiced.
        if (own && !avatar->HasJumpJets())
            PlayJumpVoice();
        break;
    case kEventJumpJetsOn:
        if (own)
            OnJetsStarted();
        break;
    case kEventJumpJetsOff:
        if (own)
            OnJetsStopped();
        break;
    case kEventCapacitorShieldChanged:
        if (own)
            OnArmourAbilityChanged();
        break;
    case kEventFatiguedChanged:
        if (own)
            OnFatigueChanged();
        break;
    case kEventGrenadeStateChanged:
        if (own)
            OnGrenadeStateChanged();
        break;
    case kEventImplantActiveChanged:
        if (own)
            OnImplantActiveChanged(static_cast<const ImplantEvent&>(event));
        break;
    case kEventImplantEnabledChanged:
        if (own)
            OnImplantEnabledChanged(static_cast<const ImplantEvent&>(event));
        break;
    case kEventImplantSlotCountChanged:
        // Until the avatar's state has been received, a slot count is part of the loading and not
        // news for the player, so nothing is printed.
        if (own && IsLocalPlayer() && (generic->mFlags & GameObject::kFlagStateReceived) != 0) {
            const int32_t count = static_cast<const IntValueEvent&>(event).value;
            // A single slot has a text of its own without a number. Other counts go into the
            // general text as digits, so a count of 2 passes "2".
            if (count == 1) {
                Localized("@Award_IncreasedImplantSlots1", nullptr);
            } else {
                const std::string digits = std::to_string(static_cast<uint32_t>(count));
                const UIString number(digits.begin(), digits.end());
                Localized("@ImplantSlotsChanged", &number);
            }
        }
        break;
    case kEventSquadSearchChanged:
        if (own && IsControlledObject())
            OnSearchStateChanged(static_cast<const BoolValueEvent&>(event).value);
        break;
    case kEventWeaponFireModeChanged:
        // The event's object is the weapon and not the avatar, so "own" would be false here. The
        // handler checks that it is the weapon in hand.
        OnHeldFireModeChanged(event.object);
        break;
    case kEventFirstTimeEvent:
        if (own) {
            const auto& earned = static_cast<const FirstTimeEventsEvent&>(event);
            // One event may carry several names, and they share its subject.
            for (InternedName name : earned.names)
                OnXpEventEarned(name, earned.subject);
        }
        break;
    case kEventExperienceEventAnnounced:
        if (own) {
            const auto& announced = static_cast<const SubjectEvent&>(event);
            OnXpEventTriggered(announced.subject, announced.name);
        }
        break;
    default:
        break;
    }
}

// Puts the item of a remembered holster in the avatar's hand once the state has been received. The
// value -1 means that no holster is waiting.
void ClientAvatar::TakeDesiredHolster()
{
    const int32_t holster = m_desiredHeldWeaponHolster;
    if (holster == -1)
        return;
    // The request is cleared before the lookup, so a holster that turns out empty or unsuitable is
    // logged once and not tried again at the next event.
    m_desiredHeldWeaponHolster = -1;
    Avatar* avatar = GetAvatar();
    // The range test comes before the cast to unsigned. With 5 child slots the holsters 0 to 4 are
    // looked up, and 5 gives null and ends in the error below, as an empty slot does.
    GameObject* item = holster >= 0 && holster < avatar->GetNumChildSlots()
                           ? avatar->GetChildAt(static_cast<uint32_t>(holster))
                           : nullptr;
    if (item == nullptr) {
        LogWrite(LOG_ERROR, "ClientAvatar", "NotifyObjectChanged",
                 "Guid %d, mDesiredHeldWeaponHolster is %d but there is no item in that holster",
                 static_cast<int>(GetGuid()), holster);
        return;
    }
    if (!item->IsKindOf(kGameObjectTypeInventoryObject)) {
        LogWrite(LOG_ERROR, "ClientAvatar", "NotifyObjectChanged",
                 "Guid %d, item %d in mDesiredHeldWeaponHolster %d is not an inventory object",
                 static_cast<int>(GetGuid()), static_cast<int>(item->GetGuid()), holster);
        return;
    }
    // Reached only with a valid inventory object, so a refused holster leaves both the held object
    // and m_currentHolster as they were.
    avatar->SetHeldObject(item);
    m_currentHolster = holster;
}

// Starts the entry into or the exit from a vehicle. The new parent is tested first, so a move
// straight from one parent to another is handled as an entry, and the exit branch runs only when
// no new parent follows.
void ClientAvatar::OnParentChanged(const ParentChangeEvent& change)
{
    if (change.newParent != nullptr) {
        // m_vehicleGuid names the vehicle the avatar has just left. It is set in the exit branch
        // below and goes back to -1 as soon as he has a parent again.
        m_vehicleGuid = -1;
        // A hover vehicle first lowers its hull; it seats him itself once it is down.
        if (auto* hover = dynamic_cast<ClientHoverVehicle*>(change.newParent->mClientObject)) {
            SetRiddenHoverVehicle(hover);
            hover->QueueRiderEntry(this, change.newSlot);
        } else if (change.newParent->IsKindOf(kGameObjectTypeVehicle)) {
            OnEnterSeat(change.newParent, change.newSlot);
        }
    } else if (change.oldParent != nullptr && change.oldParent->IsKindOf(kGameObjectTypeVehicle)) {
        m_vehicleGuid = change.oldParent->GetGuid();
        if (auto* hover = dynamic_cast<ClientHoverVehicle*>(change.oldParent->mClientObject)) {
            // The vehicle is kept as the ridden one while the exit is queued, so that its
            // destruction or deletion in the meantime is noticed and the link dropped.
            SetRiddenHoverVehicle(hover);
            hover->QueueRiderExit(this, change.oldSlot);
        } else {
            OnLeaveVehicle(change.oldParent, change.oldSlot);
        }
        // The player watched his drop pod's fall without the interface: out of the pod, he has it again.
        if (IsLocalPlayer() && static_cast<Vehicle*>(change.oldParent)->GetVehicleKind() == kVehicleKindDropPod)
            ClientObjectHost::Get().ShowInterface();
    }
}

// Keeps the hand and the holster number in step with the child slots. A change of slot also drops
// the pending use and the hack, even when the moved child is not the one in hand.
void ClientAvatar::OnChildMoved(const ChildSlotChangeEvent& event)
{
    // If the drawn item's holster is 2 and a child leaves slot 2, the number no longer points at
    // anything and becomes -1.
    if (event.oldSlot == m_currentHolster)
        m_currentHolster = -1;
    Avatar* avatar = GetAvatar();
    if (event.child != nullptr && event.child == avatar->GetHeldObject()) {
        avatar->SetHeldObject(nullptr);
        // Needed besides the test above, for a held item whose old slot was not the current
        // holster.
        m_currentHolster = -1;
    }
    m_pendingUseTarget = nullptr;
    StopHacking();
}

// Switches the targeting tone of the local player's weapon as the targeting state advances: value
// 1 is seeking and value 2 is locked. The tone belongs to the weapon's client definition, so bare
// hands or an item that is not a weapon give none.
void ClientAvatar::OnStateUpdated(const StateProgressEvent& event)
{
    if (event.stateId != kStateTargeting || !IsLocalPlayer() || !GetAvatar()->IsAlive())
        return;
    GameObject* held = GetHeldObject();
    ClientGameObject* client = held != nullptr ? held->mClientObject : nullptr;
    const auto* weapon = dynamic_cast<ClientWeapon*>(client);
    const ClientWeaponProperties* definition = weapon != nullptr ? weapon->GetWeaponDefinition() : nullptr;
    // Other values leave a tone that is already playing alone, because this return comes before
    // the stop.
    if (definition == nullptr || (event.value != 1 && event.value != 2))
        return;
    // The seeking tone while the target is sought, the lock tone once it is held; each replaces the other.
    const SoundRecord& tone = event.value == 1 ? definition->sound_seeking : definition->sound_lock;
    // The old loop is stopped before the new sound is checked. A weapon without a lock sound thus
    // falls silent at the lock and does not go on seeking.
    StopTargetingTone();
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (audio == nullptr || tone.name.Text()[0] == '\0')
        return;
    m_targetingTone = audio->Play2D(tone.name, kLoopUntilStopped);
    // A handle of 0 means that nothing was started, so there is no sound whose volume could be
    // set.
    if (m_targetingTone != 0)
        audio->SetVolume2DByHandle(m_targetingTone, tone.volume, kCentredPan);
}

// Handles the destruction of the ridden hover vehicle, of the object about to be used and of the
// avatar himself. The vehicle's test does not return, since the same vehicle may also be the
// pending use target.
void ClientAvatar::OnObjectDestroyed(GameObject* object)
{
    GameObject* generic = GetGameObject();
    if (object != nullptr && m_ridingObject != nullptr && object == m_ridingObject->GetGameObject())
        SetRiddenHoverVehicle(nullptr);
    if (object != nullptr && object == m_pendingUseTarget) {
        StopUsingObject();
        return;
    }
    if (object == nullptr || object != generic)
        return;
    StopHacking();
    if (GetParent() != nullptr) {
        // Seated: the seat's animation system goes and the meshes leave the vehicle (with the seats).
    } else {
        OnDeath(false);
    }
    // The death view darkens only for the player's own soldier.
    if (IsControlledObject()) {
        m_deathView = {kDeathViewStart[0], kDeathViewStart[1], kDeathViewStart[2]};
        const uint32_t now = Timer::Instance()->GetMilliseconds();
        m_deathViewTimes = {now, now};
        SetDeathViewTint(m_deathView[0], m_deathView[1], m_deathView[2]);
    }
}

// Compares the old health from the event with the avatar's present one. From 40 to 0 the body's
// physics are released; from 0 to 25 the soldier is revived; from 25 to 40 neither branch runs and
// only the updates at the end apply.
void ClientAvatar::OnHealthChanged(float oldHealth)
{
    Avatar* avatar = GetAvatar();
    GameObject* generic = GetGameObject();
    const float health = avatar->mHealth;
    if (health < oldHealth) {
        if (health <= 0.0f)
            ReleasePhysics();
    } else if (oldHealth <= 0.0f) {
        // A revive: the body stands again with its physics, its shadow and the living key maps. The body
        // released at the death is made anew, as a new soldier's is, unless a seat holds the soldier.
        ReleasePhysics();
        if (GetParent() == nullptr) {
            CreatePhysics();
            Physics* physics = GetPhysics();
            if (physics != nullptr && generic != nullptr) {
                physics->Activate();
                physics->EnableBodies();
                // A newly made body knows nothing of where the soldier lay, so it takes position
                // and orientation from the generic avatar.
                physics->SetPosition(generic->mPosition);
                physics->SetOrientation(generic->mOrientation);
                physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
                physics->ConstrainPosition(1.0f, 1.0f, 1.0f);
            }
        }
        ResetDeathViewTint();
        UpdateKeymapList(false);
    }
    // A seated soldier is left out here, as he is when the body is made anew above.
    if (GetParent() == nullptr)
        UpdatePhysicsActivity();
    if (avatar->IsAlive())
        UpdateCollisionShape();
}

// Handles both the start and the end of a state. The branch for an added state returns, so the
// switch after it deals with removed states only.
void ClientAvatar::OnStateChanged(const StateChangeEvent& event)
{
    HUD* hud = Hud();
    const ClientArmorProperties* armour = ClientArmourOf(*GetAvatar());
    if (event.added) {
        if (event.stateId == kStateCloaking && armour != nullptr)
            PlayArmorSoundAtCentre(armour->sound_activate);
        if (event.stateId == kStateHacking) {
            // The busy flag, the progress bar and the tool's guid are set together at the start of
            // a hack. The removal of the state below must undo them.
            SetControlFlag(AvatarFlags::kControlBusy, true);
            if (hud != nullptr) {
                hud->ShowProgressBar(true, 1);
                hud->SetProgress(1, 1);
            }
            GameObject* tool = GetHeldObject();
            // The tool is remembered because the hand may hold something else by the time the hack
            // ends. With an empty hand the guid is 0.
            m_hackToolGuid = tool != nullptr ? tool->GetGuid() : 0;
        }
        return;
    }
    switch (event.stateId) {
    case kStateTargeting:
        StopTargetingTone();
        break;
    case kStateCloaking:
        if (armour != nullptr)
            PlayArmorSoundAtCentre(armour->sound_deactivate);
        break;
    case kStateHacking:
        if (hud != nullptr)
            hud->ShowProgressBar(false, 1);
        // The cancel names the tool the hack began with, whatever is held now. It is sent whenever
        // the state is removed, without regard to what ended it.
        if (VlComm* comm = Comm())
            comm->SendActionCancel(1, GetGuid(), static_cast<uint16_t>(m_hackToolGuid));
        SetStateFlag(AvatarFlags::kStateFireHeldSinceHack, false);
        SetControlFlag(AvatarFlags::kControlBusy, false);
        m_movementFreeze = false;
        break;
    default:
        break;
    }
}

// May be called when no tone plays: a handle of 0 returns at once. The handle is cleared even
// without an audio system, so a stale one is never stopped later.
void ClientAvatar::StopTargetingTone()
{
    if (m_targetingTone == 0)
        return;
    if (Audio* audio = ClientObjectHost::Get().GetAudio())
        audio->Stop2D(m_targetingTone);
    m_targetingTone = 0;
}

// A battle rank changes the skins and a command rank adds armour pieces. Both show on other
// players' avatars too, so the look is updated before the test for the local player.
void ClientAvatar::OnRankRose(int32_t oldRank, bool battle)
{
    Avatar* avatar = GetAvatar();
    if (battle)
        ApplySkins();
    else
        AddArmourPieces();
    if (!IsLocalPlayer())
        return;
    const uint32_t rank = battle ? avatar->GetBattleRank() : avatar->GetCommandRank();
    // The cue is for a real rise. From 4 to 5 it plays; from 5 to 5 or from 6 to 5 it does not,
    // nor with a negative old rank.
    if (oldRank < 0 || static_cast<uint32_t>(oldRank) >= rank)
        return;
    ClientAvatarHost::Get().PlayMusicCue(kRankMusicCue);
    // The rank's hint ("xpe_battle_rank_<rank>" or "xpe_command_rank_<rank>") joins the queue with the
    // experience hints.
}

void ClientAvatar::OnJetsStarted()
{
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    // A time of 0 means that the sound has not played yet. If it last played at 5000, jets lit at
    // 5600 stay silent and jets lit at 6000 sound again.
    if (!ClientObjectHost::Get().IsSoundDisabled() &&
        (m_jumpJetSoundTime == 0 || now - m_jumpJetSoundTime >= kJetSoundIntervalMs)) {
        m_jumpJetSoundTime = now;
        if (const ClientArmorProperties* armour = ClientArmourOf(*GetAvatar()))
            PlayArmorSoundAtCentre(armour->sound_activate);
    }
    // Set outside the interval test, so the loop is asked for even when the start sound is held
    // back.
    SetEffectFlag(AvatarFlags::kEffectAbilityLoop, true);
}

void ClientAvatar::OnJetsStopped()
{
    // The loop and its flag are ended before the sound setting is asked, so that a loop cannot
    // outlast the jets when sound is disabled. Unlike the start sound, the stop sound has no
    // minimum interval.
    StopAbilityLoop();
    SetEffectFlag(AvatarFlags::kEffectAbilityLoop, false);
    if (ClientObjectHost::Get().IsSoundDisabled())
        return;
    if (const ClientArmorProperties* armour = ClientArmourOf(*GetAvatar()))
        PlayArmorSoundAtCentre(armour->sound_deactivate);
}

// Tells the local player of fatigue and of recovery. Recovery stops the panting of other living
// avatars as well; a dead one is ignored.
void ClientAvatar::OnFatigueChanged()
{
    Avatar* avatar = GetAvatar();
    if (!avatar->IsAlive())
        return;
    if (!avatar->IsFatigued()) {
        StopPanting();
        if (IsLocalPlayer())
            Localized("@AvatarRecoveredFromFatigue", nullptr);
    } else if (IsLocalPlayer()) {
        Localized("@AvatarFatigued", nullptr);
    }
}

void ClientAvatar::OnGrenadeStateChanged()
{
    Avatar* avatar = GetAvatar();
    const int32_t state = avatar->mGrenadeState;
    if (state != kGrenadePinPulled && state != kGrenadeThrown)
        return;
    if (state == kGrenadePinPulled)
        PlayAnimation(kPinPulledAnimation, 1.0f, m_armsTemplate);
    // The client in control of the avatar reports the state to the server; on the others just the
    // animation is shown.
    if (IsControlledObject())
        if (VlComm* comm = Comm())
            comm->SendAvatarGrenadeState(GetGuid(), static_cast<uint32_t>(state));
}

// Shows an implant going on or off. A dead avatar's activation is ignored altogether, while a
// deactivation still clears view, zoom and flag, because effects begun in life must be ended after
// a death too.
void ClientAvatar::OnImplantActiveChanged(const ImplantEvent& event)
{
    Avatar* avatar = GetAvatar();
    if (!IsKnownImplant(event.implantType)) {
        LogWrite(LOG_ERROR, "ClientAvatar", "NotifyObjectChanged", "Guid %d, unknown implant type %d",
                 static_cast<int>(GetGuid()), event.implantType);
        return;
    }
    const bool alive = avatar->IsAlive();
    if (event.flag) {
        if (!alive)
            return;
        if (event.implantType == kDarklightImplant && IsLocalPlayer())
            BeginDarklightView();
        SetImplantFlag(event.implantType, true);
    } else {
        if (event.implantType == kDarklightImplant)
            EndDarklightView();
        // Target and current zoom are set together, so the view jumps back and does not glide.
        // From a target of 4.0 both become 1.0 at once.
        if (event.implantType == kMagnifierImplant && m_zoomTarget > 1.0f)
            m_zoomTarget = m_zoomCurrent = 1.0f;
        // The personal shield's mark stays until its flash is over.
        if (event.implantType != kShieldImplant)
            SetImplantFlag(event.implantType, false);
    }
    PlayImplantSounds(event.implantType, event.flag);
    // The sounds above are for whoever is near; the chat line is for the living local player
    // alone.
    if (!alive || !IsLocalPlayer())
        return;
    const UIString name = ImplantDisplayName(event.implantType);
    Localized(event.flag ? "@ImplantActivated" : "@ImplantDeactivated", &name);
}

// Tells the player that an implant has become usable or unusable, which is separate from its being
// switched on. Changes made before the state was received are not announced.
void ClientAvatar::OnImplantEnabledChanged(const ImplantEvent& event)
{
    Avatar* avatar = GetAvatar();
    GameObject* generic = GetGameObject();
    if (!IsLocalPlayer() || !avatar->IsAlive() || (generic->mFlags & GameObject::kFlagStateReceived) == 0)
        return;
    if (!IsKnownImplant(event.implantType)) {
        LogWrite(LOG_ERROR, "ClientAvatar", "NotifyObjectChanged", "Guid %d, unknown implant type %d",
                 static_cast<int>(GetGuid()), event.implantType);
        return;
    }
    const UIString name = ImplantDisplayName(event.implantType);
    if (!event.flag) {
        Localized("@ImplantDisabled", &name);
        return;
    }
    Localized("@ImplantEnabled", &name);
    if (Audio* audio = ClientObjectHost::Get().GetAudio())
        audio->Play2D(InternedName("implant_enabled.wav"), 1);
    // A magnifier that has just become usable starts without zoom, whatever was left from its last
    // use.
    if (event.implantType == kMagnifierImplant)
        m_zoomTarget = m_zoomCurrent = 1.0f;
}

void ClientAvatar::OnSearchStateChanged(bool searching)
{
    // A change the server sent was applied with the flag cleared: it is not sent back, and the next one is.
    if (!HasStateFlag(AvatarFlags::kStateSearchReportable)) {
        SetStateFlag(AvatarFlags::kStateSearchReportable, true);
        return;
    }
    if (VlComm* comm = Comm())
        comm->SendAvatarSearchState(GetGuid(), searching);
}

void ClientAvatar::OnHeldFireModeChanged(GameObject* weaponObject)
{
    Avatar* avatar = GetAvatar();
    // Several weapons may be carried, but only the one in a living avatar's hand matters. The type
    // test also makes the cast to Weapon below valid.
    if (weaponObject == nullptr || weaponObject != avatar->GetHeldObject() || !avatar->IsAlive() ||
        !weaponObject->IsKindOf(kGameObjectTypeWeapon))
        return;
    const auto* weapon = static_cast<Weapon*>(weaponObject);
    const float milliseconds =
        weapon->mWeaponProperties != nullptr ? weapon->mWeaponProperties->changefiremodetime : 0.0f;
    // The property is in milliseconds and the hold in seconds, so 500 becomes 0.5. Without weapon
    // properties the time is 0 and nothing is held back.
    if (milliseconds > 0.0f)
        HoldEvents(milliseconds * 0.001f);
    // Guidance belongs to the mode that was in use, so it ends with the change, even when the
    // change takes no time.
    if (avatar->mStates.GetState(kStateGuiding) != nullptr)
        avatar->StopGuiding();
}

// Reached from the destruction of an avatar on foot and from a received state that shows him
// destroyed already. Whether or not an animation plays, the rest of the clean-up runs.
void ClientAvatar::OnDeath(bool skipAnimation)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    SetBurning(false);
    Behavior* behavior = GetBehavior();
    const bool local = behavior != nullptr && behavior->IsLocallyControlled();
    // An avatar who is not drawn gets no animation unless he is controlled here: the local
    // player's plays even while his body is hidden. A caller's request to skip holds for him too.
    const bool skip = skipAnimation || (!IsDrawnNow() && !local);
    // The voice does not depend on the skip; an avatar whose state has been received is heard even
    // when no animation starts.
    if ((GetGameObject()->mFlags & GameObject::kFlagStateReceived) != 0)
        PlayDeathVoice();
    // A skipped death starts no animation: the body lies as it is.
    if (!skip && m_animationSystem != nullptr)
        m_currentAnimation = PlayDeathAnimation();
    UpdatePhysicsActivity();
    SetStateFlag(AvatarFlags::kStateCrouchToggled, false);
    if (GetArmorType() == Avatar::kArmorHeavy)
        DisengageAutorun(true);
    else
        SwitchAutorunOff();
    // Cleared after either way of ending the autorun, so that no starting or slowing phase is left
    // to go on in the corpse.
    SetControlFlag(AvatarFlags::kControlAutorunEngaging | AvatarFlags::kControlAutorunAccelerating |
                       AvatarFlags::kControlAutorunDecelerating,
                   false);
    // Loops, the targeting tone and the weapon's fire would otherwise go on until something else
    // stopped them, since a dead avatar gives no such command.
    StopLoops();
    StopTargetingTone();
    StopHeldWeaponFiring();
    SetStateFlag(AvatarFlags::kStateRedrawAllowed, true);
    UpdateKeymapList(false);
}
