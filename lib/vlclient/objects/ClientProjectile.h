// The client side of a projectile: its trail and flight sound, its bounce, dud, water and hit effects, the
// hit feedback of what it strikes, the steering of guided shots, the proximity fuse of bursters and the
// periodic lash of lashers.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cstdint>

class ClientProjectileProperties;
class Projectile;

class ClientProjectile : public ClientGameObject {
public:
    // Bits of the projectile's own flag word.
    enum ProjectileFlag : uint32_t {
        kFirstUpdatePending = 0x1,
        kTrailReleased = 0x8,
        kFlyByPlayed = 0x10,
        kApproaching = 0x20,
        kLashSoundPlayed = 0x100,
    };
    // The game controller's mark on a boosted knife hit (a client flag).
    static constexpr uint32_t kClientBoostedKnife = 0x4;
    // The generic projectile's mark of a guided shot (its state word).
    static constexpr uint32_t kGuidedMark = 0x400;
    // The most lash pulses one update catches up.
    static constexpr int32_t kMaxPulsesPerUpdate = 10;
    // At most this many objects are lashed by one pulse.
    static constexpr int32_t kMaxLashHits = 3;

    // The record is the class's client projectile definition (may be null for stand-ins).
    ClientProjectile(GameObject* generic, ClientGameObjectProperties* record);
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    // Releases the trail where the projectile is (once) and stops the flight sound.
    ~ClientProjectile() override;

    bool Initialize() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    void SyncPosition() override;
    void Update(float seconds) override;
    void StepMotion(const MotionStep& step) override;
    void UpdateLoopingSounds() override;
    bool SwitchToNetworkBehavior() override;
    bool SwitchToLocalBehavior() override;
    // A state of the shot from the server, for its behaviour to follow.
    void ReceiveNetworkState(GameMessage& message) override;
    // A guided shot's speed after its last motion step.
    float GetSpeed() override { return m_guidedSpeed; }

    // The game controller's calls for the local player's shots.
    void SetLaunchPoint(const Vector3d& point);
    bool GetLaunchPoint(Vector3d& point) override;
    // Marks the shot guided; its flight sound goes unless the class guides or bounces.
    void MarkGuided();
    // The mouse-look input that steers a guided shot.
    void AddSteering(float yaw, float pitch);
    // The guiding avatar's mouse motion: right turns the shot right, down dives it, as it turns the view.
    void OnMouseLook(const MouseState& input) override
    {
        AddSteering(-static_cast<float>(input.dx), -static_cast<float>(input.dy));
    }
    // The server's impact report: the point and the guid of the object hit, kept for the network behaviour.
    void SetImpact(const Vector3d& position, uint16_t value) override;
    const Vector3d& GetImpactPoint() const { return m_impactPoint; }
    uint16_t GetImpactGuid() const { return m_impactGuid; }
    // Whether the server marked the shot as homing on the impact object (at the impact point when it is gone).
    bool IsHoming() const { return m_homing; }

    uint32_t GetProjectileFlags() const { return m_projectileFlags; }
    const EffectHandle& GetTrail() const { return m_trail; }
    ClientGameObject* GetTarget() const { return m_target; }
    int32_t GetShooterGuid() const { return m_shooterGuid; }
    InternedName GetFlightSound() const { return m_flightSound; }
    float GetSteerYaw() const { return m_steerYaw; }
    float GetSteerPitch() const { return m_steerPitch; }

private:
    ClientProjectileProperties* Definition() const;
    Projectile* Generic() const;
    // The effect plays once where asked, unless it is unnamed or "null".
    static void PlayOnce(InternedName effect, const Vector3d& at, const EngineAngles& angles);
    void ReleaseTrail();
    void StopFlightSound();
    void CreateTrail();
    void StartRangeSearch();
    void OnDetonated(GameObject* hit);
    void PlayImpactEffects(GameObject* hit);
    void PlayDudEffect(const Vector3d& normal);
    void GiveHitFeedback(GameObject* hit);
    void UpdateLasher();
    void RunLashPulse();
    void UpdateBurster();
    void SetTarget(ClientGameObject* target);
    void UpdateGuidance(float seconds);
    void UpdateFlightSound();

    uint32_t m_projectileFlags = kFirstUpdatePending;
    EffectHandle m_trail;
    int32_t m_shooterGuid = -1;
    Vector3d m_startPosition;
    uint32_t m_startTime = 0;
    uint32_t m_nextLashTime = 0;
    bool m_hasLaunchPoint = false;
    Vector3d m_launchPoint;
    ClientGameObject* m_target = nullptr;
    float m_targetDistanceSq = 0.0f;
    bool m_rangeSearch = false;
    int32_t m_roll = 0;
    InternedName m_flightSound{"null"};
    uint32_t m_flightVoice = 0;
    float m_bestListenerDistanceSq = 3.4028235e38f;
    Vector3d m_closestPoint;
    float m_steerYaw = 0.0f;
    float m_steerPitch = 0.0f;
    Vector3d m_impactPoint;
    uint16_t m_impactGuid = 0;
    bool m_homing = false;
    float m_guidedSpeed = 0.0f;
};
