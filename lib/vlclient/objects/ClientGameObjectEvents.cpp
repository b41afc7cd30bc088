// The client object's reactions to the events of its generic object: children shown and hidden as they move
// between slots, the destruction and deconstruction looks, the alarm and state sounds, skins after an empire
// change, the cloak look and the update-set registration.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/CloakEffectController.h"
#include "vlclient/shell/Audio.h"
#include "vlengine/DeconstructionEffects.h"

#include <string>

namespace {

// The targeted state that "is_targeted.wav" announces; no state of the object model has this id yet.
constexpr int32_t kStateTargeted = 5;
// An auto-repairing object in this damage state shows no destruction.
constexpr int32_t kAutoRepairNoDestruction = 2;
constexpr int32_t kFreeEffectMode = 1;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kSoundPriority = 1000;
constexpr float kStateSoundRange = 25.0f;
constexpr float kStateSoundVolume = 0.6f;
constexpr float kDeconstructionSoundRange = 30.0f;
// The motion sensor's stored volume runs from 0 to 127.
constexpr float kSensorVolumeScale = 0.007874016f;
// The deconstruction: avatars by a small circle, everything else by its mesh outline.
constexpr float kDeconstructionRadius = 0.8f;
constexpr int32_t kAvatarOutlinePoints = 4;
constexpr int32_t kMeshOutlineSectors = 32;
constexpr float kAvatarDeconstructionHeight = 1.6f;
constexpr float kDeconstructionHeight = 2.0f;
constexpr int32_t kWarpgateDeconstruction = 1;

// Rejects both forms of an unset name, the empty one and "null", so that neither is looked up or
// played.
bool IsNamed(InternedName name)
{
    return name.Text()[0] != '\0' && !(name == InternedName("null"));
}

// A positional sound of an event, unless the sound is off or nameless.
void PlayEventSound(InternedName name, int32_t loopCount, const Vector3d& at, float range, float volume)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr || host.IsSoundDisabled() || !IsNamed(name))
        return;
    audio->Play3D(name, loopCount, AudioVector{at.x, at.y, at.z}, range, volume, kSoundPriority);
}

// The generic object's angles without m_yawOffset, unlike the ones SyncOrientation gives the
// meshes.
EngineAngles AnglesOf(const GameObject& object)
{
    return EngineAngles{object.mOrientation.x, object.mOrientation.y, object.mOrientation.z};
}

// A child the slot shows: drawn, and its children with it.
void ShowChild(ClientGameObject& child)
{
    // The flag comes off before the tree is shown, so ShowTree runs with it clear; HideChild goes
    // the other way round and sets it last.
    child.SetClientFlags(ClientGameObject::kFlagNeverDraw, false);
    child.ShowTree();
}

// A child the slot hides: undrawn with its children, and kept from being drawn until a slot shows it.
void HideChild(ClientGameObject& child)
{
    child.HideTree();
    child.SetClientFlags(ClientGameObject::kFlagNeverDraw, true);
}

} // namespace

