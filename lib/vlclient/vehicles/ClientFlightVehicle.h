// The client side of a flight vehicle: what the player sees and does with an aircraft, a drop pod or the
// orbital shuttle.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CargoMountZone;
class ClientCargoMountPointProperties;
class ClientFlightVehicleProperties;
struct SoundRecord;
class FlightVehicle;
class AnimationListener;
class LaunchEffectSequencer;
struct RenderContext;

// Made for every class of the flight-vehicle type. It keeps the vehicle's seats, sounds, effects, cameras
// and controls and flies on the vehicle's physics instance instead of driving on wheels. The flight state
// itself is the generic FlightVehicle's; every change goes through SetFlightState so that event 120 fires.
class ClientFlightVehicle : public ClientVehicle {
public:
    // Flight states (the generic vehicle's state word).
    static constexpr int32_t kStateGrounded = 0;
    static constexpr int32_t kStateLanding = 4;
    static constexpr int32_t kStateFlyingAlt1 = 5;
    static constexpr int32_t kStateFlyingAlt2 = 6;
    static constexpr int32_t kStateFlying = 7;
    static constexpr int32_t kStateCrashing = 8;
    static constexpr int32_t kStateDropPodFalling = 9;
    static constexpr int32_t kStateShuttleWarmUp = 11;
    static constexpr int32_t kStateShuttleLaunch = 12;
    static constexpr int32_t kStateShuttleReturn = 13;
    static constexpr int32_t kStateFlyingOther = 14;
    static constexpr int32_t kStateShuttleHidden = 15;
    // Flying: 5, 6, 7, 11, 12, 13 or 14.
    static bool IsFlyingState(int32_t state) { return (state > 4 && state < 8) || (state > 10 && state <= 14); }

    // The drive-word bits of the flight keys. 0x20 and 0x40 pick flight states 6 and 5; no flight code sets
    // them.
    static constexpr uint32_t kDriveStateSelect5 = 0x20;
    static constexpr uint32_t kDriveStateSelect6 = 0x40;
    static constexpr uint32_t kDriveStrafeLeft = 0x100000;
    static constexpr uint32_t kDriveStrafeRight = 0x200000;
    static constexpr uint32_t kDriveFlightElevate = 0x400000;
    static constexpr uint32_t kDriveFlightLower = 0x800000;
    static constexpr uint32_t kDriveFlightAfterburners = 0x1000000;
    // The driver's flight inputs that go when the driver leaves.
    static constexpr uint32_t kDriveFlightInputs =
        kDriveStrafeLeft | kDriveStrafeRight | kDriveFlightElevate | kDriveFlightLower;
    bool IsStrafeLeftHeld() const { return HasDriveFlag(kDriveStrafeLeft); }
    bool IsStrafeRightHeld() const { return HasDriveFlag(kDriveStrafeRight); }
    bool IsFlightElevateHeld() const { return HasDriveFlag(kDriveFlightElevate); }
    bool IsFlightLowerHeld() const { return HasDriveFlag(kDriveFlightLower); }
    bool IsFlightAfterburnersHeld() const { return HasDriveFlag(kDriveFlightAfterburners); }

