// The effector that flashes a widget's opacity.
#include "vlclient/terminals/FlashOpacityEffector.h"

#include "ui/core/UIValueCodec.h"
#include "utils/AsciiCase.h"

#include <algorithm>
#include <cmath>

// Pulses a widget's opacity by running the parent effector one leg at a time, out to base plus
// amplitude and back to base. The constructor limits both ends to 0..1, so base 0.8 with amplitude
// 0.5 keeps an amplitude of 0.2, and aims the first leg outward. Step turns the target and the
// speed's sign around whenever the parent finishes a leg, and counts a flash at each return.
FlashOpacityEffector::FlashOpacityEffector(float baseOpacity, float amplitude, float speed, int32_t count,
                                           bool background)
    : mCount(count), mBackground(background)
{
    mBase = std::clamp(baseOpacity, 0.0f, 1.0f);
    mAmplitude = amplitude;
    if (mBase + mAmplitude > 1.0f)
        mAmplitude = 1.0f - mBase;
    else if (mBase + mAmplitude < 0.0f)
        mAmplitude = -mBase;
    mSpeed = std::copysign(std::fabs(speed), mAmplitude);
    SetTargetOpacity(mBase + mAmplitude);
    SetSpeed(mSpeed);
    SetBackground(background);
}

bool FlashOpacityEffector::SetProperty(std::string_view name, const UIString& value)
{
    // The markup's speed and background flag are the flash's own, in both directions.
    if (AsciiEqualsNoCase(name, "Speed")) {
        float speed = 0.0f;
        if (!UIParseFloat(value, speed))
            return false;
        // The sign in the markup is dropped. On the way back the parent gets the negated speed, so
        // a change in mid-flash keeps its direction.
        mSpeed = std::copysign(std::fabs(speed), mAmplitude);
        SetSpeed(mComingBack ? -mSpeed : mSpeed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Background")) {
        if (!UIParseBoolean(value, mBackground))
            return false;
        SetBackground(mBackground);
        return true;
    }
    return UIOpacityEffector::SetProperty(name, value);
}

UIBaseObject* FlashOpacityEffector::Clone() const
{
    UIString speed;
    if (!GetProperty("Speed", speed))
        return new FlashOpacityEffector;
    auto* copy = new FlashOpacityEffector(mBase, mAmplitude, mSpeed, mCount, mBackground);
    // The constructor aims a copy outward, so the progress and, if needed, the return leg are
    // restored here.
    copy->mFlashes = mFlashes;
    copy->mComingBack = mComingBack;
    if (mComingBack) {
        copy->SetTargetOpacity(mBase);
        copy->SetSpeed(-mSpeed);
    }
    return copy;
}

bool FlashOpacityEffector::Step(UIBaseObject* target)
{
    if (target == nullptr || !target->IsA(UITypeWidget))
        return true;
    if (!UIOpacityEffector::Step(target))
        return false;
    if (!mComingBack) {
        mComingBack = true;
        SetTargetOpacity(mBase);
        SetSpeed(-mSpeed);
        return false;
    }
    // With count 3 the tally goes from 1 to 2 and 3, ending after two trips; with count 0 it ends
    // at 2.
    ++mFlashes;
    if (mFlashes >= mCount)
        return true;
    mComingBack = false;
    SetTargetOpacity(mBase + mAmplitude);
    SetSpeed(mSpeed);
    return false;
}