// Sorts events in three steps: sensor alarms are taken from any object, the deletion of another
// object only cleans up states, and whatever else is not about this object's own generic object is
// dropped. Handlers called from the switch rely on this and use GetGameObject() without a null
// test. Each cast relies on the event id matching the event's type, so a new case must cast to the
// type its id is raised with.
void ClientGameObject::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    // Only the motion sensors' alarms and the deletion of other objects concern this object from afar.
    if (event.id == kEventSensorDetection) {
        OnSensorDetection(event.object);
        return;
    }
    // States tied to the deleted object are removed now, so that this object does not go on
    // holding them once the other is gone. The object's own deletion passes on to the switch.
    if (event.id == kEventObjectDeleted && event.object != generic) {
        if (event.object != nullptr)
            generic->mStates.RemoveStatesRelatedTo(event.object);
        return;
    }
    if (event.object != generic)
        return;
    switch (event.id) {
    case kEventStateReceivedChanged:
        // A top-level object appears when its state first arrives.
        if (generic->mParent == nullptr && (m_clientFlags & kFlagNeverDraw) == 0) {
            SetClientFlags(kFlagDraw, true);
            VisitChildren([](ClientGameObject& child) { child.ShowTree(); });
        }
        break;
    case kEventChildAdded:
        OnChildAdded(static_cast<const ChildEvent&>(event));
        break;
    case kEventChildSlotChanged:
        OnChildMoved(static_cast<const ChildSlotChangeEvent&>(event));
        break;
    case kEventChildRemoved:
        OnChildRemoved(static_cast<const ChildEvent&>(event));
        break;
    case kEventObjectDestroyed:
        OnObjectDestroyed();
        break;
    // Setting the same sphere pack again repeats its proximity registration, which carries the
    // empire; without it the pack would stay registered under the old one.
    case kEventEmpireChanged:
        ApplySkins();
        if (m_spherePack != nullptr)
            SetSpherePack(m_spherePack);
        break;
    case kEventHealthChanged:
        // The object model keeps a running cloak down for the damage itself (its SetHealth), so the damage
        // is not counted here a second time.
        if (generic->mHealth > 0.0f)
            RegisterForUpdates();
        break;
    case kEventJammedChanged:
        SetClientFlags(kFlagJammed, (generic->mFlags & GameObject::kFlagJammed) != 0);
        break;
    case kEventParentChanged:
        OnContainerChanged(static_cast<const ParentChangeEvent&>(event));
        break;
    // Only this object's own deletion gets here, and it ends both marker effects.
    case kEventObjectDeleted:
        EndMarkerEffects(true);
        break;
    case kEventScaleSet:
        if (std::vector<EngineHandle*>* meshes = GetMeshList()) {
            ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
            for (EngineHandle* sequence : *meshes)
                engine.SetPosRot(sequence, generic->mScale);
        }
        break;
    case kEventStateChanged:
        OnStateChanged(static_cast<const StateChangeEvent&>(event));
        break;
    // Progress of states other than cloaking changes nothing here.
    case kEventStateProgress:
        if (static_cast<const StateProgressEvent&>(event).stateId == kStateCloaking)
            ApplyCloakLevel();
        break;
    case kEventStateAdding:
        // The states are stepped every frame from now on.
        RegisterForUpdates();
        SetClientFlags(kFlagTimedStates, true);
        break;
    // Only the setting of the flag is acted on; when it is cleared, nothing is shown again here.
    // The hint effect survives, since EndMarkerEffects is told to end just the circle.
    case kEventVaporizedChanged:
        if ((generic->mFlags & GameObject::kFlagVaporized) != 0) {
            generic->SetClientActive(false);
            SetClientFlags(kFlagDraw, false);
            VisitChildren([](ClientGameObject& child) { child.HideTree(); });
            EndMarkerEffects(false);
        }
        break;
    case kEventDeconstructionStarted:
        OnDeconstructionStarted(static_cast<const IntValueEvent&>(event).value);
        break;
    case kEventClientActiveChanged:
        OnVisibilityChanged(static_cast<const BoolValueEvent&>(event).value);
        break;
    default:
        break;
    }
}

// Visits direct children only and skips those without a client object; deeper levels are up to the
// visitor, for instance through ShowTree. The loop walks mChildren itself, so the visitor must not
// add or remove children of this object.
void ClientGameObject::VisitChildren(const std::function<void(ClientGameObject&)>& visit)
{
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                visit(*child->mClientObject);
}

// Handlers may call this as often as they like: an object already flagged as being in the update
// set is not registered again. Without a manager the call does nothing.
void ClientGameObject::RegisterForUpdates()
{
    if ((m_clientFlags & kFlagInUpdateSet) != 0)
        return;
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->RegisterUpdate(*this);
}

// Walks the addresses of the two handles, so that each one is both terminated and cleared in the
// member itself. A second call then finds null and does nothing. With hintToo false the hint
// effect is left running.
void ClientGameObject::EndMarkerEffects(bool hintToo)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EffectHandle* effect : {&m_hintEffect, &m_circleEffect}) {
        if (effect == &m_hintEffect && !hintToo)
            continue;
        if (*effect != nullptr)
            engine.TerminateEffect(*effect);
        *effect = nullptr;
    }
}

// The child is attached before it is shown or hidden, and it is attached even when its slot is not
// visible. This differs from OnChildMoved, which detaches a child that goes to a hidden slot.
// Heavy weapons stay hidden in visible slots too.
void ClientGameObject::OnChildAdded(const ChildEvent& event)
{
    ClientGameObject* child = event.child != nullptr ? event.child->mClientObject : nullptr;
    if (child != nullptr) {
        OnChildAttached(child, event.slot);
        if (!IsChildSlotVisible(event.child, event.slot) || event.child->IsKindOf(kGameObjectTypeHeavyWeapon))
            HideChild(*child);
        else
            ShowChild(*child);
    }
    // The level is applied anew because the set of children has just changed under a running
    // cloak.
    if (GetGameObject()->IsCloaking())
        ApplyCloakLevel();
}