    // The flight flags, one word of independent marks. Each has a named reader and setter below.
    enum FlightFlag : uint32_t {
        kFlightTakeOffRequested = 0x1,
        kFlightStrafing = 0x2,
        kFlightExhaustShown = 0x4,
        kFlightAfterburnerFitted = 0x8,
        kFlightAfterburnerHasLoop = 0x10,
        kFlightAfterburnerReady = 0x20,
        kFlightAfterburnerFiring = 0x40,
        kFlightAfterburnerLoopActive = 0x80,
        kFlightSkidsLowering = 0x100,
        kFlightSkidsDown = 0x200,
        kFlightBodyContact = 0x400,
        kFlightShuttleLiftingOff = 0x800,
        kFlightShuttleLanding = 0x1000,
        kFlightOverWater = 0x2000,
        kFlightShuttleYonControl = 0x4000,
        kFlightPlayerAboard = 0x8000,
        kFlightAboveCeiling = 0x10000,
        kFlightDisabledByWater = 0x20000,
        kFlightLandingSoundPending = 0x40000,
        kFlightLiftOffSoundPending = 0x80000,
        kFlightCeilingDamping = 0x100000,
        kFlightVerticalThrustLocked = 0x200000,
        kFlightShuttleYonOverride = 0x400000,
        kFlightContactFree = 0x800000,
        kFlightStasisTimer = 0x1000000,
        kFlightCarryingVehicle = 0x2000000,
        kFlightGriefNotice = 0x4000000,
        kFlightFreeFallWobble = 0x8000000,
    };
#define VL_FLIGHT_FLAG_ACCESSORS(Name, bit)                                                                  \
    bool Is##Name() const { return (m_flightFlags & (bit)) != 0; }                                         \
    void Set##Name(bool on) { m_flightFlags = on ? (m_flightFlags | (bit)) : (m_flightFlags & ~(bit)); }
    VL_FLIGHT_FLAG_ACCESSORS(TakeOffRequested, kFlightTakeOffRequested)
    VL_FLIGHT_FLAG_ACCESSORS(Strafing, kFlightStrafing)
    VL_FLIGHT_FLAG_ACCESSORS(ExhaustShown, kFlightExhaustShown)
    VL_FLIGHT_FLAG_ACCESSORS(AfterburnerFitted, kFlightAfterburnerFitted)
    VL_FLIGHT_FLAG_ACCESSORS(AfterburnerHasLoop, kFlightAfterburnerHasLoop)
    VL_FLIGHT_FLAG_ACCESSORS(AfterburnerReady, kFlightAfterburnerReady)
    VL_FLIGHT_FLAG_ACCESSORS(AfterburnerFiring, kFlightAfterburnerFiring)
    VL_FLIGHT_FLAG_ACCESSORS(AfterburnerLoopActive, kFlightAfterburnerLoopActive)
    VL_FLIGHT_FLAG_ACCESSORS(SkidsLowering, kFlightSkidsLowering)
    VL_FLIGHT_FLAG_ACCESSORS(SkidsDown, kFlightSkidsDown)
    VL_FLIGHT_FLAG_ACCESSORS(BodyContact, kFlightBodyContact)
    VL_FLIGHT_FLAG_ACCESSORS(ShuttleLiftingOff, kFlightShuttleLiftingOff)
    VL_FLIGHT_FLAG_ACCESSORS(ShuttleLanding, kFlightShuttleLanding)
    VL_FLIGHT_FLAG_ACCESSORS(OverWater, kFlightOverWater)
    VL_FLIGHT_FLAG_ACCESSORS(ShuttleYonControl, kFlightShuttleYonControl)
    VL_FLIGHT_FLAG_ACCESSORS(PlayerAboard, kFlightPlayerAboard)
    VL_FLIGHT_FLAG_ACCESSORS(AboveCeiling, kFlightAboveCeiling)
    VL_FLIGHT_FLAG_ACCESSORS(DisabledByWater, kFlightDisabledByWater)
    VL_FLIGHT_FLAG_ACCESSORS(LandingSoundPending, kFlightLandingSoundPending)
    VL_FLIGHT_FLAG_ACCESSORS(LiftOffSoundPending, kFlightLiftOffSoundPending)
    VL_FLIGHT_FLAG_ACCESSORS(CeilingDamping, kFlightCeilingDamping)
    VL_FLIGHT_FLAG_ACCESSORS(VerticalThrustLocked, kFlightVerticalThrustLocked)
    VL_FLIGHT_FLAG_ACCESSORS(ShuttleYonOverride, kFlightShuttleYonOverride)
    VL_FLIGHT_FLAG_ACCESSORS(ContactFree, kFlightContactFree)
    VL_FLIGHT_FLAG_ACCESSORS(StasisTimer, kFlightStasisTimer)
    VL_FLIGHT_FLAG_ACCESSORS(CarryingVehicle, kFlightCarryingVehicle)
    VL_FLIGHT_FLAG_ACCESSORS(GriefNotice, kFlightGriefNotice)
    VL_FLIGHT_FLAG_ACCESSORS(FreeFallWobble, kFlightFreeFallWobble)
#undef VL_FLIGHT_FLAG_ACCESSORS
    uint32_t GetFlightFlags() const { return m_flightFlags; }

    // The history length of the momentum turn and of the vertical force.
    static constexpr size_t kHistoryLength = 30;
    // Kilometres per hour to metres per second.
    static constexpr float kKmhToMs = 0.27778f;
    // The hardpoint groups the flight vehicle starts itself.
    static constexpr uint32_t kGroupIdle = 0x8000;
    static constexpr uint32_t kGroupWarmup = 0x10000;

