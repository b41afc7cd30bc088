// The client object of a soldier: the player's own avatar and every other player's that the server streams
// in, with its body, its per-frame update, water, camera points, zoom, drawing and sound loops.
#pragma once

#include "game_engine/anim/AnimationListener.h"
#include "game_engine/core/EffectHandle.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/EventScheduler.h"
#include "utils/InternedName.h"
#include "utils/UIString.h"
#include "vlclient/objects/AvatarActionRecord.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/XpHintQueue.h"
#include "vlclient/objects/XpHintRecord.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Avatar;
class AvatarArmor;
class ClientVehicle;
class HUD;
class ChildSlotChangeEvent;
class ParentChangeEvent;
class ImplantEvent;
class StateProgressEvent;
class StateChangeEvent;
struct SoundRecord;
class KeyMapManager;
class VlComm;
class Weapon;
class ClientAvatarProperties;
class ClientArmorProperties;
class GameMessage;
struct PhysicsPart;

// The generic avatar holds the soldier's authoritative state; the client avatar reads it and gives it a body.
// Besides the client object it hears the body's animation ends and its own scheduled events, which both
// arrive at EventNotify, and its own queued rays.
class ClientAvatar : public ClientGameObject,
                     public AvatarRole,
                     public AnimationListener,
                     public EventOwner,
                     public RaytraceCallback {
public:
    // The looping sound of one implant type.
    struct ImplantLoop {
        InternedName sample;
        float volume = 0.0f;
        float range = 0.0f;
        uint32_t sound = 0;
    };

    // The crouch camera: its travel per second, its lowest offset, and the standing eye height of the body.
    static constexpr float kCrouchCameraSpeed = 1.25f;
    static constexpr float kCrouchCameraLowest = -0.5f;
    static constexpr float kStandingEyeHeight = 1.3f;
    // The action id that names no key action: nothing counts as a repeat of it.
    static constexpr int32_t kNoRequestedAction = 120;
    // The key-map actions the avatar reads: 0-24 as held states, the others once per press.
    enum KeyAction : int32_t {
        kKeyForward = 0,
        kKeyBackward = 1,
        kKeyTurnLeft = 2,
        kKeyTurnRight = 3,
        kKeyStrafeLeft = 4,
        kKeyStrafeRight = 5,
        kKeyWalkRun = 6,
        kKeyWeaponFire = 7,
        kKeyJump = 8,
        kKeyCrouch = 9,
        kKeyLookLeft = 10,
        kKeyLookRight = 11,
        kKeyToggleSquadList = 23,
        kKeyAutorun = 25,
        kKeyToggleCrouch = 26,
        kKeyUseItem = 27,
        kKeyUseLeftHipHolster = 28,
        kKeyUseRightHipHolster = 29,
        kKeyUseLeftBackHolster = 30,
        kKeyUseRightBackHolster = 31,
        kKeyUseKnifeHolster = 32,
        kKeyChangeFireMode = 51,
        kKeyChangeAmmunition = 52,
        kKeyToggleStealthSuit = 55,
        kKeyReload = 56,
        kKeyZoom = 59,
        kKeySmoothZoom = 60,
        kKeyBailVehicle = 79,
    };
    // The generic avatar's grenade states: the pin pulled, the grenade thrown, the throw cleared.
    static constexpr int32_t kGrenadePinPulled = 1;
    static constexpr int32_t kGrenadeThrown = 2;
    static constexpr int32_t kGrenadeCleared = 3;

    // Sets every field to its starting value and takes the game controller's scheduler; loads nothing.
    explicit ClientAvatar(GameObject* generic = nullptr, ClientGameObjectProperties* record = nullptr);
    // Releases everything the avatar owns; the scheduled events go with the event owner.
    ~ClientAvatar() override;
    // The object manager's maker of the class.
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // The generic avatar (null for a stand-in or another kind of object) and its armour.
    Avatar* GetAvatar();
    AvatarArmor* GetArmorRecord();
    // The outfit decal's texture name (empty: none), which vehicles the avatar owns show.
    InternedName GetOutfitDecalName() override { return m_decalName; }
    ClientAvatarProperties* GetAvatarDefinition() const { return m_avatarDefinition; }

    // ---- The client object's operations as a soldier answers them ----
    // The base's sync, then the water state.
    void SyncPosition() override;
    // The mesh yaw offset a quarter turn, the base's initialization, the key-map list; a failed base
    // initialization releases the animation system.
    bool Initialize() override;
    // Alive the name; dead the corpse text ("@InspectCorpse"), or the coffin text once it is a coffin.
    std::u16string GetDisplayName() override;
    std::u16string GetName() override;
    // The base's head, raised by the head bob, the eye height offset and the first-person eye offset.
    void GetHeadPosition(Vector3d& position, EulerAngles16& angles) override;
    // The camera's target: the base's eye point turned by the view for the camera's mode and raised by the
    // head bob; true when a state of the soldier's places the camera instead (guiding a shot, carried in a
    // vehicle, on or watching a building path, getting in or out of a seat, bailing out).
    bool GetEyePoint(Vector3d& eye, EulerAngles16& angles) override;
    // Where sounds and effects start: behind the camera of the local player's first-person view, else 1.2
    // above the position.
    void GetCenterPoint(Vector3d& position) override;
    void SetOrientationNoPhysics(const EulerAngles16& angles) override;
    float GetForceAcceleration() override { return 450.0f; }
    float GetForceBraking() override { return 1000.0f; }
    void ReleaseSecondaryAnimations() override;
    // The body touched a trigger surface of the world: a building's entrance, the orbital shuttle's ramp, a
    // warpgate or a facility's barrier. True holds the contact back.
    bool StartPathTravel(const Vector3d& point, int32_t kind) override;
    void Update(const Timer& timer) override { ClientGameObject::Update(timer); }
    void Update(float seconds) override;
    // Seated and not busy: the input goes to the vehicle the avatar sits in.
    void OnMoveInput(Joystick& joystick) override;
    // The contact hooks of the physics: the base's sums from contacts on the feet and with other objects.
    void ResetContacts() override;
    void OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                   const Vector3d& scale, const Vector3d& point, uint32_t material) override;
    void OnContactWith(PhysicsOwner* other, const Vector3d& impulse, const Vector3d& velocity,
                       const Vector3d& point, int ownMaterial, int otherMaterial, const char*& ownPartName,
                       const char*& otherPartName) override;
    void ProcessContacts(int count, int step) override;
    void OnVisibilityChanged(bool visible) override;
    // Holsters the inventory grid has, but not slots 4 and 5 nor a hand grenade in slot 0 or 1.
    bool IsChildSlotVisible(GameObject* child, int32_t slot) override;
    int32_t GetVisibleChildCount() override;
    const Vector3d* GetNameFloatPosition() override;
    void Render(const RenderContext& context) override;
    void OnPhysicsCreated() override;
    bool HasPhysics() override { return true; }
    float GetZoomFactor() override;
    bool IsNameVisible() override;

    // ---- The avatar's part for the rest of the client ----
    AvatarRole* AsAvatar() override { return this; }
    // A kick up and to one side, recovered at the flinch's rate.
    void Flinch() override;
    // Looking through a zoom: a zoom factor above 1.
    bool IsScoped() override { return GetZoomFactor() > 1.0f; }
    void MarkServerHeldChange() override { m_serverHeldChange = true; }
    bool TakeServerHeldChange() override { return std::exchange(m_serverHeldChange, false); }
    // A change of the stasis flag refreshes the overhead map, whose drop-pod choice needs it.
    void SetStasis(bool inStasis) override;
    bool IsInStasis() const { return m_inStasis; }
    bool GetFallValues(float& fallSpeed, float& stopSpeed, float& factor) override;
    // Ends the lock-on state.
    void DropTrackedTarget() override;
    // The server's records go to the generic avatar: the message's shortcut as the shortcut bar keeps it
    // (its name, label and text in that order), the favourite, the search criteria as its server bytes.
    void SetShortcut(const Shortcut& shortcut, int32_t slot) override;
    void SetFavorites(int32_t slot, const std::u16string& name, const std::string& contents,
                      int32_t armorType, int32_t armorSubtype) override;
    void SetSearchCriteria(const std::array<uint8_t, 4>& criteria) override;

    // The name plate shows where the name is visible, at the height the name floats; it blinks for a second
    // after the soldier chats or emotes.
    bool HasNamePlate() override { return IsNameVisible(); }
    Vector3d GetNamePlateOffset() override { return *GetNameFloatPosition(); }
    void SetTalkIndicator(float value) override { m_talkTimer = value; }
    float GetTalkTimer() override { return m_talkTimer; }
    // Seconds the soldier goes on speaking a voice macro; counted down to -1 each frame.
    void SetSpeechTimer(float seconds) { m_speechTimer = seconds; }
    float GetSpeechTimer() const { return m_speechTimer; }
    // The soldier's darklight vision is on: its plate shows the implant's icon to those within its range.
    bool IsDarklightMarked() override { return HasEffectFlag(AvatarFlags::kEffectDarklightVision); }
    // The base's reaction to an event of the generic avatar or of an object the avatar watches, then the
    // avatar's own.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The death: the animation (unless skipped, or neither drawn nor locally controlled), loops stopped,
    // autorun and crouch off, the held weapon stopped and the dead key maps.
    void OnDeath(bool skipAnimation);
    void GetRestDamping(float& linear, float& angular) override;
    void DetachFromParent() override {}
    void UpdateLoopingSounds() override;
    // The physics reads and writes the state word.
    uint32_t GetAvatarStateFlags() override { return m_stateFlags; }
    void SetAvatarStateFlags(uint32_t flags) override { m_stateFlags = flags; }
    // The body's footsteps and landings.
    void PlayAnimationAudio(int32_t kind, int32_t volume, float range) override;
    void OnAnimationAudio(int32_t value, int32_t type);
    // One footstep: heard farther and louder when amplified, through another soldier's hearing implant.
    void OnFootstep(int32_t amplified, int32_t walking) override;
    // The item the soldier dropped lands; the item it picks up is taken.
    void PlayDropSound(GameObject* item) override { PlayItemDropSound(item); }
    void PlayPickupSound(GameObject* item) override { PlayItemPickupSound(item); }
    // The step and landing sample names: footsteps by 48 x weight + 24 x gait + 3 x surface + variant,
    // landings by 8 x weight + surface; the empty name outside the tables.
    static constexpr int32_t kFootstepSoundCount = 144;
    static constexpr int32_t kLandingSoundCount = 24;
    static InternedName FootstepSound(int32_t index);
    static InternedName LandingSound(int32_t index);
    GameObject* GetHeldObject() override;
    ClientGameObject* GetHeldWeapon() override;
    int32_t GetArmorType() override;
    // The generic avatar's view angles: the yaw is its third angle, the pitch its second.
    void GetViewAngles(int32_t& yaw, int32_t& pitch) override;
    // The generic avatar's flag word (0x100 moving, 0x80 walking, 0x40 crouching, 0x20 jump jets).
    uint32_t GetStateFlags() override;
    // The held weapon's current fire mode has no rounds left.
    bool IsWeaponReady() override;
    // The stance, jump, jets, cloak and building path of the generic avatar.
    MovementReport GetMovementReport() override;

    // ---- The soldier's own operations ----
    // Unless already set: marks an invalid position when the touched part's name begins, in any letter case,
    // with a name of the definition's invalid-position list.
    void MarkInvalidPosition(const char* partName, PhysicsOwner* other, const Vector3d& point,
                             const Vector3d& normal) override;
    void ClearInvalidPosition() override;
    // The exit point of the seat last left, once after each exit; otherwise the avatar's position.
    virtual void GetSeatReferencePosition(Vector3d& position);
    // The name of the soldier's seat animation set: the seat's name, "z_" before it for a woman, and for heavy
    // armour the seat's name, its empire's letters and the vehicle's heavy-armour suffix.
    using ClientGameObject::GetSeatAnimationName;
    bool GetSeatAnimationName(GameObject* vehicle, int32_t seat, std::string& name);
    // The seat number + 1 of the seat last entered or left (-1 for none).
    int32_t GetLastSeat() const { return m_lastSeat; }
    // The world server's breath state: the fraction of the armour's breath time left, and whether it drains;
    // a fraction outside 0..1 (not a number as 0) is held to it.
    void SetOxygenState(float fraction, bool draining) override;
    // The breath of a frame, drained or refilled, and the HUD's oxygen gauge shown while it is neither full
    // nor empty; a breath or refill time of 0 or less refills at once with the gauge at 0.
    virtual void UpdateOxygenGauge(float seconds, float breathTime, float recoveryTime, bool alive);
    float GetBreathValue() const { return m_breathValue; }
    // The burning flag, and the effect package's burning key lit at once or faded out over a second.
    void SetBurning(bool burning) override;
    // 1 any avatar, 2 heavy armour (with 1), 4 its armour ability or personal shield on.
    int32_t GetTargetKindMask() override;
    // Whether the object's up axis leans more than 45 degrees from the world's.
    virtual bool IsFacingDown(const GameObject* object);
    // Twice the class's own running speed.
    float GetTopSpeed() override;

    // The single entry of the body's animation ends (scheduled false, the animation index, kind 0) and of
    // the avatar's scheduled events (scheduled true, 0, kinds 1-40).
    void EventNotify(bool scheduled, int32_t animation, int32_t kind);
    void OnAnimationCallback(int32_t value);
    void OnAnimationEvent(int32_t type);
    void AnimationEnded(int index) override { OnAnimationCallback(index); }
    void AnimationTimeReached(int /*index*/, float /*time*/) override {}
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;
    // A ray of the avatar's is traced: an anchor spike's hit gets its decal; a seat exit checked against the
    // world falls back to the vehicle's position when something lies between them.
    void OnRaytraceDone(bool hit, RaytraceTask& task) override;
    // Anchored heavy armour marks the ground: a ray from each calf down past each of its two spikes.
    void PlaceAnchorDecals();
    // Checks the way from the vehicle last left to the exit point.
    void CheckSeatExit(const Vector3d& exit);

    // The key maps the key-map manager searches for the player's avatar, from the avatar's place (map view,
    // dead, on foot, or the kind of vehicle it sits in); the betty map first while the game's betty byte is set.
    void UpdateKeymapList(bool mapView);
    std::span<const int32_t> GetKeymapList() const { return m_keymapList; }
    void SetMapView(bool shown) override { m_mapView = shown; }
    void RefreshMapState() override { UpdateKeymapList(m_mapView); }
    void RefreshKeyMaps() override { UpdateKeymapList(m_mapView); }

    // The front end's character pages show the avatar.
    void SetShownOnCreation(bool shown) { SetControlFlag(AvatarFlags::kControlShownOnCreation, shown); }
    void SetShownOnView(bool shown) { SetControlFlag(AvatarFlags::kControlShownOnView, shown); }

    // The mission script's freeze: the busy bit, and the movement keys cleared every frame while frozen.
    void Freeze();
    void Thaw();
    void SetMovementFreeze(bool frozen) { m_movementFreeze = frozen; }
    bool IsMovementFrozen() const { return m_movementFreeze; }
    // The offline drop: setting the mode shows the full-screen map in its drop-pod mode; a value equal to the
    // current one changes nothing.
    void SetDropPodMode(bool dropPod);
    bool IsInDropPodMode() const { return m_dropPodMode; }

    // The position and orientation the next update gives the generic avatar.
    void SetPendingPosition(const Vector3d& position);
    void SetPendingOrientation(const EulerAngles16& angles);

    // The crouch camera's travel (down on crouching, up on standing) and its offset.
    void StartCrouchCamera(bool down);
    float GetCrouchEyeOffset() const { return m_crouchEyeOffset; }
    // The view zoom: the target factor and whether it is approached smoothly.
    void SetZoomTarget(float factor) { m_zoomTarget = factor; }
    void SetSmoothZoom(bool on) { SetControlFlag(AvatarFlags::kControlSmoothZoom, on); }
    float GetZoomCurrent() const { return m_zoomCurrent; }
    // The zoom of the range magnifier implant: one in an enabled slot.
    bool HasMagnifierZoom();

    // An arrival effect: played at the next update at the point, with the direction.
    void SetArrivalEffect(InternedName name, const Vector3d& position, const Vector3d& direction);
    float GetLandingTimer() const { return m_landingTimer; }

    // Water: the depth below the surface (0 dry), the surface height, and the generic avatar's submerged
    // state (half a unit of depth or more).
    float GetWaterDepth() const { return m_waterDepth; }
    float GetWaterSurfaceHeight() const { return m_waterSurfaceHeight; }
    bool IsSubmerged() const { return m_submerged; }
    const EffectHandle& GetWakeEffect() const { return m_wakeEffect; }

    // The three flag words, each bit set, cleared and tested alone.
    uint32_t GetControlFlags() const { return m_controlFlags; }
    uint32_t GetAvatarStateWord() const { return m_stateFlags; }
    uint32_t GetEffectFlags() const { return m_effectFlags; }
    void SetControlFlag(uint32_t bits, bool on) { SetBits(m_controlFlags, bits, on); }
    void SetStateFlag(uint32_t bits, bool on) { SetBits(m_stateFlags, bits, on); }
    void SetEffectFlag(uint32_t bits, bool on) { SetBits(m_effectFlags, bits, on); }
    bool HasControlFlag(uint32_t bits) const { return (m_controlFlags & bits) != 0; }
    bool HasStateFlag(uint32_t bits) const { return (m_stateFlags & bits) != 0; }
    bool HasEffectFlag(uint32_t bits) const { return (m_effectFlags & bits) != 0; }

    // ---- Experience hints ----
    // Queues a hint of the named event for the avatar itself while the event is pending; 1 when queued, 0
    // otherwise.
    virtual int32_t TriggerXpEvent(const char* name);
    // The server's first-time event messages: a hint queued for the object, and an event already earned.
    void QueueFirstTimeEvent(GameObject* object, InternedName event) override;
    void AddFirstTimeEvent(InternedName event) override { MarkXpEventShown(event); }
    // Whether the object's class waits for its help marker, and whether its class's event is pending.
    bool IsAwaitingHelpMarker(GameObject* object) override;
    // The range within which the darklight view shows cloaked objects; 0 while it is off.
    float GetDarkLightRange() override { return m_darkLightRange; }
    bool HasPendingXpHint(ClientGameObject* object) override;
    const XpHintQueue& GetXpHintQueue() const { return m_xpHintQueue; }
    // ---- Autorun ----
    // The heavy armour's sprint: spin-up, acceleration from walking to running speed, and on a release the
    // deceleration back to walking speed. Engage is false when autorun is already on; a release during the
    // spin-up is refused (false).
    bool EngageAutorun();
    bool DisengageAutorun(bool immediate);
    // The movement speed while accelerating or decelerating, for a frame of the seconds.
    float GetAutorunSpeed(float seconds);

    // ---- Steps that Update, Render and the loops run, filled by the parts that own them ----
    void UpdateViewKickRecovery(float seconds);
    void UpdatePhysicsActivity();
    // The body's landing sphere is out while the soldier comes down in a jump, so that what it comes down on
    // (or what strikes it) tells him he has landed; standing and rising, it is in.
    void UpdateFeet();
    void UpdatePathTravel(float seconds);
    void UpdateXpHints();
    void ChooseMovementAnimation(float seconds);
    void UpdateDeathView(float seconds);
    void UpdateLandingAnimations(float seconds);
    void UpdateBailOut(float seconds);
    void UpdateShieldFlash(float seconds);
    void SetTargeting(bool targeting);
    void UpdateImplantLoops(float distanceSquared);
    void UpdateAbilityLoop(float distanceSquared);
    void UpdateAmbientLoop(float distanceSquared);
    void UpdatePanting(float distanceSquared);
    void UpdateFootstepTimer(float seconds);
    void PlayLandingSound();
    void BindAnimationTable(EngineHandle* animationSystem);
    // The reactions of the avatar's scheduled events and animation ends, by kind.
    void OnAvatarEvent(bool scheduled, int32_t animation, int32_t kind);
    // The hover vehicle the avatar rides placed under it; whether the held weapon's ammunition targets.
    void PlaceRiddenVehicle();
    bool HeldAmmunitionTargets();

    // ---- Operations of the avatar's reactions, controls, seats, use, sounds, hints, effects and view, named
    // here and built with those parts ----
    void AttachHeavyArmorWeapon(ClientGameObject* weapon);
    void BailOut(GameObject* vehicle, GameObject* carrier);
    void BeginDarklightView();
    void EndDarklightView();
    void BeginTimedHold(float seconds);
    XpHintRecord BuildXpHintRecord(InternedName name);
    bool CanUseHeldItem(std::string& messageKey);
    void ClearDetection();
    int32_t GetPreviewWalkAnimation(int32_t row, int32_t column);
    int32_t GetSurfaceClass();
    void ShowShieldMesh();
    void HideShieldMesh();
    bool IsXpEventPending(InternedName name);
    void MarkXpEventShown(InternedName name);
    void OnXpEventEarned(InternedName name, GameObject* object);
    void OnXpEventTriggered(GameObject* object, InternedName name);
    void OnEnterSeat(GameObject* vehicle, int32_t seat);
    void OnLeaveVehicle(GameObject* vehicle, int32_t seat);
    void OnObjectDetected(uint16_t guid);
    bool PlayAnimation(int32_t index, float rate, EngineHandle* boneTemplate);
    void PlayBailLandingEffect();
    void PlayDeathVoice();
    void PlayJumpVoice();
    void PlayPainVoice();
    void PlayImplantSounds(int32_t implantType, bool on);
    void PlayItemDropSound(GameObject* item);
    void PlayItemPickupSound(GameObject* item);
    void RememberHeldWeapon();
    void SetDeathViewTint(float x, float y, float z);
    void ResetDeathViewTint();
    void SetImplantFlag(int32_t implant, bool on);
    void SetRiddenHoverVehicle(ClientGameObject* vehicle);
    void StartArmorEffects();
    void StartReloadRequest(float timeout);
    void StartViewKickRecovery(int32_t rate);
    void StopAbilityLoop();
    void StopHacking();
    void StopPanting();
    void StopUsingObject();
    void UpdateCollisionShape();
    // The outfit decal's name from the avatar's decal number and empire (empty when the engine knows
    // neither form), and the body's "decal" material swapped for it and shown, or hidden without one.
    void UpdateDecalName();
    void ApplyDecal();
    void UpdateMovementHeading(float seconds);

    // ---- Use and holsters ----
    // The use of a vehicle: its checks in order, each refusal a text; true when a request went out or,
    // offline, the vehicle was mounted or used.
    bool UseObject(GameObject* vehicle) override;
    // The use of an item on anything else: a use kind sends the use request; without one, an inventory
    // object is picked up, the game's use target used, a dead avatar searched.
    bool UseItemOnObject(GameObject* target, GameObject* item, int32_t kind) override;
    // The action the server may still be running, which the avatar can cancel.
    AvatarActionRecord* GetActionRecord() override { return m_actionRecord.get(); }
    // The holster's item drawn, or the held item put away: -1, or the current holster again.
    void UseHolster(int32_t holster) override;
    // The held object changed (event 84): the draw and put-away animations, or the item moved at once.
    void OnHeldObjectChanged(GameObject* held, GameObject* old);
    // The item of the child slot hung at its holster bone; the holstered items shown or hidden by where the
    // avatar is.
    void AttachToHolster(int32_t slot);
    void UpdateHolsteredItems();
    GameObject* GetPendingUseTarget() const { return m_pendingUseTarget; }

    // ---- Timed events, seats and anchoring ----
    // The scheduled kind an animation event of the body runs at once; 0 for a type that runs none.
    static int32_t KindOfAnimationEvent(int32_t type);
    // The held item goes to the hand; the animation state after a draw or a put-away.
    void PutItemInHand();
    void ResetAfterDraw();
    void ResetAfterPutAway();
    void ReleaseBodyInfluences();
    // The reload's magazine and raise timing of the held weapon (or the seat's weapon).
    void BeginReloadTiming();
    // Heavy armour anchors or unanchors in place over the armour's anchor time.
    void OnBeginAnchor();
    void OnBeginUnanchor();
    void BeginAnchorSequence(bool anchor);
    // The seat's animation set on the seat animation system: index 0-6 named after the seat.
    void SetupSeatAnimations(GameObject* vehicle, int32_t seat);
    // The seat animation system (null outside a seat) and the slot of its turning pose, which a turret
    // that turns its gunner holds at the time matching the turret's yaw.
    static constexpr int32_t kSeatTurnAnimation = 1;
    EngineHandle* GetSeatAnimationSystem() const { return m_seatAnimationSystem; }
    void SetupMountAnimations(GameObject* carrier);
    // The names the seat animation set binds, for the avatar's sex and armour in the vehicle's seat.
    static std::array<std::string, 7> SeatAnimationNames(const std::string& prefix, const std::string& seat,
                                                         const std::string& heavyMount, bool heavy, bool dropPod);
    // The package the seat animation system loads for the vehicle's class.
    static std::string SeatPackageName(const char* vehicleClass);
    // The seat sequences: getting in (skipped or animated), getting out or bailing, and their ends.
    void MountSequence(GameObject* vehicle, int32_t seat, bool skip);
    void DismountSequence(GameObject* vehicle, int32_t seat, bool bail);
    void FinishMount();
    void FinishDismount();
    // A seat's sound at the centre point; "null" or empty plays none.
    void PlaySeatSound(InternedName sound, float volume, float range);
    int32_t GetCurrentHolster() const { return m_currentHolster; }

    // ---- Controls ----
    // The frame's held keys: movement, jump, jets, anchoring, crouch, walk and run, firing; seated, the keys
    // go to the vehicle.
    void ProcessControls(KeyMapManager& keys) override;
    // The generic avatar's flag word, which the game reports at once when the controls change it.
    uint32_t GetMovementState() override;
    // The frame's mouse motion turns the view at the next physics step (or the guided object, or the seat).
    void OnMouseLook(const MouseState& input) override;
    // A key action pressed once: on foot the avatar's own, seated the seat's and the vehicle's.
    void OnActionPressed(int32_t action) override;

    // ---- Requests ----
    // The dismount request; true when it is done or needs none.
    bool RequestDismount();
    // The vehicle turned the avatar back from a delayed dismount: the request goes now.
    bool RetryPendingRequest() override;
    void BailVehicle() override;
    void Reload();
    void ChangeFireMode();
    void ChangeAmmunition();
    void ToggleZoom();
    void ToggleAutorun();
    // Cancels the action the server may still be running.
    void CancelPendingAction() override;
    // The nearest building within 500 units is asked to let the avatar out.
    void DismountBuilding() override;
    void SendTrainingZone(int32_t zoneType) override;
    // Where the avatar stood when the use key was pressed; the seat search starts there.
    void SetSeatSearchPoint(const Vector3d& position) override { m_seatSearchPoint = position; }
    const Vector3d& GetSeatSearchPoint() const { return m_seatSearchPoint; }
    int32_t GetLastRequestedAction() const { return m_lastRequestedAction; }
    float GetZoomTarget() const { return m_zoomTarget; }
    bool IsReloadPending() const { return m_reloadEvent != nullptr; }
    // The child slot of a holster action (left hip 1, right hip 0, left back 3, right back 2, knife 4), or
    // -1 for another action.
    static int32_t HolsterOfAction(int32_t action);

