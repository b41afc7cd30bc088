// Fuzzes the effect keyword compiler and the instance build: the input is compiled as the "effects" list,
// every section is looked up (replaying it, and the sections it names), and each definition is started
// plainly, spooled and with a target point, then run for ten frames through the interpreter.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/RenderCore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static MyMem memory{1 << 26, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static RenderCore core;
    input.data = data;
    input.size = size;
    if (!input.Compile("effects", "ef_begin"))
        return 0;

    EffectFactory effects;
    const int32_t angles[3] = {0, 4096, -4096};
    int placed = 0;
    for (const InternedName name : input.Sections("effects")) {
        if (++placed > 64)
            break;
        Effector* definition = effects.FindEffector(name, EffectFactory::kAny, nullptr);
        if (!definition)
            continue;
        const Vector3d at{static_cast<float>(placed), 2.0f, 0.0f};
        effects.ExecuteEffector(definition, at, angles, nullptr, 0, nullptr, false);
        if (Effect* spooled = effects.ExecuteEffector(definition, at, angles, nullptr, 0, nullptr, true)) {
            spooled->AddSpoolPosition({1, 2, 3}, angles);
            spooled->TerminateEffectDeSpool({4, 5, 6}, angles);
            spooled->StepSpool(0.1f);
            effects.ReleaseSpooled(spooled);
        }
        effects.CreateEffectWithTarget(name, at, {9, 9, 9}, angles, nullptr, 0, nullptr, false,
                                       EffectFactory::kAny);
    }
    // Every built instance runs ten updates through the interpreter.
    for (int frame = 0; frame < 10; ++frame)
        effects.UpdateAll({0, 0, 0}, frame % 2 ? 0.25f : 0.05f);
    return 0;
}
