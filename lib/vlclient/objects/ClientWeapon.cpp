// The client weapon's life and frame, its reactions to the generic weapon's events (fire effects, fire loop,
// dry fire, jams, fire-mode changes), its recoil and zoom, and the readers of its client definition.
#include "vlclient/objects/ClientWeapon.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientFireMode.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Loop counts as the audio calls take them: 1 plays a sound once, 0 repeats it until its voice is
// stopped.
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kEndlessLoop = 0;
// Priorities handed to the audio with each 3D voice. Shots choose between the last two through
// ShotPriority; handling sounds such as reload, equip and holster use the first.
constexpr int32_t kPriorityObject = 1000;
constexpr int32_t kPriorityOthers = 2000;
constexpr int32_t kPriorityPlayerShot = 4000;
// Shares of a sound's range that PlaySample passes along as a second, nearer distance: a range of
// 100 gives 7.5 for fire sounds and 5 for the looping sound.
constexpr float kFireSoundFactor = 0.075f;
constexpr float kLoopingSoundFactor = 0.05f;
constexpr float kActiveFadeSeconds = 0.5f;
constexpr float kZoomThreshold = 0.0001f;
constexpr float kFullWeight = 1.0f;
constexpr float kJamVolume = 0.7f;
constexpr float kJamRange = 30.0f;
constexpr const char* kJamSound = "weapon_jammed.wav";
constexpr const char* kDualCycler = "trhev_dualcycler";
// The avatar's reload animations by the weapon's animation type.
constexpr int32_t kReloadRifle = 180;
constexpr int32_t kReloadLowOrChaingun = 252;
constexpr int32_t kReloadOther = 216;

// Three sizes of three surfaces each, in the order grass, metal, concrete. The result of
// DropSoundIndex is used directly as the position here, so the order of the entries must not
// change on its own.
constexpr std::array<const char*, 9> kWeaponDropSounds = {
    "weapon_drop_small_grass.wav",  "weapon_drop_small_metal.wav",  "weapon_drop_small_concrete.wav",
    "weapon_drop_medium_grass.wav", "weapon_drop_medium_metal.wav", "weapon_drop_medium_concrete.wav",
    "weapon_drop_large_grass.wav",  "weapon_drop_large_metal.wav",  "weapon_drop_large_concrete.wav",
};

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

// Definitions can carry an empty name or the word "null" for an absent sound, material or
// crosshair; both count as unnamed, and callers then skip the entry or fall back to another.
bool IsNamed(InternedName name)
{
    return name.Text()[0] != '\0' && name != InternedName("null");
}

} // namespace

// The cast yields null when the record is not a weapon's definition, so every reader of
// m_weaponDefinition has to test it first.
ClientWeapon::ClientWeapon(GameObject* generic, ClientGameObjectProperties* record)
    : ClientInventoryObject(generic, record),
      m_weaponDefinition(dynamic_cast<ClientWeaponProperties*>(record))
{
}

ClientWeapon::~ClientWeapon()
{
    // StopFireLoop triggers the ending animation on the systems in m_meshAnimations, so it has to
    // run before they are released below.
    StopLoopingSound();
    FadeActive(false);
    StopFireLoop();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* system : m_meshAnimations)
        if (system != nullptr)
            engine.ReleaseAnimationSystem(system);
    m_meshAnimations.clear();
}

// The object is newly allocated and handed out as a raw pointer, so ownership passes to whoever
// receives it.
ClientGameObject* ClientWeapon::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientWeapon(generic, record);
}

// Null for a null object, for one without a client object, and for one whose client object is of
// another kind, so a caller needs only one test.
ClientWeapon* ClientWeapon::Of(GameObject* object)
{
    return object != nullptr ? dynamic_cast<ClientWeapon*>(object->mClientObject) : nullptr;
}

// The type is checked before the static_cast, which checks nothing itself. Null means no generic
// object or one that is not a weapon, and the methods here treat both alike.
Weapon* ClientWeapon::GetWeapon() const
{
    GameObject* generic = const_cast<ClientWeapon*>(this)->GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(generic)
                                                                          : nullptr;
}

// Without a weapon the result is 0, which is also the first fire mode, so it cannot tell the two
// cases apart; CountedFireMode can.
uint32_t ClientWeapon::GetFireMode() const
{
    const Weapon* weapon = GetWeapon();
    return weapon != nullptr ? weapon->GetFireMode() : 0;
}

// ---- Life and frame ----

bool ClientWeapon::Initialize()
{
    // The base's result is what the caller gets; nothing that follows can turn it into a failure.
    const bool result = ClientInventoryObject::Initialize();
    CreateEffectPackages();
    Weapon* weapon = GetWeapon();
    if (weapon != nullptr)
        weapon->mWeaponState &= ~Weapon::kStateConsumesAmmo;
    const size_t fireModes = weapon != nullptr ? weapon->mWeaponProperties->GetFireModeCount() : 0;
    // One counter for each fire mode, all starting at 0; MeshIndexFor adds the mode's counter to
    // its mesh base.
    m_meshCounters.assign(fireModes, 0);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const std::vector<InternedName> names = GetMeshSequenceNames();
    for (size_t i = 0; i < names.size(); ++i) {
        EngineHandle* mesh = GetMeshSequence(static_cast<int>(i));
        // A missing mesh still takes a null slot, so that an index into m_meshAnimations is also
        // the index of the mesh sequence. Users of the list must test for null.
        m_meshAnimations.push_back(mesh != nullptr ? engine.CreateAnimationSystem(mesh, names[i]) : nullptr);
    }
    return result;
}

