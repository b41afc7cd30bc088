// Fuzzes the shadow list: the input is read as "shadows.lst" through the engine host into a fresh shadow
// factory; then every package's shadow is placed, turned and drawn in both shadow modes, and the coarse
// tables are asked about every package name.
#include "EngineHostInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/RecordingDevice.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory{1 << 24, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static EngineHostInput host;
    static platform::RecordingDevice device;
    static RenderCore core;
    static const bool ready = (EngineSinTable::Build(), core.SetDevice(&device), true);
    (void)ready;
    SetLogSink(&sink);
    SetEngineHost(&host);
    host.input = reinterpret_cast<const char*>(data);
    host.size = size;

    ShadowFactory shadows;
    ShadowFactory* previous = ShadowFactory::Install(&shadows);
    shadows.LoadList();
    // Every word of the input may name a package or a mesh of the coarse tables.
    std::vector<std::unique_ptr<Shadow>> made;
    std::string word;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i <= text.size() && made.size() < 64; ++i) {
        if (i < text.size() && text[i] > ' ') {
            word += text[i];
            continue;
        }
        if (word.empty())
            continue;
        const InternedName name(word.c_str());
        InternedName companion;
        bool all = false;
        shadows.FindCoarseCompanion(name, companion, all);
        shadows.IsNoCoarse(name);
        if (ShadowPackage* package = shadows.GetPackage(name))
            made.push_back(std::make_unique<Shadow>(nullptr, package));
        word.clear();
    }
    core.BeginScene();
    for (int32_t mode : {1, 4}) {
        shadows.SetShadowMode(mode);
        for (auto& shadow : made)
            shadow->Update(0.1f, {1, 2, 3}, Quaternion{0.0f, 0.0f, 0.7071f, 0.7071f}, {1, 10, 3});
        shadows.RenderShadows();
        shadows.RenderSilhouettes();
    }
    core.EndScene();
    for (auto& shadow : made)
        shadows.ReleaseShadow(shadow.release());
    ShadowFactory::Install(previous);
    return 0;
}
