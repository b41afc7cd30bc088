// The six effectors.
#include "ui/core/UIEffectors.h"

#include "ui/core/UIClock.h"
#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Animates a widget's opacity, colour, rotation, location, size or scroll location, one tick per
// Step. Opacity, colour and rotation turn a speed or period into a fixed amount per tick in their
// setters, and Step reads the widget's current value, moves it and writes it back. The location
// effector and those built on it instead get whole pixels per axis from Notify, which the clock
// calls, and Step uses the latest result. Property names an effector does not know are handed on
// to UIEffector.
constexpr float kSecondsPerTick = 0.016666668f;

UIWidget* AsWidget(UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeWidget) ? static_cast<UIWidget*>(object) : nullptr;
}

// Moves the value toward the target by a step's magnitude; true when it passed the target and was clamped
// to it (landing exactly on it is not yet arrival), or when it was already there.
template <typename T> bool MoveToward(T& value, T target, T step)
{
    // An exact landing is reported here on the following call: 250 toward 255 by 5 reaches 255 and
    // returns false, then the next call returns true. The step must not be negative, or the value
    // would move away from the target.
    if (value == target)
        return true;
    if (value < target) {
        value += step;
        if (value > target) {
            value = target;
            return true;
        }
    } else {
        value -= step;
        if (value < target) {
            value = target;
            return true;
        }
    }
    return false;
}

} // namespace

// Opacity

UIOpacityEffector::UIOpacityEffector(float targetOpacity, float speed) : m_targetOpacity(targetOpacity)
{
    SetSpeed(speed);
}

// Speed is opacity per second at 60 ticks a second: 0.5 gives about 0.0083 a tick, so going from 0
// to 1 takes about two seconds.
void UIOpacityEffector::SetSpeed(float speed)
{
    m_speed = speed;
    m_step = speed * kSecondsPerTick;
}

void UIOpacityEffector::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Speed", "TargetOpacity", "Background"});
    UIEffector::GetPropertyNames(names);
}

bool UIOpacityEffector::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Speed")) {
        // Parsed into a local, so bad text leaves the old speed in force, and stored through
        // SetSpeed so that m_step follows.
        float speed = 0.0f;
        if (!UIParseFloat(value, speed))
            return false;
        SetSpeed(speed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "TargetOpacity"))
        return UIParseFloat(value, m_targetOpacity);
    if (AsciiEqualsNoCase(name, "Background"))
        return UIParseBoolean(value, m_background);
    return UIEffector::SetProperty(name, value);
}

bool UIOpacityEffector::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Speed"))
        return UIFormatFloat(value, m_speed);
    if (AsciiEqualsNoCase(name, "TargetOpacity"))
        return UIFormatFloat(value, m_targetOpacity);
    if (AsciiEqualsNoCase(name, "Background"))
        return UIFormatBoolean(value, m_background);
    return UIEffector::GetProperty(name, value);
}

bool UIOpacityEffector::Step(UIBaseObject* target)
{
    UIWidget* widget = AsWidget(target);
    // With no step the target could never be reached, so a zero speed ends the effector instead of
    // keeping it running.
    if (widget == nullptr || m_step == 0.0f)
        return true;
    // The background's opacity is read as a byte and scaled by 1/255 to the 0 to 1 range that the
    // target uses.
    const float current = m_background ? static_cast<float>(widget->GetBackgroundOpacityByte()) * 0.003921569f
                                       : widget->GetOpacity();
    float next = current;
    // Only the target decides the direction; the sign of the speed is dropped.
    const bool finished = MoveToward(next, m_targetOpacity, std::fabs(m_step));
    if (next != current) {
        if (m_background)
            widget->SetBackgroundOpacity(next);
        else
            widget->SetOpacity(next);
    }
    return finished;
}

// Colour

UIColorEffector::UIColorEffector(const UIColor& targetColor, float speed, bool background,
                                 bool backgroundTint)
    : m_background(background), m_backgroundTint(backgroundTint && !background), m_targetColor(targetColor)
{
    SetSpeed(speed);
}

// Turns the speed into whole channel units per tick, where 4.25 is 255 / 60, so speed 1 crosses a
// channel in about a second. A speed of 2 gives 8.5, which rounds to 8; a speed of 0.1 gives
// 0.425, which rounds to 0 and makes Step finish at once. GetProperty still returns the unrounded
// speed.
void UIColorEffector::SetSpeed(float speed)
{
    m_speed = speed;
    // Ties to even; clamped before the conversion.
    const float step = std::nearbyint(speed * 4.25f);
    m_step = static_cast<int32_t>(std::clamp(step, -255.0f, 255.0f));
}

void UIColorEffector::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Speed", "TargetColor", "Background", "BackgroundTint"});
    UIEffector::GetPropertyNames(names);
}