void ClientWeapon::GetCenterPoint(Vector3d& position)
{
    GameObject* generic = GetGameObject();
    GameObject* controller = generic != nullptr ? generic->mController : nullptr;
    // A controlled weapon takes its controller's centre, so its sounds come from whoever holds it.
    // An object that is its own controller is left to the base, since asking its client object
    // would call this method again without end.
    if (controller != nullptr && controller != generic && controller->mClientObject != nullptr) {
        controller->mClientObject->GetCenterPoint(position);
        return;
    }
    ClientInventoryObject::GetCenterPoint(position);
}

void ClientWeapon::Update(float seconds)
{
    ClientInventoryObject::Update(seconds);
    if (Weapon* weapon = GetWeapon()) {
        // A requested stop is carried out once, in place of that frame's firing update; the bit is
        // cleared first, so the next frame updates firing as usual.
        if ((m_weaponFlags & kWeaponStopFiring) != 0) {
            m_weaponFlags &= ~kWeaponStopFiring;
            weapon->StopFiring();
        } else {
            weapon->UpdateFiring();
        }
    }
    UpdateRecoil(seconds);
}

void ClientWeapon::OnMeshSequencesChanged()
{
    ClientInventoryObject::OnMeshSequencesChanged();
    const Weapon* weapon = GetWeapon();
    if (m_weaponDefinition == nullptr || weapon == nullptr)
        return;
    // Each fire mode's bones are looked up on the mesh it fires from.
    const auto fireModes = static_cast<int32_t>(weapon->mWeaponProperties->GetFireModeCount());
    for (int32_t mode = 0; mode < fireModes; ++mode) {
        const bool common = m_weaponDefinition->UsesCommonMesh(static_cast<uint32_t>(mode));
        // A mode with its own mesh looks at its base index: mode 2 gives mesh 2 when there are at
        // least two sequences and the current mode has a client entry, otherwise mesh 0.
        EngineHandle* mesh = GetMeshSequence(common ? 0 : FireModeMeshBase(mode));
        if (mesh != nullptr)
            m_weaponDefinition->ResolveFireModeBones(static_cast<uint32_t>(mode), mesh);
    }
}

void ClientWeapon::UpdateLoopingSounds()
{
    ClientInventoryObject::UpdateLoopingSounds();
    if (!ClientObjectHost::Get().IsSoundDisabled())
        UpdateWeaponSounds();
}

// ---- Events ----

void ClientWeapon::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* generic = GetGameObject();
    // Only events about this weapon's own generic object are handled here; the base hears every
    // event, and hears it after the weapon has reacted.
    if (generic != nullptr && event.object == generic) {
        switch (event.id) {
        case kEventParentChanged:
            if (Weapon* weapon = GetWeapon())
                weapon->mWeaponState &= ~Weapon::kStateConsumesAmmo;
            break;
        case kEventWeaponFiringChanged:
            OnFiringChanged();
            break;
        case kEventWeaponShotFired:
            FireEffects();
            // Set for every shot, even one that FireEffects shows nothing for; CoolDownIfStopped
            // uses it up once firing has ended.
            m_weaponFlags |= kWeaponCoolDownDue;
            break;
        case kEventWeaponOutOfAmmo:
            OnDryFire();
            break;
        case kEventWeaponJammed:
            OnJammed();
            break;
        case kEventWeaponFireModeChanged:
            OnFireModeChanged();
            break;
        default:
            break;
        }
    }
    ClientInventoryObject::NotifyObjectChanged(event);
}

void ClientWeapon::OnFiringChanged()
{
    Weapon* weapon = GetWeapon();
    if (weapon == nullptr)
        return;
    const bool looping = HasLoopingFireSound();
    const bool firing = (weapon->mWeaponState & Weapon::kStateFiring) != 0;
    bool allowed = false;
    // Both the firing bit and the permission are read before UpdateFiring below, which works on
    // the same weapon, so the loop is decided on the state the event arrived with.
    if (looping) {
        const bool suspended = (weapon->mWeaponState & Weapon::kStateReady) == 0 ||
                               (weapon->mWeaponState & Weapon::kStateGuiding) != 0;
        allowed =
            firing && !suspended && (weapon->mFlags & GameObject::kFlagJammed) == 0 && weapon->CanFire();
    }
    weapon->UpdateFiring();
    if (looping) {
        // A weapon that is firing but not allowed to, such as a jammed one, neither starts the
        // loop nor stops a running one here; only the end of firing stops it.
        if (firing && allowed)
            StartFireLoop();
        else if (!firing)
            StopFireLoop();
    }
    CoolDownIfStopped();
}

