// The client-side wrapper of a game object: its body in the engine (sphere pack, mesh sequences, effect
// packages, physics instance), its sounds, its frame in the update set, its visible-list node, its held
// events and timers, and what the game controller and the HUD read of it.
#pragma once

#include "game_engine/anim/AnimationAudioCallback.h"
#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/SpherePackListener.h"
#include "game_objects/model/GameObjectObserver.h"
#include "physics/PhysicsOwner.h"
#include "utils/InputRecords.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ForceSource.h"
#include "vlclient/objects/Updatable.h"
#include "vlclient/objects/VisibleList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AvatarActionRecord;
class AvatarRole;
class Behavior;
class ClientBuilding;
class ClientGameObjectProperties;
class DamageTracker;
class DeconstructionEffects;
class GameMessage;
class GameObject;
class Joystick;
class KeyMapManager;
class Timer;
class VehicleRole;
class WeaponRole;
struct RenderContext;
// The client side of a game object. The generic object holds the world state the server sends; the client
// object wraps it (it is the generic object's listener and client object) and gives it a body. Only the
// client object manager constructs client objects; the classes of avatars, weapons, vehicles and placed
// objects derive from this one.
class ClientGameObject : public GameObjectListener,
                         public Updatable,
                         public PhysicsOwner,
                         public SpherePackListener,
                         public AnimationAudioCallback {
public:
    // Stores both (the record is shared by the class's objects and owned by the manager), with the flags
    // word at 0x1 (drawn); touches no engine. Both may be null for objects that stand in for tests.
    explicit ClientGameObject(GameObject* generic = nullptr, ClientGameObjectProperties* record = nullptr);
    // Deletes the behaviour, leaves the update set, gives back the physics instance, releases the effect
    // packages and mesh sequences (detaching the children first) and stops the looping sounds. The sphere
    // pack and the visible-list node are released earlier by the manager's RemoveObject.
    ~ClientGameObject() override;
    ClientGameObject(const ClientGameObject&) = delete;
    ClientGameObject& operator=(const ClientGameObject&) = delete;

    // The client flags of every client class, by the meaning the object itself gives them (some of the
    // game controller's names below name the same bits as the controller reads them).
    enum Flag : uint32_t {
        kFlagDraw = 0x1,
        kFlagPlayer = 0x2,
        kFlagNeverDraw = 0x8,
        kFlagDrawn = 0x10,
        kFlagAlwaysDraw = 0x80,
        kFlagDarkLight = 0x100,
        kFlagHighlight = 0x200,
        kFlagCloakLook = 0x400,
        kFlagVrEffect = 0x800,
        kFlagNoVrEffect = 0x1000,
        kFlagJammed = 0x2000,
        kFlagBurning = 0x4000,
        kFlagControllerSetA = 0x8000,
        kFlagControllerSetB = 0x10000,
        kFlagControllerMark = 0x20000,
        kFlagBehaviourStep = 0x40000,
        kFlagFreeMotion = 0x80000,
        kFlagTimedStates = 0x100000,
        kFlagDeconstructing = 0x200000,
        kFlagInUpdateSet = 0x400000,
        kFlagReapplyOpacity = 0x800000,
        kFlagNoMesh = 0x1000000,
        kFlagHalfOpacity = 0x2000000,
        kFlagRefreshLook = 0x4000000,
    };

    // The object's definition record (null for stand-ins).
    ClientGameObjectProperties* GetProperties() const { return m_record; }

    // The generic object moved or turned: its body follows.
    void OnPositionChanged() override { SyncPosition(); }
    void OnOrientationChanged() override { SyncOrientation(); }
    // The generic position to the sphere pack, the physics instance, the root bone of every mesh sequence and
    // the hint effect; the circle effect ends.
    virtual void SyncPosition();
    // Puts the object somewhere else at once (a respawn, a teleport): the generic position, and the body moved
    // there whole with no speed, where SyncPosition only lets the body's hold pull it.
    void MoveTo(const Vector3d& position);
    // The generic angles to the physics instance and to every mesh sequence's root bone (the third angle
    // plus the yaw offset).
    virtual void SyncOrientation();

    // Run once by the manager after construction: the bone-name lists, the mesh list, and the physics
    // instance brought into the simulation when the class uses physics. False makes the manager delete
    // both objects.
    virtual bool Initialize();
    // After the manager has registered the object and made it the generic object's client object.
    virtual void PostCreate() {}
    // When the object definitions were reloaded.
    virtual void Refresh() {}

    // The update set's call: Update with the timer's frame seconds; then, while the generic object has timed
    // states (flag 0x100000), its state set steps by the same time until no state runs on.
    void Update(const Timer& timer) override;
    // Once per frame in the update set, once with 0 at creation for objects outside it: the held events,
    // the always-draw mark of an auto-targeting object, the damage tracker, the behaviour, the looping sounds
    // every 0.1 s, the highlight, the physics re-sync and the jolt countdown, the zone fade and the look.
    virtual void Update(float seconds);
    // Whether the object stays in the manager's update set.
    virtual bool WantsUpdate() { return true; }
    // Leaves the manager's update set when it is in it and no longer wants updates.
    void UnregisterUpdate();

    // Holds the generic object's events for at least the seconds (nothing for 0 or less); a shorter hold
    // during a longer one changes nothing. ReleaseEvents ends the hold and lets the queued events run.
    void HoldEvents(float seconds);
    void ReleaseEvents();
    float GetEventHoldTime() const { return m_eventHoldTime; }
    // Sets the highlight flag for a second.
    void Highlight();
    // Seconds of camera jolt left; -1 at rest.
    float GetJoltCountdown() const { return m_joltCountdown; }
    void SetJoltCountdown(float seconds) { m_joltCountdown = seconds; }

    // Texts: the display name ("@" and the class name, with "d" for a destroyed object or one whose
    // auto-repair is inactive) and the name ("@" and the class name), both from the string table; the
    // generic object's class name.
    virtual std::u16string GetDisplayName();
    virtual std::u16string GetName();
    virtual const char* GetTypeName();

    // Places: the generic position; the head 1.6 above it with the generic angles; the eye of an occupant
    // sitting in this object (its head); the centre, half the class radius above the position.
    virtual const Vector3d& GetGenericPosition();
    virtual void GetHeadPosition(Vector3d& position, EulerAngles16& angles);
    virtual void GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles);
    virtual void GetCenterPoint(Vector3d& position);
    // An occupant's view: four limits of a quarter turn, no offsets, the seat animation "null".
    virtual void GetViewLimits(GameObject* occupant, int32_t& left, int32_t& right, int32_t& down,
                               int32_t& up);
    virtual void GetViewOffsets(GameObject* occupant, int32_t& yaw, int32_t& pitch);
    virtual InternedName GetSeatAnimationName(GameObject* occupant);
    // The point above the object where its name floats.
    virtual const Vector3d* GetNameFloatPosition();
    // An offset at which the object is drawn; false (none) in the base.
    virtual bool GetRenderOffset(Vector3d& offset);

    // The sphere pack in the manager's factory, or null. With one, ray tests and the portal state are set by
    // kind, the object registers as the sphere pack's proximity listener and the sphere pack is bound to the
    // first mesh sequence; null only forgets it (the manager releases it).
    virtual void SetSpherePack(EngineHandle* spherePack);
    EngineHandle* GetSpherePack() const { return m_spherePack; }
    // Whether a child keeps its sphere pack while inside a container.
    virtual bool KeepsSpherePackInParent() { return false; }
    // The proximity registration's message: another object (the guid) came near (1001) or left (1002).
    virtual int32_t ProximityNotify(int32_t event, int32_t guid, const SpherePackContext* context);
    void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                             const int32_t (&words)[kWordCount]) override;
    // The audio cues of the object's animations; the avatar plays them.
    void PlayAnimationAudio(int32_t /*kind*/, int32_t /*volume*/, float /*range*/) override {}

    // Mesh sequences and effect packages by index; null for a missing list or an index beyond it.
    EngineHandle* GetMeshSequence(int index) override;
    EngineHandle* GetEffectPackage(int index);
    // The sphere pack follows the first mesh sequence (none when there is none).
    virtual void OnMeshSequencesChanged();
    // Every mesh sequence leaves the sequence it hangs on.
    virtual void DetachFromParent();
    // The engine mesh state of a placed object that the map loader made with its engine object: its mesh
    // sequence is the state's, never released here; null for every other object.
    EngineHandle* GetEngineMeshState() const { return m_engineMeshState; }
    void SetEngineMeshState(EngineHandle* meshState) { m_engineMeshState = meshState; }
    bool HasEngineMeshState() const { return m_engineMeshState != nullptr; }

    // The generic pose set without passing it on to the physics instance (the physics step's own moves).
    virtual void SetPositionNoPhysics(const Vector3d& position);
    virtual void SetOrientationNoPhysics(const EulerAngles16& angles);
    void SetPositionFromPhysics(const Vector3d& position) override { SetPositionNoPhysics(position); }
    void SetOrientationFromPhysics(const EulerAngles16& angles) override { SetOrientationNoPhysics(angles); }

    // The physics instance: made from the class's template when the class uses physics ("usesphysics") and
    // the object has none, and given back to the factory; the velocity carries over between instances.
    Physics* GetPhysics() override { return m_physics; }
    void CreatePhysics() override;
    void ReleasePhysics() override;
    virtual void OnPhysicsCreated() {}
    virtual bool HasPhysics();
    bool IsCollidable() override { return true; }
    // The wreck template for a destroyed object, else the living one; whether a distinct wreck template
    // exists.
    virtual InternedName GetPhysicsTemplateName();
    virtual bool HasWreckPhysicsTemplate();
    virtual std::vector<InternedName> GetSecondaryPhysicsAggregateNames();
    // The ground under the position: the terrain grid's height when asked for and loaded, else the physics
    // ground query's (run again only when the position moved by more than 0.1 on some axis, or the mode
    // changed), with its normal; 0 without a physics instance or a ground query.
    float GetGroundHeight(const Vector3d& position, bool useTerrain);
    float GetGroundHeightAndNormal(const Vector3d& position, Vector3d& normal, int32_t mode);
    // The velocity: the physics instance's when there is one, else the stored one; setting stores it always.
    void SetVelocity(const Vector3d& velocity);
    // What the motion step and the network behaviours read.
    virtual float GetForceAcceleration() { return 45.0f; }
    virtual float GetForceBraking() { return 100.0f; }
    virtual float GetTopSpeed() { return 10.0f; }
    virtual void GetRestDamping(float& linear, float& angular);

    // The behaviour component, owned, with this object as its owner; a different previous one is deleted.
    void SetBehavior(Behavior* behavior);
    Behavior* GetBehavior() const { return m_behavior.get(); }
    // Ask the behaviour whether it is locally controlled, delete it when it is the wrong kind, and answer;
    // false without a behaviour. Subclasses then attach their own.
    virtual bool SwitchToNetworkBehavior();
    virtual bool SwitchToLocalBehavior();
    virtual bool RetryPendingRequest() { return false; }

    // Input and controls that the base ignores.
    virtual void OnActionPressed(int32_t /*action*/) {}
    // Where the player stood when the use key was pressed (the avatar's seat search starts there).
    virtual void SetSeatSearchPoint(const Vector3d& /*position*/) {}
    virtual void OnOccupantMouseLook(const MouseState& /*input*/, ClientGameObject* /*occupant*/) {}
    virtual void OnOccupantMoveInput(Joystick& /*input*/, ClientGameObject* /*occupant*/) {}
    virtual void OnOccupantAction(int32_t /*action*/, ClientGameObject* /*occupant*/) {}
    virtual void OnOccupantInput(KeyMapManager& /*input*/, ClientGameObject* /*occupant*/) {}
    virtual void ReleaseSecondaryAnimations() {}
    virtual void OnFootstep(int32_t /*amplified*/, int32_t /*walking*/) {}
    // The object was heard through a hearing implant: the mark lasts this many seconds.
    static constexpr float kHeardSeconds = 1.0f;
    void MarkHeard()
    {
        m_heard = true;
        m_heardTimer = kHeardSeconds;
    }
    bool IsHeard() const { return m_heard; }
    float GetHeardTimer() const { return m_heardTimer; }
    // A movement sound it played (a step, a landing) makes the object noisy for this many seconds; the radar
    // shows a noisy object that it would otherwise hide.
    static constexpr float kNoiseSeconds = 2.0f;
    void MarkNoisy() { m_noiseTimer = kNoiseSeconds; }
    bool IsMakingNoise() const { return m_noiseTimer > 0.0f; }
    virtual void PlayHitReaction() {}

    // The engine reported the sphere pack seen (or no longer seen).
    virtual void OnVisibilityChanged(bool visible);
    virtual bool IsChildSlotVisible(GameObject* /*child*/, int32_t /*slot*/) { return false; }
    // The generic object's child slots.
    virtual int32_t GetVisibleChildCount();
    virtual float GetMaxInspectDistance() { return 3.4028235e38f; }
    virtual int32_t GetTargetKindMask() { return 0; }
    // Ends the generic object's cloak.
    virtual void StopCloaking();
    // The definition's name visibility ("namevisiblebynamedisplaymanager").
    virtual bool IsNameVisible();

    // The ambient sound of the definition, which the map's ambient sounds play near the listener; "sided"
    // plays it only while the listener is on the object's side of the outside.
    virtual InternedName GetAmbientSoundName();
    virtual float GetAmbientSoundMinRange();
    virtual float GetAmbientSoundMaxRange();
    virtual float GetAmbientSoundVolume();
    bool IsAmbientSoundSided();
    // The jammer and burn loops by the jammed (0x2000) and burning (0x4000) flags and the listener's
    // distance: within 30 and 20 they play at the centre point, beyond it they stop. Zeroes the sound tick.
    virtual void UpdateLoopingSounds();
    // The deployed effect at the object, and the definition's deployed sound.
    void PlayDeployedEffect();

    // How well the player's detection sees the object (0 to 3, 3 fully spotted) and the level above which
    // it counts as spotted; written by the game controller's detection pass.
    float GetDetectionLevel() const { return m_detectionLevel; }
    void SetDetectionLevel(float level) { m_detectionLevel = level; }
    float GetDetectionThreshold() const { return m_detectionThreshold; }
    void SetDetectionThreshold(float threshold) { m_detectionThreshold = threshold; }

    // The hierarchy through the generic objects' containers.
    bool HasParent();
    ClientGameObject* GetRootClientObject();
    // Whether the other object's generic object is this one's or one of its containers (false for null).
    bool IsInside(ClientGameObject* other);

    // Offline play without a server: when training is on (or the engine's debug flag 0x400000), takes 50
    // of the generic object's health, not below 0.
    void ApplyOfflineDamage();
    // The time stamp: the application timer's milliseconds at construction and at the latest draw or event.
    void StampTime();
    uint32_t GetTimeStamp() const { return m_timeStamp; }
    // Third angle added when orienting the mesh sequences.
    int32_t GetYawOffset() const { return m_yawOffset; }
    void SetYawOffset(int32_t offset) { m_yawOffset = offset; }

    // Flag setters, each one bit.
    void SetFlag8(bool on) { SetClientFlags(kFlagDarkLight, on); }
    void SetFlag15(bool on) { SetClientFlags(kFlagControllerSetA, on); }
    void SetFlag16(bool on) { SetClientFlags(kFlagControllerSetB, on); }
    void SetFlag17(bool on) { SetClientFlags(kFlagControllerMark, on); }
    void SetFlag18(bool on) { SetClientFlags(kFlagBehaviourStep, on); }
    void SetFlag19(bool on) { SetClientFlags(kFlagFreeMotion, on); }
    void SetNoMesh() { SetClientFlags(kFlagNoMesh, true); }

    // The empire's name key looked up in the string table (empty for another empire) and its colour text.
    static std::u16string GetEmpireDisplayName(int32_t empire);
    static const char* GetEmpireColor(int32_t empire);

    // What the physics reads of the object as its owner.
    Vector3d GetGameObjectPosition() override;
    EulerAngles16 GetGameObjectAngles() override;
    bool ControllerTurnsBones() override { return false; }
    const char* GetModelName() override;
    const char* GetClassName() override { return GetTypeName(); }
    float GetRadius() override;
    PhysicsOwner* GetRootOwner() override { return GetRootClientObject(); }
    uint32_t GetClientFlags() override { return m_clientFlags; }
    float GetSubstateReportTime() override { return m_substateReportTime; }
    // The generic object's velocity (the server's, or the one the object's own drive reports).
    Vector3d GetGameObjectVelocity() final;
    // The velocity the object moves at now: its body's when it has one, else the one its motion step stored.
    Vector3d GetMotionVector() final;
    // The activation sphere: the class's "sphere_offset" from the position, and its radius.
    Vector3d GetSphereOffset() final;
    float GetSphereRadius() final { return GetRadius(); }
    // Whether the generic object names a linked object (an avatar's linked value).
    bool HasLinkedObject() final;
    // Vehicles answer both from their class; other objects have no inertia scale and carry no cargo.
    bool GetVehicleInertiaScale(Vector3d& /*scale*/) override { return false; }
    PhysicsOwner* GetCargoVehicle(int /*slot*/) override { return nullptr; }

    // The node of the manager's visible list while the object is on it.
    VisibleListNode<ClientGameObject>* GetVisibleListNode() const { return m_visibleNode; }
    void SetVisibleListNode(VisibleListNode<ClientGameObject>* node) { m_visibleNode = node; }

    // ---- Body and look (ClientGameObjectMeshes.cpp, ClientGameObjectLook.cpp,
    // ClientGameObjectRender.cpp) ----
    // The body: the mesh sequences loaded by name (the old ones released first), each placed at the generic
    // pose and scale with the children hung on the first; false when some name failed to load (logged).
    bool InitializeMeshSequence();
    // The names to load: the definition's list, else the class name; a destroyed object's wreck or destroyed
    // model instead. Whether the object loads meshes of its own (not with an engine mesh state, nor "none").
    virtual std::vector<InternedName> GetMeshSequenceNames();
    virtual bool HasMeshSequence();
    // One effect package per mesh sequence, by the same name (only the first with
    // "multmeshsequences_singleeffects"); released with their list.
    void CreateEffectPackages();
    void ReleaseEffectPackages();
    // A child entered or left one of the generic object's slots: physics, the manager's sphere packs, and
    // the child's meshes hung on this object's first mesh sequence by the bones its definition names.
    virtual void OnChildAttached(ClientGameObject* child, int32_t slot);
    virtual void OnChildDetached(ClientGameObject* child, int32_t slot);
    // The bones by which mesh sequence index hangs on the container's first mesh sequence ("null" fills);
    // ReattachMeshes hangs every mesh again by its names.
    void SetAttachmentNames(InternedName parentBone, InternedName childBone, int32_t index);
    void ReattachMeshes();
    // The empire's material swaps ("<tag>skin<n>" word pairs of the definition) on every mesh sequence.
    virtual void ApplySkins();

    // The look. Drawing of the object in a view while it is on the visible list (the children with it),
    // with the training look, the dark-light shimmer and a running deconstruction; then the experience-hint
    // and circle checks for the viewer. The debug shapes (physics body, skeleton) by the engine's debug
    // flags.
    virtual void Render(const RenderContext& context);
    virtual void RenderDebug(const RenderContext& context);
    // Stores the opacity (0..255) and applies round(alpha x scale) (5 or less is 0, 250 or more 255) to every
    // mesh sequence: at once when asked or when not drawn this frame, else faded over 2 s.
    virtual void SetOpacity(int32_t alpha, int32_t sourceBlend, int32_t mode, int32_t toChildren,
                            bool immediate);
    // Applies round(alpha x scale) without storing it or limits: at once, or faded over the seconds.
    void FadeOpacity(int32_t alpha, float seconds, int32_t sourceBlend, int32_t mode, int32_t toChildren,
                     bool immediate);
    // The scale (clamped to 0..1) and the opacity applied again at once.
    void SetOpacityScale(float scale);
    int32_t GetOpacity() const { return m_opacity; }
    float GetOpacityScale() const { return m_opacityScale; }
    // Half opacity (scale 0.5, no zone fading) on or off, down through the children.
    virtual void SetHalfOpacity(bool on);
    // Fades the opacity scale toward 1 in the player's zone and toward 0 elsewhere, 1.5 a second.
    virtual void UpdateZoneFade(float seconds);
    // The portal zone (-1: no zone fading); the player's object moves the current zone with it. The
    // children follow.
    void SetZone(int32_t zone);
    int32_t GetZone() const { return m_zoneId; }
    // A second-pass surface effect on every mesh sequence, unless the training look is on.
    void StartSurfaceEffect(InternedName material, uint32_t colour, float fadeIn, float hold, float fadeOut,
                            int32_t toChildren);
    // What the look asks of the viewer; the avatar answers: its dark-light range, and whether it waits for
    // the help marker of an object and has an experience hint pending for it.
    virtual float GetDarkLightRange() { return 0.0f; }
    virtual bool IsAwaitingHelpMarker(GameObject* /*object*/) { return false; }
    virtual bool HasPendingXpHint(ClientGameObject* /*object*/) { return false; }
    // ---- end of body and look ----

    // Client flag bits the game controller sets and reads.
    enum ClientFlag : uint32_t {
        kClientControlled = 0x2,
        kClientShownFriendly = 0x10,
        kClientIndoors = 0x100000,
        kClientIgnoresHits = 0x200000,
        kClientStationVehicle = 0x4000000,
        kClientNoStateReport = 0x20000000,
    };

    virtual GameObject* GetGameObject() { return m_generic; }
    // The parts a kind plays for the rest of the client; null for every other kind (weapons, avatars and
    // vehicles answer themselves).
    virtual WeaponRole* AsWeapon() { return nullptr; }
    virtual AvatarRole* AsAvatar() { return nullptr; }
    virtual VehicleRole* AsVehicle() { return nullptr; }
    // The guid of the wrapped game object; 0 without one.
    uint16_t GetGuid();
    // The client object of the generic object's container, or null.
    ClientGameObject* GetParent() override;
    // The kind test of the generic object (1 avatar, 3 vehicle); false without one.
    bool IsKindOf(int32_t kind) override;
    // The generic position.
    virtual void GetPosition(Vector3d& out);
    // The generic object's health; 0 without one.
    virtual float GetHealth();
    // Drawn (flag 0x1) unless never drawn (0x8), down through the children; hidden likewise.
    virtual void ShowTree();
    virtual void HideTree();
    // 1.0 when not zoomed.
    virtual float GetZoomFactor() { return 1.0f; }
    // The eye point and the look angles: a contained object's container answers for its occupant, any other
    // looks from 1.6 above its position with the generic angles. True when the object placed a camera target
    // of its own there (the base never does).
    virtual bool GetEyePoint(Vector3d& eye, EulerAngles16& angles);
    // The avatar's two view angles (yaw, pitch); 0 for other kinds.
    virtual void GetViewAngles(int32_t& yaw, int32_t& pitch) { yaw = pitch = 0; }
    // What the player's state report carries beside the place and the view: the avatar's answer; nothing
    // for other kinds.
    struct MovementReport {
        bool crouched = false;
        bool jumping = false;
        bool jumpThrusting = false;
        bool cloaking = false;
        uint8_t cloakValue = 0;
        int32_t pathNumber = -1;
    };
    virtual MovementReport GetMovementReport() { return {}; }

    // The input of the controlled object: the frame's mouse state as scaled, smoothed and inverted, and the
    // joystick, whose axes it reads itself.
    virtual void OnMouseLook(const MouseState& /*input*/) {}
    virtual void OnMoveInput(Joystick& /*joystick*/) {}
    // The avatar's zoom and the zoom step of a held weapon; a held object's client object, or null.
    virtual void SetZoomFactor(float /*factor*/) {}
    virtual int32_t GetZoomStep() { return 0; }
    virtual void SetZoomStep(int32_t /*step*/) {}
    virtual ClientGameObject* GetHeldWeapon() { return nullptr; }
    // The avatar is told whether the map view is shown, then refreshes its state.
    virtual void SetMapView(bool /*shown*/) {}
    virtual void RefreshMapState() {}
    // What the first-person view's motion follows: the avatar's armour type (2 heavy), its armour speed and
    // speed factor, its body's velocity, its state flags (0x100 moving, 0x80 walking slowly), and whether the
    // weapon it holds has an empty magazine (the view's open chamber).
    virtual int32_t GetArmorType() { return 0; }
    virtual float GetArmorSpeed() { return 0.0f; }
    virtual float GetSpeedFactor() { return 0.0f; }
    virtual void GetVelocity(Vector3d& out);
    virtual uint32_t GetStateFlags() { return 0; }
    virtual bool IsWeaponReady() { return false; }

    // The server's training mode of the wrapped game object.
    virtual void SetTrainingMode(int32_t mode);
    // An avatar's first-time events (queued for an object, or marked seen); other kinds keep none.
    virtual void QueueFirstTimeEvent(GameObject* /*object*/, InternedName /*event*/) {}
    virtual void AddFirstTimeEvent(InternedName /*event*/) {}

    // What the game controller keeps on the client object: its flag word and its region id.
    uint32_t GetClientFlags() const { return m_clientFlags; }
    void SetClientFlags(uint32_t bits, bool on)
    {
        m_clientFlags = on ? m_clientFlags | bits : m_clientFlags & ~bits;
    }
    uint16_t GetRegion() const { return static_cast<uint16_t>(m_zoneId); }
    virtual void SetRegion(uint16_t region) { m_zoneId = region; }
    // The controlled object takes the player's input and camera, or gives them up.
    virtual void SetControlled(bool /*controlled*/) {}
    // The game controller's name for CreatePhysics; the owner the physics reaches the object by.
    virtual void EnsurePhysics() { CreatePhysics(); }
    PhysicsOwner* GetPhysicsOwner() { return this; }
    // The building side of a building's client object; null for every other object.
    virtual ClientBuilding* GetClientBuilding() { return nullptr; }
    // The game controller's name for SetVelocity: the client object's own velocity (the game object keeps
    // another).
    void SetClientVelocity(const Vector3d& velocity) { SetVelocity(velocity); }
    // The avatar's input of the frame from the key maps, its movement state word, and the refresh of its
    // key-map stack.
    virtual void ProcessControls(KeyMapManager& /*keyMaps*/) {}
    virtual uint32_t GetMovementState() { return 0; }
    virtual void RefreshKeyMaps() {}
    // An avatar leaves its vehicle by bailing out; whether it drives the vehicle it sits in.
    virtual bool IsDriving() { return false; }
    // The avatar's held object (null: none).
    virtual GameObject* GetHeldObject() { return nullptr; }
    virtual void BailVehicle() {}
    // Outside every portal region by the engine's test on the sphere pack (true without a sphere pack).
    virtual bool IsOutside();
    // A state message of the object from the server, handed to its network behaviour.
    virtual void ReceiveNetworkState(GameMessage& /*message*/) {}
    // Ends an appearance fade at once: the stored opacity applies now.
    void FinishFade();

    // The whole flag word; the front-end views mark what they show (bit 23 the creation page's preview
    // avatar, bit 24 the character list's character).
    uint32_t GetFlags() const { return m_clientFlags; }
    void SetFlags(uint32_t flags) { m_clientFlags = flags; }
    // An avatar's third-person emote (0..22); false when refused. Other kinds refuse it.
    virtual bool PlayEmote(int32_t /*emote*/) { return false; }
    // Starts the named animation of the object's model at the speed; false without a model.
    virtual bool TriggerAnimation(const char* /*name*/, float /*speed*/) { return false; }
    // Advances every mesh sequence's animations by the frame time (stamping the time), then the children's.
    virtual void ProcessAnims(float seconds);

    // A client avatar: its fire animation for the seconds.
    virtual void PlayFireAnimation(float /*seconds*/) {}
    // A client projectile: the point it was launched from; false when it keeps none.
    virtual bool GetLaunchPoint(Vector3d& /*point*/) { return false; }
    // A client vehicle's gauges: its speed along its heading in metres per second (negative in reverse), its
    // drive flags (0x80 cruise control), whether it has an afterburner (its flag 0x20) and the afterburner's
    // remaining fraction, and a flight vehicle's top speed (km/h) and flight ceiling from its flight model.
    float GetForwardSpeed() override { return 0.0f; }
    virtual uint32_t GetDriveFlags() { return 0; }
    virtual bool HasAfterburner() { return false; }
    virtual float GetAfterburnerFraction() { return 0.0f; }
    virtual float GetFlightTopSpeed() { return 0.0f; }
    virtual float GetFlightMaxHeight() { return 0.0f; }
    // A client avatar's requests: a training zone of a type (0 to 3), and the dismount from the nearest
    // building within 500 units (none sent when there is none).
    virtual void SendTrainingZone(int32_t /*zoneType*/) {}
    virtual void DismountBuilding() {}

    // What the game controller's server handlers ask of client objects; each kind answers what concerns it
    // and the base does nothing.
    // Fades the object out over the seconds with the surface effect mode.
    virtual void FadeOut(float /*seconds*/, int32_t /*surfaceMode*/) {}
    // A projectile's impact from its state message: the point and the message's final value.
    virtual void SetImpact(const Vector3d& /*position*/, uint16_t /*value*/) {}
    // Burning sets or clears client flag 0x4000; avatars add their own effect.
    virtual void SetBurning(bool burning) { SetClientFlags(kFlagBurning, burning); }
    // An avatar draws the holster; plays its sound of an item dropped; its talk indicator (1.0 when it
    // speaks or emotes).
    virtual void UseHolster(int32_t /*holster*/) {}
    // An avatar's uses: of a vehicle (true when a request went out), of an item (null: the bare hands) on a
    // target with a use kind (0 the use key, 1 the held item's fire); and its timed-action record (null for
    // what keeps none).
    virtual bool UseObject(GameObject* /*vehicle*/) { return false; }
    virtual bool UseItemOnObject(GameObject* /*target*/, GameObject* /*item*/, int32_t /*kind*/) { return false; }
    virtual AvatarActionRecord* GetActionRecord() { return nullptr; }
    // The item this object carried lands after a drop; the item it picks up is taken.
    virtual void PlayDropSound(GameObject* /*item*/) {}
    virtual void PlayPickupSound(GameObject* /*item*/) {}
    virtual void SetTalkIndicator(float /*value*/) {}
    // Whether the object is simulated on this machine.
    bool IsLocallyControlled() override { return false; }
    // An avatar's drowning state (oxygen value and flag); a vehicle takes its own.
    virtual void SetOxygenState(float /*value*/, bool /*flag*/) {}
    // A vehicle: its refuel and unload effects (each started once), the jolt of a hit of the amount (by its
    // class's damage threshold), the server's override of its drive, the free fall of a drop pod.
    virtual void StartRefuelEffect() {}
    virtual void StartUnloadEffect() {}
    virtual void JoltByDamage(float /*amount*/) {}
    virtual void StartFreeFall(const Vector3d& /*direction*/, const Vector3d& /*first*/,
                               const Vector3d& /*second*/, const Vector3d& /*third*/,
                               const Vector3d& /*fourth*/)
    {
    }
    // Whether the physics engine has disabled the object's body (it came to rest); false without a body.
    virtual bool IsPhysicsAtRest();
    // A flight vehicle carrying cargo: attaches the vehicle to a cargo mount, detaches it, or resets every
    // cargo mount.
    virtual void AttachCargo(GameObject* /*vehicle*/) {}
    virtual void DetachCargo(GameObject* /*vehicle*/) {}
    virtual void ResetCargoMounts() {}
    // Fades the named effect of the object's first effect package in or out over the seconds, the
    // packages loaded on first use; false when the object has no such package or effect.
    virtual bool FadePackageEffect(const std::string& name, bool fadeIn, float seconds);
    // A silo's resource transfer effect.
    virtual void SetTransferEffect(bool /*on*/) {}
    // An orbital shuttle pad: the state (15 until the server set one), the timers of the shuttle's
    // departure, the time of the first message after a map load, and the step into a new state.
    virtual int32_t GetShuttleState() { return 15; }
    virtual void SetShuttleState(int32_t /*state*/) {}
    virtual void SetShuttleTimers(float /*first*/, float /*second*/) {}
    virtual void SetShuttleStartTime(float /*seconds*/) {}
    virtual void RunShuttleStateChange() {}
    // What the name plates read; each kind answers for itself, and the base shows no plate. Whether the
    // object shows one; how well it is seen now and the level an enemy's plate needs to show; the plate's
    // place beside the position (x and y added, z the height above it); the sideways offset of a vehicle's
    // occupant list; the name shown; an avatar's talk timer (seconds left, 1 after a chat line or an emote);
    // marked by the player's darklight vision (the second flag word's 0x20); the name hidden (the display
    // flag 0x200). Squad, outfit and seat values are the game object's own.
    virtual bool HasNamePlate() { return false; }
    virtual float GetVisibility() { return m_detectionLevel; }
    virtual float GetVisibilityThreshold() { return m_detectionThreshold; }
    virtual Vector3d GetNamePlateOffset() { return {}; }
    // Vehicles answer the occupant list's offset; other kinds show no list.
    virtual float GetNamePlateRadius() { return 0.0f; }
    virtual float GetTalkTimer() { return 0.0f; }
    virtual bool IsDarklightMarked() { return false; }
    bool IsNameHidden() const { return (m_clientFlags & kFlagHighlight) != 0; }
    // The outfit decal an avatar carries (vehicles it owns show it); none for other kinds.
    virtual InternedName GetOutfitDecalName() { return InternedName(""); }

    // ---- Damage ----
    // Kept while the generic object's health differs from its maximum: the damage level and the decal fade
    // (Update's damage step makes, steps and deletes it); null while the object is whole.
    DamageTracker* GetDamageTracker() const { return m_damageTracker.get(); }