protected:
    // ---- The camera's places ----
    // The vehicle a seat sequence watches: the seat's, the ridden object's, else the nearest one around.
    GameObject* SeatSequenceVehicle();
    // The camera at the point looking at the soldier's head; false without a body.
    bool LookAtHeadFrom(const Vector3d& from, Vector3d& eye, EulerAngles16& angles);
    // Behind the building path the soldier walks or watches; false when the map has no such path.
    bool GetPathEyePoint(Vector3d& eye, EulerAngles16& angles);
    // Beside the carrier's exit while the vehicle sits in it; false unless its cargo point is unloading.
    bool GetUnloadingEyePoint(GameObject& vehicle, Vector3d& eye, EulerAngles16& angles);

    // ---- Event reactions ----
    void ReactToEvent(const GameObjectEvent& event);
    // The localised text with "%1" filled, printed to the chat.
    void Localized(const char* key, const UIString* argument);
    void PlayArmorSoundAtCentre(const SoundRecord& sound);
    void TakeDesiredHolster();
    void OnChildMoved(const ChildSlotChangeEvent& event);
    // Entering anything forgets the vehicle last left; leaving a vehicle remembers it for the exit check.
    void OnParentChanged(const ParentChangeEvent& change);
    void OnStateUpdated(const StateProgressEvent& event);
    void OnObjectDestroyed(GameObject* object);
    void OnHealthChanged(float oldHealth);
    void OnStateChanged(const StateChangeEvent& event);
    void StopTargetingTone();
    void OnRankRose(int32_t oldRank, bool battle);
    void OnJetsStarted();
    void OnJetsStopped();
    // The armour ability (the cloak, or the NC heavy armour's shield) switched on or off.
    void OnArmourAbilityChanged();
    void OnFatigueChanged();
    void OnGrenadeStateChanged();
    void OnImplantActiveChanged(const ImplantEvent& event);
    void OnImplantEnabledChanged(const ImplantEvent& event);
    void OnSearchStateChanged(bool searching);
    void OnHeldFireModeChanged(GameObject* weapon);

    void OnSeatedAction(int32_t action, Avatar& avatar);
    void BeginDelayedDismount(ClientVehicle& vehicle);
    void ScheduleReloadOver(Weapon& weapon);
    // A use of a tool on a target that the server runs as a timed action is recorded as the pending action.
    void RecordTimedAction(GameObject* target, GameObject* item);
    void ShowRefusal(const char* key);
    // "@Busy": another request while the server has not answered the last one.
    void ShowBusy();
    void PrintRefusal(const char* key);
    HUD* Hud();
    VlComm* Comm();
    // Autorun off, heavy armour through its disengage.
    void SwitchAutorunOff();
    // Autorun's timed message, its stance bit (event 83 when it changes) and the end of its spin-up.
    void ShowAutorunMessage(const char* key);
    void SetAutorunStance(bool on);
    void OnAutorunSpunUp();
    // The hint display's parts: a sample played once or repeated, a text or string-table key printed to the
    // chat ("null" prints nothing), the popup linked to the object and shown for the milliseconds, and the
    // chat announcer's file run in place of a hint.
    void PlayHintSound(InternedName sound, int32_t repeat);
    void PrintHintText(InternedName text);
    void ShowHintPopup(GameObject* object, InternedName messageKey, int32_t milliseconds);
    void RunAnnouncer(GameObject* object, InternedName name);
    void StopHeldWeaponFiring();
    void ProcessJumpControls(KeyMapManager& keys, Avatar& avatar);
    void ToggleAnchoring(Avatar& avatar);
    void ProcessMovementKeys(KeyMapManager& keys, Avatar& avatar);
    void ProcessFireControls(KeyMapManager& keys, Avatar& avatar, bool fireWentDown);
    bool m_grenadePinPulled = false;

