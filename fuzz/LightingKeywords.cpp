// Fuzzes the lighting keyword families through their lists: the input is compiled as the "light3d",
// "timeofday" and "lprops" lists, then every section is looked up and used: lights at several moments of
// their cycles and placed as dynamic lights, every time-of-day set blended round the day, every
// lighting-properties record applied to a recording device.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/LightingPropertiesFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/TimeOfDay.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Compiles the input as three lists and stops if one fails, then runs each family's sections
// through the objects that use them. Lights go first, both applied through the core and placed in
// the dynamic light factory; that factory also supplies the time-of-day object the second part
// drives. The lighting records come last. Device and core are static, so what the run leaves in
// them is cleared at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static MyMem memory{1 << 24, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static platform::RecordingDevice device;
    static RenderCore core;
    static const bool ready = (EngineSinTable::Build(), core.SetDevice(&device), true);
    (void)ready;
    input.data = data;
    input.size = size;
    for (const auto& [list, keyword] :
         {std::pair{"light3d", "lc_begin"}, {"timeofday", "tod_begin"}, {"lprops", "lpc_begin"}})
        if (!input.Compile(list, keyword))
            return 0;

    LightFactory lights;
    LightingPropertiesFactory properties;
    DynamicLightFactory dynamicLights;
    TimeOfDay& day = *dynamicLights.GetTimeOfDay();

    const float moments[] = {0.0f, 0.5f, 2.5f, 4.0f, 6.5f, 1000.25f};
    float clock = 0.0f;
    int placed = 0;
    for (const InternedName name : input.Sections("light3d")) {
        // placed counts the lights found, so the flag alternates between them: false for the
        // first, true for the second.
        Light* light = lights.GetLight(name, (placed & 1) != 0);
        if (!light)
            continue;
        for (const float moment : moments) {
            // The core takes a step, not a moment: the steps are 0, 0.5, 2, 1.5, 2.5 and 993.75.
            // clock outlives this loop, so the next light starts with a step of -1000.25, which
            // brings the sum back to 0.
            core.SetFrameTime(moment - clock);
            clock = moment;
            core.ApplyLightSet(0, light, nullptr);
        }
        DynamicLight* dynamic = dynamicLights.CreateDynamicLight(name, {float(placed), 2.0f, 0.0f});
        if (dynamic)
            dynamicLights.PostDynamicLight(dynamic);
        dynamicLights.CreateTimedLight(light->GetHandle(), {0.0f, float(placed), 1.0f}, 0.5f);
        ++placed;
    }
    // Together the two steps make 0.75, more than the 0.5 each timed light was created with.
    dynamicLights.Update(0.25f);
    dynamicLights.Update(0.5f);

    int set = 0;
    for (const InternedName name : input.Sections("timeofday")) {
        day.Select(name);
        day.modifier.Reset();
        day.modifier.weight = 0.5f;
        // The three modes stay one apart and wrap at 5: set 0 uses 0, 1 and 2, set 3 uses 3, 4 and
        // 0.
        day.modifier.diffuse.mode = set % 5;
        day.modifier.fogColor = {1.5f, -0.5f, 0.25f, 1.0f, (set + 1) % 5};
        day.modifier.range.mode = (set + 2) % 5;
        day.SetBlendLight(name, 0.25f);
        // The hours run 0, 5, 10, 15, 20 and 25, so the last time, 90000 seconds, lies past the
        // 86400 of a full day.
        for (int hour = 0; hour < 26; hour += 5) {
            day.SetTime(float(hour) * 3600.0f);
            day.Update(1.0f, true);
        }
        ++set;
    }

    CustomMaterial modulated;
    modulated.setMask = RS_LIGHT_MODULATION;
    for (const InternedName name : input.Sections("lprops"))
        if (LightingProperties* record = properties.GetLightingProperties(name)) {
            // Each record is applied twice, without a material and then with one whose mask holds
            // only the light modulation flag.
            record->Apply(nullptr);
            record->Apply(&modulated);
        }
    // The core outlives the factories, which are destroyed on return, so its global record is
    // reset before they go.
    core.SetGlobalLightRecord(nullptr);
    device.ClearCalls();
    return 0;
}
