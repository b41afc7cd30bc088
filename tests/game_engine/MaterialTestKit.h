// A material factory for tests over compiled lists of our own: texture stages, render states, lighting
// properties and materials, with the memory pools, the command parser, a renderer and a draw queue.
#pragma once

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"

#include "KeywordListFiles.h"
#include "RenderFakes.h"
#include "testkit/CapturingLogSink.h"

#include <memory>
#include <string>

namespace testkit {

// Texture-stage records every material test can name. Each carries a fixed texture matrix, so that applying
// one again shows on the device as a texture transform.
inline std::string StandardStages()
{
    std::string text;
    for (const char* name :
         {"default0", "disable1", "disable2", "disable3", "disable4", "stage0", "stage0a", "stage0_outside",
          "stage1", "map_clamp", "user_interface", "map_detail4", "detail_fade", "detail", "additive"})
        text +=
            std::string("sc_begin ") + name + "\nsc_transform 1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1\nsc_end\n";
    return text;
}

inline std::string StandardStates()
{
    return "rsc_begin user_interface\nrsc_nolighting\nrsc_end\n"
           "rsc_begin glass\nrsc_alpha\nrsc_end\n"
           "rsc_begin cutout\nrsc_alphatest\nrsc_end\n";
}

inline std::string StandardLighting()
{
    return "lpc_begin default_lighting\nlpc_set ffffffff ff808080 0 0 0\n"
           "lpc_begin shiny\nlpc_set ffff0000 ff800000 ffffffff 0 8\n";
}

class MaterialWorld {
public:
    // Compiles the lists (materials from the given text) and builds the factory over them.
    explicit MaterialWorld(const std::string& materials = "", const std::string& stages = StandardStages())
    {
        Material::ResetAutomaticSortKey();
        files.Compile("stages", "sc_begin", stages);
        files.Compile("renderstate", "rsc_begin", StandardStates());
        files.Compile("lprops", "lpc_begin", StandardLighting());
        SetMaterials(materials);
        core.SetDevice(nullptr);
        Rebuild();
    }
    ~MaterialWorld()
    {
        factory.reset();
        GetMaterialDeviceCache().Reset();
        GetMaterialDeviceCache().stagesInUse = 4;
    }

    void SetMaterials(const std::string& text)
    {
        files.Compile("materials", "mat_begin", text.empty() ? "mat_begin unused_section\nmat_end\n" : text);
    }
    // A new factory over the lists as they are now; the automatic sort key starts again.
    void Rebuild()
    {
        factory.reset();
        Material::ResetAutomaticSortKey();
        factory = std::make_unique<MaterialFactory>();
    }
    Material* Get(const char* name) { return factory->GetMaterial(InternedName(name)); }

    CapturingLogSink log;
    EngineLog engineLog{"engine3d.txt"};
    MyMem memory{16 << 20, {64, 0, 0, 0, 0, 0, 2000, 2000, 0}};
    EngineCommandParser parser;
    KeywordListFiles files;
    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue{journal};
    RenderCore core;
    std::unique_ptr<MaterialFactory> factory;
};

} // namespace testkit