public:
    // ---- Behaviours and local control ----
    // Whether it sits in a vehicle's driver seat.
    bool IsDriving() override;
    // Every avatar but the player's own follows the server (a NetworkPlayerBehavior); the player's own follows
    // the local input (a LocalPlayerBehavior). An avatar that drives the vehicle it sits in makes the same
    // change on the vehicle.
    bool SwitchToNetworkBehavior() override;
    bool SwitchToLocalBehavior() override;
    // The game controller hands the player's input to the avatar (local control) or takes it away.
    void SetControlled(bool controlled) override;
    // The server's state message goes to the behaviour.
    void ReceiveNetworkState(GameMessage& message) override;
    // Another player's movement keys and speed from its velocity: faster than 0.1 horizontally, a key for each
    // of the forward and sideways parts that is more than half the speed; slower, no key and no speed.
    void InferMoveKeys(const Vector3d& velocity);
    // What the heavy armour's turning reads: its speed of full turning, the walking speed, and of least
    // turning, the running speed with the held item's and implants' factors.
    float GetArmorSpeed() override;
    float GetSpeedFactor() override;
    // The horizontal distance the local player's avatar walked.
    float GetWalkedDistance() const { return m_walkedDistance; }

protected:
    friend class LocalPlayerBehavior;
    float m_walkedDistance = 0.0f;
    // The movement speed that the local keys or another player's velocity give (read by the animation choice).
    float m_movementSpeed = 0.0f;