// The effect plays at most once for a run of shots: a shot must have set the due bit and the
// weapon must no longer be firing. The bit is cleared even when there is no effect package, so
// nothing is left over for later.
void ClientWeapon::CoolDownIfStopped()
{
    const Weapon* weapon = GetWeapon();
    if (weapon == nullptr || (weapon->mWeaponState & Weapon::kStateFiring) != 0 ||
        (m_weaponFlags & kWeaponCoolDownDue) == 0)
        return;
    m_weaponFlags &= ~kWeaponCoolDownDue;
    if (EngineHandle* package = GetEffectPackage(0))
        ClientObjectHost::Get().GetEngine().TriggerEffect(package, InternedName("cool_down"));
}

void ClientWeapon::FireEffects()
{
    // A fire mode outside the counted ones (a bad value from the server) shows and counts nothing.
    const int32_t mode = CountedFireMode();
    if (mode < 0 || m_weaponDefinition == nullptr)
        return;
    const auto fireMode = static_cast<uint32_t>(mode);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool drawn = (GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0;
    // Muzzle effects and the fire animation need both the weapon's own draw flags and a holder
    // that was drawn. The sound, the shot count and the recoil below do not depend on it.
    if (drawn && HolderDrawnThisFrame()) {
        const int32_t counter = m_weaponDefinition->UsesCommonMesh(fireMode) ? 0 : mode;
        const int32_t mesh = MeshIndexFor(counter);
        if (EngineHandle* package = GetEffectPackage(mesh)) {
            const char* effect = "fire1";
            if (IsKnife()) {
                // A knife has no muzzles to cycle through: mode 0 shows "fire1" and any other mode
                // "fire3".
                effect = mode != 0 ? "fire3" : "fire1";
            } else if (const ClientFireMode* entry = CurrentClientFireMode();
                       entry != nullptr && !entry->muzzle_names.empty()) {
                // A fire mode without muzzles stays on "fire1".
                const auto muzzles = static_cast<uint32_t>(entry->muzzle_names.size());
                // Successive shots walk through the muzzles, starting from the fire mode's own
                // number. With two muzzles, mode 0 gives h = 1, 2, 1, 2, so "fire1" and "fire2"
                // alternate; mode 1 gives 2, 3, so "fire2" and "fire3". A value above 3 falls back
                // to "fire1".
                const uint32_t h = m_shotCounters[static_cast<size_t>(mode)] % muzzles + fireMode + 1;
                effect = h == 2 ? "fire2" : h == 3 ? "fire3" : "fire1";
            }
            engine.TriggerEffect(package, InternedName(effect));
        }
        // The mesh index is computed rather than looked up, so it is checked against the list
        // before use, and a slot may be null for a mesh that was missing at initialization.
        if (mesh >= 0 && static_cast<size_t>(mesh) < m_meshAnimations.size() &&
            m_meshAnimations[mesh] != nullptr)
            engine.TriggerAnimation(m_meshAnimations[mesh], InternedName("fire01"), kFullWeight, nullptr);
    }
    // A mode with a looping fire sound is heard through StartFireLoop instead, so a single shot
    // adds no sound of its own.
    if (!m_weaponDefinition->IsLoopingFireSound(fireMode)) {
        const SoundRecord* sound = &m_weaponDefinition->GetFireSound(fireMode);
        // The alternate sound needs both a round other than the standard one and a named
        // alternate; otherwise the ordinary fire sound stays.
        if (!IsLoadedFirstAmmoType() && IsNamed(m_weaponDefinition->GetAltFireSound(fireMode).name))
            sound = &m_weaponDefinition->GetAltFireSound(fireMode);
        PlaySample(sound->name, sound->volume, sound->range, kPlayOnce, kFireSoundFactor, ShotPriority());
    }
    // Counted after the effect was chosen, so the effect uses the number of earlier shots.
    // GetMuzzle takes one off the count to arrive at that same shot.
    ++m_shotCounters[static_cast<size_t>(mode)];

    if (!m_weaponDefinition->Recoils(fireMode))
        return;
    const ClientFireMode* entry = CurrentClientFireMode();
    // Without a client entry the bone is 0, which the test below treats as no recoil.
    m_recoilBone = entry != nullptr ? entry->recoil_bone : 0;
    m_recoilDistance = entry != nullptr ? entry->recoildistance : 0.0f;
    const float time = entry != nullptr ? entry->recoiltime : 1.0f;
    // A recoil time of 0 would divide by zero below, and only bones numbered 1 and up are moved.
    if (time == 0.0f || m_recoilBone <= 0)
        return;
    // A shot during an earlier recoil starts again from rest.
    m_recoilOffset = 0.0f;
    m_weaponFlags |= kWeaponRecoiling;
    // The bone travels the distance twice, out and back, within the recoil time: a distance of 0.1
    // in 0.2 seconds gives a speed of 1.0 and 0.1 seconds each way.
    m_recoilSpeed = m_recoilDistance * 2.0f / time;
}

// The loop is stopped before the dry-fire sound plays, and the cool-down comes last; it shows only
// if a shot was fired since the last one and the weapon has stopped firing.
void ClientWeapon::OnDryFire()
{
    if (HasLoopingFireSound())
        StopFireLoop();
    if (m_weaponDefinition != nullptr)
        PlayOnce(m_weaponDefinition->GetDryFireSound(GetFireMode()), kPriorityOthers);
    CoolDownIfStopped();
}

// The jam sound is fixed and not taken from the definition, so it plays for a weapon without one
// as well.
void ClientWeapon::OnJammed()
{
    if (HasLoopingFireSound())
        StopFireLoop();
    PlayOnce(SoundRecord(kJamSound, kJamVolume, kJamRange), kPriorityOthers);
}

void ClientWeapon::OnFireModeChanged()
{
    if (m_weaponDefinition != nullptr)
        PlayOnce(m_weaponDefinition->GetChangeFireModeSound(GetFireMode()), kPriorityObject);
    // Only a knife has an active state tied to its fire mode: mode 0 is off and any other mode
    // runs the looping sound and the "active" effect. OnDrawn applies the same rule.
    if (!IsKnife())
        return;
    if (GetFireMode() != 0) {
        StartLoopingSound();
        FadeActive(true);
    } else {
        StopLoopingSound();
        FadeActive(false);
    }
}

// ---- Recoil and zoom ----

void ClientWeapon::UpdateRecoil(float seconds)
{
    // Bones below 1 are refused here too, as m_recoilBone is overwritten by every recoiling shot.
    if ((m_weaponFlags & kWeaponRecoiling) == 0 || m_recoilBone < 1)
        return;
    m_recoilOffset += seconds * m_recoilSpeed;
    // A step that lands on the far end turns there, and one that lands on the rest ends there, so that the
    // bone is out and back within the recoil time whatever the frame length.
    if (m_recoilSpeed > 0.0f) {
        if (m_recoilOffset >= m_recoilDistance) {
            m_recoilSpeed = -m_recoilSpeed;
            m_recoilOffset = m_recoilDistance;
        }
    } else if (m_recoilOffset <= 0.0f) {
        m_recoilOffset = 0.0f;
        m_weaponFlags &= ~kWeaponRecoiling;
    }
    // This runs after the recoiling bit is cleared as well, so the last call puts the bone back
    // exactly at rest. The bone moves along negative x, and subtracting from 0 keeps the resting
    // value a plain 0 rather than a negative zero.
    if (EngineHandle* mesh = GetMeshSequence(0))
        ClientObjectHost::Get().GetEngine().SetPos(mesh, m_recoilBone,
                                                   Vector3d{0.0f - m_recoilOffset, 0.0f, 0.0f});
}

// An animation type outside the four gives 0; only an object without a weapon is left to the
// base's answer.
int32_t ClientWeapon::GetAnimationClass()
{
    const Weapon* weapon = GetWeapon();
    if (weapon == nullptr)
        return ClientInventoryObject::GetAnimationClass();
    switch (weapon->GetAnimationType()) {
    case WeaponProperties::kAnimationPistol:
        return 1;
    case WeaponProperties::kAnimationRifle:
        return 2;
    case WeaponProperties::kAnimationLow:
        return 3;
    case WeaponProperties::kAnimationChaingun:
        return 4;
    default:
        return 0;
    }
}

void ClientWeapon::NextZoomLevel()
{
    const Weapon* weapon = GetWeapon();
    if (weapon == nullptr)
        return;
    const auto fireMode = static_cast<int32_t>(GetFireMode());
    const auto count = static_cast<int32_t>(weapon->mWeaponProperties->GetZoomLevelCount(fireMode));
    const int32_t previous = m_zoomLevel;
    // With three levels the index goes 0, 1, 2, 0. A mode without levels gives 0, which also
    // avoids a remainder by zero, and a single level stays at 0.
    m_zoomLevel = count > 0 ? (m_zoomLevel + 1) % count : 0;
    if (m_zoomLevel == previous)
        return;
    if (Audio* audio = ClientObjectHost::Get().GetAudio())
        audio->Play2D(
            InternedName(m_zoomLevel < previous ? "weapon_zoom_backward.wav" : "weapon_zoom_forward.wav"),
            kPlayOnce);
}

// NextZoomLevel changes only the index. The zoom itself is moved here, step by step toward that
// level's value in the current fire mode, so it follows a change of fire mode too.
void ClientWeapon::UpdateZoom()
{
    const Weapon* weapon = GetWeapon();
    if (weapon == nullptr)
        return;
    StepZoomToward(weapon->mWeaponProperties->GetZoomLevel(static_cast<int32_t>(GetFireMode()), m_zoomLevel),
                   kZoomThreshold);
}

InternedName ClientWeapon::GetDropSound(int32_t surface)
{
    const int32_t index = DropSoundIndex(surface);
    // A negative index never reaches the table, where it would become a huge unsigned position.
    return InternedName(index >= 0 ? kWeaponDropSounds[static_cast<size_t>(index)] : "");
}

// ---- Fire loop and looping sound ----

template <class Visit> void ClientWeapon::ForFireAnimations(Visit visit)
{
    // The range includes its last index: mode 1 with its own meshes and a mesh count of 1 visits
    // systems 1 and 2. The loop also stops at the end of the list, so a weapon with fewer systems
    // visits just those it has.
    const int32_t first = UsesCommonMesh() ? 0 : FireModeMeshBase(static_cast<int32_t>(GetFireMode()));
    const int32_t last = first + GetMeshCount(static_cast<int32_t>(GetFireMode()));
    for (int32_t i = std::max(first, 0); i <= last && static_cast<size_t>(i) < m_meshAnimations.size(); ++i)
        if (m_meshAnimations[static_cast<size_t>(i)] != nullptr)
            visit(m_meshAnimations[static_cast<size_t>(i)]);
}

void ClientWeapon::StartFireLoop()
{
    // The fire-loop bit keeps a second start from leaving a first voice playing without a handle
    // to stop it.
    if (ClientObjectHost::Get().IsSoundDisabled() || (m_weaponFlags & kWeaponFireLoop) != 0 ||
        m_weaponDefinition == nullptr)
        return;
    const uint32_t fireMode = GetFireMode();
    const SoundRecord& fire = m_weaponDefinition->GetFireSound(fireMode);
    // The spin-up has only a name of its own; its volume and range are those of the fire sound.
    PlaySample(m_weaponDefinition->GetSpinUpSound(fireMode), fire.volume, fire.range, kPlayOnce,
               kFireSoundFactor, kPriorityObject);
    m_fireLoopSound =
        PlaySample(fire.name, fire.volume, fire.range, kEndlessLoop, kFireSoundFactor, ShotPriority());
    // The bit is set only when a voice was really obtained. Without one the loop does not count as
    // running, so a later start can try again.
    if (m_fireLoopSound != 0)
        m_weaponFlags |= kWeaponFireLoop;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    ForFireAnimations([&](EngineHandle* system) {
        engine.TriggerAnimation(system, InternedName("fire01_idle"), kFullWeight, nullptr);
    });
}

// Without a running loop nothing happens, so callers such as OnHolstered and the destructor may
// call it at any time without causing a stray spin-down sound.
void ClientWeapon::StopFireLoop()
{
    if ((m_weaponFlags & kWeaponFireLoop) == 0)
        return;
    m_weaponFlags &= ~kWeaponFireLoop;
    ClientObjectHost& host = ClientObjectHost::Get();
    // The handle can be 0 while the loop runs, because UpdateWeaponSounds drops the voice when the
    // listener is out of range.
    if (Audio* audio = host.GetAudio(); audio != nullptr && m_fireLoopSound != 0)
        audio->Stop3D(m_fireLoopSound);
    m_fireLoopSound = 0;
    if (m_weaponDefinition != nullptr) {
        const uint32_t fireMode = GetFireMode();
        const SoundRecord& fire = m_weaponDefinition->GetFireSound(fireMode);
        PlaySample(m_weaponDefinition->GetSpinDownSound(fireMode), fire.volume, fire.range, kPlayOnce,
                   kFireSoundFactor, kPriorityObject);
    }
    ClientObjectEngine& engine = host.GetEngine();
    ForFireAnimations([&](EngineHandle* system) {
        // The looping idle animation gives up its influence before the ending is triggered, so the
        // two do not mix.
        engine.ReleaseAllInfluence(system, 0);
        engine.TriggerAnimation(system, InternedName("fire01_end"), kFullWeight, nullptr);
    });
}

void ClientWeapon::StartLoopingSound()
{
    // The looping sound belongs to the whole weapon and not to a fire mode. A sound without a
    // name, or one already running, leaves everything as it is.
    if (m_weaponDefinition == nullptr || !IsNamed(m_weaponDefinition->looping_sound.name) ||
        (m_weaponFlags & kWeaponLoopingSound) != 0)
        return;
    const SoundRecord& sound = m_weaponDefinition->looping_sound;
    m_loopingSound =
        PlaySample(sound.name, sound.volume, sound.range, kEndlessLoop, kLoopingSoundFactor, kPriorityObject);
    // As with the fire loop, the bit is set only with a voice in hand; from then on
    // UpdateWeaponSounds moves, silences and restarts it.
    if (m_loopingSound != 0)
        m_weaponFlags |= kWeaponLoopingSound;
}

void ClientWeapon::StopLoopingSound()
{
    if ((m_weaponFlags & kWeaponLoopingSound) == 0)
        return;
    if (Audio* audio = ClientObjectHost::Get().GetAudio(); audio != nullptr && m_loopingSound != 0)
        audio->Stop3D(m_loopingSound);
    m_loopingSound = 0;
    m_weaponFlags &= ~kWeaponLoopingSound;
}

void ClientWeapon::UpdateWeaponSounds()
{
    // The bits say which sounds should be running and the handles which voices exist now. With
    // neither bit set the frame costs no more than this test.
    if ((m_weaponFlags & (kWeaponLoopingSound | kWeaponFireLoop)) == 0 || m_weaponDefinition == nullptr)
        return;
    Audio* audio = ClientObjectHost::Get().GetAudio();
    GameObject* generic = GetGameObject();
    if (audio == nullptr || generic == nullptr)
        return;
    // The range test measures from the parent's position when there is one, while the voices
    // themselves are placed at GetCenterPoint.
    const GameObject* holder = generic->mParent != nullptr ? generic->mParent : generic;
    // The listener frame keeps distances, so its length is the distance to the listener.
    const AudioVector local = audio->ToListenerFrame(ToAudio(holder->mPosition));
    const float distanceSquared = local.x * local.x + local.y * local.y + local.z * local.z;
    Vector3d centre;
    GetCenterPoint(centre);
    // A voice beyond its range is silenced, its bit kept, until the listener comes back.
    const auto follow = [&](uint32_t& voice, const SoundRecord& sound, float factor, int32_t priority) {
        // Squares are compared, which saves a root: a range of 30 silences the voice once the
        // squared distance passes 900.
        if (distanceSquared > sound.range * sound.range) {
            if (voice != 0)
                audio->Stop3D(voice);
            voice = 0;
        } else if (voice == 0 || audio->Is3DFinished(voice)) {
            voice = PlaySample(sound.name, sound.volume, sound.range, kEndlessLoop, factor, priority);
        } else {
            audio->Update3D(voice, ToAudio(centre));
        }
    };
    if ((m_weaponFlags & kWeaponLoopingSound) != 0)
        follow(m_loopingSound, m_weaponDefinition->looping_sound, kLoopingSoundFactor, kPriorityObject);
    if ((m_weaponFlags & kWeaponFireLoop) != 0)
        follow(m_fireLoopSound, m_weaponDefinition->GetFireSound(GetFireMode()), kFireSoundFactor,
               kPriorityObject);
}

// ---- Drawing and holstering ----

void ClientWeapon::OnDrawn()
{
    if (m_weaponDefinition != nullptr)
        PlayOnce(m_weaponDefinition->equip_sound, kPriorityObject);
    // Holstering silences a knife but leaves its fire mode alone, so drawing it in a mode other
    // than 0 has to bring the sound and the effect back.
    if (IsKnife() && GetFireMode() != 0) {
        StartLoopingSound();
        FadeActive(true);
        return;
    }
    GameObject* generic = GetGameObject();
    if (generic == nullptr || std::strcmp(generic->GetClassName(), kDualCycler) != 0)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // This weapon class has its glow in the first two effect packages; either may be missing, or
    // have no such effect, without keeping the other from fading in.
    for (int package = 0; package < 2; ++package) {
        EngineHandle* effects = GetEffectPackage(package);
        if (effects == nullptr)
            continue;
        const int32_t glow = engine.GetEffectIndex(effects, InternedName("glow"));
        if (glow >= 0)
            engine.FadeIn(effects, glow, kActiveFadeSeconds);
    }
}

// Everything that could outlast the weapon in hand is ended, whatever its fire mode or kind.
void ClientWeapon::OnHolstered()
{
    if (m_weaponDefinition != nullptr)
        PlayOnce(m_weaponDefinition->holster_sound, kPriorityObject);
    StopLoopingSound();
    FadeActive(false);
    StopFireLoop();
    if (Weapon* weapon = GetWeapon())
        weapon->mBurstShotsLeft = 0;
}

// Only the first effect package is faded. Nothing remembers whether the effect is on, so a
// fade-out may be asked for when it was never faded in.
void ClientWeapon::FadeActive(bool in)
{
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (in)
        engine.FadeInKey(package, InternedName("active"), kActiveFadeSeconds);
    else
        engine.FadeOutKey(package, InternedName("active"), kActiveFadeSeconds);
}

// ---- Sounds ----

bool ClientWeapon::HolderDrawnThisFrame()
{
    ClientGameObject* holder = GetParent();
    return holder != nullptr && (holder->GetClientFlags() & kFlagDrawn) != 0;
}

// The root of the holding chain is asked and not the direct parent, so a weapon held through
// another object still counts as the player's.
bool ClientWeapon::HeldByPlayer()
{
    ClientGameObject* root = GetRootClientObject();
    return root != nullptr && (root->GetClientFlags() & kFlagPlayer) != 0;
}

int32_t ClientWeapon::ShotPriority()
{
    return HeldByPlayer() ? kPriorityPlayerShot : kPriorityOthers;
}

// The result is 0 when nothing plays: no audio, sound disabled or no name. Callers can therefore
// pass a definition's record without checking that it is filled in.
uint32_t ClientWeapon::PlayOnce(const SoundRecord& sound, int32_t priority)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr || host.IsSoundDisabled() || !IsNamed(sound.name))
        return 0;
    Vector3d centre;
    GetCenterPoint(centre);
    return audio->Play3D(sound.name, kPlayOnce, ToAudio(centre), sound.range, sound.volume, priority);
}