// A move to a hidden slot hides the child and detaches it from the old slot. A move to a visible
// one attaches it to the new slot with no detach call for the old one, so OnChildAttached has to
// cope with a child that is already attached. A heavy weapon is attached as well, but its drawing
// is left as it was.
void ClientGameObject::OnChildMoved(const ChildSlotChangeEvent& event)
{
    ClientGameObject* child = event.child != nullptr ? event.child->mClientObject : nullptr;
    if (child == nullptr)
        return;
    if (!IsChildSlotVisible(event.child, event.newSlot)) {
        HideChild(*child);
        OnChildDetached(child, event.oldSlot);
        return;
    }
    OnChildAttached(child, event.newSlot);
    if (!event.child->IsKindOf(kGameObjectTypeHeavyWeapon))
        ShowChild(*child);
}

void ClientGameObject::OnChildRemoved(const ChildEvent& event)
{
    ClientGameObject* child = event.child != nullptr ? event.child->mClientObject : nullptr;
    if (child == nullptr)
        return;
    // An object leaving a container shows in the world; a heavy weapon never does.
    if (event.child->IsKindOf(kGameObjectTypeHeavyWeapon))
        HideChild(*child);
    else
        ShowChild(*child);
    // The detach comes after the child's drawing is settled and names the slot it left.
    OnChildDetached(child, event.slot);
}

// Does nothing without a cloaking state. Callers must already know that there is a generic object,
// as it is not tested here.
void ClientGameObject::ApplyCloakLevel()
{
    GameObject* generic = GetGameObject();
    GOS_IsCloaking* cloak = GOS_IsCloaking::From(generic->mStates.GetState(kStateCloaking));
    if (cloak == nullptr)
        return;
    // The cloak level is turned round into a visible share: a level of 0 gives 100 percent, 0.25
    // gives 75 and 1 gives 0.
    const float percent = 100.0f - 100.0f * cloak->GetLevelFraction();
    CloakEffectController::Get().UpdateCloakOpacity(*this, percent, cloak->GetFlag());
}

// Looks from the special to the general. If m_destroyingClass is "mine", the record is first asked
// for the key "mine_destruction", then for "generic_destruction"; if neither has a value, the name
// "generic_destruction" is itself the effect. An object without a record gets that name at once.
InternedName ClientGameObject::GetDestructionEffectName()
{
    static const InternedName kGeneric("generic_destruction");
    InternedName name;
    if (m_record == nullptr)
        return kGeneric;
    if (IsNamed(m_destroyingClass) &&
        m_record->GetValue(InternedName((std::string(m_destroyingClass.Text()) + "_destruction").c_str()),
                           name))
        return name;
    if (m_record->GetValue(kGeneric, name))
        return name;
    return kGeneric;
}

// The effect plays only once the object's state is complete, so one that arrives already destroyed
// does not blow up again while its create record is read. The effect's handle is not kept, so
// nothing here ends or moves it later.
void ClientGameObject::OnObjectDestroyed()
{
    GameObject* generic = GetGameObject();
    if ((generic->mFlags & GameObject::kFlagStateReceived) != 0 &&
        generic->mAutoRepairDamageState != kAutoRepairNoDestruction) {
        const EngineAngles angles = AnglesOf(*generic);
        ClientObjectHost::Get().GetEngine().CreateEffect(GetDestructionEffectName(), &generic->mPosition,
                                                         &angles, nullptr, 0, kFreeEffectMode);
    }
    // A vehicle that has a separate wreck template drops its cloak when destroyed; other objects
    // keep theirs here.
    if (HasWreckPhysicsTemplate() && generic->IsKindOf(kGameObjectTypeVehicle))
        StopCloaking();
    EndMarkerEffects(true);
}

// Plays the alarm of a motion sensor as the local player should hear it: the sensor's empire is
// compared with the player's, not with this object's. Each side has its own enabling flag and its
// own sound, so a sensor can be silent for friends and loud for enemies.
void ClientGameObject::OnSensorDetection(GameObject* sensor)
{
    if (sensor == nullptr || !sensor->IsKindOf(kGameObjectTypeMotionAlarmSensor))
        return;
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (player == nullptr)
        return;
    // The cast relies on the kind test above, which lets only motion alarm sensors through.
    const InventoryObjectProperties* alarm = static_cast<InventoryObject*>(sensor)->GetInventoryProperties();
    if (alarm == nullptr)
        return;
    const bool friendly = sensor->mEmpire == player->mEmpire;
    const uint32_t enabled = friendly ? InventoryObjectProperties::kFlagScreamerFriendlyActive
                                      : InventoryObjectProperties::kFlagScreamerEnemyActive;
    if ((alarm->inventory_flags & enabled) == 0)
        return;
    // The stored volume is scaled to a fraction: 127 becomes about 1.0 and 64 about 0.5.
    PlayEventSound(friendly ? alarm->screamer_friendly_sound : alarm->screamer_enemy_sound,
                   alarm->screamer_loop, sensor->mPosition, alarm->screamer_range,
                   static_cast<float>(alarm->screamer_volume) * kSensorVolumeScale);
}