private:
    void UpdateDamage(float seconds);
    std::unique_ptr<DamageTracker> m_damageTracker;

public:
    // ---- end of damage ----

    // A vehicle's sub-state report time: seconds left while the game reports it, -1 otherwise.
    float GetSubstateReportTime() const { return m_substateReportTime; }
    void SetSubstateReportTime(float seconds) { m_substateReportTime = seconds; }

    // ---- Events and motion ----
    // Events of the generic object, before any other observer hears them: children shown and hidden, the
    // destruction and deconstruction looks, alarm and state sounds, skins after an empire change, the cloak
    // look and the update-set registration. Subclasses call this base from their own reactions.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Asks the generic object to announce a deconstruction of the kind (1 warpgate style); the reaction to
    // that event starts it.
    void StartDeconstruction(int32_t kind);
    // The running deconstruction, or null; finishing it clears the deconstructing flag and deletes it.
    DeconstructionEffects* GetDeconstruction() const { return m_deconstruction.get(); }
    void FinishDeconstruction();
    // The class of the object that destroyed this one (the empty name: none); its "<class>_destruction"
    // property names the destruction effect.
    void SetDestroyingClass(InternedName className) { m_destroyingClass = className; }

    // The motion goal; the four forwarders set it.
    ForceSource& GetForceSource() { return m_force; }
    const ForceSource& GetForceSource() const { return m_force; }
    virtual void ClearForce() { m_force.Clear(); }
    virtual void ResetForce() { m_force.Reset(); }
    virtual void SetDirectionForce(const Vector3d& direction, const float& magnitude)
    {
        m_force.SetDirection(direction, magnitude);
    }
    virtual void SetPointForce(const Vector3d& point, const float& radius, const float& speed,
                               const float& finalSpeed)
    {
        m_force.SetPoint(point, radius, speed, finalSpeed);
    }
    // One fixed simulation step toward the goal: the velocity change on the plane of the last step's ground
    // contacts, then the move through the physics instance or, without one, by direct integration.
    virtual void StepMotion(const MotionStep& step);
    // The speed after the last motion step.
    float GetSpeed() override { return m_motionSpeed; }

    // The contact sums that the subclasses' contact hooks feed: zeroed, added to (group A or B), and turned
    // into each group's contact direction (true when group A has one). The base's physics hooks do no more.
    void ResetContacts() override;
    using PhysicsOwner::OnContact;
    void OnContact(const Vector3d& force, const Vector3d& normal, const Vector3d& point, bool groupA);
    using PhysicsOwner::ProcessContacts;
    bool ProcessContacts();
    const ContactGroup& GetContactGroup(bool groupA) const { return m_contacts[groupA ? 0 : 1]; }
    // Whether the body came down on ground of that normal: steeper than the slope angle (1/16384 turn) is no
    // landing, nor is a jump of at most 0.25 s. A landing ends the jump (anchored and timed flags cleared).
    bool CheckLanding(const Vector3d& normal, int32_t slope);

