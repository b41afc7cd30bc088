// Fuzzes the wave lists: the input is compiled as the "waves" list, every section is looked up through the
// wave package factory (replaying it into the handler) and each package plays a few times, plain and
// positional, into the effect sounds.
#include "KeywordListInput.h"
#include "TrappingAudio.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/WavePackage.h"
#include "game_engine/effects/WavePackageFactory.h"

#include <cstddef>
#include <cstdint>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static EngineCommandParser parser;
    static TrappingAudio audio;
    AudioServices::Set(&audio);
    input.data = data;
    input.size = size;
    if (!input.Compile("waves", "wav_begin"))
        return 0;

    EffectFactory effects;
    WavePackageFactory waves;
    const int32_t angles[3] = {1, 2, 3};
    int looked = 0;
    for (const InternedName name : input.Sections("waves")) {
        if (++looked > 256)
            break;
        WavePackage* package = waves.FindWavePackage(name);
        if (!package)
            continue;
        if (!(package->GetName() == name))
            __builtin_trap();
        for (int i = 0; i < 3; ++i)
            package->PlayRandom({1.0f, 2.0f, 3.0f}, angles, 50.0f, 64, 1, i == 0);
        if (waves.FindWavePackage(name) != package)
            __builtin_trap();
    }
    effects.UpdateAll({0, 0, 0}, 0.1f);
    return 0;
}
