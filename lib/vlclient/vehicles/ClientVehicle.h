// The client object of a vehicle: its wheels, animation system, effect components and physics hooks, its
// drive and state flags and timers, and the whole table of vehicle operations that the driving, terrain,
// seat, deploy and behaviour code fills.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CargoMountPoint;
class ClientSeatTurretRecord;
class ClientVehicleSeat;
class GameMessage;
class Physics;
class KeyMapManager;
class ClientWheel;
class DamageEffectSet;
class EngineSoundSet;
class EffectHardpointSet;
struct StaticModelRecord;
class Vehicle;
class VehicleSeat;
class WeaponMountPoint;
struct PhysicsPart;

// The client object manager makes it for every generic vehicle (type code 3); the flight and hover vehicles
// derive from it. The generic Vehicle holds what the server sends; this class adds what the player sees,
// hears and does with it. Operations that only the flight or hover vehicles carry out answer neutrally here.
class ClientVehicle : public ClientGameObject, public VehicleRole {
public:
    // The drive flags: the driver's keys and the vehicle's own per-frame marks. Cruise control is 0x80, as
    // the HUD reads it; 0x10 to 0x40 are left to the flight and hover vehicles.
    enum DriveFlag : uint32_t {
        kDriveSteerLeft = 0x1,
        kDriveSteerRight = 0x2,
        kDriveForward = 0x4,
        kDriveReverse = 0x8,
        kDriveCruise = 0x80,
        kDriveImpactArmed = 0x100,
        kDriveImpactSampling = 0x200,
        kDriveTerrainRayArmed = 0x400,
        kDriveInvalidTerrainReported = 0x800,
        kDriveHiddenInFirstPerson = 0x1000,
        kDriveRolloverChecked = 0x2000,
        kDriveForceFieldOn = 0x4000,
        kDriveForceFieldDamage = 0x8000,
        kDriveForceFieldJammed = 0x10000,
        kDriveHideOccupants = 0x20000,
        kDriveTrunkNoEntry = 0x40000,
        kDriveSeatMarkersRefresh = 0x80000,
    };
    // The state flags. 0x400000 is the per-step contact mark that the physics clears before every kit step.
    enum StateFlag : uint32_t {
        kStateHasDriver = 0x1,
        kStateZoneMarkersRefresh = 0x2,
        kStateControlsLimited = 0x4,
        kStateDisabledByWater = 0x8,
        kStateHarvestEffect = 0x10,
        kStateUnloadEffect = 0x20,
        kStateDeployLoopWanted = 0x40,
        kStateExternalThrottle = 0x80,
        kStateExternalSteering = 0x100,
        kStateTransportEffectPending = 0x200,
        kStateAutoDriveOut = 0x400,
        kStateAutoDriveReady = 0x800,
        kStateAutoDriveStartPending = 0x1000,
        kStateOccupantsHidden = 0x2000,
        kStateExtraGravity = 0x4000,
        kStateEngineSounds = 0x8000,
        kStatePowerLost = 0x10000,
        kStateUnderwaterTimer = 0x20000,
        kStateUnderwaterCameraRestore = 0x40000,
        kStateInWater = 0x80000,
        kStateUnpoweredBuilding = 0x100000,
        kStateSeatMarkers = 0x200000,
        kStateStepContact = 0x400000,
        kStateCargoMarkers = 0x800000,
        kStateEquipmentMarkers = 0x1000000,
        kStateWrecked = 0x2000000,
        kStateRotatingBones = 0x4000000,
        kStateOccupantQueryRestricted = 0x8000000,
        kStateOccupantQueryAnswer = 0x10000000,
        kStateBailFlashPending = 0x20000000,
    };
    // How fast the hardpoint effects the vehicle itself starts fade in.
    static constexpr float kHardpointFade = 0.2f;
    // The collision damage tables have this many entries; a list shorter than that counts -1 beyond its end.
    static constexpr size_t kCollisionEntries = 5;

    // The four collision damage tables: impulse thresholds and hit points, vertical and horizontal.
    struct CollisionDamageTables {
        std::array<float, kCollisionEntries> verticalImpulse{};
        std::array<float, kCollisionEntries> verticalHitPoints{};
        std::array<float, kCollisionEntries> horizontalImpulse{};
        std::array<float, kCollisionEntries> horizontalHitPoints{};
    };
    // What the contact code keeps of a touch, with the terrain or another object (the other object null for
    // terrain).
    struct ContactRecord {
        Vector3d startPosition;
        Vector3d otherStartPosition;
        Vector3d startVelocity;
        Vector3d otherStartVelocity;
        Vector3d impulse;
        int32_t samples = 0;
        float elapsed = 0.0f;
        GameObject* other = nullptr;
        bool touched = false;
        bool started = false;
    };

    // The client object manager's maker of the class.
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // Every field at its default; the wreck definition ("<class>_destroyed") looked up when the manager has
    // it. Touches no engine.
    ClientVehicle(GameObject* generic, ClientGameObjectProperties* record);
    // Releases everything the vehicle owns, each once: animation system, wheels, contact records, the
    // force-field effect, both effect sets, the fixed physics models or the base's physics.
    ~ClientVehicle() override;

    // The generic vehicle (null for a generic object that is none) and the class's client definition.
    Vehicle* GetVehicle();
    const ClientVehicleProperties* GetVehicleDefinition() const { return m_definition; }
    // The class's "aggregateinertiafactors", which scale the inertia of the body's aggregate.
    bool GetVehicleInertiaScale(Vector3d& scale) override;
    const ClientVehicleProperties* GetWreckDefinition() const { return m_wreckDefinition; }

    // Builds the four tables from the mass, the top forward speed and the four lists: vertical threshold
    // m x sqrt(2 g h) x 60, horizontal threshold m x v x throttle x 60, hit points as listed. An entry past a
    // list's end is -1 in every table (no root of a negative height is taken).
    static CollisionDamageTables BuildCollisionDamageTables(float mass, float maxForward,
                                                            std::span<const float> heights,
                                                            std::span<const float> heightHitPoints,
                                                            std::span<const float> throttles,
                                                            std::span<const float> throttleHitPoints);
    const CollisionDamageTables& GetCollisionDamageTables() const { return m_collisionTables; }