bool UIColorEffector::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Speed")) {
        float speed = 0.0f;
        if (!UIParseFloat(value, speed))
            return false;
        SetSpeed(speed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "TargetColor"))
        return UIParseColor(value, m_targetColor);
    if (AsciiEqualsNoCase(name, "Background")) {
        if (!UIParseBoolean(value, m_background))
            return false;
        // At most one of the two flags is on: switching either on clears the other, and the
        // constructor lets background win when given both. With both off, Step works on the
        // widget's own colour.
        if (m_background)
            m_backgroundTint = false;
        return true;
    }
    if (AsciiEqualsNoCase(name, "BackgroundTint")) {
        if (!UIParseBoolean(value, m_backgroundTint))
            return false;
        if (m_backgroundTint)
            m_background = false;
        return true;
    }
    return UIEffector::SetProperty(name, value);
}

bool UIColorEffector::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Speed"))
        return UIFormatFloat(value, m_speed);
    if (AsciiEqualsNoCase(name, "TargetColor"))
        return UIFormatColor(value, m_targetColor);
    if (AsciiEqualsNoCase(name, "Background"))
        return UIFormatBoolean(value, m_background);
    if (AsciiEqualsNoCase(name, "BackgroundTint"))
        return UIFormatBoolean(value, m_backgroundTint);
    return UIEffector::GetProperty(name, value);
}

bool UIColorEffector::Step(UIBaseObject* target)
{
    UIWidget* widget = AsWidget(target);
    if (widget == nullptr || m_step == 0)
        return true;
    const UIColor current = m_background       ? widget->GetBackgroundColor()
                            : m_backgroundTint ? widget->GetBackgroundTint()
                                               : widget->GetColor();
    // A negative speed moves toward the target like a positive one.
    const int32_t step = std::abs(m_step);
    // Starts as a copy, so whatever the colour holds besides r, g and b is written back unchanged.
    UIColor next = current;
    bool finished = true;
    for (auto [channel, goal] : {std::pair{&next.r, m_targetColor.r}, std::pair{&next.g, m_targetColor.g},
                                 std::pair{&next.b, m_targetColor.b}}) {
        // Widened so that a step past the end does not wrap: 250 + 8 is 258 here, which MoveToward
        // brings back to a goal of 255, but would be 2 in a byte.
        int32_t value = *channel;
        // MoveToward stands to the left of && on purpose: the other way round, the first
        // unfinished channel would keep the later ones from moving. Channels with less distance to
        // cover arrive earlier and wait.
        finished = MoveToward<int32_t>(value, goal, step) && finished;
        *channel = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
    if (m_background)
        widget->SetBackgroundColor(next);
    else if (m_backgroundTint)
        widget->SetBackgroundTint(next);
    else
        widget->SetColor(next);
    return finished;
}

// Rotation

UIRotationEffector::UIRotationEffector(float period)
{
    SetPeriod(period);
}

// The period is the seconds for one full turn at 60 ticks a second: 2 gives 1/120 turn per tick.
// Zero stands for no rotation and avoids the division, and a negative period turns the other way.
void UIRotationEffector::SetPeriod(float period)
{
    m_period = period;
    m_turnsPerTick = period == 0.0f ? 0.0f : 1.0f / (period * 60.0f);
}

void UIRotationEffector::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Period");
    UIEffector::GetPropertyNames(names);
}

bool UIRotationEffector::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Period")) {
        float period = 0.0f;
        if (!UIParseFloat(value, period))
            return false;
        SetPeriod(period);
        // UIEffector is given the text too, but its answer does not count, since the period has
        // already been applied.
        UIEffector::SetProperty(name, value);
        return true;
    }
    return UIEffector::SetProperty(name, value);
}

bool UIRotationEffector::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Period"))
        return UIFormatFloat(value, m_period);
    return UIEffector::GetProperty(name, value);
}

bool UIRotationEffector::Step(UIBaseObject* target)
{
    UIWidget* widget = AsWidget(target);
    if (widget == nullptr)
        return true;
    const float turns = widget->GetRotation() + m_turnsPerTick;
    // Subtracting the floor drops whole turns in both directions: 1.25 becomes 0.25 and -0.25
    // becomes 0.75.
    widget->SetRotation(turns - std::floor(turns));
    // Rotation has no goal, so on a widget it runs until something else stops it.
    return false;
}

// Pixel stepping

UILocationEffector::UILocationEffector()
    : m_clock(&UIClock::Instance()), m_periodY(FLT_MAX), m_periodX(FLT_MAX)
{
    // The reference keeps the clock alive until this effector has left its listeners.
    m_clock->UIBaseObject::Attach(this);
    // Both Attach calls name their base class, since this one registers a listener and the one
    // above takes a reference.
    m_clock->UINotificationServer::Attach(static_cast<UINotification*>(this));
}

UILocationEffector::UILocationEffector(const UIPoint& target, const UIPoint& speed) : UILocationEffector()
{
    m_target = target;
    SetSpeed(speed);
}

UILocationEffector::~UILocationEffector()
{
    m_clock->UINotificationServer::Detach(static_cast<UINotification*>(this));
    m_clock->UIBaseObject::Detach(this);
}