    // The engine pose: the angles of the left and right engine bones, and a spare word.
    struct EnginePose {
        std::array<int32_t, 3> left{};
        std::array<int32_t, 3> right{};
        int32_t spare = 0;
    };
    // The afterburner's state: the thrust, its build-up and turbulence times, the capacitor's seconds of
    // firing left, the time since release and the thrust at release.
    struct AfterburnerState {
        float force = 0.0f;
        float buildUpTime = 0.0f;
        float turbulenceTime = 0.0f;
        float capacitor = 0.0f;
        float rechargeDelayTimer = 0.0f;
        float forceAtRelease = 0.0f;
    };
    // What the drop pod keeps of its own; made per class, filled by its code.
    struct DropPodRecord; // ClientFlightVehicleDropPod.h
    // The orbital shuttle's camera and timing (seconds, world units): the two animations' lengths, the
    // lift-off and landing times, the passenger's hold height and time before stasis with its timer, the
    // held camera point, the place the shuttle was parked at, and whether the passenger camera advanced the
    // animations in this frame.
    struct ShuttleCameraRecord {
        float liftOffAnimation = 10.0f;
        float landingAnimation = 10.0f;
        float liftOffTime = 10.0f;
        float landingTime = 10.0f;
        float holdHeight = 300.0f;
        float stasisTime = 1.0f;
        float stasisTimer = 0.0f;
        Vector3d heldPoint;
        Vector3d parkedPosition;
        bool steppedThisFrame = false;
        // The seconds since the last sound update.
        float soundSeconds = 0.0f;
        // The animation system the shuttle made itself when the vehicle had none; released with the record.
        EngineHandle* ownAnimationSystem = nullptr;
        ShuttleCameraRecord() = default;
        ShuttleCameraRecord(const ShuttleCameraRecord&) = delete;
        ShuttleCameraRecord& operator=(const ShuttleCameraRecord&) = delete;
        ~ShuttleCameraRecord();
    };

    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // Every field at its default; the vertical-force arrays for a class that can elevate; the drop pod's and
    // the shuttle's records by kind; the capacitor full.
    ClientFlightVehicle(GameObject* generic, ClientGameObjectProperties* record);
    // Ends the observations, stops the afterburner loop and releases the records.
    ~ClientFlightVehicle() override;

    // The generic flight vehicle (null when the generic object is none) and the class's flight definition
    // (null when the class has none).
    FlightVehicle* GetFlightVehicle();
    const ClientFlightVehicleProperties* GetFlightDefinition() const { return m_flightDefinition; }
    // The generic vehicle's kind (3 drop pod, 4 dropship, 5 light gunship, 10 mosquito, 11 orbital shuttle).
    int32_t GetTypeIndex();
    // The flight state, 0 without a generic flight vehicle.
    int32_t GetCurrentFlightState();
    // "maxspeed" in metres per second (vmax).
    float GetVmax();

    // ---- The base's operations the flight vehicle answers ----
    bool Initialize() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    using ClientVehicle::Update;
    void Update(float seconds) override;
    // The client object's physics, not made while the generic object is destroyed with its wreck hidden.
    void CreatePhysics() override;
    // True unless the vehicle is the orbital shuttle.
    bool HasPhysics() override;
    bool KeepsSpherePackInParent() override;
    void StopCloaking() override;
    void SetHalfOpacity(bool on) override;
    void UpdateLoopingSounds() override;
    void ApplyWheelDrive(float seconds) override;
    void SetCruiseSpeed(float speed) override;
    void UpdateSteeringAndEffects(float seconds) override;
    // The physics asks for the flight state of the vehicle.
    int32_t GetFlightState() override { return GetCurrentFlightState(); }
    // The HUD's gauges.
    bool HasAfterburner() override { return IsAfterburnerFitted(); }
    float GetAfterburnerFraction() override;
    float GetFlightTopSpeed() override;
    float GetFlightMaxHeight() override;

    // ---- Flight controls and the flight model ----
    void StepMotion(const MotionStep& step) override;
    void ProcessControls(KeyMapManager& keys) override;
    void OnMouseLook(const MouseState& input) override;
    void OnMoveInput(Joystick& joystick) override;
    void OnBehaviourUpdate(float seconds) override;
    float GetTopSpeed() override;
    void OnVehicleCommand(int32_t command) override;
    void UpdateDrive(float seconds, bool forced) override;
    void StopDriving() override;
    float GetMaxForwardSpeed() override;
    void UpdateThrottleFromKeys(float seconds) override;