    // ---- The base's operations that the vehicle answers itself ----
    bool Initialize() override;
    // Lets every mount, cargo and equipment zone of the generic vehicle attach to it.
    void PostCreate() override;
    // The base's loops, then the engine at the centre point with the current throttle (gone once the vehicle
    // is being deconstructed).
    void UpdateLoopingSounds() override;
    EngineSoundSet* GetEngineSounds() const { return m_engineSounds.get(); }
    // The base, then the steering-wheel bone, the bones of every weapon mount's meshes and one wheel record
    // per wheel of the class (of the wreck while destroyed).
    void OnMeshSequencesChanged() override;
    // Each wheel takes its physics models, template flags, size, corner and bones; the root body is found.
    void OnPhysicsCreated() override;
    // True unless the generic object is a placed object or a manned turret.
    bool HasPhysics() override;
    bool KeepsSpherePackInParent() override { return true; }
    int32_t GetTargetKindMask() override { return 8; }
    // The rebuild after destruction (called when a destroyed vehicle has a wreck template).
    void StopCloaking() override;
    // The definition's flag, never while destroyed; another empire's vehicle only in the player's zone.
    bool IsNameVisible() override;
    // The name plate shows where the name is visible, at the height the name floats.
    bool HasNamePlate() override { return IsNameVisible(); }
    Vector3d GetNamePlateOffset() override { return *GetNameFloatPosition(); }
    // "maxforward".
    float GetTopSpeed() override;
    // The empire's swap package ("gen" while health is 0 or less) on every mesh, then the owner's decal.
    void ApplySkins() override;
    // The drive state the HUD reads.
    float GetForwardSpeed() override { return m_forwardSpeed; }
    uint32_t GetDriveFlags() override { return m_driveFlags; }

    // ---- Events and feedback ----
    // The base's reactions first, then the vehicle's: seat announcements, health levels, power, deploy and
    // the observed objects' events.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Announces an occupant entering or leaving a seat, or a cargo vehicle entering or leaving a bay, to the
    // chat, when the local player is concerned ("_self" key when the player is the one who moved).
    void AnnounceOccupant(GameObject* occupant, int32_t slot, const char* key, const char* selfKey);
    void AnnounceCargo(GameObject* cargo, const char* key, const char* selfKey);
    // The damage effects and the controls for the new health, from the old one.
    void ApplyHealthLevel(float oldHealth);
    // The local player took the driver's seat: power check, exit path, camera, resource gauge, feedback.
    void OnPlayerBecameDriver();
    // The health level 0..4 the effects show.
    int32_t GetDamageLevel() const { return m_damageLevel; }
    float GetForceFieldDamageTime() const { return m_forceFieldDamageTime; }
    // ---- Deploy rig, harvester and force field ----
    // The force-field sphere of a deployed vehicle of kind 0: registered with the engine (radius 12) while
    // on, the sphere pack widened with it; off (or destroyed) the class's radius comes back.
    static constexpr float kForceFieldRadius = 12.0f;
    void SetForceFieldSphere(bool on);
    // The dome effect and the sphere's visibility: hidden while jammed, destroyed, under the damage effect,
    // switched off, asked to hide, or not drawn this frame (unless quick).
    void UpdateForceFieldEffect(bool hide, bool quick);
    // The damage effect of the class ("force_field_damage_effect", none for "null") at the vehicle's position
    // and angles, made once while it does not exist.
    void CreateForceFieldDamageEffect();
    // Ends the damage effect and its running state.
    void TerminateForceFieldDamage();
    const EffectHandle& GetForceFieldDamageEffect() const { return m_forceFieldDamageEffect; }
    // Each frame: the damage effect's time runs out; an effect neither running nor held by a jamming ends and
    // the dome comes back.
    void UpdateForceFieldDamage(float seconds);
    // The base's reaction, then the dome: hidden when the vehicle goes out of view, back at once in view.
    void OnVisibilityChanged(bool visible) override;
    // A map-placed vehicle (kind 8) repairing itself sheds its smoke by the health fraction and takes its
    // "normal" look again at half health.
    void ApplyRepairLook(float fraction);
    // A child whose class one of the class's "child_mesh_seq_a"/"_b" names is turned by the rig.
    void AttachChildRotator(GameObject* child);
    // One step of the rig toward the deployed pose (state 2) or back (state 1); the change is finished
    // locally when every part has arrived. Then the poses.
    void StepDeployRig(float seconds);
    // Every part at its deployed value, state 3, the poses.
    void SnapDeployRig();
    // The bones take the rig's current values.
    void ApplyRigPoses();
    // The harvester's reaction to its deploy state: effects off while undeployed or undeploying; deployed, the
    // unload request to a silo in range (offline the effects at once).
    void OnHarvesterState(int32_t state);
    // The harvest and unload effects with their start and end sounds; switching to the present state does
    // nothing.
    void SetHarvesting(bool on);
    void SetUnloading(bool on);
    // What the server's refuel and unload attributes start.
    void StartRefuelEffect() override { SetHarvesting(true); }
    void StartUnloadEffect() override { SetUnloading(true); }
    // The offline harvester gathers while harvesting and empties itself into the silo while unloading.
    void SimulateOfflineHarvester();
    // The deploy request of the vehicle's deployment point (its number): refusals, then the local change
    // (offline) or the request to the server.
    void RequestDeploy(int32_t point);

