// The engine's time-of-day members, on the time of day that the dynamic-light factory owns.
#include "game_engine/core/Engine3d.h"

#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/TimeOfDay.h"

namespace {

// Reaches the time of day through the dynamic-light factory on each call and keeps no pointer
// between calls. If either is missing, setters do nothing and queries return 0, false or null.
TimeOfDay* CurrentTimeOfDay()
{
    DynamicLightFactory* lights = DynamicLightFactory::Get();
    return lights != nullptr ? lights->GetTimeOfDay() : nullptr;
}

} // namespace

void Engine3d::SetTimeOfDay(float seconds)
{
    if (TimeOfDay* timeOfDay = CurrentTimeOfDay())
        timeOfDay->SetTime(seconds);
}

void Engine3d::SetTimeOfDayRate(float rate)
{
    if (TimeOfDay* timeOfDay = CurrentTimeOfDay())
        timeOfDay->SetTimeScale(rate);
}

void Engine3d::SetTimeOfDaySet(InternedName setName)
{
    if (TimeOfDay* timeOfDay = CurrentTimeOfDay())
        timeOfDay->Select(setName);
}

float Engine3d::GetTimeOfDay()
{
    TimeOfDay* timeOfDay = CurrentTimeOfDay();
    return timeOfDay ? timeOfDay->GetTime() : 0.0f;
}

// The result says only that a time of day exists; apply is handed on unchanged.
bool Engine3d::AdvanceTimeOfDay(float seconds, bool apply)
{
    TimeOfDay* timeOfDay = CurrentTimeOfDay();
    if (!timeOfDay)
        return false;
    timeOfDay->Update(seconds, apply);
    return true;
}

// Points into the time of day itself: the caller must not delete it or keep it beyond that object.
LightModifier* Engine3d::GetLightingOverride()
{
    TimeOfDay* timeOfDay = CurrentTimeOfDay();
    return timeOfDay ? &timeOfDay->modifier : nullptr;
}