public:
    // ---- end of behaviours and local control ----

    // ---- Appearance ----
    void ApplySkins() override;
    void OnChildAttached(ClientGameObject* child, int32_t slot) override;
    void OnMeshSequencesChanged() override;
    std::vector<InternedName> GetMeshSequenceNames() override;
    // The separate head made again by name, skinned, textured and hung on the body; false without one.
    bool InitializeHeadMeshSequence();
    void ApplyHeadSkin();
    void ApplyHeadTexture();
    // The command-rank armour pieces made again.
    void AddArmourPieces();
    // The body's animation system made again; false without a body mesh or a system.
    bool BuildAnimationSystem();
    // The look made again for a new armour or a body turned to a coffin: head, body, skins and effect
    // packages, the armour's loops and effects, the breath, the collision shape; a new armour also has the
    // vehicles near the soldier look at their seat markers again.
    void RebuildAppearance(bool armourChanged);
    // Release the head's effect package and head mesh, every armour piece, the shield mesh.
    void ReleaseHeadMesh();
    void ReleaseArmourPieces();
    void ReleaseShieldMesh();
    // ---- end of appearance ----

    // ---- Animation states ----
    // The movement choice runs once per this many seconds of accumulated frame time.
    static constexpr float kAnimationChoiceSeconds = 0.1f;
    // The held item's animation class: 1 pistol, 2 rifle, 3 low, 4 chaingun; 0 for the bare hand, an item
    // that is no weapon, and a weapon of the base type.
    enum AnimationClass : int32_t { kClassBase = 0, kClassPistol, kClassRifle, kClassLow, kClassChaingun };
    int32_t GetAnimationClass();
    // A base movement slot (114..143, autorun excepted) moved into the set of the class; others unchanged.
    static int32_t MapToClassSet(int32_t index, int32_t animationClass);
    // An emote (its type as the network sends it) on the body; false when refused: destroyed, seated, no
    // animation system, a negative type or one whose slot falls outside the table.
    bool PlayEmote(int32_t type) override;
    // The pain animation of a hit, at most one a second; the shield flashes instead while one is up.
    void PlayHitReaction() override;
    // The feet touched the ground: the landing animation now, or at the next update with a physics body.
    void OnLanded() override;
    // The held weapon's fire animation; the controller's delayed fire passes the delay, which changes
    // nothing here.
    void PlayFireAnimation(float seconds) override;
    // The fire choice for the held weapon; false when no animation belongs to it.
    bool PlayWeaponFireAnimation();
    // The shots of the held weapon's current fire mode, whose parity picks the knife's swing.
    uint32_t HeldShotCount();
    // The death choice: all influences released and a random variant of the pose's deaths started; the slot
    // started, or -1 without an animation system.
    int32_t PlayDeathAnimation();
    // The end of one of the body's animations: emotes, jump-ups, equips and holsters.
    void OnAnimationEnded(int32_t index);
    // Forces a new movement choice at the next update, with nothing thought current.
    void ResetMovementChoice();
    // The bail-out landing: "r_bail_land" started, its end scheduled (kind 32), the body handed back.
    void LandFromBailOut();
    // The speed the movement heading (local avatar) or the inferred keys (remote ones) report.
    float GetMovementSpeed() const { return m_movementSpeed; }
    void SetMovementSpeed(float speed) { m_movementSpeed = speed; }
    // Forward and side (-1, 0 or +1) of the horizontal velocity against the avatar's yaw: a component counts
    // when its size exceeds the fraction of the horizontal speed.
    void DirectionFromVelocity(float fraction, int32_t& forward, int32_t& side);
    // The animation bookkeeping.
    int32_t GetCurrentAnimation() const { return m_currentAnimation; }
    int32_t GetDesiredAnimation() const { return m_desiredAnimation; }
    float GetAnimationRate() const { return m_animationRate; }
    int32_t GetSpecialState() const { return m_specialState; }
    void SetSpecialState(int32_t state) { m_specialState = state; }
    int32_t GetLastEmote() const { return m_lastEmote; }
    int32_t GetBailLandingState() const { return m_bailLandingState; }
    // The shield's hit flashes (the NC heavy armour's shield mesh, the personal shield's surface effect).
    void FlashShieldMesh();
    void PlayPersonalShieldFlash();
    // The personal shield's shimmer on every mesh, with its fades, while the avatar is drawn.
    void PlayPersonalShieldShimmer(float fadeIn, float hold, float fadeOut);
    // ---- end of animation states ----

