// The two object states that aim weapons: the lock-on of an avatar's weapon against one target, and the
// automatic targeting with which turrets and bot avatars turn towards a target, charge, fire and pause.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_objects/model/GameObjectState.h"

#include <cstdint>

class GameObjectManager;

// Id 4. The progress is the lock phase: 1 acquiring, 4 acquired, 2 and 3 locked; the related object is the
// current target.
class GOS_IsTargeting : public GameObjectState {
public:
    static constexpr const char* kName = "GOS_IsTargeting";
    enum Phase : int32_t { kAcquiring = 1, kLocked = 2, kLockedHeld = 3, kAcquired = 4 };

    GOS_IsTargeting();

    // Reports the acquiring phase.
    void OnAdded() override;
    // One step of the lock-on against the target (null for none): the same target held longer than the
    // acquire time is acquired and then locked; while locked, another target takes over only after the
    // switch time (seconds both).
    void UpdateTarget(GameObject* target, float acquireTime, float switchTime);
};

// Id 10. The progress is the phase: 0 idle, 1 aiming, 2 charging, 3 shooting, 4 hit.
class GOS_IsAutoTargeting : public GameObjectState {
public:
    static constexpr const char* kName = "GameObjectState::GOS_IsAutoTargeting";
    enum Phase : int32_t { kIdle = 0, kAiming = 1, kCharging = 2, kShooting = 3, kHit = 4 };

    // The target is looked up by guid in the manager's table (none when it has no such object).
    GOS_IsAutoTargeting(uint16_t targetGuid, const GameObjectManager* manager);
    // Releases the owner's trigger.
    ~GOS_IsAutoTargeting() override;

    // Takes the owner's class's automatic fire values, aims along the owner's orientation and notes a
    // manned turret.
    void OnAdded() override;
    // Ends without owner or living target; else aims and steps the phases.
    bool Update(float seconds) override;
    // A hit on the owner: the hit phase.
    void OnDamaged(bool hit);

    const EulerAngles16& GetCurrentAim() const { return mCurrentAim; }
    // The automatic fire values the state works with (rates and accuracy; durations and the shooting rate
    // in milliseconds).
    struct Tuning {
        float turnRate = 0.0f;
        float turnRateShooting = 0.0f;
        float accuracy = 0.0f;
        int32_t chargeDuration = 0;
        int32_t shootingDuration = 0;
        int32_t shootingRate = 0;
        int32_t damageDuration = 0;
        int32_t orientationDuration = 0;
    };
    Tuning GetTuning() const;
    void SetTuning(const Tuning& tuning);
    bool IsTurret() const { return mTurret; }

private:
    // Turns the owner towards the point where the target will be, and starts charging once aimed.
    void Aim(float seconds);

    EulerAngles16 mCurrentAim;
    float mBlend = 0.0f;
    float mTurnRate = 0.0f;
    float mTurnRateShooting = 0.0f;
    float mAccuracy = 0.0f;
    int32_t mChargeDuration = 0;
    int32_t mShootingDuration = 0;
    int32_t mPhaseTimer = 0;
    int32_t mDamageDuration = 0;
    int32_t mShootingRate = 0;
    int32_t mShotTimer = 0;
    int32_t mOrientationDuration = 0;
    bool mTurret = false;
};
