// The effector that animates a widget into place.
#include "vlclient/terminals/WinkOnEffector.h"

#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"
#include "utils/AsciiCase.h"

#include <cmath>

namespace {

// Animates a widget in steps of a sixtieth of a second: each Step call moves opacity, size,
// location and scroll location toward their targets side by side. Settings come from the
// constructor or SetProperty, which both store speeds without their sign, because the direction
// follows from comparing the current value with the goal. Step first uses up the delay, then
// captures the widget's integer geometry in float accumulators and writes them back rounded. It
// returns true once all four quantities are there, unless a pulse is wanted, which goes on without
// end.
constexpr float kSecondsPerTick = 0.016666668f;

// MoveToward needs a step that is not negative, or it would move away from the goal; (-120, 60)
// becomes (120, 60).
UIPoint Absolute(const UIPoint& point)
{
    return {std::abs(point.x), std::abs(point.y)};
}

// Moves value one step toward goal, snapping when the step would pass it; true when it is there.
bool MoveToward(float& value, float goal, float step)
{
    // With goal 1, a value of 0.95 and a step of 0.1 land exactly on 1. A step of 0 leaves a
    // differing value where it is, so the result stays false.
    if (value < goal)
        value = value + step >= goal ? goal : value + step;
    else if (value > goal)
        value = value - step <= goal ? goal : value - step;
    // Exact comparison works on floats here because the snap assigns the goal itself.
    return value == goal;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
UIPoint Rounded(float x, float y)
{
    return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

} // namespace

WinkOnEffector::WinkOnEffector(float targetOpacity, float opacitySpeed, const UIPoint& targetSize,
                               const UIPoint& sizeSpeed, const UIPoint& targetLocation,
                               const UIPoint& locationSpeed, const UIPoint& targetScroll,
                               const UIPoint& scrollSpeed, float delaySeconds, bool pulse)
    : mDelay(delaySeconds), mDelayLeft(delaySeconds), mTargetOpacity(targetOpacity),
      mOpacitySpeed(std::fabs(opacitySpeed)), mTargetSize(targetSize), mSizeSpeed(Absolute(sizeSpeed)),
      mTargetLocation(targetLocation), mLocationSpeed(Absolute(locationSpeed)), mTargetScroll(targetScroll),
      mScrollSpeed(Absolute(scrollSpeed)), mPulse(pulse)
{
}

// Copies the settings but not the progress: the copy waits the whole delay again and captures its
// own start values.
UIBaseObject* WinkOnEffector::Clone() const
{
    return new WinkOnEffector(mTargetOpacity, mOpacitySpeed, mTargetSize, mSizeSpeed, mTargetLocation,
                              mLocationSpeed, mTargetScroll, mScrollSpeed, mDelay, mPulse);
}

void WinkOnEffector::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"DelaySeconds", "TargetOpacity", "OpacitySpeed", "TargetSize", "SizeSpeed",
                  "TargetLocation", "LocationSpeed", "TargetScroll", "ScrollSpeed"});
    UIEffector::GetPropertyNames(names);
}

bool WinkOnEffector::SetProperty(std::string_view name, const UIString& value)
{
    // Parses into a local first, so a text that does not parse leaves the stored speed unchanged.
    const auto speed = [&value](UIPoint& out) {
        UIPoint parsed;
        if (!UIParsePoint(value, parsed))
            return false;
        out = Absolute(parsed);
        return true;
    };
    if (AsciiEqualsNoCase(name, "DelaySeconds")) {
        if (!UIParseFloat(value, mDelay))
            return false;
        // A new delay starts the wait over, even in the middle of the animation; the accumulators
        // keep their values and the move resumes from them.
        mDelayLeft = mDelay;
        return true;
    }
    if (AsciiEqualsNoCase(name, "TargetOpacity"))
        return UIParseFloat(value, mTargetOpacity);
    if (AsciiEqualsNoCase(name, "OpacitySpeed")) {
        if (!UIParseFloat(value, mOpacitySpeed))
            return false;
        mOpacitySpeed = std::fabs(mOpacitySpeed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "TargetSize"))
        return UIParsePoint(value, mTargetSize);
    if (AsciiEqualsNoCase(name, "SizeSpeed"))
        return speed(mSizeSpeed);
    if (AsciiEqualsNoCase(name, "TargetLocation"))
        return UIParsePoint(value, mTargetLocation);
    if (AsciiEqualsNoCase(name, "LocationSpeed"))
        return speed(mLocationSpeed);
    if (AsciiEqualsNoCase(name, "TargetScroll"))
        return UIParsePoint(value, mTargetScroll);
    if (AsciiEqualsNoCase(name, "ScrollSpeed"))
        return speed(mScrollSpeed);
    return UIEffector::SetProperty(name, value);
}

