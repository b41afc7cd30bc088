// Fuzzes the decal list: the input is read as "decals.lst" through the engine host into a fresh decal
// factory; then every package marks a floor hit a few times, and the decals are drawn, faded and cleared, so
// that every keyword's values meet placement and drawing.
#include "EngineHostInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "platform/gfx/RecordingDevice.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory{1 << 24, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static EngineHostInput host;
    static platform::RecordingDevice device;
    static RenderCore core;
    static const bool ready =
        (EngineSinTable::Build(), core.SetDevice(&device), core.SetCamera(0, -5, 5, 0, 0, 0, 0, 0, 1), true);
    (void)ready;
    SetLogSink(&sink);
    SetEngineHost(&host);
    host.input = reinterpret_cast<const char*>(data);
    host.size = size;

    DecalFactory decals;
    decals.LoadList();
    int32_t count = 0;
    const InternedName* names = decals.GetPackageNames(count);
    const std::vector<InternedName> packages(names, names + count);
    RaytraceTask hit;
    hit.Begin({0, 0, 2}, {0, 0, -2}, kRaytraceTerrain);
    hit.resultKinds = kResultTerrain;
    hit.results[RaytraceTask::kTerrainSlot].hitTriangle[1] = {1, 0, 0};
    hit.results[RaytraceTask::kTerrainSlot].hitTriangle[2] = {0, 1, 0};
    for (const InternedName name : packages)
        for (float x : {0.0f, 0.1f, 1.0f, 30.0f}) {
            hit.hitPoint = hit.results[RaytraceTask::kTerrainSlot].hitPoint = {x, 0, 0};
            decals.PlaceDecalByName(name, &hit);
        }
    core.BeginScene();
    for (float dt : {0.0f, 0.5f, 20.0f}) {
        decals.RenderDecals(dt);
        decals.FadeDecalsNear(InternedName("a"), InternedName("b"), {}, 5, 30);
    }
    core.EndScene();
    decals.ClearAllDecals();
    return 0;
}