    // ---- Take-off, landing and the ground ----
    bool StartPathTravel(const Vector3d& point, int32_t kind) override;
    void OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity, const Vector3d& scale,
                   const Vector3d& point, uint32_t material) override;
    void ProcessContacts(int count, int step) override;
    void PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished) override;
    bool RequestBail() override;
    bool WantsWater() override;
    void CheckTerrainImpacts(float seconds) override;
    void SendImpact(const ContactRecord* record) override;
    // A part of the vehicle touched something: a skid may start a landing, another part marks body contact.
    bool OnSkidContact(bool isSkid, const Vector3d& point) override;
    // The water surface is at the height under the vehicle.
    virtual void EnterWater(float waterHeight);
    // Whether the vehicle may land at the point; onPad tells whether the place is a landing pad.
    virtual bool CanLandAt(const Vector3d& position, bool& onPad);

    // ---- New operations ----
    // Forwards the state to the generic flight vehicle, which fires event 120 on a change.
    virtual void SetFlightState(int32_t state);

    // ---- The orbital shuttle ----
    // Its lift-off (event 146) and landing (event 147) animations, the animation step of the shuttle (and,
    // with the player aboard, of the pad it hangs on), the lift-off and landing sounds (with the time
    // gathered since the last sound update), and the end of animation 0 or 1.
    void StartShuttleLiftOff();
    void StartShuttleLanding();
    void ShuttleAnimationStep(float seconds);
    void UpdateShuttleSounds();
    void OnShuttleAnimationEnded(int32_t index);
    void Render(const RenderContext& context) override;
    // The passenger's view of the shuttle: it also advances the shuttle and its pad once a frame, and holds
    // the camera above the hold height until the passenger is dismounted for stasis.
    void ShuttlePassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles);
    void GetCenterPoint(Vector3d& position) override;
    float GetShuttleClock() const { return m_shuttleClock; }
    float GetShuttleFadeStart() const { return m_shuttleFadeStart; }
    float GetLiftOffSoundDelay() const { return m_liftOffSoundDelay; }
    float GetLandingSoundDelay() const { return m_landingSoundDelay; }
    int32_t GetShuttleCompletion() const { return m_shuttleCompletion; }
    LaunchEffectSequencer* GetLaunchEffects() const { return m_launchEffects.get(); }

    // In offline mode, launches the drop pod the player sits in toward the game controller's drop target.
    virtual void LaunchDropPod();

    // ---- The drop pod (ClientFlightVehicleDropPod.cpp) ----
    // The server's launch: the pod falls from the position along the direction (normalised; zero stays
    // zero) while the camera watches from the camera point. False, logged, for a non-finite value or a
    // vehicle without the drop-pod record.
    bool SetDropPodLaunch(const Vector3d& direction, const Vector3d& position, const Vector3d& cameraPoint,
                          const EulerAngles16& cameraAngles, const EulerAngles16& launchAngles);
    void StartFreeFall(const Vector3d& direction, const Vector3d& position, const Vector3d& cameraPoint,
                       const Vector3d& cameraAngles, const Vector3d& launchAngles) override;
    // The free fall's part of the forced flight step: the angles and the wanted velocity in and out; held
    // tells the flight step to pin the body where it is. Answers the lift.
    float DropPodStep(const Vector3d& position, EulerAngles16& angles, Vector3d& wanted, bool& held, float dt);
    // The effects and sounds of a pod the server moves, every frame.
    void RemoteDropPodStep();
    // The re-entry, retro and landing sounds at the position.
    void DropPodSounds(const Vector3d& position);
    // The spray kind's surface below the pod: 1 grass (also: nothing or no terrain met), 6 snow, 0 dirt.
    int32_t DropSurfaceKind();
    // The first contact of a falling pod: grounded, its state sent, the auto-dismount timer set.
    void DropPodTouchdown();
    // The frame's part: the release mark, the frame time and the auto-dismount.
    void UpdateDropPod(float seconds);
    // The cinematic camera of the pod's occupant; false where the pod sets nothing of its own.
    bool GetDropPodEyePoint(Vector3d& position, EulerAngles16& angles);
    // The pod occupant's view: the cinematic camera while falling, raised above the seat once grounded.
    void DropPodPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles);
    // The drop pod's and the shuttle's own passenger views, else the vehicle's.
    void GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles) override;
    void UpdateOccupantViews(float seconds) override;
    bool HasCockpitView() override;
    DropPodRecord* GetDropPod() { return m_dropPod.get(); }

    // ---- What the flight code reads and writes ----
    float GetFlightSpeed() const { return m_flightSpeed; }
    void SetFlightSpeed(float speed) { m_flightSpeed = speed; }
    AfterburnerState& GetAfterburner() { return m_afterburner; }
    const AfterburnerState& GetAfterburner() const { return m_afterburner; }
    bool HasVerticalForceArrays() const { return m_verticalForceHistory != nullptr; }
    const DropPodRecord* GetDropPodRecord() const { return m_dropPod.get(); }
    const ShuttleCameraRecord* GetShuttleCameraRecord() const { return m_shuttleCamera.get(); }
    bool IsObservingShuttleEvents() const { return m_observingShuttleEvents; }
    float GetCeilingFactor() const { return m_ceilingFactor; }
    uint32_t GetAfterburnerFadeIn() const { return m_afterburnerFadeIn; }
    uint32_t GetAfterburnerFadeOut() const { return m_afterburnerFadeOut; }
    uint32_t GetAfterburnerCooldown() const { return m_afterburnerCooldown; }
    uint32_t GetAfterburnerLoopVoice() const { return m_afterburnerLoopVoice; }

    // ---- Afterburner, grief rule and flight effects ----
    // One afterburner step inside the forced flight step: the thrust and the turbulence to add.
    void StepAfterburner(float seconds, Vector3d& thrust, Vector3d& turbulence);
    // The recharge of a vehicle whose afterburner does not fire: the thrust dies over the recharge delay,
    // then the capacitor fills.
    void RechargeAfterburner(float seconds);
    // The loop sound's fades, every frame while the loop is active.
    void StepAfterburnerLoop(float seconds);
    // Clears loop active, stops the loop voice and zeroes both fade times.
    void StopAfterburnerLoop();
    // The hardpoint kinds by power, driver, state and speed.
    void UpdateFlightEffects();
    // Over water, the water entry and the water spray and wake at the tail.
    void UpdateWaterEffects();

    // ---- Cargo bays and carried vehicles ----
    // The game controller's cargo handling: a vehicle being loaded, one being unloaded, every bay let go.
    void AttachCargo(GameObject* vehicle) override;
    void DetachCargo(GameObject* vehicle) override;
    void ResetCargoMounts() override;
    // The cargo record of the bay the occupant rides in, null when it rides in none.
    CargoMountPoint* GetOccupantCargoRecord(ClientGameObject* occupant) override;
    // Appends "<name> <bay number>" for every cargo bay of the carrier, in bay order.
    void ListCargoSeats(std::vector<std::string>& seats);
    // Also while a vehicle is being loaded or unloaded.
    bool IsBeingPushed() override;
    // The carrier's "<physics>_fixed" models, made afresh at its pose.
    void CreateFixedPhysics() override;
    // At most one of the two is set: setting one clears the other. Null lets go.
    virtual void SetLoadingVehicle(ClientGameObject* vehicle);
    virtual void SetUnloadingVehicle(ClientGameObject* vehicle);
    // Every bay forgets its vehicle and empties; both vehicles are let go.
    virtual void ReleaseAllCargo();
    ClientGameObject* GetLoadingVehicle() const { return m_loadingVehicle; }
    // The physics' two cargo vehicles: the one being loaded (slot 0) and the one being unloaded (slot 1).
    PhysicsOwner* GetCargoVehicle(int slot) override;
    ClientGameObject* GetUnloadingVehicle() const { return m_unloadingVehicle; }
    // Each frame: the fixed models follow the carrier, then the bays' state machine, doors and sounds.
    void UpdateCargo(float seconds);
    void UpdateCargoBays(float seconds);
    // While flying, every carried vehicle rides at its bay's offset and faces as the carrier does.
    void PlaceCargo();
    // The door bones turned to the bays' door values.
    void UpdateCargoDoorBones();
    // Whether this carrier's cargo zone takes the vehicle: its own zone, whose class list names the cargo's.
    bool AcceptsCargo(const CargoMountZone& zone, const GameObject& cargo);

