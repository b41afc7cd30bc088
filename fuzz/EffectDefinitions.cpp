// Fuzzes the effect keyword compiler and the instance build: the input is compiled as the "effects" list,
// every section is looked up (replaying it, and the sections it names), and each definition is started
// plainly, spooled and with a target point, then updated and released.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/RenderCore.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads every word of the op stream, so that a stream longer than its buffer shows.
bool ReadOps(Effect& instance, const Vector3d&, float frameTime)
{
    static volatile uint32_t sink = 0;
    const uint8_t* ops = instance.GetOps();
    for (int32_t i = 0; i < instance.GetOpLength(); ++i)
        sink = sink + ops[i];
    instance.age += frameTime;
    return instance.age < 0.5f;
}

} // namespace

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
    EffectFactory::SetInstanceUpdate(ReadOps);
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
    effects.UpdateAll({0, 0, 0}, 0.25f);
    effects.UpdateAll({0, 0, 0}, 0.5f);
    EffectFactory::SetInstanceUpdate(nullptr);
    return 0;
}
