// The cloak of an avatar or vehicle: a level from 0 to its maximum that follows the speed, stays down after
// damage and fades in again, reported through the state's progress.
#pragma once

#include "game_objects/model/GameObjectState.h"

#include <cstdint>

// State 7. The base state's flag means disturbed: the level then climbs by the step alone.
class GOS_IsCloaking : public GameObjectState {
public:
    static constexpr const char* kName = "GameObjectState::GOS_IsCloaking";
    // Bits of the flags word.
    enum Flag : uint32_t {
        kFlagReduced = 0x1,     // the level's target is 25 lower
        kFlagFadingIn = 0x2,    // the last update dropped the level for a fade-in step
        kFlagForceReport = 0x4, // the next level is reported even when unchanged
    };
    // What a reduced cloak takes off its target level.
    static constexpr int32_t kReducedPenalty = 25;
    // Level units per second that the step of one update takes.
    static constexpr float kStepPerSecond = 12.0f;

    GOS_IsCloaking();

    // The state as a cloak; null for null and for a plain marker state of the cloaking id.
    static GOS_IsCloaking* From(GameObjectState* state);

    // Moves the level halfway towards its target for the frame and reports it when it changed. Never ends.
    bool Update(float seconds) override;

    // factor = 1 - |speed| / reference (the ratio within 0..1), kept within 0.0001..0.9999.
    void SetSpeedFactor(float speed, float reference);
    float GetSpeedFactor() const { return mSpeedFactor; }
    // Damage keeps the level at 0 for a while: the delay goes down by the step and one more per update.
    void AddDamageDelay(int32_t damage) { mDamageDelay += damage; }
    int32_t GetDamageDelay() const { return mDamageDelay; }
    // The next update drops the level to 0 once more.
    void AddFadeInStep() { ++mFadeInCount; }
    void SetReduced(bool reduced);
    bool IsFadingIn() const { return (mFlags & kFlagFadingIn) != 0; }
    void ForceReport() { mFlags |= kFlagForceReport; }
    // Takes the value as the level and reports it, when forced or when it differs from the last report.
    void SetLevel(int32_t value);
    int32_t GetLevel() const { return mLevel; }
    int32_t GetMaxLevel() const { return mMaxLevel; }
    // level / maximum.
    float GetLevelFraction() const;

    // The client avatar's own movement flags.
    int32_t mMovementFlags = 8;

private:
    void Report();

    int32_t mLevel = 0;
    int32_t mLastReportedLevel = -1;
    int32_t mMaxLevel = 100;
    float mSpeedFactor = 0.5f;
    int32_t mDamageDelay = 0;
    uint32_t mFlags = 0;
    int32_t mFadeInCount = 0;
};
