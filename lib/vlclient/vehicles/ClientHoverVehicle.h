// The client side of a hover vehicle: a hull floating on hover pads that sinks to let riders on and off.
#pragma once

#include "game_engine/anim/AnimationListener.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cstdint>
#include <string>
#include <vector>

class ClientAvatar;

// Made for every class of the hover-vehicle type. Riders getting on or off are queued: the hull first sinks
// by its class's offset, then the queued seat entries and exits run, then it rises again. The hover drive
// turns the hull by its yaw and hands the pads a desired velocity and a sideways strafe.
class ClientHoverVehicle : public ClientVehicle {
public:
    // What `GetHoverSurfaceKind` answers besides the ground (0), snow (6) and water (7).
    static constexpr int32_t kHoverSurfaceNone = -1;
    // The key-map action values of the cruise steps and the controls reset.
    static constexpr int32_t kCommandResetControls = 80;
    static constexpr int32_t kCommandCruise0 = 81;
    static constexpr int32_t kCommandCruise100 = 91;
    static constexpr int32_t kCommandCruiseUp = 92;
    static constexpr int32_t kCommandCruiseDown = 93;
    // The state the collision zone of a drowned vehicle's pads is set to.
    static constexpr int32_t kDrownedZoneState = 199;

    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    ClientHoverVehicle(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientHoverVehicle() override;

    // How far the hull is lowered (0 or negative); the occupants' eye point moves with it.
    float GetCameraHeightOffset() override { return m_hoverOffset; }

    // An avatar getting on (seat index) waits until the hull has sunk; then it is seated.
    virtual void QueueRiderEntry(ClientAvatar* avatar, int32_t seat);
    // An avatar getting off waits the same way.
    virtual void QueueRiderExit(ClientAvatar* avatar, int32_t seat);
    // Sinks the hull while riders are queued, seats them when it is down, and lets it rise afterwards.
    virtual void UpdateHoverOffset(float seconds);
    // Carries out every queued seat entry and exit now.
    virtual void ReleaseRiders();

    // ---- The base's operations the hover vehicle answers itself ----
    using ClientVehicle::Update;
    bool Initialize() override;
    void Update(float seconds) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    void ProcessControls(KeyMapManager& keys) override;
    void OnMouseLook(const MouseState& input) override;
    void OnMoveInput(Joystick& joystick) override;
    void ResetContacts() override;
    void OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity, const Vector3d& scale,
                   const Vector3d& point, uint32_t material) override;
    void OnBehaviourUpdate(float seconds) override;
    // "maxforward" plus the strafe speed.
    float GetTopSpeed() override;
    void OnVehicleCommand(int32_t command) override;
    void UpdateDrive(float seconds, bool forced) override;
    void ApplyWheelDrive(float seconds) override;
    void SetCruiseSpeed(float speed) override;
    void SetBailControls(bool throttleHeld, float cruise, bool steeringHeld, float steer) override;
    bool WantsWater() override;
    void StopDriving() override;
    void UpdateUnderwaterGauge(float seconds, float lifespan, float recovery, bool show) override;
    // The lowered copy of the model while riders are queued or the hull is down.
    EngineHandle* GetMainMesh() override;
    // The model at rest and its lowered copy (the base's names while destroyed).
    std::vector<InternedName> GetMeshSequenceNames() override;
    // One copy drawn, the lowered one as far below the vehicle as the hull has sunk; its riders and weapons
    // are drawn as far down with it.
    void Render(const RenderContext& context) override;
    // Places the meshes of the children drawn with the vehicle by the offset from their object's place.
    void PlaceDrawnChildren(const Vector3d& offset);
    void UpdateWheelEffects(float /*seconds*/) override {}
    void UpdateDirtEffects(float /*speed*/, const char* /*emitter*/) override {}
    // The steering wheel by the steering input; with a driver, the lights, the exhaust and the spray of the
    // surface the pads ride on (ground, snow or water).
    void UpdateSteeringAndEffects(float seconds) override;
    void UpdateThrottleFromKeys(float seconds) override;
    // The vehicle's part of a rider's seat animations; their end lets the hull rise, and a mount run to
    // its end at once raises it at once.
    bool PlayMountAnimation(const char* seat, bool finished) override;
    void PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished) override;

    // What the physics' hover rule reads: the velocity the pads push toward and the strafe.
    Vector3d GetThrustVector() override { return m_desiredVelocity; }
    void GetLateralThrust(float& x, float& y) override
    {
        x = m_strafe[0];
        y = m_strafe[1];
    }

    // ---- The hover drive ----
    // The locally driven step (forced, or the behaviour-step flag clear) sets the turn, the strafe and the
    // desired velocity; the other step ramps the throttle, sets the turn rate and probes the pads for water.
    void HoverStep(float seconds, bool forced);
    // The strafe velocity (x, y) at the throttle, the strafe ramped by the held keys.
    void StrafeStep(float throttle, float seconds, float output[2]);
    // The strafe sound's volume for the current strafe.
    float GetStrafeVolume() const;
    // The ground (0), snow (6) or water (7) the hull rides, or kHoverSurfaceNone.
    int32_t GetHoverSurfaceKind();
    // The share of the drive the water leaves.
    float HoverWaterFactor() const;
    // The underwater time is spent (never, for a class whose air does not run out).
    bool HasRunOutOfAir() const;
    // Whether the avatar waits to get on; its seat.
    bool FindEnteringRider(ClientGameObject* avatar, int32_t& seat) const;

    float GetSteeringPosition() const { return m_steeringPosition; }
    float GetStrafeValue() const { return m_strafeValue; }
    const Vector3d& GetDesiredVelocity() const { return m_desiredVelocity; }
    float GetTurnRate() const { return m_turnRate; }
    bool IsOverDeepWater() const { return m_overDeepWater; }
    float GetDeepWaterTime() const { return m_deepWaterTime; }
    bool IsDrowned() const { return m_drowned; }
    size_t GetQueuedRiderCount() const { return m_entering.size() + m_leaving.size(); }
    // How far the hull goes down for its riders: the class's offset, a positive one counting as its negative.
    float GetHoverDepth() const { return HoverDepth(); }
    // Sets the deep-water state the pads' probe keeps (for the contact reports of a hull the server moves).
    void SetOverDeepWater(bool over);
    // The effect of an animation of the vehicle's ending: the hull may rise.
    void AllowRise() { m_riseAllowed = true; }