    // ---- Terrain, water and impacts ----
    // Surface classes under the last contact.
    static constexpr int32_t kSurfaceGround = 0;
    static constexpr int32_t kSurfaceGrass = 1;
    static constexpr int32_t kSurfaceManMade = 4;
    static constexpr int32_t kSurfaceSnow = 6;
    static constexpr int32_t kSurfaceWater = 7;
    static constexpr int32_t kSurfaceNone = 255;
    void ResetContacts() override;
    void OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity, const Vector3d& scale,
                   const Vector3d& point, uint32_t material) override;
    // Avatars struck at speed and other vehicles make contact records; a driverless vehicle is pushed.
    void OnContactWith(PhysicsOwner* other, const Vector3d& impulse, const Vector3d& velocity, const Vector3d& point,
                       int ownMaterial, int otherMaterial, const char*& ownPartName,
                       const char*& otherPartName) override;
    // The base's contact directions; a step without contacts withdraws a forbidden-surface report.
    void ProcessContacts(int count, int step) override;
    // Records half a second old are reported when significant, then dropped.
    void AgeContacts(float seconds);
    // An avatar, or an impulse past either vehicle's report thresholds.
    bool IsSignificant(const ContactRecord& record);
    // The records in use (a judged record stays, empty, for the next touch).
    size_t GetContactCount() const;
    // Ends the record's observation and empties it.
    void ForgetContact(ContactRecord& record);
    // The local player drives this vehicle.
    bool IsPlayersOwnVehicle();
    // The side (0..3) a hit from the contact angle strikes on a vehicle facing the yaw.
    static int32_t ImpactSide(int32_t vehicleYaw, int32_t contactAngle);
    int32_t GetLastImpactSide() const { return m_lastImpactSide; }
    struct BounceLevel {
        float volume;
        float range;
    };
    // The volume and range of an impact sound between the low and the high impulse threshold.
    static BounceLevel BounceSoundLevel(float impulse, float low, float high, float minVolume, float maxVolume);
    // The bounce or head-on sound, at most once in 1.5 s; the file it chose is kept.
    void PlayBounceSound(const Vector3d& impulse, const Vector3d& at);
    const std::string& GetLastBounceSound() const { return m_lastBounceSound; }
    // A hard landing or a damage jolt shakes the camera of the player aboard.
    void JoltByDamage(float amount) override;
    void OnLandingImpact(float value);
    void CoolDownImpacts(float seconds);
    // Each frame: the driver and terrain timers, the bounce cooldown and the contact records' age.
    void UpdateContactTimers(float seconds);
    // Landing pads, roofs and the pavement of pads and walls are no place for a ground vehicle.
    static bool IsForbiddenMaterial(std::string_view name);
    // The material under the vehicle: a forbidden one is reported once (after 2.5 s on the terrain timer),
    // another withdraws the report.
    void OnSurfaceMaterial(const char* name);
    void WithdrawInvalidTerrain();
    int32_t GetSurfaceKind();
    void SetTerrainTimer(float seconds) { m_terrainTimer = seconds; }
    void SetDriverTime(float seconds) { m_driverTime = seconds; }
    float GetDriverTime() const { return m_driverTime; }
    // The contacts' impulse of the step against the world, and the record of a terrain impact being sampled.
    const Vector3d& GetTerrainImpulse() const { return m_terrainImpulse; }
    ContactRecord& GetTerrainImpactRecord() { return m_terrainImpact; }
    // The drive share at the depth under the water surface.
    float WaterFactorAtDepth(float depth);
    // The server's oxygen state of the vehicle starts the underwater countdown.
    void SetOxygenState(float value, bool flag) override { StartUnderwaterTimer(value, flag); }
    // A gate lets the vehicle through while it does not block; a barrier's transport effect is queued.
    bool StartPathTravel(const Vector3d& point, int32_t kind) override;

    // ---- Seats, turrets and auto-targeting ----
    // The occupant's seat's look limits (a quarter turn each without a seat).
    void GetViewLimits(GameObject* occupant, int32_t& left, int32_t& right, int32_t& down, int32_t& up) override;
    // The driver's head turns with the steering; a gunner's follows the turret; both within a quarter turn.
    void GetViewOffsets(GameObject* occupant, int32_t& yaw, int32_t& pitch) override;
    InternedName GetSeatAnimationName(GameObject* occupant) override;
    // Prefix, seat name and suffix, interned; "null" for an occupant without a seat.
    InternedName SeatAnimationName(GameObject* occupant, const char* prefix, const char* suffix);
    bool IsChildSlotVisible(GameObject* child, int32_t slot) override;
    int32_t GetVisibleChildCount() override;
    // The dismount animation's name: "<seat>_dismount", or "<seat>_death" ("driver_death" for "driverb")
    // with a digit 1..count drawn from random when the class has death animations.
    static std::string DismountAnimationName(std::string_view seat, bool dead, int32_t deathAnimations,
                                             uint32_t random);
    // An angle stepped toward the target by the shortest way round, at most step units.
    static int32_t StepTurretAngle(int32_t current, int32_t target, int32_t step);
    // Whether the avatar may use what the owner's access allows: the owner, the empire or the squad.
    bool CanAccess(GameObject* avatar);
    // The cloak percentage at the distance: 0 at or beyond the range, 100 within the minimum.
    static int32_t RangeCloakPercentage(float distance, float range, float minimum);
    // Each frame, for a class that cloaks by range: the look the player's distance gives it (whole within the
    // minimum or while not deployed, else the cloak percentage), applied when it changes.
    void UpdateRangeCloakForPlayer();
    // Objects coming into range become the automatic turret's target; the target leaving range is dropped.
    int32_t ProximityNotify(int32_t event, int32_t guid, const SpherePackContext* context) override;
    void SetAutoTarget(uint16_t guid);
    // Zone markers: what a mount zone shows (the first effect: get in here; the second: not here; or
    // neither), whether the player is near enough and the vehicle fit to show them, the mount zones'
    // markers for the player, and the update every quarter second.
    enum MarkerChoice { kMarkerNone, kMarkerAllowed, kMarkerRefused };
    static MarkerChoice MountMarkerChoice(bool mountingAllowed, bool seatsReady, int32_t reason);
    bool ShowsMountMarkersTo(GameObject* player);
    void UpdateMountZoneMarkers(GameObject* player);
    void UpdateZoneMarkers(float seconds);

    // ---- The occupants' camera, turrets and look ----
    // The eye of an occupant: a driver's or gunner's seat's view point on its bone, a passenger's the
    // class's chase point, a cargo vehicle's occupant its carrier's chase point; shaken by a jolt unless the
    // camera flies free.
    void GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles) override;
    // The camera shake of a jolt while the player sits in the vehicle.
    bool GetRenderOffset(Vector3d& offset) override;
    // The world place and turn of a bone of mesh sequence 0 (its root when the mesh lacks the bone); the
    // generic position and angles, and false, without a mesh.
    bool GetBoneFrame(InternedName bone, Vector3d& position, EulerAngles16& angles);
    // Whether a weapon mount of a seat spins ("rotates"); the spinning bones of firing weapons kept within
    // one turn.
    bool HasRotatingMounts();
    void WrapRotatingBones();
    // Half opacity: the player's driving stops and the controls are held; the vehicle stands still.
    void SetHalfOpacity(bool on) override;
    // The definitions were reloaded: the sphere pack's radius and the automatic turret's tuning.
    void Refresh() override;
    // The class's automatic fire values copied into a running auto-targeting state; true when the class
    // gives the accuracy.
    bool RefreshAutoTargeting();
    // A weapon put on a mount hangs its meshes on the mount's attach bones.
    void AttachMountedWeapon(GameObject* weapon, int32_t slot);

    // ---- What the physics asks of a vehicle ----
    // The base flag 0x40000: the vehicle's own drive model runs the drive unless forced.
    bool HasDrivePhysics() override { return (GetFlags() & kFlagBehaviourStep) != 0; }
    int32_t GetVehicleKind() override;
    // The definitions carry no zone options: none.
    bool GetZoneOption() override { return false; }
    // A vehicle that wants water gathers the map's water into its collision zone (the first option), so that
    // its hull rests on the surface; one whose class floats at its drag depth rides that deep in it.
    bool GetZoneOptions(bool& first, bool& second) override;
    bool GetFloatingWaterOffset(float& offset) override;
    // The map's water grid's wet cells inside the box.
    void GetWaterPatches(const Vector3d& minimum, const Vector3d& maximum,
                         std::vector<WaterPatch>& patches) override;
    // The body that takes the drive forces.
    InternedName GetDrivePart() override { return InternedName("root"); }
    void SetDrivePower(float factor) override { m_drivePower = factor; }
    void SetDriveCommand(float command) override { m_targetThrottle = command; }
    bool HasThrottleInput() override { return (m_driveFlags & (kDriveForward | kDriveReverse)) != 0; }
    bool HasSteeringInput() override { return (m_driveFlags & (kDriveSteerLeft | kDriveSteerRight)) != 0; }
    // Before every kit step: the contact mark and the six force sums are cleared.
    void ClearStepContacts() override;
    // After every kit step: the terrain impacts.
    void PostPhysicsStep() override;
    // The friction and slip of a wheel's or a track's ground contact, for a "dirt" part: a vehicle driven
    // elsewhere grips hard, and one driven here slides along a wall it runs beside.
    bool GetSurfaceContact(InternedName cookie, const Vector3d& normal, float& primaryFriction,
                           float& secondaryFriction, float& primarySlip, float& secondarySlip) override;

    // Deploy states a deployable vehicle is sent to.
    static constexpr int32_t kDeployStateUndeploying = 1;
    static constexpr int32_t kDeployStateDeploying = 2;
    static constexpr int32_t kDeployStateUndeployed = 0;
    static constexpr int32_t kDeployStateDeployed = 3;
    // Sets the generic vehicle's deploy state; with both flags the HUD shows the deploying or undeploying
    // message. Deploying or deployed stops the vehicle and holds its controls; undeploying or undeployed
    // gives them back unless the damage holds them.
    virtual void SetDeployState(int32_t state, bool showMessage, bool local);

    // ---- The vehicle's own table (slots 96 to 138) ----
    // The side of the hit lights the damage effects there, then the bounce or head-on sound plays (the
    // player's own vehicle only, once settled).
    virtual void PlayImpactFeedback(const Vector3d& impulse, const Vector3d& at);
    // Adds the impulse to the other object's contact record, made (and the object observed) on first touch.
    virtual void OnObjectContact(GameObject* other, const Vector3d& impulse);
    // A deployed range-cloaked vehicle fades with the viewer's distance (null: no viewer position).
    virtual void UpdateRangeCloak(const Vector3d* viewer);
    // Turret targets from the occupants' looks, and the hand-over of an occupant a seat turned back.
    virtual void UpdateOccupantViews(float seconds);
    // The driver's commands: cruise steps, autorun, stealth, view-kick reset and the cargo exit.
    virtual void OnVehicleCommand(int32_t command);
    // Direct control values (flight and hover vehicles, behaviours): steering -1..1, the throttle -1..1
    // taken by the grief cap.
    virtual void SetSteerAndThrottle(float steer, float throttle, bool brake);
    // The cargo record of the occupant's slot in the generic vehicle's cargo bays, null when none: flight
    // vehicles with cargo bays answer it, other vehicles carry none.
    virtual CargoMountPoint* GetOccupantCargoRecord(ClientGameObject* /*occupant*/) { return nullptr; }
    // The vehicle's own "<seat>_mount" animation; finished marks the seated occupants to be hidden. True
    // when it started.
    virtual bool PlayMountAnimation(const char* seat, bool finished);
    // "<seat>_dismount", or the seat's death animation when the occupant or the vehicle died.
    virtual void PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished);
    // The drive step of a local driver: the drive model (unless the physics step runs it) and the cloaking
    // speeds.
    virtual void UpdateDrive(float seconds, bool forced);
    // The wheels of a vehicle the server moves: their motors follow its velocity.
    virtual void ApplyWheelDrive(float seconds);
    // The weapons' cone of fire recovers and every turret turns toward its target at its tracking speed.
    virtual void UpdateTurrets(float seconds);
    virtual void SetCruiseSpeed(float speed) { m_cruiseSpeed = speed; }
    // "cockpitview".
    virtual bool HasCockpitView();
    // The physics body of the vehicle ("root"), null until known.
    virtual PhysicsPart* GetBodyIndex() { return m_rootBody; }
    // The player asks to leave the vehicle in a hurry: a cargo bail, a refusal, a dismount or a bail.
    virtual bool RequestBail();
    // Whether a driven vehicle pushes this one now (the game controller sets the push timer).
    virtual bool IsBeingPushed() { return m_pushTimer > 0.0f; }
    // "wantswater".
    virtual bool WantsWater();
    // The underwater countdown from the fraction of the life span left.
    virtual void StartUnderwaterTimer(float fraction, bool countingDown);
    virtual void CreateFixedPhysics() {}
    virtual void ReleaseFixedPhysics();
    // After each physics step of the player's own vehicle: hard landings and crashes into the terrain.
    virtual void CheckTerrainImpacts(float seconds);
    // Zeroes the driving inputs: throttle, steering and the driver's key flags.
    virtual void StopDriving();
    virtual int32_t GetFixedModelCount() { return static_cast<int32_t>(m_fixedModels.size()); }
    std::vector<StaticModelRecord*>& GetFixedModels() { return m_fixedModels; }
    virtual PhysicsPart* GetRootBodyIndex() { return m_rootBody; }
    // While a vehicle let go in the air falls: once within 4.0 of the ground under it, it is set down on the
    // ground with the "vehicle_bail_impact_flash" effect, the flash is no longer pending, and its body is held
    // up against its weight for that step and stopped.
    virtual void PlayBailImpactFlash();
    // The ground a falling vehicle lands on: the terrain, or a higher surface its physics' ground query meets.
    float BailLandingHeight(const Vector3d& point);
    // The HUD's vehicle oxygen gauge for the player aboard: the time left under water counts down (or back
    // up at the recovery's pace); shown while between 1 % and 99 % of the life span; hidden when not showing.
    virtual void UpdateUnderwaterGauge(float seconds, float lifespan, float recovery, bool show);
    // The step by which the current throttle moves toward the target this step; never past the target.
    virtual float GetTorqueIncrement(float seconds);
    // The share of the current throttle that a slope leaves (1 on the level).
    virtual float GetInclineFactor(float seconds);
    // The share of the drive left in water at the vehicle's position.
    virtual float GetWaterFactor();
    // Mesh sequence 0, or null.
    virtual EngineHandle* GetMainMesh() { return GetMeshSequence(0); }
    virtual float GetCameraHeightOffset() { return 0.0f; }
    // Reports the contact record's impact (null: the terrain record) to the server, then the feedback.
    virtual void SendImpact(const ContactRecord* record);
    virtual float GetMaxForwardSpeed() { return GetTopSpeed(); }
    // Per physical wheel and side: the wake in shallow water, the spray of wet sides, the splash of a dive,
    // and the in-water state when every wheel is in the water.
    virtual void UpdateWheelEffects(float seconds);
    // The rear wheels' dirt, grass or snow by surface and speed; other emitters raise none.
    virtual void UpdateDirtEffects(float speed, const char* emitter);
    // The animation system of mesh sequence 0 (unless "noanims"), then fresh effect components on effect
    // package 0: the hardpoints with their running lights, the trunk marker indices and the damage effects.
    virtual void CreateEffects();
    // The bones of every weapon mount posed as its turret aims; the elevate bone at the elevation.
    virtual void UpdateWeaponMountBones();
    // Occupants of "hideavatar" seats are never drawn.
    virtual void HideSeatedOccupants();
    // The steering wheel's and the wheels' bones, the weapon mounts' bones, and the running lights and
    // exhaust by power, deploy state, brake, driver, health and speed.
    virtual void UpdateSteeringAndEffects(float seconds);
    // The steering input and the target throttle from the drive flags.
    virtual void UpdateThrottleFromKeys(float seconds);

    // ---- Driving ----
    // What an occupant's keys do: the driver's commands first, then fire mode, reload, camera and bail.
    void OnOccupantAction(int32_t action, ClientGameObject* occupant) override;
    // Every frame: the driver's held keys, then the seat's weapons.
    void OnOccupantInput(KeyMapManager& keys, ClientGameObject* occupant) override;
    // The drive flags and the brake from the held keys.
    void ProcessControls(KeyMapManager& keys) override;
    // The driver's mouse steers when the user's mouse steering is on and no steering key is held.
    void OnOccupantMouseLook(const MouseState& input, ClientGameObject* occupant) override;
    void OnMouseLook(const MouseState& input) override;
    // "Use Item" loads the vehicle onto the nearest flight vehicle that takes it.
    void OnActionPressed(int32_t action) override;
    // A pending cargo exit goes again.
    bool RetryPendingRequest() override;
    // Hidden while the player sits in a seat that hides the vehicle from the first-person view.
    void RefreshFirstPersonHiding();
    // The multiplier of every throttle: "grief_throttle_max" while the controller's equipment lock runs.
    float GetGriefCap();
    void SetThrottleScaled(float value);
    // The external holds of the throttle and steering: the server's override of the drive, which lets
    // passengers bail out of a hover vehicle.
    void SetBailControls(bool throttleHeld, float cruise, bool steeringHeld, float steer) override;
    void SetRefuelPoint(const Vector3d& silo) override
    {
        m_refuelPoint = silo;
        m_hasRefuelPoint = true;
    }
    // The silo the vehicle was last told it may refuel at; false before any.
    bool GetRefuelPoint(Vector3d& silo) const
    {
        silo = m_refuelPoint;
        return m_hasRefuelPoint;
    }

    // ---- The vehicle's part for the rest of the client ----
    VehicleRole* AsVehicle() override { return this; }
    int32_t GetSeatMountCount(ClientGameObject* occupant) override;
    ClientGameObject* GetSeatMountWeapon(ClientGameObject* occupant, int32_t mount, uint32_t& flags) override;
    // The turret's current angles and the server's aim of the weapon's mount; the mount's "updownusesy"
    // turns the turret by its second angle, and an elevating mount's pitch rides on the vehicle's.
    bool GetMountAim(ClientGameObject* weapon, WeaponMountAim& out) override;
    // The occupant list beside the name plate sits "passengerfloatyoffset" to the side.
    float GetNamePlateRadius() override { return GetPassengerFloatOffset(); }
    // Loads the vehicle onto the carrier when every test passes (else a HUD refusal).
    void MountAsCargo(ClientVehicle& carrier);

    // ---- The drive model and the behaviours ----
    // The player's driving takes the vehicle over, or gives it back to the server's states.
    void SetControlled(bool controlled) override;
    bool SwitchToNetworkBehavior() override;
    // The local behaviour takes the body over where the vehicle stands.
    bool SwitchToLocalBehavior() override;
    // True while the local behaviour drives the vehicle.
    bool IsLocallyControlled() override;
    // Each physics step of a locally driven vehicle: the drive model.
    void OnBehaviourUpdate(float seconds) override;
    void ReceiveNetworkState(GameMessage& message) override;
    // The base's update (the behaviour), then the throttle from the keys.
    using ClientGameObject::Update;
    void Update(float seconds) override;
    // The wheels' steering angles toward the steering input, at most the angle the speed allows.
    void StepSteering(float seconds);
    // The wheel motors from the throttle and the steering.
    void DriveModel(float seconds, bool forced);
    // Whether the physics instance is in the simulation (active, or its bodies enabled).
    static bool IsSimulated(Physics* physics);
    // Stores the velocity (the client object's and the generic one) and recomputes the forward speed.
    void SetVehicleVelocity(const Vector3d& velocity);
    // Warps the physics body to the generic pose, keeping its velocity.
    void PlaceBodyForDriving();
    // The unit vector the vehicle faces.
    Vector3d GetForwardAxis();
    int32_t GetSteeringAngle() const { return m_steeringAngle; }
    void SetSteeringAngle(int32_t angle) { m_steeringAngle = angle; }
    float GetThrottleRampTime() const { return m_throttleRampTime; }
    void SetForwardSpeed(float speed) { m_forwardSpeed = speed; }
    // The id the server and the driver agree the drive under; a new one from the server resets the drive.
    uint8_t GetAgreementId() const { return m_agreementId; }
    void SetAgreementId(uint8_t id) { m_agreementId = id; }
    // Controls held by someone else (a building path, the server).
    void SetControlsLimited(bool limited);

    // ---- Operations outside the table ----
    // The client seat the occupant sits in, or null.
    ClientVehicleSeat* GetOccupantSeatRecord(ClientGameObject* occupant);
    // The client record of the weapon mount point holding the object, or null.
    ClientSeatTurretRecord* GetMountPointRecord(GameObject* weapon);
    // "canfly", "fixed", "istreaded", "passengerfloatyoffset".
    bool CanFly();
    bool IsFixed();
    bool IsTreaded();
    float GetPassengerFloatOffset();
    // The occupant query: the answer flag while restricted, else true.
    bool OccupantQuery() const;
    // The occupant a seat is turning back for a delayed dismount (null: none). Once the seat has turned it,
    // OccupantTurnedBack hands the wait over: the occupant's pending request goes (RetryPendingRequest).
    // Both are kept by guid: an object deleted meanwhile is simply gone.
    void SetEnteringOccupant(ClientGameObject* occupant);
    ClientGameObject* GetEnteringOccupant();
    void OccupantTurnedBack();
    // The object the vehicle holds on its scoop (null: none); nobody dismounts while it holds one.
    GameObject* GetRotatedChild();
    void SetRotatedChild(GameObject* child);
    // A cargo vehicle's occupant asks to drive out of its carrier: the cargo dismount request.
    void RequestCargoExit(ClientGameObject& occupant);
    // Whether the generic object's controller is an avatar whose equipment lock still runs.
    bool IsControllerGriefLimited();
    // Drive flags set or cleared for a vehicle whose behaviour is not locally controlled (the network
    // behaviour copies the server's keys this way).
    void SetDriveFlags(uint32_t mask);
    void ClearDriveFlags(uint32_t mask);
    uint32_t GetVehicleStateFlags() const { return m_stateFlags; }
    bool HasStateFlag(uint32_t flag) const { return (m_stateFlags & flag) != 0; }
    bool HasDriveFlag(uint32_t flag) const { return (m_driveFlags & flag) != 0; }
    // The drive flags of the driver's keys, kept whatever the behaviour (the local driving).
    void SetOwnDriveFlags(uint32_t mask, bool on);
    void SetCurrentThrottle(float value) { m_currentThrottle = value; }
    void SetTargetThrottle(float value) { m_targetThrottle = value; }
    void SetStateFlag(uint32_t flag, bool on);
    // An integer stepped toward a target without passing it.
    static int32_t StepToward(int32_t value, int32_t target, int32_t step);

    // What the effect code reads.
    EffectHardpointSet* GetHardpoints() const { return m_hardpoints.get(); }
    DamageEffectSet* GetDamageEffects() const { return m_damageEffects.get(); }
    EngineHandle* GetAnimationSystem() const { return m_animationSystem; }
    const std::vector<std::unique_ptr<ClientWheel>>& GetWheels() const { return m_wheels; }
    int32_t GetSteeringWheelBone() const { return m_steeringWheelBone; }
    int32_t GetMarkerEffectIndex(int32_t which) const { return m_markerEffects[which == 0 ? 0 : 1]; }
    float GetTargetThrottle() const { return m_targetThrottle; }
    float GetCurrentThrottle() const { return m_currentThrottle; }
    float GetCruiseSpeed() const { return m_cruiseSpeed; }
    float GetUnderwaterTimeLeft() const { return m_underwaterTimeLeft; }
    float GetTransportEffectCooldown() const { return m_transportCooldown; }
    float GetPushTimer() const { return m_pushTimer; }
    void SetPushTimer(float seconds) { m_pushTimer = seconds; }
    float GetDrivePower() const { return m_drivePower; }

    // The deploy rig of a vehicle whose class names a "deploybonename": the bones of its three joints and
    // terminal, its spawn doors, their limits and rates, and the two child-mesh rotators.
    struct DeployRig {
        std::array<int32_t, 3> jointBones{-1, -1, -1};
        int32_t terminalBone = -1;
        std::array<ClientVehicleDeployPart, 3> joints{};
        float terminalMaxDistance = 0.0f;
        float terminalRate = 0.0f;
        std::array<int32_t, 4> doorBones{-1, -1, -1, -1};
        int32_t doorMaxAngle = 0;
        float doorRate = 0.0f;
        struct Rotator {
            EngineHandle* mesh = nullptr;
            int32_t bone = -1;
            int32_t angle = 0;
            int32_t maxAngle = 0;
            float rate = 0.0f;
        };
        std::array<Rotator, 2> rotators{};
        // The current values: each joint's three angles, the terminal's distance, the doors' angle.
        std::array<std::array<int32_t, 3>, 3> jointAngles{};
        float terminalDistance = 0.0f;
        int32_t doorAngle = 0;
    };
    // Null for a class without a "deploybonename".
    DeployRig* GetDeployRig() const { return m_deployRig.get(); }

    // ---- The ground under the vehicle, the cargo and equipment markers, the wheels' spray and look ----
    // The surface class of a terrain surface's name: grass, snow or ice ("arctic_dirt" too), else ground.
    static int32_t TerrainSurfaceKind(std::string_view name);
    // The terrain surface's name at the point ("null" where the map has none).
    static InternedName TerrainSurfaceNameAt(const Vector3d& point);
    // Looks straight down from just above the vehicle (a short ray, then a longer one) and classifies the
    // material met by its surface type: terrain by the terrain surface there, man-made (a forbidden one is
    // reported), trees as ground, water; none when nothing is met.
    int32_t ProbeSurfaceBelow();
    // The player's own vehicle looks at what it stands on every half second, moving or not.
    void UpdateSurfaceCheck(float seconds);
    // Cargo markers show the player driving another vehicle where it may load onto this one; equipment
    // markers show a soldier on foot where he may attach equipment. Each decides one zone's choice.
    bool ShowsCargoMarkersTo(GameObject* player);
    static MarkerChoice CargoMarkerChoice(bool occupied, bool accepted, bool hasOwner, int32_t access,
                                          bool squadShared);
    void UpdateCargoZoneMarkers(GameObject* player);
    bool ShowsEquipmentMarkersTo(GameObject* player);
    void UpdateEquipmentZoneMarkers(GameObject* player);
    // A shown marker effect of the first effect package put on the ground under the zone's place (its
    // location turned with the vehicle), 0.05 above it, facing the zone's z orientation plus the yaw.
    void PlaceMarkerEffect(int32_t effectIndex, const Vector3d& location, int32_t zOrientation);
    // The ground under a point for the markers: the physics' ground query with physics, the stored ground
    // height inside a building, else the terrain's height.
    float MarkerGroundHeight(const Vector3d& point);
    // The harvester's silo and warpgate tests: the nearest silo (of the vehicle's empire when that is
    // strictly nearer) when the vehicle stands within its use radius on its +x side; a warpgate nearer than
    // its radius.
    bool FindNearestSilo(uint16_t& guid);
    bool IsNearWarpgate();
    // The trunk's entry or no-entry marker for the player by the trunk access test (null: both hidden).
    void SwitchTrunkMarker(GameObject* player);
    // A vehicle without active physics rests on the terrain: the ground height under its first mount zone
    // and the ground's pitch and roll there.
    void FitToGround();
    // Each frame: the ground look, the wheels' spray, the steering look and the underwater gauge.
    void UpdateGroundEffects(float seconds);
    float GetGroundHeightValue() const { return m_groundHeight; }
    const EulerAngles16& GetGroundAngles() const { return m_groundAngles; }

    // ---- Seat animations and mounted weapons ----
    // A turret that turns its gunner holds the gunner's turning pose at the turret's yaw (for an
    // independent turret its yaw from the vehicle's).
    void PoseTurningOccupant(const WeaponMountPoint& mount, const ClientSeatTurretRecord& turret,
                             int32_t vehicleYaw);
    // A mounted weapon's mesh sits back by the vehicle's root bone's rest offset, so that the weapon's own
    // root meets the attach bone.
    void PlaceMountedWeaponMesh(GameObject* weapon);
    // A soldier taking or leaving a seat: the seat's turrets that carry their weapon with the vehicle turn
    // it with the vehicle (or back to zero), and the player's own seat weapon forgets its "null" target.
    void TurnSeatWeaponsWithVehicle(GameObject* occupant, VehicleSeat* seat, bool entering);
    // ---- end of seat animations and mounted weapons ----

    // ---- Driving itself out of a building ----
    // The player took the driver's seat inside a building: the nearest exit path (its first point within 30
    // units) is started and the drive out waits for the mount to be over.
    void StartExitPath();
    // The player's soldier has finished mounting the driver's seat: the drive out may start.
    void OnDriverMountFinished();
    // The drive model's part: the player's own vehicle steps along its path; another's is held in the
    // simulation while it has one; the path's end gives the hold back.
    void UpdateAutoDrive(float seconds);
    // One step along the exit path: throttle and steering toward the next point, the vehicle put at the end
    // after 25 s on the last segment, and the controls given back (and the state sent) at the end.
    void AutoDriveStep(float seconds);
    // The most throttle a path of the curvature (|turn| / look-ahead) allows.
    static float AutoDriveThrottleLimit(float curvature);
    float GetAutoDriveTime() const { return m_autoDriveTime; }
    bool IsAutoDriving() const { return m_autoDriveRunning; }

    // ---- The driver's joystick ----
    // The driver's stick steers: the current stick's x axis (already scaled by the stick's sensitivity in the
    // joystick layer) gives the steering input, right steering right; nothing while the controls are held or
    // a steering key is down; sticks past the third steer nothing.
    void OnOccupantMoveInput(Joystick& joystick, ClientGameObject* occupant) override;
    void OnMoveInput(Joystick& joystick) override;