// Unlike PlayOnce, this takes a loop count and a factor for the nearer distance. It returns 0
// under the same conditions, and the loops store that 0 as having no voice.
uint32_t ClientWeapon::PlaySample(InternedName name, float volume, float range, int32_t loopCount,
                                  float factor, int32_t priority)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr || host.IsSoundDisabled() || !IsNamed(name))
        return 0;
    Vector3d centre;
    GetCenterPoint(centre);
    return audio->Play3DSample(name, loopCount, ToAudio(centre), AudioVector{0.0f, 0.0f, 0.0f},
                               factor * range, range, volume, priority);
}

void ClientWeapon::PlayReloadSound()
{
    if (m_weaponDefinition == nullptr)
        return;
    const uint32_t fireMode = GetFireMode();
    const SoundRecord* sound = &m_weaponDefinition->GetReloadSound(fireMode);
    // The alternate reload sound needs three things at once: a fire mode with the alternate
    // animation, a round other than the standard one, and a named alternate sound.
    if (UsesAlternateReloadAnim() && !IsLoadedFirstAmmoType() &&
        IsNamed(m_weaponDefinition->GetAltReloadSound(fireMode).name))
        sound = &m_weaponDefinition->GetAltReloadSound(fireMode);
    PlayOnce(*sound, kPriorityObject);
}