private:
    // Hears the end of the vehicle's animations for the hull.
    class RiseListener final : public AnimationListener {
    public:
        explicit RiseListener(ClientHoverVehicle& vehicle) : m_vehicle(vehicle) {}
        void AnimationEnded(int /*index*/) override { m_vehicle.AllowRise(); }
        void AnimationTimeReached(int /*index*/, float /*time*/) override {}

    private:
        ClientHoverVehicle& m_vehicle;
    };
    // Binds the seat animation's name at its slot (0 mount, 1 dismount) of the vehicle's animation system,
    // with the rise listener; false without the system.
    bool BindSeatAnimation(int32_t slot, const std::string& name);
    // The sequence the vehicle's animations play on.
    EngineHandle* AnimatedMesh();

    // A queued rider, kept by guid: an avatar deleted meanwhile is simply gone.
    struct Rider {
        uint16_t guid = 0;
        int32_t seat = 0;
    };
    // The class's hover offset, a positive one counting as its negative.
    float HoverDepth() const;
    ClientAvatar* AvatarOf(const Rider& rider) const;
    void ForgetRider(GameObject* avatar);
    // The avatar's own seat entry or exit, run once the hull is down.
    void SeatRider(ClientAvatar& avatar, GameObject* vehicle, int32_t seat, bool entering);
    // The driver's avatar still sits down (its mount runs or it waits in the queue).
    bool DriverIsSettling();
    void ClearStrafeKeys();
    void ResetDriverControls();

    float m_strafe[2] = {0.0f, 0.0f};
    bool m_strafeHeld = false;
    bool m_strafeLeft = false;
    bool m_strafeRight = false;
    float m_steeringPosition = 0.0f;
    float m_strafeValue = 0.0f;
    float m_strafeTarget = 0.0f;
    Vector3d m_desiredVelocity;
    float m_turnRate = 0.0f;
    float m_strafeMinVolume = 1.0f;
    float m_strafeMaxVolume = 1.0f;
    bool m_overDeepWater = false;
    float m_deepWaterTime = 0.0f;
    bool m_drowned = false;
    float m_inclineTime = 0.0f;
    std::vector<Rider> m_entering;
    std::vector<Rider> m_leaving;
    float m_hoverOffset = 0.0f;
    bool m_riseAllowed = true;
    uint32_t m_firstContactMaterial = 0;
    RiseListener m_riseListener{*this};
    // A seat animation of the vehicle's started by the last release and not run to its end at once.
    bool m_seatAnimationPlaying = false;
    std::string m_seatAnimationNames[2];
};