protected:
    // Fields in the order the flight vehicle keeps them.
    uint32_t m_flightFlags = 0;
    float m_flightSpeed = 0.0f;
    Vector3d m_trackingForce;
    float m_speedError = 0.0f;
    float m_previousSpeedError = 0.0f;
    EnginePose m_enginePose;
    Vector3d m_skidOffset;
    float m_yawValue = 0.0f;
    float m_yawInput = 0.0f;
    float m_pitchValue = 0.0f;
    float m_pitchInput = 0.0f;
    std::vector<Vector3d> m_momentumHistory;
    float m_heightAboveGround = 0.0f;
    std::unique_ptr<std::array<float, kHistoryLength>> m_verticalForceHistory;
    std::unique_ptr<std::array<float, kHistoryLength>> m_verticalForceWeights;
    float m_strafeValue = 0.0f;
    float m_strafeInput = 0.0f;
    float m_strafeForceX = 0.0f;
    float m_strafeForceY = 0.0f;
    float m_topSpeed = 20.0f;
    std::unique_ptr<DropPodRecord> m_dropPod;
    std::unique_ptr<ShuttleCameraRecord> m_shuttleCamera;
    AfterburnerState m_afterburner;
    int32_t m_contactCount = 0;
    Vector3d m_waterPush;
    float m_waterPushFade = 1.0f;
    uint32_t m_afterburnerFadeIn = 0;
    uint32_t m_afterburnerFadeOut = 0;
    uint32_t m_afterburnerLoopVoice = 0;
    uint32_t m_afterburnerCooldown = 0;
    std::unique_ptr<LaunchEffectSequencer> m_launchEffects;
    uint32_t m_liftOffVoice = 0;
    uint32_t m_landingVoice = 0;
    float m_liftOffSoundDelay = 0.0f;
    float m_landingSoundDelay = 0.0f;
    float m_shuttleClock = 0.0f;
    float m_shuttleFadeStart = 0.0f;
    ClientGameObject* m_loadingVehicle = nullptr;
    ClientGameObject* m_unloadingVehicle = nullptr;
    int32_t m_shuttleCompletion = -1;
    float m_waterEffectReach = 0.0f;
    int32_t m_waterEffectBone = -1;
    float m_ceilingFactor = 1.0f;
    const ClientFlightVehicleProperties* m_flightDefinition = nullptr;
    // The last frame's time, for the loop fades of the sound update; whether the engine sounds were let go
    // once the vehicle is being taken apart.
    float m_frameSeconds = 0.0f;
    bool m_engineSoundsReleased = false;

    // A sound name that names a sound (neither empty nor "null").
    static bool HasSoundName(InternedName name);
    // The recharge-delay timer runs on; past the delay the afterburner is ready and the capacitor fills.
    void ChargeCapacitor(float seconds);

