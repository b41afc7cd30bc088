// Fuzzes the keyword families through their lists: the input is compiled as each family's list, then every
// section is looked up through its factory, so that every keyword meets arbitrary words; the records found
// are then used (stages applied to a recording device, curves asked for levels, rules looked up).
#include "KeywordListInput.h"

#include "game_engine/anim/AttachmentRuleFactory.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/RenderStateFactory.h"
#include "game_engine/render/TextureStage.h"
#include "game_engine/render/TextureStageFactory.h"
#include "platform/gfx/RecordingDevice.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Compiles the one input as five lists, each with its own section keyword, then looks every
// section up through that family's factory and uses what comes back. The lists must all be written
// before any lookup, since both the section names and the records are read from the compiled
// files. Parser, device and core persist between inputs, while the factories are built anew for
// each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static MyMem memory{1 << 24, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static platform::RecordingDevice device;
    static RenderCore core;
    // The comma expression runs the core's setup once, on the first input, and leaves true for the
    // static to hold.
    static const bool ready = (core.SetDevice(&device), core.SetFrameTime(0.25f), true);
    (void)ready;
    input.data = data;
    input.size = size;
    const struct {
        const char* list;
        const char* keyword;
    } lists[] = {{"renderstate", "rsc_begin"},
                 {"stages", "sc_begin"},
                 {"lodcurve", "lod_begin"},
                 {"bone_templates", "btc_begin"},
                 {"arule", "ar_begin"}};
    // One list that fails to compile ends the input, so the lookups below have all five files from
    // this input.
    for (const auto& list : lists)
        if (!input.Compile(list.list, list.keyword))
            return 0;
    ++RenderCounters::frame;

    RenderStateFactory renderStates;
    TextureStageFactory stages;
    LodCurveFactory curves;
    BoneTemplateFactory templates;
    AttachmentRuleFactory rules;

    for (const InternedName name : input.Sections("renderstate"))
        if (RenderState* block = renderStates.GetRenderState(name))
            RenderState::Report(*block);

    const TextureStage* previous = nullptr;
    CustomMaterial custom;
    custom.SetScroll(nullptr, 0.5f, 0.25f);
    custom.SetRotation(nullptr, 1.0f);
    int mode = 0;
    for (const InternedName name : input.Sections("stages")) {
        TextureStage* stage = stages.GetStage(name);
        if (!stage)
            continue;
        // mode counts only the stages found, and varies the call: the first (mode 0) gets index 0,
        // no custom material and a last argument of 0; the ninth (mode 8) gets index 0 again, but
        // with the material and a 2.
        stage->Apply(&device, static_cast<uint32_t>(mode % 8), previous, nullptr,
                     mode % 3 ? &custom : nullptr, mode % 3);
        // A name without a stage leaves this alone, so each call gets the stage applied before it,
        // or null for the first.
        previous = stage;
        ++mode;
    }

    const float distances[] = {-1.0f,
                               0.0f,
                               5.0f,
                               1e30f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()};
    for (const InternedName name : input.Sections("lodcurve"))
        if (LodCurve* curve = curves.GetLodCurve(name, true))
            for (const float distance : distances) {
                const int32_t level = curve->GetLevel(distance);
                // The shift binds before the comparison, so levels 0 to 1048576 pass, and the
                // negative, NaN and infinite distances must land there too.
                if (level < 0 || level > 1 << 20)
                    __builtin_trap();
            }

    // The negated test also traps on a NaN weight, which a plain "weight <= 0" would let through.
    for (const InternedName name : input.Sections("bone_templates"))
        if (BoneTemplate* boneTemplate = templates.GetBoneTemplate(name))
            for (const auto& [bone, weight] : boneTemplate->weights)
                if (!(weight > 0.0f))
                    __builtin_trap();

    for (const InternedName name : input.Sections("arule")) {
        // A key names parent, parent bone, child and child bone, joined by "+".
        std::string parts[4];
        const std::string key = name.Text();
        size_t part = 0;
        for (const char c : key) {
            // Only the first three "+" split, which keeps part within the array: "a+b+c+d+e" gives
            // "a", "b", "c" and "d+e", while "a+b" leaves the last two parts empty.
            if (c == '+' && part < 3)
                ++part;
            else
                parts[part] += c;
        }
        int32_t rotation[3];
        rules.GetRule(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), rotation);
    }
    // The device is static, so calls recorded for this input would otherwise stay on into the
    // next.
    device.ClearCalls();
    return 0;
}
