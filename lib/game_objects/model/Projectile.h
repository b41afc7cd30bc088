// A shot in flight: it flies in fixed steps under gravity and its own thrust, sweeps its path through the
// collision world, bounces, sticks, splashes, detonates or ends its life by its definition's actions, homes
// on a target, and follows the server's states where the server drives it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/CollisionSweep.h"
#include "game_objects/model/GameObject.h"
#include "messages/MessageObject.h"

#include <cstdint>
#include <vector>

class ProjectileProperties;
class ProjectileStateMessage;

class Projectile : public GameObject {
public:
    // Bits of mProjectileFlags.
    enum ProjectileFlag : uint32_t {
        kFirstStep = 0x001,        // the first step has not run yet
        kSweepPending = 0x002,     // a collision sweep is outstanding
        kLifeAction = 0x004,       // the end of life runs the definition's on_life_expired action
        kFinished = 0x008,         // the end of life or the detonation has been handled
        kDetonated = 0x010,        // from then on each time step counts twice
        kDud = 0x020,              // a detonation is a dud
        kOnWater = 0x040,          // the last impact was on water
        kThrusting = 0x080,        // the definition's acceleration was applied in the last step
        kAutomatedShooter = 0x100, // shot of an automated shooter
        kStopped = 0x200,          // stuck or at rest
        kLocalShot = 0x400,        // the local player's own shot
        // Moved by its server's states, which another mover follows: the flight leaves the projectile alone,
        // as it does one it interpolates toward those states itself, so that one mover alone places it.
        kFollowsServer = 0x800,
    };

    // The fixed step of the flight, in seconds.
    static constexpr float kStepSeconds = 1.0f / 30.0f;
    static constexpr float kGravity = 9.81f;

    // Only the object manager constructs projectiles. The definition is required.
    Projectile(ProjectileProperties* properties, uint16_t guid);
    // Cancels an outstanding sweep first, so that no result reaches a deleted projectile.
    ~Projectile() override;

    // The base; then the shooter's root deleted (forgotten) and the lock-on progress of an observed launcher
    // (homing starts on 3 and ends on 1).
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Asks the manager for the first update.
    bool Initialize() override;
    // True for 0 and 11.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Interpolates toward the server's state, or flies the frame's fixed steps.
    void Update() override;

    // Who fired it: its guid is excluded from sweeps and its root container observed.
    void SetShooter(GameObject* shooter);
    // Starts an interpolation toward the server's state.
    virtual void ApplyServerState(const ProjectileStateMessage& message);
    // Flies up to the seconds within the life span under gravity and thrust; returns the time flown.
    float Advance(float seconds);
    // Reacts to a contact by the definition's action for what was hit.
    void Impact(GameObject* hit, const Vector3d& point, const Vector3d& normal, bool water);
    // Ends the flight at the projectile's position against the object hit (or none) and the surface normal
    // (or none); only the first call does anything.
    virtual void Detonate(GameObject* hit, const Vector3d* normal);
    // The end of the life span: the definition's action, or event 137.
    void ExpireLife();
    // The shooter's input: detonates when the definition says so.
    void OnUserInput();
    // Deletes the projectile through the manager and marks it finished and detonated.
    void Destroy();
    // Turns the velocity toward the target by the weight (turn rate + fraction, at most 1) and pulls the
    // position toward it.
    void HomeOn(GameObject* target, float turnRate, float fraction);
    bool IsLifeOver() const;
    bool IsHoming() const { return mStates.IsPresent(kStateHoming); }
    // The definition's lash interval and delay in milliseconds.
    int32_t GetLashInterval() const;
    int32_t GetLashDelay() const;

    const ProjectileProperties& GetProjectileProperties() const { return *mProjectileProperties; }
    float GetInitialVelocity() const;
    float GetLifespan() const;
    // The root container of the shooter, while it exists.
    GameObject* GetShooterRoot() const { return mShooterRoot; }
    uint16_t GetShooterGuid() const { return mShooterGuid; }
    // The projectile as message constructors read it.
    const MessageProjectile& AsMessageProjectile() const { return mMessageView; }

    // The receiver of the projectile's own sweeps.
    class SweepCallback : public CollisionSweepReceiver {
    public:
        explicit SweepCallback(Projectile& projectile) : mProjectile(projectile) {}
        // Takes the result; a hit on an object or with a normal is an impact.
        void OnSweepResult(bool hit, const ContactRecord& record) override;
        // An automated shooter's shot hits everything outside the shooter's root; any other refuses no guid,
        // its own guid and the dead, and hits everything else outside the shooter's root.
        bool AcceptsObject(uint16_t guid) override;

    private:
        Projectile& mProjectile;
    };

    SweepCallback mSweepCallback{*this};
    ProjectileProperties* mProjectileProperties;
    uint32_t mProjectileFlags;
    // The world in which sweeps run; null disables collision.
    CollisionWorld* mCollisionWorld = nullptr;
    Vector3d mSweepStart;
    Vector3d mStepCarry;
    const ContactRecord* mLastHit = nullptr;
    ContactRecord mLastHitRecord;
    uint16_t mShooterGuid = 0;
    // The shot's strength, which the hit marker shows (1 unless the shot sets another).
    float mStrength = 1.0f;
    int32_t mImpactCount = 0;
    float mElapsed = 0.0f;
    float mElapsedCarry = 0.0f;
    GameObject* mShooterRoot = nullptr;
    float mStepAccumulator = 0.0f;
    Vector3d mInterpFromPosition;
    Vector3d mInterpFromVelocity;
    EulerAngles16 mInterpFromOrientation;
    Vector3d mInterpToPosition;
    Vector3d mInterpToVelocity;
    EulerAngles16 mInterpToOrientation;
    bool mInterpolating = false;
    uint32_t mLastStateTime = 0;
    // The running average of the time between server states; never below 1.
    uint32_t mInterpDuration = 32;
    // The objects inside the splash of a detonation, as the client's splash test fills them in.
    std::vector<SplashEntry> mSplashList;

private:
    // What message constructors read: the game object's fields and the definition's.
    class MessageView : public MessageProjectile {
    public:
        explicit MessageView(const Projectile& projectile) : mProjectile(projectile) {}
        uint16_t GetGuid() const override { return mProjectile.GetGuid(); }
        bool IsKindOf(int typeCode) const override;
        MessageVector GetPosition() const override { return mProjectile.GetPosition(); }
        MessageAngles GetAngles() const override { return mProjectile.GetAngles(); }
        MessageVector GetVelocity() const override { return mProjectile.GetVelocity(); }
        uint32_t GetStateFlags() const override { return mProjectile.GetStateFlags(); }
        float GetInitialVelocity() const override;
        float GetReachFactor() const override;
        uint32_t GetDefinitionWord(size_t index) const override;
        const std::vector<SplashEntry>& GetSplashList() const override;

    private:
        const Projectile& mProjectile;
    };

    // One fixed step; false when it found the flight over.
    bool Step(float seconds);
    // The step once the life span is over; false when the flight is over.
    bool StepAfterLife();
    // Interpolation toward the server's state, one frame.
    void Interpolate();
    // Starts a sweep from mSweepStart; true when the world took it.
    bool StartSweep(const Vector3d& to, uint32_t queryFlags);
    // Deletes the object through the manager.
    void DeleteObject();
    void RequestNextUpdate();
    void ForgetShooterRoot();

    MessageView mMessageView{*this};
};