// An object put into a container takes over the container's opacity, and one that leaves for the
// world becomes fully opaque at 255. If the new parent has no client object, the opacity stays as
// it is.
void ClientGameObject::OnContainerChanged(const ParentChangeEvent& event)
{
    // The player's own object keeps its look in and out of vehicles.
    if ((m_clientFlags & kFlagPlayer) == 0) {
        ClientGameObject* container = event.newParent != nullptr ? event.newParent->mClientObject : nullptr;
        if (container != nullptr) {
            const int32_t opacity = container->GetOpacity();
            // A container at 255 gives 0 as the third argument and any other opacity gives 2, so
            // 128 leads to SetOpacity(128, 0, 2, 1, true).
            SetOpacity(opacity, 0, opacity == 255 ? 0 : 2, 1, true);
        } else if (event.newParent == nullptr && event.oldParent != nullptr) {
            SetOpacity(255, 0, 0, 1, true);
        }
    }
    // Contacts are reset for the player's object too. The qualified name calls this class's own
    // version, even where a derived class overrides it.
    ClientGameObject::ResetContacts();
}

// Cloaking is handled on both its start and its end, and returns before the sounds. The other
// states matter only when they are added, so their removal is silent.
void ClientGameObject::OnStateChanged(const StateChangeEvent& event)
{
    GameObject* generic = GetGameObject();
    if (event.stateId == kStateCloaking) {
        if (event.added)
            CloakEffectController::Get().StartCloak(*this);
        else
            CloakEffectController::Get().StopCloak(*this);
        StampTime();
        return;
    }
    if (!event.added)
        return;
    if (event.stateId == kStateTargeted)
        PlayEventSound(InternedName("is_targeted.wav"), kPlayOnce, generic->mPosition, kStateSoundRange,
                       kStateSoundVolume);
    else if (event.stateId == kStateHacked)
        PlayEventSound(InternedName("is_hacked.wav"), kPlayOnce, generic->mPosition, kStateSoundRange,
                       kStateSoundVolume);
}

// Only raises the event on the generic object; no effect is built here. The look is made in
// OnDeconstructionStarted, when NotifyObjectChanged receives kEventDeconstructionStarted.
void ClientGameObject::StartDeconstruction(int32_t kind)
{
    if (GameObject* generic = GetGameObject())
        generic->RaiseEvent38(kind);
}

void ClientGameObject::OnDeconstructionStarted(int32_t kind)
{
    EngineHandle* first = GetMeshSequence(0);
    WorldEngine* world = ClientObjectHost::Get().GetWorldEngine();
    // One deconstruction runs at a time: a second start is ignored until FinishDeconstruction has
    // cleared the first. Without a first mesh or a world engine nothing starts, and the flag stays
    // unset.
    if (m_deconstruction != nullptr || first == nullptr || world == nullptr)
        return;
    GameObject* generic = GetGameObject();
    SetClientFlags(kFlagDeconstructing, true);
    const bool avatar = generic->IsKindOf(kGameObjectTypeAvatar);
    const int32_t angles[3] = {generic->mOrientation.x, generic->mOrientation.y, generic->mOrientation.z};
    // Kind 1 picks the warpgate effect and every other kind the common one. An avatar gets 4
    // outline points and a height of 1.6, anything else 32 sectors and a height of 2.0; the radius
    // of 0.8 is passed in both cases.
    m_deconstruction = std::make_unique<DeconstructionEffects>(
        world, InternedName(generic->GetClassName()),
        InternedName(kind == kWarpgateDeconstruction ? "deconstruct_warpgate" : "deconstruct_effect"), first,
        generic->mPosition, angles, avatar, kDeconstructionRadius,
        avatar ? kAvatarOutlinePoints : kMeshOutlineSectors,
        avatar ? kAvatarDeconstructionHeight : kDeconstructionHeight);
    PlayEventSound(InternedName("nanite_deconstruction.wav"), kPlayOnce, generic->mPosition,
                   kDeconstructionSoundRange, 1.0f);
}

// The flag and the effects object are cleared together, as they were set together. Resetting the
// pointer destroys the effects and lets a later deconstruction start.
void ClientGameObject::FinishDeconstruction()
{
    SetClientFlags(kFlagDeconstructing, false);
    m_deconstruction.reset();
}