private:
    // The reactions by event.
    void OnChildAdded(const ChildEvent& event);
    void OnChildMoved(const ChildSlotChangeEvent& event);
    void OnChildRemoved(const ChildEvent& event);
    void OnObjectDestroyed();
    void OnSensorDetection(GameObject* sensor);
    void OnContainerChanged(const ParentChangeEvent& event);
    void OnStateChanged(const StateChangeEvent& event);
    void OnDeconstructionStarted(int32_t kind);
    // The cloak controller's look for the cloaking state's level and its interrupted bit.
    void ApplyCloakLevel();
    // The definition's effect for the destroying class, else its "generic_destruction", else that name.
    InternedName GetDestructionEffectName();
    // Joins the manager's update set unless it is in it.
    void RegisterForUpdates();
    // Ends the circle effect, and the hint effect too when asked.
    void EndMarkerEffects(bool hintToo);
    void VisitChildren(const std::function<void(ClientGameObject&)>& visit);
    // Whether the step-up guard applies: the player's own avatar on the ground.
    bool IsGuardedPlayer(bool inAir);

    ForceSource m_force;
    ContactGroup m_contacts[2];
    float m_motionSpeed = 0.0f;
    std::unique_ptr<DeconstructionEffects> m_deconstruction;
    InternedName m_destroyingClass;

