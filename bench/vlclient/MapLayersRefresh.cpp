// The overhead map's layer refresh over sixteen continent maps, beside a flat loop that sets the same shown
// flags on the same layers: the difference is what finding the layers by name costs.
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class BenchWindow final : public HUDOverheadMap {
public:
    using HUDOverheadMap::mAllMaps;
    using HUDOverheadMap::mContinent;
    using HUDOverheadMap::mZoomLevel;

protected:
    VorlaneGame* GetGame() override { return nullptr; }
    int32_t GetPlayerZone() override { return 1; }
    BattlePlanManager* GetBattlePlans() override { return nullptr; }
    SquadManager* GetSquads() override { return nullptr; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

// A global page with a continent widget for each of the sixteen zones, and the window's maps built on it.
struct SixteenMaps {
    SixteenMaps()
    {
        loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
        std::string markup = "<Page name='GlobalMap' Size='1024,768'>";
        for (int zone = 1; zone <= 16; ++zone)
            markup += "<OverheadMap name='C" + std::to_string(zone) + "' ContinentId='" +
                      std::to_string(zone) + "' Size='64,64'/>";
        markup += "</Page>";
        loader.LoadFromBuffer(markup, tops, false);
        window.BuildContinentMaps(static_cast<UIPage*>(tops.at(0)));
        window.mContinent = 1;
        window.mZoomLevel = 6;
    }
    ~SixteenMaps()
    {
        window.ClearContinentMaps();
        UILoader::ReleaseUnreferenced(tops);
    }

    UILoader loader;
    UIObjectList tops;
    BenchWindow window;
};

void BM_RefreshLayers(benchmark::State& state)
{
    SixteenMaps maps;
    if (maps.window.mAllMaps.size() != 16)
        state.SkipWithError("the sixteen maps were not built");
    for (auto _ : state)
        maps.window.RefreshLayers();
}
BENCHMARK(BM_RefreshLayers)->Unit(benchmark::kMicrosecond);

// The reference: every layer and sub-layer that the refresh switches, collected once, flipped in a loop.
void BM_FlatShownFlags(benchmark::State& state)
{
    SixteenMaps maps;
    std::vector<std::pair<OHI_UIOverlayObject*, bool>> flags;
    maps.window.RefreshLayers();
    for (const auto& map : maps.window.mAllMaps)
        for (OHI_UIOverlayObject* layer = map->GetFirstChild(); layer; layer = layer->GetNextSibling()) {
            flags.emplace_back(layer, layer->IsShown());
            for (OHI_UIOverlayObject* sub = layer->GetFirstChild(); sub; sub = sub->GetNextSibling())
                flags.emplace_back(sub, sub->IsShown());
        }
    for (auto _ : state)
        for (const auto& [layer, shown] : flags)
            layer->SetShown(shown);
    state.counters["layers"] = double(flags.size());
}
BENCHMARK(BM_FlatShownFlags)->Unit(benchmark::kMicrosecond);

} // namespace