private:
    // The orbital shuttle's own parts: its record made at construction, its animations set up at
    // Initialize, its manager-wide and parking events (true when the event was the shuttle's), its flight
    // states, its per-frame step and the yon it keeps near the player.
    std::unique_ptr<ShuttleCameraRecord> MakeShuttleCameraRecord();
    void InitializeShuttle();
    bool OnShuttleEvent(const GameObjectEvent& event);
    void OnShuttleStateChanged(int32_t newState);
    void ShuttleStep(float seconds);
    void StepShuttleYon(float seconds);
    void OnShuttleParked(GameObject* newParent);
    std::unique_ptr<AnimationListener> m_shuttleAnimations;
    // The flight state's events: the lift-off and landing sounds.
    void OnFlightStateChanged(int32_t newState, int32_t oldState);
    void OnFlightChildAdded(int32_t slot);
    void OnFlightChildRemoved(GameObject* child, int32_t slot);
    // The player's avatar aboard has a running equipment lock: the notice once until it is cleared.
    void ShowGriefNotice(GameObject* avatar);
    // A single 3D sound at the centre point, priority 1000; 0 when nothing plays.
    uint32_t PlayAtCentre(const char* name, float range, float volume);
    static void PrintChat(const char* key);
    bool m_observingShuttleEvents = false;
    bool m_observingFlightState = false;
    uint16_t m_observedAvatarGuid = 0;

    // The cargo steps' own parts: the carried vehicles' events, letting go of and taking up a vehicle, the
    // carrier's nearest mount zone point, the collision pass through the hull and the bay sounds.
    void OnCargoLoaded(GameObject* child);
    void OnCargoLeft(GameObject* child);
    void OnCargoVehicleGone(GameObject* object);
    void LetGoOfCargoVehicles();
    void ObserveCargoVehicle(ClientGameObject* vehicle, bool on);
    void TakeUpCargoVehicle(ClientGameObject* vehicle);
    bool NearestMountZonePoint(const Vector3d& from, Vector3d& at);
    void LetThroughHull(ClientVehicle* vehicle);
    void PlayAtDoorBone(const ClientCargoMountPointProperties& bay, const SoundRecord& sound);
    void MoveFixedPhysicsWithCarrier();

    // ---- The flight model's and the ground rules' own parts ----