public:
    // ---- end of events and motion ----

    static constexpr uint32_t kClientBurning = 0x4000;

private:
    // Moves or stops one looping sound by the listener's distance to the centre point.
    void UpdateLoopingSound(uint32_t& playId, bool wanted, float range, const char* name, float volume,
                            float distanceSquared, const Vector3d& centre);
    void StopLoopingSounds();
    // The physics instance at the generic pose, held to it.
    void SyncPhysicsPose();

    GameObject* m_generic = nullptr;
    ClientGameObjectProperties* m_record = nullptr;
    EngineHandle* m_spherePack = nullptr;
    std::unique_ptr<std::vector<EngineHandle*>> m_meshes;
    int32_t m_yawOffset = 0;
    std::unique_ptr<std::vector<EngineHandle*>> m_effectPackages;
    Physics* m_physics = nullptr;
    std::unique_ptr<Behavior> m_behavior;
    std::unique_ptr<std::vector<InternedName>> m_parentBones;
    std::unique_ptr<std::vector<InternedName>> m_childBones;
    float m_soundTick = 0.0f;
    uint32_t m_timeStamp = 0;
    Vector3d m_velocity;
    uint32_t m_jammerSound = 0;
    uint32_t m_burnSound = 0;
    EffectHandle m_hintEffect;
    EffectHandle m_circleEffect;
    EngineHandle* m_engineMeshState = nullptr;
    float m_detectionLevel = 0.0f;
    float m_detectionThreshold = 0.0f;