protected:
    static void SetBits(uint32_t& word, uint32_t bits, bool on) { word = on ? word | bits : word & ~bits; }
    // The local player's own avatar (client flag 0x2) and the game's controlled object.
    bool IsLocalPlayer() const { return (GetClientFlags() & kFlagPlayer) != 0; }
    bool IsControlledObject();
    // Drawn this frame, or always drawn.
    bool IsDrawnNow() const { return (GetClientFlags() & (kFlagDrawn | kFlagAlwaysDraw)) != 0; }

    // The water state after a position sync.
    void UpdateWaterState();
    // The crouch camera and the zoom smoothing of one update.
    void StepCrouchCamera(float seconds);
    void StepZoom();
    // The reference pose of the body from the generic view angles, and the desired animation started when it
    // differs from the current one.
    void PoseBody();
    void StartDesiredAnimation(float rate);
    // The client definition of the armour worn; null without one.
    const ClientArmorProperties* GetClientArmour();
    // Plays a 3D sample once at the point; 0 when nothing plays.
    uint32_t PlayOnce(InternedName name, const Vector3d& at, float range, float volume, int32_t priority);
    // Keeps a looping armour sound going at the sound point within its range, stops it beyond.
    void KeepArmourLoop(uint32_t& sound, const SoundRecord& record, float distanceSquared);
    // The squared distance from the listener to the avatar's position; negative without a sound service.
    float ListenerDistanceSquared();
    // Releases the body's and the seat's animation systems.
    void ReleaseAnimationSystems();
    // Stops watching an object for its destruction and deletion.
    void StopObserving(GameObject* object);
    // Stops every looping sound of the avatar and clears their flags.
    void StopLoops();
    // Seat entry and exit: the vehicle's place kept as the exit reference; body and generic avatar put at a
    // place.
    void SetSeatReference(const GameObject& vehicle);
    void PlaceAt(const Vector3d& position, const EulerAngles16& angles);
    // The trigger reactions: walking into the orbital shuttle, into a building's entrance and through a
    // facility's barrier.
    bool BoardShuttle();
    bool EnterBuildingEntrance();
    void ArriveAtBarrier();
    // The end of a building path: the mount waiting there, the training-zone choice, the path numbers.
    void FinishPathTravel(int32_t path);

    // The fields, in the order of the data model.
    ClientAvatarProperties* m_avatarDefinition = nullptr;
    EngineHandle* m_animationSystem = nullptr;
    EngineHandle* m_seatAnimationSystem = nullptr;
    int32_t m_desiredAnimation = -1;
    float m_animationSelectTimer = 10.0f;
    float m_animationRate = 1.0f;
    int32_t m_specialState = -1;
    Vector3d m_seatExitPosition;
    std::array<bool, 4> m_moveKeys{}; // forward, backward, strafe left, strafe right
    uint32_t m_controlFlags = 0;
    uint32_t m_stateFlags = AvatarFlags::kStateSearchReportable | AvatarFlags::kStateRedrawAllowed;
    uint32_t m_effectFlags = 0;
    int32_t m_headingOffset = 0;
    float m_equipSpeedFactor = 1.0f;
    int32_t m_bipBone = -1;
    int32_t m_rightToeBone = -1;
    int32_t m_leftToeBone = -1;
    float m_bipHeight = 0.0f;
    PhysicsPart* m_headJoint = nullptr;
    PhysicsPart* m_rootModel = nullptr;
    Vector3d m_headJointPosition;
    Vector3d m_pendingPosition;
    EulerAngles16 m_pendingOrientation;
    const char* m_feetBoneCallback = nullptr;
    int32_t m_desiredHeldWeaponHolster = -1;
    uint32_t m_creationTime = 0;
    std::array<float, 2> m_mouseTurn{}; // yaw, pitch
    float m_bobPhase = 0.0f;
    int32_t m_lastRequestedAction = kNoRequestedAction;
    EngineHandle* m_headMesh = nullptr;
    std::vector<EngineHandle*> m_armourPieceMeshes;
    EngineHandle* m_shieldMesh = nullptr;
    int32_t m_shieldAlpha = 0;
    float m_shieldFlashTime = 0.0f;
    ScheduledEvent* m_shieldHideEvent = nullptr;
    float m_darkLightRange = 0.0f;
    int32_t m_currentHolster = -1;
    float m_zoomTarget = 1.0f;
    float m_zoomCurrent = 1.0f;
    EventScheduler* m_scheduler = nullptr;
    int32_t m_headBoneIndex = -1;
    int32_t m_lastSeat = -1; // the seat number + 1 of the seat last entered or left
    std::array<float, 6> m_seatReference{};
    float m_mountCameraSector = 0.0f;
    float m_mountCameraRadius = 5.0f;
    Vector3d m_seatSearchPoint;
    Vector3d m_storedSeatPosition;
    int32_t m_vehicleGuid = -1;
    Vector3d m_seatExitCheckFallback;
    std::unique_ptr<AvatarActionRecord> m_actionRecord;
    EngineHandle* m_armsTemplate = nullptr;
    int32_t m_seatMountPoint = -1;
    InternedName m_seatName;
    uint32_t m_nextPainTime = 0;
    int32_t m_currentAnimation = -1;
    int32_t m_bailLandingState = 0;
    int32_t m_lastEmote = -1;
    float m_landingTimer = -1.0f;
    Vector3d m_arrivalPosition;
    Vector3d m_arrivalDirection;
    InternedName m_landingEffectName;
    GameObject* m_watchedVehicle = nullptr;
    int32_t m_pathIndex = -1;
    GameObject* m_pathObject = nullptr;
    float m_pathTime = 0.0f;
    int32_t m_pathWatchIndex = -1;
    int32_t m_implantLoopMask = 0;
    std::map<int32_t, ImplantLoop> m_implantLoops;
    GameObject* m_pendingUseTarget = nullptr;
    std::vector<int32_t> m_keymapList;
    uint32_t m_ambientLoopSound = 0;
    uint32_t m_abilityLoopSound = 0;
    uint32_t m_pantingLoopSound = 0;
    uint32_t m_kineticDampenerLoop = 0;
    int32_t m_footstepVariant = 0;
    uint32_t m_targetingTone = 0;
    // Seconds of breath left; a soldier starts full, and the gauge's first update holds it to the armour's
    // breath time.
    float m_breathValue = std::numeric_limits<float>::infinity();
    float m_waterDepth = 0.0f;
    float m_waterSurfaceHeight = 0.0f;
    EffectHandle m_bailEffect;
    EffectHandle m_wakeEffect;
    ClientGameObject* m_ridingObject = nullptr;
    // The exit position (m_storedSeatPosition) is known; the orbital shuttle was left.
    bool m_exitPositionKnown = false;
    bool m_shuttleExit = false;
    // The building path: started, travelled from its last point, turning toward its direction; the building
    // entered by its entrance; the path number the object waiting at the end was reached by.
    bool m_pathStarted = false;
    bool m_pathBackwards = false;
    bool m_pathTurning = false;
    GameObject* m_pathBuilding = nullptr;
    int32_t m_pathMountIndex = -1;
    // The experience-hint state: the events handled (ordered by name pointer), the objects waiting for a
    // help marker, and the queue of hints by object guid.
    std::set<const char*> m_shownXpEvents;
    std::set<int32_t> m_helpMarkerKeys;
    EngineHandle* m_headEffectPackage = nullptr;
    float m_crouchEyeOffset = 0.0f;
    ScheduledEvent* m_reloadEvent = nullptr;
    ScheduledEvent* m_autorunSpinUpEvent = nullptr;
    std::array<float, 3> m_deathView{0.02f, 5.0f, 0.5f};
    std::array<uint32_t, 2> m_deathViewTimes{};
    int32_t m_viewKickRecoveryRate = 4096;
    bool m_serverHeldChange = false;
    bool m_inStasis = false;
    float m_footstepTimer = 0.0f;
    // The surface type of the ground material the feet last touched (0: none reported).
    uint32_t m_groundSurfaceType = 0;
    InternedName m_decalName;
    int32_t m_hackToolGuid = 0;
    uint32_t m_jumpJetSoundTime = 0;
    bool m_movementFreeze = false;
    bool m_dropPodMode = false;
    XpHintQueue m_xpHintQueue;

    // Kept beside the data model: the generic avatar's submerged state, which it has no flag for; the map
    // view the key-map list was last built for; where the name floats.
    bool m_submerged = false;
    bool m_mapView = false;
    Vector3d m_nameFloat;
    // Seconds the name plate still blinks for a chat line or an emote.
    float m_talkTimer = 0.0f;
    float m_speechTimer = -1.0f;
};