// ---- Readers ----

int32_t ClientWeapon::CountedFireMode() const
{
    const Weapon* weapon = GetWeapon();
    if (weapon == nullptr)
        return -1;
    // The limit is the smaller of the counters kept here and the weapon's own fire modes, so any
    // result but -1 is a valid index into m_shotCounters. Comparing in 64 bits keeps an unsigned
    // mode such as 4294967295 large, where 32 signed bits would turn it into -1 and let it pass.
    const auto limit = std::min<int64_t>(kCountedFireModes,
                                         static_cast<int64_t>(weapon->mWeaponProperties->GetFireModeCount()));
    const int64_t mode = weapon->GetFireMode();
    return mode < limit ? static_cast<int32_t>(mode) : -1;
}

const ClientFireMode* ClientWeapon::CurrentClientFireMode() const
{
    return m_weaponDefinition != nullptr ? m_weaponDefinition->GetClientFireMode(GetFireMode()) : nullptr;
}

// With fewer than two mesh sequences every mode shares mesh 0. Otherwise the base is the mode
// times the mesh count of the current mode, which is 0 or 1, so it depends on the current fire
// mode as well as on the argument.
int32_t ClientWeapon::FireModeMeshBase(int32_t fireMode) const
{
    if (fireMode < 1 || const_cast<ClientWeapon*>(this)->GetMeshSequenceNames().size() < 2)
        return 0;
    return fireMode * GetMeshCount(static_cast<int32_t>(GetFireMode()));
}

