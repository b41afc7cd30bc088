// The clock of the day and the scene's global light it blends from the lights set for the hours.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightModifier.h"
#include "utils/InternedName.h"

#include <memory>

class AsciiDatabase;

// One hour of a set: the light that holds at the full hour.
struct TimeOfDayHour {
    InternedName lightName;
    float time = 0.0f;      // seconds: hour x 3600
    Light* light = nullptr; // fetched by name on first use
    uint8_t defined = 0;
    float value = 0.0f; // the third word of "tod_time", kept but not used
};

// A set, defined by the "tod_" keywords of the list "timeofday", names lights for some of the 24 hours.
// Between two hours whose lights exist the global light is blended from one to the next; after the last it
// blends round midnight to the first; hours whose light does not exist are passed over. An optional second
// light is mixed in by a weight, then the modifier the game edits is applied, and the result goes to the
// renderer as its global light. Made by the dynamic-light factory, which owns it.
class TimeOfDay : public EngineCommandHandler {
public:
    static constexpr float kSecondsPerDay = 86400.0f;
    static constexpr int kHours = 24;
    // A frame's step of game time this long or longer is refused: a float no longer tells its seconds apart
    // (beyond 2^24 its values are 2 s apart), so the time of day it gave would be noise.
    static constexpr float kLargestStep = 16777216.0f;
    enum Keyword { kBegin = 0, kTime, kEnd };

    TimeOfDay();
    ~TimeOfDay() override;

    // Replays the set's section of the list; the set stays selected until another is.
    void Select(InternedName setName);
    // Clock and time of day both become the value.
    void SetTime(float seconds);
    float GetTime() const { return m_timeOfDay; }
    float GetClock() const { return m_clock; }
    // Game seconds per real second.
    void SetTimeScale(float scale) { m_timeScale = scale; }
    float GetTimeScale() const { return m_timeScale; }
    // Mixes the named light into the result by the weight; false (no blend light, the weight kept) when the
    // light does not exist.
    bool SetBlendLight(InternedName lightName, float weight);
    // Advances the clock by seconds x the time scale, kept within the day; a step that is not finite or not
    // below kLargestStep is refused (the clock stays) with one error line for each speed refused. With apply,
    // blends the light of the moment and hands it to the renderer. With no usable hour the global light is
    // left as it was.
    void Update(float seconds, bool apply);

    bool Execute(int id, int argc, const char* const* argv) override;

    InternedName GetSetName() const { return m_setName; }
    const TimeOfDayHour& GetHour(int hour) const { return m_hours[hour]; }
    // The blended light, owned here.
    Light& GetResult() { return m_result; }
    // Edited by the game.
    LightModifier modifier;

private:
    InternedName m_setName;
    float m_blendWeight = 0.0f;
    Light* m_blendLight = nullptr;
    float m_timeScale = 1.0f;
    float m_clock = 36000.0f; // 10:00
    float m_timeOfDay = 36000.0f;
    // The speed whose steps are being refused, logged once.
    bool m_refusing = false;
    float m_refusedScale = 0.0f;
    TimeOfDayHour m_hours[kHours];
    Light m_result;
    std::unique_ptr<AsciiDatabase> m_list;
};
