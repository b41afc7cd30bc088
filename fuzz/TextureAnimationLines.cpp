// Fuzzes the "anc_" keywords through the list "anims" (the input is also the material list): the factory
// replays the list, every section is looked up, its frame materials are made and each animation is bound on
// every stage with and without a frame choice, stepped and asked for explicit frames.
#include "KeywordListInput.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/anim/AnimFactory.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static MyMem memory{1 << 25, {16, 0, 0, 0, 0, 0, 9000, 9000, 0}};
    static EngineCommandParser parser;
    static platform::RecordingDevice device;
    static RenderCore core;
    static const bool ready = (core.SetDevice(&device), true);
    (void)ready;
    input.data = data;
    input.size = size;
    if (!input.Compile("anims", "anc_begin") || !input.Compile("materials", "mat_begin"))
        return 0;

    MaterialFactory materials;
    AnimFactory anims;
    anims.CreateMaterials();
    CustomMaterial override;
    const int32_t frames[] = {-1, 0, 1, 7, -9, 0x7FFFFFFF, int32_t(0x80000000)};
    int count = 0;
    for (const InternedName name : input.Sections("anims")) {
        if (++count > 200)
            break;
        Anim* anim = anims.GetAnim(name);
        if (!anim)
            continue;
        if (anims.GetAnim(name) != anim)
            __builtin_trap();
        for (int32_t stage = -1; stage <= 4; ++stage) {
            core.SetFrameTime(0.05f);
            ++RenderCounters::frame;
            anim->ApplyToStage(stage, nullptr, frames[(stage + 1) % 7]);
            override.setMask = stage & 1 ? RS_FRAMENO : RS_TEXTURE_INDEX;
            override.spare = uint32_t(frames[(stage + 3) % 7]);
            anim->ApplyToStage(stage, &override, frames[(stage + 2) % 7]);
            anim->ApplyFrameToStage(stage, &override, frames[(stage + 4) % 7]);
        }
        for (const int32_t frame : frames) {
            float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
            anim->TransformTexCoords(nullptr, frame, s0, t0, s1, t1);
            Material* material = nullptr;
            anim->GetFrame(frame, &material);
        }
        if (anim->GetFrameCount() > 0 && anim->GetCurrentFrame() >= anim->GetFrameCount())
            __builtin_trap();
    }
    device.ClearCalls();
    return 0;
}