void UILocationEffector::SetSpeed(const UIPoint& speed)
{
    m_speed = speed;
    UpdatePeriods();
}

// A period is the seconds one pixel takes, 0.01 for a speed of 100. For a speed below 1, FLT_MAX
// makes the division in Notify come to zero pixels, so that axis stands still.
void UILocationEffector::UpdatePeriods()
{
    m_periodX = m_speed.x < 1 ? FLT_MAX : 1.0f / static_cast<float>(m_speed.x);
    m_periodY = m_speed.y < 1 ? FLT_MAX : 1.0f / static_cast<float>(m_speed.y);
}

void UILocationEffector::GetPropertyNames(UIPropertyNameSet& names) const
{
    // SetProperty and GetProperty ask the same TargetPropertyName, so the name listed here is the
    // one they answer to.
    names.insert({"Speed", TargetPropertyName()});
    UIEffector::GetPropertyNames(names);
}

bool UILocationEffector::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Speed")) {
        UIPoint speed;
        if (!UIParsePoint(value, speed))
            return false;
        SetSpeed(speed);
        return true;
    }
    if (AsciiEqualsNoCase(name, TargetPropertyName()))
        return UIParsePoint(value, m_target);
    return UIEffector::SetProperty(name, value);
}

bool UILocationEffector::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Speed"))
        return UIFormatPoint(value, m_speed);
    if (AsciiEqualsNoCase(name, TargetPropertyName()))
        return UIFormatPoint(value, m_target);
    return UIEffector::GetProperty(name, value);
}

void UILocationEffector::Notify(UINotificationServer*, UIBaseObject*, int)
{
    const auto advance = [](float& accumulator, float period) {
        accumulator += kSecondsPerTick;
        const float pixels = std::floor(accumulator / period);
        accumulator -= pixels * period;
        // Limited before the conversion, because a float outside the range of int32_t has no
        // defined result.
        return static_cast<int32_t>(std::clamp(pixels, 0.0f, 1.0e9f));
    };
    m_tickStep.x = advance(m_accumulatorX, m_periodX);
    m_tickStep.y = advance(m_accumulatorY, m_periodY);
}

bool UILocationEffector::Step(UIBaseObject* target)
{
    UIWidget* widget = AsWidget(target);
    if (widget == nullptr)
        return true;
    const UIPoint current = ReadValue(*widget);
    if (current == m_target)
        return true;
    const auto axis = [](int32_t value, int32_t goal, int32_t step, int32_t speed, bool& done) {
        // An axis without speed keeps its value and counts as done, so it cannot hold up the other
        // one. With a speed of 60 by 0, only x moves and x alone decides the end.
        if (speed < 1) {
            done = true;
            return value;
        }
        // 64 bits, because a value near the int32_t limit plus a step of up to 1.0e9 would
        // overflow.
        int64_t next = value;
        if (value >= goal) {
            next -= step;
            // As in MoveToward, only passing the goal counts as arrival. An axis resting on its
            // goal comes through here as well: 10 less a step of 2 is 8, which is set back to 10
            // and marked done.
            if (next < goal) {
                next = goal;
                done = true;
            }
        } else {
            next += step;
            if (next > goal) {
                next = goal;
                done = true;
            }
        }
        return static_cast<int32_t>(next);
    };
    // The flags start anew on each call. An axis that arrived earlier therefore reports done only
    // on a tick with at least one pixel, and the comparison with m_target above ends the run once
    // both axes rest on it.
    bool doneX = false;
    bool doneY = false;
    const UIPoint next{axis(current.x, m_target.x, m_tickStep.x, m_speed.x, doneX),
                       axis(current.y, m_target.y, m_tickStep.y, m_speed.y, doneY)};
    WriteValue(*widget, next);
    return doneX && doneY;
}

// Step reaches the widget only through ReadValue and WriteValue, so an effector that overrides
// them reuses the stepping for another pair of values.
UIPoint UILocationEffector::ReadValue(const UIWidget& widget) const
{
    return widget.GetLocation();
}

void UILocationEffector::WriteValue(UIWidget& widget, const UIPoint& value) const
{
    widget.SetLocation(value);
}

// With this pair the target is a size, and the speed is pixels of growth or shrinkage per second
// on each axis.
UIPoint UISizeEffector::ReadValue(const UIWidget& widget) const
{
    return widget.GetSize();
}

void UISizeEffector::WriteValue(UIWidget& widget, const UIPoint& value) const
{
    widget.SetSize(value);
}

UIPoint UIScrollLocationEffector::ReadValue(const UIWidget& widget) const
{
    return widget.GetScrollLocation();
}

// The next Step starts from what GetScrollLocation then returns, not from the value written here,
// so a scroll made elsewhere between ticks is taken into account.
void UIScrollLocationEffector::WriteValue(UIWidget& widget, const UIPoint& value) const
{
    widget.SetScrollLocation(value);
}