int32_t ClientWeapon::MeshIndexFor(int32_t fireMode) const
{
    // Modes outside the counters count as 0, which also covers a call before Initialize has filled
    // them.
    const int32_t counter = fireMode >= 0 && static_cast<size_t>(fireMode) < m_meshCounters.size()
                                ? m_meshCounters[static_cast<size_t>(fireMode)]
                                : 0;
    const int32_t index = counter + FireModeMeshBase(fireMode);
    // An index above the current mode's mesh count is lowered by one: mode 1 with base 1 and
    // counter 0 stays at 1, and with counter 1 it comes back from 2 to 1.
    return index > GetMeshCount(static_cast<int32_t>(GetFireMode())) ? index - 1 : index;
}

uint32_t ClientWeapon::GetShotCount(int32_t fireMode) const
{
    // -1 asks for the current fire mode. If that mode is not counted it stays -1, and the range
    // test below answers 0.
    if (fireMode == -1)
        fireMode = CountedFireMode();
    if (fireMode < 0 || fireMode >= kCountedFireModes)
        return 0;
    return m_shotCounters[static_cast<size_t>(fireMode)];
}

// A fire mode has one mesh when the definition holds a client entry for it and none otherwise, so
// the mesh arithmetic here works with 0 or 1.
int32_t ClientWeapon::GetMeshCount(int32_t fireMode) const
{
    if (m_weaponDefinition == nullptr || fireMode < 0)
        return 0;
    return m_weaponDefinition->GetClientFireMode(static_cast<uint32_t>(fireMode)) != nullptr ? 1 : 0;
}