public:
    // The steering inputs and values the mouse, the stick and the flight step move (-1..1).
    float GetYawInput() const { return m_yawInput; }
    float GetPitchInput() const { return m_pitchInput; }
    float GetYawValue() const { return m_yawValue; }
    float GetPitchValue() const { return m_pitchValue; }
    float GetStrafeValue() const { return m_strafeValue; }
    float GetVerticalForce() const { return m_verticalForce; }
    const Vector3d& GetWaterPush() const { return m_waterPush; }
    float GetHeightAboveGround() const { return m_heightAboveGround; }
    // The speed after the last step, of the flight model or of the free step.
    float GetSpeed() override { return m_speedAfterStep; }
    // One flight step: forced, the whole flight model on the physics instance (the physics world's fixed step
    // of a locally driven vehicle); unforced, only the frame's water hold, height and water-push fade.
    void FlightStep(float dt, bool forced);
    // The unit vectors along the nose of the angles and to the left of the yaw.
    static Vector3d NoseAxis(const EulerAngles16& angles);
    static Vector3d LateralAxis(int32_t yaw);

private:
    // What the level-flight step reads of the forced step's constants.
    struct FlightLimits {
        float speedFraction = 0.0f;
        float dt = 0.0f;
        float mass = 0.0f;
        int32_t maxRoll = 0;
        int32_t pitchLimit = 0;
        int32_t rollStep = 0;
    };
    // The mouse or stick moved the yaw by a and the pitch by b; a movement mostly along one axis moves that
    // one only. reversePitch adds b to the pitch input instead of taking it away.
    void SteerBy(float a, float b, bool reversePitch);
    // "flightmaxpitchatmaxspeed" / "maxyawspeed", 0 without a yaw speed.
    float PitchToYawRatio();
    // A vehicle disabled by water holds still and gives its afterburner up on the ground.
    void HoldInWater();
    void UnforcedStep();
    // Yaw, pitch and roll of a flying vehicle, with the ceiling's rules; the angles in and out; the roll's
    // size is returned.
    int32_t LevelFlightStep(EulerAngles16& angles, const Vector3d& position, const Vector3d& velocity,
                            const FlightLimits& limits);
    void ApplyCeiling(const Vector3d& position, const Vector3d& velocity);
    // The weighted vertical force of the last 30 steps' elevate and lower keys; elevate tells that Flight
    // Elevate counted.
    float VerticalForceStep(float f, float m, const Vector3d& position, bool& elevate);
    void ClearVerticalForce();
    // The vertical speed the vertical force asks of the velocity tracking (mass m).
    float ClimbSpeed(float m) const;
    // The vertical speed the tracking asks for, held from driving the body into the ground.
    float GroundBoundClimb(float climb, const Vector3d& position, const Vector3d& v, float dt);
    // The wanted velocity, its level part no faster toward a surface just ahead than the body already moves.
    Vector3d ObstacleBoundVelocity(const Vector3d& wanted, const Vector3d& position, const Vector3d& v,
                                   float dt);
    // The too-fast and no-landing-place hints while lowering near the ground.
    void ShowLandingHint(const Vector3d& position);
    // The sum of the last 30 steps' turning pushes.
    Vector3d MomentumTurn(int32_t state, float f, float dt, float m, const Vector3d& v);
    // The sideways speed of the strafe keys.
    Vector3d StrafeStep(int32_t state, float f, float dt, int32_t yaw);
    void PoseEngineBones(int32_t state, float dt, const EulerAngles16& angles);
    void StepSkids(int32_t state);
    // The first contact material of a step: a landing place is reported, another surface withdraws the report.
    void TestLandingSurface(uint32_t material);

    float m_verticalForce = 0.0f;
    float m_speedAfterStep = 0.0f;
    // The ceiling's approach and the landing hints are told once each time they begin to hold.
    bool m_ceilingApproachTold = false;
    int32_t m_landingHintShown = 0;
    bool m_contactMaterialTested = false;
};