bool WinkOnEffector::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "DelaySeconds"))
        return UIFormatFloat(value, mDelay);
    if (AsciiEqualsNoCase(name, "TargetOpacity"))
        return UIFormatFloat(value, mTargetOpacity);
    if (AsciiEqualsNoCase(name, "OpacitySpeed"))
        return UIFormatFloat(value, mOpacitySpeed);
    if (AsciiEqualsNoCase(name, "TargetSize"))
        return UIFormatPoint(value, mTargetSize);
    if (AsciiEqualsNoCase(name, "SizeSpeed"))
        return UIFormatPoint(value, mSizeSpeed);
    if (AsciiEqualsNoCase(name, "TargetLocation"))
        return UIFormatPoint(value, mTargetLocation);
    if (AsciiEqualsNoCase(name, "LocationSpeed"))
        return UIFormatPoint(value, mLocationSpeed);
    if (AsciiEqualsNoCase(name, "TargetScroll"))
        return UIFormatPoint(value, mTargetScroll);
    if (AsciiEqualsNoCase(name, "ScrollSpeed"))
        return UIFormatPoint(value, mScrollSpeed);
    return UIEffector::GetProperty(name, value);
}

WinkOnEffector::Steps WinkOnEffector::StepsOf(const UIPoint& speed)
{
    // Steps stay fractional: a speed of 30 gives 0.5 per call, which an integer step would lose.
    return {static_cast<float>(speed.x) * kSecondsPerTick, static_cast<float>(speed.y) * kSecondsPerTick};
}

bool WinkOnEffector::MoveAxes(float& x, float& y, const UIPoint& goal, const Steps& steps)
{
    // Both axes are moved before the results are combined; calling inside the && would hold y
    // still until x had arrived.
    const bool xThere = MoveToward(x, static_cast<float>(goal.x), steps.x);
    const bool yThere = MoveToward(y, static_cast<float>(goal.y), steps.y);
    return xThere && yThere;
}

bool WinkOnEffector::Step(UIBaseObject* target)
{
    // The wait is counted in calls, not measured time: a delay of 0.04 goes to 0.023, 0.007 and
    // then below zero, so three calls wait and the fourth moves. The target is not looked at until
    // then.
    if (mDelayLeft > 0.0f) {
        mDelayLeft -= kSecondsPerTick;
        return false;
    }
    // Ends the effector for a null target or one that is no widget; the cast below relies on this
    // check.
    if (target == nullptr || !target->IsA(UITypeWidget))
        return true;
    auto* widget = static_cast<UIWidget*>(target);

    const float opacityStep = mOpacitySpeed * kSecondsPerTick;
    // Opacity has no accumulator: it is read back from the widget on each call, so a change made
    // elsewhere is carried on from.
    float opacity = widget->GetOpacity();
    const float opacityGoal = mPulsing && mPulseDown ? mTargetOpacity * 0.5f : mTargetOpacity;
    const bool opacityThere = MoveToward(opacity, opacityGoal, opacityStep);
    if (opacity != widget->GetOpacity())
        widget->SetOpacity(opacity);

    // Captured on the first call after the delay, so the move begins where the widget is then. The
    // floats keep fractions the widget's integers cannot: at speed 20 a step is 0.33, and 10 would
    // round back to 10 forever, while the accumulator reaches 10.67 on the second call and shows
    // 11.
    if (!mStarted) {
        mStarted = true;
        mSizeX = static_cast<float>(widget->GetSize().x);
        mSizeY = static_cast<float>(widget->GetSize().y);
        mLocationX = static_cast<float>(widget->GetLocation().x);
        mLocationY = static_cast<float>(widget->GetLocation().y);
        mScrollX = static_cast<float>(widget->GetScrollLocation().x);
        mScrollY = static_cast<float>(widget->GetScrollLocation().y);
    }
    // The widget's rounded value decides: an accumulator at 19.6 shows as 20, and the next call
    // counts a target of 20 as reached. A size that already matches needs no speed.
    bool sizeThere = widget->GetSize() == mTargetSize;
    if (!sizeThere) {
        sizeThere = MoveAxes(mSizeX, mSizeY, mTargetSize, StepsOf(mSizeSpeed));
        widget->SetSize(Rounded(mSizeX, mSizeY));
    }
    bool locationThere = widget->GetLocation() == mTargetLocation;
    // If something else moves the widget off its target later, this sets it back from the
    // accumulator.
    if (!locationThere) {
        locationThere = MoveAxes(mLocationX, mLocationY, mTargetLocation, StepsOf(mLocationSpeed));
        widget->SetLocation(Rounded(mLocationX, mLocationY));
    }
    bool scrollThere = widget->GetScrollLocation() == mTargetScroll;
    if (!scrollThere) {
        scrollThere = MoveAxes(mScrollX, mScrollY, mTargetScroll, StepsOf(mScrollSpeed));
        widget->SetScrollLocation(Rounded(mScrollX, mScrollY));
    }

    const bool arrived = opacityThere && sizeThere && locationThere && scrollThere;
    if (!mPulse)
        return arrived;
    // Pulsing: once everything is in place, the opacity swings between the target and half of it.
    if (mPulsing && opacityThere)
        mPulseDown = !mPulseDown;
    else if (!mPulsing && arrived) {
        // The first swing goes down: with a target of 0.8 the goal becomes 0.4, and each arrival
        // of the opacity then flips it between 0.4 and 0.8.
        mPulsing = true;
        mPulseDown = true;
    }
    return false;
}