float ClientWeapon::GetReloadClipHideTime() const
{
    const ClientFireMode* entry = CurrentClientFireMode();
    return entry != nullptr ? entry->reloadcliphidetime : 0.0f;
}

float ClientWeapon::GetReloadClipShowTime() const
{
    const ClientFireMode* entry = CurrentClientFireMode();
    return entry != nullptr ? entry->reloadclipshowtime : 0.0f;
}

// Without a weapon the type is taken as pistol, which ends in the last case like any other type
// not named here.
int32_t ClientWeapon::GetAvatarReloadAnimation() const
{
    const Weapon* weapon = GetWeapon();
    const int32_t type = weapon != nullptr ? weapon->GetAnimationType() : WeaponProperties::kAnimationPistol;
    if (type == WeaponProperties::kAnimationRifle)
        return kReloadRifle;
    if (type == WeaponProperties::kAnimationLow || type == WeaponProperties::kAnimationChaingun)
        return kReloadLowOrChaingun;
    return kReloadOther;
}

bool ClientWeapon::UsesAlternateReloadAnim() const
{
    return m_weaponDefinition != nullptr && m_weaponDefinition->UsesAlternateReloadAnim(GetFireMode());
}

// This decides how fire is heard: true leaves it to the fire loop, false lets FireEffects play a
// sound for each shot.
bool ClientWeapon::HasLoopingFireSound() const
{
    return m_weaponDefinition != nullptr && m_weaponDefinition->IsLoopingFireSound(GetFireMode());
}