private:
    // The two physics model sets: the driving one and the deployed (fixed) one.
    struct PhysicsModelSet {
        std::array<int32_t, 3> words{};
        std::vector<EngineHandle*> models;
    };

    // The event reactions by id.
    void OnVehicleChildAdded(GameObject* child, int32_t slot);
    void OnVehicleChildRemoved(GameObject* child, int32_t slot);
    void OnVehicleHealthChanged(float oldHealth);
    void OnPowerStateChanged(int32_t newState);
    void OnDeployStateChanged(int32_t newState, int32_t oldState);
    void OnVehicleParentChanged(GameObject* oldParent, GameObject* newParent);
    void OnVehicleStateReceived();
    void OnObservedObjectGone(GameObject* object, bool deleted);
    // The server drives the vehicle: power lost, the network behaviour, the controls held.
    void HandToServer();
    void Observe(GameObject* object, int32_t eventId, bool on);
    void ObserveAll(int32_t eventId, bool on);
    // Looks the key up and prints it to the chat with "%1" and "%2" filled.
    static void PrintLocalized(const char* key, const char16_t* first, const char16_t* second);
    void PlaySoundOnce(const char* name, float range, float volume);
    void MakeDeployRig();
    // Whether the vehicle has a deploy rig and is not in deploy state 0; shows the refusal when so.
    bool RefusesToMove();
    // The driver's steering input stored on the generic vehicle, the old one kept as the previous; the ramp
    // time restarts when the sign changes or the input is about 0.
    void SetSteeringInput(float steer);
    // Deletes both effect sets (the hardpoints' effects stopped first).
    void ReleaseEffectSets();
    void DeleteWheels();
    // Every wheel takes what the physics instance knows of it.
    void BindWheels();
    // The contact record's other object is no longer observed, and the record goes.
    void DropContact(std::unique_ptr<ContactRecord>& record);
    // The wheel list of the wreck while destroyed (when there is one), else the class's.
    const ClientVehicleProperties* WheelSource();

    // Fields in the order the vehicle keeps them.
    std::vector<std::unique_ptr<ClientWheel>> m_wheels;
    EngineHandle* m_animationSystem = nullptr;
    uint32_t m_driveFlags = 0;
    uint32_t m_stateFlags = 0;
    float m_currentThrottle = 0.0f;
    float m_targetThrottle = 0.0f;
    int32_t m_steeringWheelBone = 0;
    int32_t m_steeringAngle = 0;
    float m_forwardSpeed = 0.0f;
    float m_cruiseSpeed = 0.0f;
    PhysicsPart* m_rootBody = nullptr;
    std::unique_ptr<EffectHardpointSet> m_hardpoints;
    std::unique_ptr<DamageEffectSet> m_damageEffects;
    std::unique_ptr<DeployRig> m_deployRig;
    std::array<int32_t, 2> m_markerEffects{-1, -1};
    EulerAngles16 m_groundAngles;
    float m_transportCooldown = -1.0f;
    Vector3d m_transportPosition;
    EulerAngles16 m_transportAngles;
    InternedName m_transportEffect{""};
    PhysicsModelSet m_normalModels;
    PhysicsModelSet m_deployedModels;
    ContactRecord m_terrainImpact;
    std::vector<std::unique_ptr<ContactRecord>> m_contacts;
    CollisionDamageTables m_collisionTables;
    float m_pushTimer = -1.0f;
    uint16_t m_enteringOccupantGuid = 0;
    uint16_t m_rotatedChildGuid = 0;
    InternedName m_spareName{"null"};
    EffectHandle m_forceFieldDamageEffect;
    float m_forceFieldDamageTime = 0.0f;
    const ClientVehicleProperties* m_definition = nullptr;
    const ClientVehicleProperties* m_wreckDefinition = nullptr;
    float m_underwaterTimeLeft = 1.0f;
    std::vector<StaticModelRecord*> m_fixedModels;
    Vector3d m_terrainImpulse;
    Vector3d m_objectImpulse;
    // The per-step force sums that the physics has zeroed before each kit step.
    Vector3d m_stepForceA;
    Vector3d m_stepForceB;
    float m_drivePower = 0.0f;
    float m_throttleRampTime = 0.0f;
    float m_inclinePenaltyTime = 0.0f;
    uint8_t m_agreementId = 0;
    // The event side: the health level, the time since a driver sat down, the terrain timer, the carrier
    // this vehicle just left, and whether the rig must snap to its deployed pose.
    int32_t m_damageLevel = 0;
    float m_driverTime = 0.0f;
    float m_terrainTimer = 0.0f;
    uint16_t m_formerCarrierGuid = 0;
    bool m_rigSnapPending = false;
    uint32_t m_lastContactMaterial = 0;
    float m_bounceCooldown = 0.0f;
    int32_t m_lastImpactSide = -1;
    std::string m_lastBounceSound;
    float m_markerTimer = 0.0f;
    std::unique_ptr<EngineSoundSet> m_engineSounds;
    // What the vehicle stands on: the probe's timer, its last class and whether the material was forbidden;
    // the ground height a placed vehicle rests at.
    float m_surfaceRayTimer = 0.0f;
    int32_t m_surfaceKind = kSurfaceNone;
    bool m_surfaceForbidden = false;
    float m_groundHeight = 0.0f;
    bool m_fittedToGround = false;
    float m_splashTimer = 0.0f;
    // The drive out of a building: its time and whether it ran at the last drive step.
    float m_autoDriveTime = 0.0f;
    bool m_autoDriveRunning = false;
    // The steering input came from the steering keys at the last frame (released, it returns to 0; mouse and
    // stick steering are left where they are otherwise).
    bool m_keySteering = false;
    // The range cloak's look last applied: kRangeCloakWhole, or the cloak percentage.
    static constexpr int32_t kRangeCloakWhole = -1;
    int32_t m_rangeCloakLook = kRangeCloakWhole;
    Vector3d m_refuelPoint;
    bool m_hasRefuelPoint = false;
};