protected:
    // The hint effect and the circle effect that the look classes make; the sync moves and ends them.
    EffectHandle& HintEffect() { return m_hintEffect; }
    EffectHandle& CircleEffect() { return m_circleEffect; }
    // The mesh list (null before Initialize) and the effect-package list, for the body's classes.
    std::vector<EngineHandle*>* GetMeshList() { return m_meshes.get(); }
    void SetMeshList(std::unique_ptr<std::vector<EngineHandle*>> meshes) { m_meshes = std::move(meshes); }
    std::vector<EngineHandle*>* GetEffectPackageList() { return m_effectPackages.get(); }
    void SetEffectPackageList(std::unique_ptr<std::vector<EngineHandle*>> packages)
    {
        m_effectPackages = std::move(packages);
    }

private:
    // Body and look.
    bool IsInPlayerZone();
    bool WantsVrEffect(GameObject& generic);
    void SetVrEffect(bool on);
    void DrawMeshes(const RenderContext& context, bool shimmer);
    void CheckExperienceHint(ClientGameObject& viewer);
    void CheckCircleEffect(ClientGameObject& viewer);
    void EndEffect(EffectHandle& effect);
    // Where the hint effect floats: the class's hint offset turned by the orientation, from the position.
    Vector3d HintPoint(const GameObject& generic) const;
    int32_t m_opacity = 255;
    float m_opacityScale = 1.0f;
    int32_t m_zoneId = 0;

    uint32_t m_clientFlags = kFlagDraw;
    VisibleListNode<ClientGameObject>* m_visibleNode = nullptr;
    float m_eventHoldTime = 0.0f;
    bool m_heard = false;
    float m_heardTimer = 0.0f;
    float m_noiseTimer = 0.0f;
    float m_highlightTime = 0.0f;
    float m_joltCountdown = -1.0f;
    float m_substateReportTime = -1.0f;
};
