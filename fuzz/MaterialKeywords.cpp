// Fuzzes the "mat_" keywords through the list "materials" (the input is also the texture-stage,
// render-state and lighting list): every section is looked up, overlays on it are built, variants chosen
// for every hardware class, each material written back and bound on a recording device.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A draw queue that draws nothing: binding reads its hardware class and detail switch.
class QuietQueue final : public MeshRender {
public:
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection*, const Matrix*, ::Material*, CustomMaterial*) override {}
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    // Every caller gets the same matrix, so a later one overwrites what an earlier one stored;
    // that is enough here because nothing queued is ever drawn.
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }
    Matrix matrix;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These objects are built once, in this order, and serve every input, so whatever an input
    // changes in them stays for the next one unless it is reset below.
    static KeywordListInput input;
    static MyMem memory{1 << 25, {16, 0, 0, 0, 0, 0, 4000, 4000, 0}};
    static EngineCommandParser parser;
    static platform::RecordingDevice device;
    static RenderCore core;
    static QuietQueue queue;
    // The comma expression runs its steps once, left to right: the core gets its device, then the
    // quiet queue becomes the installed MeshRender.
    static const bool ready = (core.SetDevice(&device), MeshRender::Install(&queue), true);
    (void)ready;
    input.data = data;
    input.size = size;
    // The same bytes are compiled four times, each time as another list with its own opening
    // keyword. The first list that fails to compile ends the input before a factory exists.
    for (const auto& [list, keyword] : {std::pair{"materials", "mat_begin"},
                                        {"stages", "sc_begin"},
                                        {"renderstate", "rsc_begin"},
                                        {"lprops", "lpc_begin"}})
        if (!input.Compile(list, keyword))
            return 0;

    // The factory is local, so materials built from one input are not looked up again by the next.
    MaterialFactory factory;
    CustomMaterial override;
    override.setMask = RS_FORCE_ALPHA_TFACTOR | RS_TEXTURE_INDEX;
    override.spare = 0x7FFFFFFF;
    int count = 0;
    // At most 200 sections are worked through; the 201st ends the loop, which bounds the time one
    // input can take.
    for (const InternedName name : input.Sections("materials")) {
        if (++count > 200)
            break;
        Material* material = factory.GetMaterial(name);
        // For a section "steel" this asks for "top+steel". The result is not kept, since the
        // request itself is what is exercised.
        factory.GetMaterial(InternedName((std::string("top+") + name.Text()).c_str()));
        if (!material)
            continue;
        // The counter spreads the settings over the sections: the first has the overlay on and
        // class 1, the second has it off and class 2, and the ninth returns to class 0. Both are
        // set before the variants are reselected, so that the choice is made under the new values.
        queue.overlayActive = uint8_t(count & 1);
        queue.hardwareClass = count % 9;
        factory.ReselectVariants();
        std::string text;
        material->Dissassemble(text);
        material->Apply(&device, nullptr);
        material->Apply(&device, &override);
        float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
        material->GetStageAnimTransform(count % 4, -1, s0, t0, s1, t1);
        // Every seventh section is released by name, after the last use of its pointer in this
        // pass, so later sections run against a factory that has already given materials up.
        if (count % 7 == 0)
            factory.ReleaseMaterialByName(name);
    }
    if (Material* clone = factory.CloneMaterial(InternedName("clone_me"), nullptr))
        factory.ReleaseMaterial(clone);
    factory.InvalidateDeviceCache();
    // The device outlives the input, so its recorded calls would pile up over the run without
    // this.
    device.ClearCalls();
    return 0;
}
