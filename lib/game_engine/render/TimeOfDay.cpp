// The "tod_" keywords, the day clock and the blend of the global light.
#include "game_engine/render/TimeOfDay.h"

#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"
#include "utils/LogSink.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kHourWords[TimeOfDay::kHours] = {
    "12am", "1am", "2am", "3am", "4am", "5am", "6am", "7am", "8am", "9am", "10am", "11am",
    "12pm", "1pm", "2pm", "3pm", "4pm", "5pm", "6pm", "7pm", "8pm", "9pm", "10pm", "11pm",
};

// The index in the word list is the hour itself, so "12am" gives 0 and "1pm" 13; an unknown word
// gives -1.
int HourOf(const char* word)
{
    for (int hour = 0; hour < TimeOfDay::kHours; ++hour)
        if (AsciiEqualsNoCase(word, kHourWords[hour]))
            return hour;
    return -1;
}

// Compares the bytes because a NaN never equals itself: with == a NaN speed would count as new on
// every frame and be logged each time.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TimeOfDay::TimeOfDay()
{
    AddToken("tod_begin", kBegin);
    AddToken("tod_time", kTime);
    AddToken("tod_end", kEnd);
}

TimeOfDay::~TimeOfDay() = default;

// The list is opened on the first selection. The old hours are cleared by the section's
// "tod_begin", not here, so a section without one adds to them.
void TimeOfDay::Select(InternedName setName)
{
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("timeofday");
    m_setName = setName;
    m_list->ExecuteSection(setName, this);
}

// The value is not wrapped here; the next accepted step does that, turning 90000 into 3600 plus
// the step.
void TimeOfDay::SetTime(float seconds)
{
    m_clock = seconds;
    m_timeOfDay = seconds;
}

bool TimeOfDay::SetBlendLight(InternedName lightName, float weight)
{
    LightFactory* lights = LightFactory::Get();
    // The old blend light is dropped even when the new name is not found, so an unknown name
    // switches the blend off.
    m_blendLight = lights ? lights->GetLight(lightName, false) : nullptr;
    if (!m_blendLight)
        return false;
    m_blendWeight = weight;
    return true;
}

void TimeOfDay::Update(float seconds, bool apply)
{
    const float step = seconds * m_timeScale;
    if (std::isfinite(step) && std::fabs(step) < kLargestStep) {
        // The clock is kept within the day: run on for ever it would lose the frame's step to rounding and
        // at last overflow.
        double clock = std::fmod(double(m_clock) + double(step), double(kSecondsPerDay));
        // fmod keeps the sign, so a clock run backwards to -10 comes out as 86390.
        if (clock < 0.0)
            clock += kSecondsPerDay;
        m_clock = float(clock);
        // A double just below 86400 can round up to it as a float; that moment is midnight.
        if (m_clock >= kSecondsPerDay)
            m_clock = 0.0f;
        m_timeOfDay = m_clock;
        // An accepted step ends the refusal, so the same bad speed is logged again if it returns
        // later.
        m_refusing = false;
    } else if (!m_refusing || !SameBits(m_refusedScale, m_timeScale)) {
        // Once for each speed, however many frames it lasts.
        m_refusing = true;
        m_refusedScale = m_timeScale;
        LogWrite(LOG_ERROR, "TimeOfDay", "Update",
                 "Refused a step of %g game seconds (%g s at the speed %g): no time of day; the clock stays at "
                 "%.0f",
                 double(step), double(seconds), double(m_timeScale), double(m_timeOfDay));
    }
    if (!apply)
        return;

    // The hours whose lights exist, fetched on first use.
    LightFactory* lights = LightFactory::Get();
    const TimeOfDayHour* usable[kHours];
    int count = 0;
    for (TimeOfDayHour& hour : m_hours) {
        if (!hour.defined)
            continue;
        // A light that was not found stays null and is asked for again on the next applied update.
        if (!hour.light && lights)
            hour.light = lights->GetLight(hour.lightName, false);
        if (hour.light)
            usable[count++] = &hour;
    }
    if (count == 0)
        return;

    const TimeOfDayHour* from = nullptr;
    const TimeOfDayHour* to = nullptr;
    float t = 0.0f;
    // The usable hours are in rising order of time, at least 3600 s apart, so the divisor is never
    // zero. With lights at 6am and 12pm, 9:00 gives (32400 - 21600) / 21600 = 0.5.
    for (int i = 1; i < count && !from; ++i)
        if (usable[i - 1]->time <= m_timeOfDay && m_timeOfDay < usable[i]->time) {
            from = usable[i - 1];
            to = usable[i];
            t = (m_timeOfDay - from->time) / (to->time - from->time);
        }
    if (!from) {
        // Round midnight, from the last hour to the first.
        from = usable[count - 1];
        to = usable[0];
        // Times before the last hour belong to the next day. From 10pm to 6am, at 1:00, now is
        // 3600 + 86400 = 90000 and t is 10800 / 28800 = 0.375. A single usable hour is blended
        // with itself over the whole day.
        const float now = m_timeOfDay < from->time ? m_timeOfDay + kSecondsPerDay : m_timeOfDay;
        t = (now - from->time) / (to->time + kSecondsPerDay - from->time);
    }
    m_result.Interpolate(*from->light, *to->light, t);
    // The result is source and target at once, so Interpolate must allow for that.
    if (m_blendLight)
        m_result.Interpolate(m_result, *m_blendLight, m_blendWeight);
    // The result is blended anew from the hours' lights on each applied update, so the modifier
    // does not build up from frame to frame.
    m_result.ApplyModifier(modifier);
    if (RenderCore* core = RenderCore::Get())
        core->SetGlobalLightRecord(&m_result);
}

// Lines with the wrong word count or an unknown hour are passed over, and the answer is still
// true.
bool TimeOfDay::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case kBegin:
        if (argc != 2)
            break;
        m_setName = InternedName(argv[1]);
        for (TimeOfDayHour& hour : m_hours) {
            hour.defined = 0;
            hour.time = 0.0f;
            hour.light = nullptr;
            hour.value = 0.0f;
        }
        break;
    case kTime: {
        if (argc != 4)
            break;
        const int hour = HourOf(argv[2]);
        if (hour < 0)
            break;
        TimeOfDayHour& entry = m_hours[hour];
        entry.lightName = InternedName(argv[1]);
        entry.time = float(hour) * 3600.0f;
        // Forces a fresh fetch, since the hour may now name another light.
        entry.light = nullptr;
        entry.defined = 1;
        float value = 0.0f;
        ReadLeadingFloat(argv[3], value);
        entry.value = value;
        break;
    }
    default:
        break;
    }
    return true;
}