bool ClientWeapon::UsesCommonMesh() const
{
    return m_weaponDefinition != nullptr && m_weaponDefinition->UsesCommonMesh(GetFireMode());
}

std::vector<InternedName> ClientWeapon::GetAttachBoneNames() const
{
    return m_weaponDefinition != nullptr ? m_weaponDefinition->weaponattachbonenames
                                         : std::vector<InternedName>{};
}

// The counterpart of HideClipMaterials. Both take their names from the current fire mode, so
// materials hidden in one mode are shown again only by a call in a mode that lists them.
void ClientWeapon::ShowClipMaterials()
{
    const ClientFireMode* entry = CurrentClientFireMode();
    EngineHandle* mesh = GetMeshSequence(0);
    if (entry == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (InternedName material : entry->clip_texture_names)
        if (IsNamed(material))
            engine.ShowMaterial(mesh, material.Text(), 0);
}

void ClientWeapon::HideClipMaterials()
{
    const ClientFireMode* entry = CurrentClientFireMode();
    EngineHandle* mesh = GetMeshSequence(0);
    if (entry == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (InternedName material : entry->clip_texture_names)
        if (IsNamed(material))
            engine.HideMaterial(mesh, material.Text(), 0);
}

bool ClientWeapon::IsKnife() const
{
    const Weapon* weapon = GetWeapon();
    return weapon != nullptr && weapon->IsKnife();
}

// Without a weapon the round counts as standard, which keeps the sound choices on their ordinary
// records.
bool ClientWeapon::IsLoadedFirstAmmoType() const
{
    const Weapon* weapon = GetWeapon();
    return weapon == nullptr || weapon->IsLoadedWithStandardAmmo();
}

float ClientWeapon::GetRange() const
{
    const Weapon* weapon = GetWeapon();
    return weapon != nullptr ? weapon->GetRange() : 20.0f;
}

// On false the outputs are not to be used: the position may already have been written when the
// rotation could not be read.
bool ClientWeapon::GetMuzzle(Vector3d& position, Matrix& rotation)
{
    const ClientFireMode* entry = CurrentClientFireMode();
    if (entry == nullptr || entry->muzzle_bones.empty())
        return false;
    const int32_t counter = UsesCommonMesh() ? 0 : static_cast<int32_t>(GetFireMode());
    EngineHandle* mesh = GetMeshSequence(MeshIndexFor(counter));
    // The muzzle that fired last: the effects of a shot and its projectile leave the same muzzle.
    const uint32_t shots = GetShotCount();
    const auto muzzles = static_cast<uint32_t>(entry->muzzle_bones.size());
    // Before the first shot the first muzzle is taken, as 0 - 1 would wrap round in unsigned
    // arithmetic. With three muzzles, the fourth shot gives (4 - 1) % 3 = 0, the first muzzle
    // again.
    const int32_t bone = entry->muzzle_bones[(shots == 0 ? 0 : shots - 1) % muzzles];
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    int32_t angles[3] = {0, 0, 0};
    if (mesh == nullptr || bone < 0 || !engine.GetBonePos(mesh, bone, position) ||
        !engine.GetBoneRot(mesh, bone, angles))
        return false;
    rotation.SetIdentity();
    rotation.SetRotationFromAngleValues(angles[0], angles[1], angles[2]);
    return true;
}

uint32_t ClientWeapon::GetFireDelayMs()
{
    const Weapon* weapon = GetWeapon();
    // A negative delay is raised to 0 before the cast, which would otherwise turn it into a very
    // long one.
    return weapon != nullptr ? static_cast<uint32_t>(std::max(weapon->GetFireDelay(), 0)) : 0;
}

bool ClientWeapon::HidesAmmo()
{
    return m_weaponDefinition != nullptr && m_weaponDefinition->HUD_hide_ammo;
}

// Null, and never the text "null", tells the caller that the current fire mode has no crosshair of
// its own.
const char* ClientWeapon::GetCrosshairName()
{
    const ClientFireMode* entry = CurrentClientFireMode();
    return entry != nullptr && IsNamed(entry->crosshair) ? entry->crosshair.Text() : nullptr;
}
