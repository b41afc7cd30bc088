// The cloaking state, and the game object's cloaking operations that need it.
#include "game_objects/model/GOS_IsCloaking.h"

#include "game_objects/model/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These limits hold the factor just inside 0 and 1. With a maximum level of 100 the targets still
// round to 0 and 100.
constexpr float kMinSpeedFactor = 0.0001f;
constexpr float kMaxSpeedFactor = 0.9999f;

// To the nearest integer, halves to even.
int32_t Round(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

GOS_IsCloaking::GOS_IsCloaking() : GameObjectState(kStateCloaking, kName, nullptr)
{
}

GOS_IsCloaking* GOS_IsCloaking::From(GameObjectState* state)
{
    // The id alone does not prove the class, since a plain marker can carry it. The name has to
    // match before the cast.
    if (state == nullptr || state->GetId() != kStateCloaking || std::strcmp(state->GetName(), kName) != 0)
        return nullptr;
    return static_cast<GOS_IsCloaking*>(state);
}

bool GOS_IsCloaking::Update(float seconds)
{
    // A short frame can round to no step at all: 0.04 s gives 0.48 and so 0, while 0.125 s gives
    // 1.5 and so 2.
    const int32_t step = Round(kStepPerSecond * seconds);
    const int32_t previous = mLevel;
    int32_t level = mLevel;
    // The order of the branches is a priority: while the flag is set, neither the fade-in count
    // nor the damage delay runs down.
    if (GetFlag()) {
        level += step;
    } else if (mFadeInCount != 0) {
        --mFadeInCount;
        level = 0;
        mFlags |= kFlagFadingIn;
    } else if (mDamageDelay != 0) {
        // The extra 1 lets the delay run out even when the step is 0. With a step of 2, a delay of
        // 30 becomes 27.
        mDamageDelay = std::max(mDamageDelay - step - 1, 0);
        level = 0;
    } else {
        // A factor of 0.7 gives a target of 70, or 45 when reduced. A result below 0 is caught by
        // the clamp that follows.
        level = Round(static_cast<float>(mMaxLevel) * mSpeedFactor) -
                ((mFlags & kFlagReduced) != 0 ? kReducedPenalty : 0);
        mFlags &= ~kFlagFadingIn;
    }
    level = std::clamp(level, 0, mMaxLevel);
    // Halving rounds down, so a climb towards 100 runs 50, 75, 87 and settles at 99, while a fall
    // reaches 0.
    mLevel = (previous + level) >> 1;
    if ((mFlags & kFlagForceReport) != 0 || mLevel != mLastReportedLevel)
        Report();
    return true;
}

void GOS_IsCloaking::Report()
{
    mLastReportedLevel = mLevel;
    ReportProgress(mLevel);
    mFlags &= ~kFlagForceReport;
}

void GOS_IsCloaking::SetSpeedFactor(float speed, float reference)
{
    // A reference of 0 puts any speed at or beyond it.
    const float ratio = reference > 0.0f ? std::clamp(std::fabs(speed) / reference, 0.0f, 1.0f) : 1.0f;
    // A speed of 3 against a reference of 10 gives 0.7.
    mSpeedFactor = std::clamp(1.0f - ratio, kMinSpeedFactor, kMaxSpeedFactor);
}

void GOS_IsCloaking::SetReduced(bool reduced)
{
    if (reduced)
        mFlags |= kFlagReduced;
    else
        mFlags &= ~kFlagReduced;
}

void GOS_IsCloaking::SetLevel(int32_t value)
{
    if ((mFlags & kFlagForceReport) == 0 && value == mLastReportedLevel)
        return;
    mLastReportedLevel = mLevel;
    mLevel = value;
    ReportProgress(value);
    mFlags &= ~kFlagForceReport;
}

float GOS_IsCloaking::GetLevelFraction() const
{
    return mMaxLevel != 0 ? static_cast<float>(mLevel) / static_cast<float>(mMaxLevel) : 0.0f;
}
