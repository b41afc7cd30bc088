// The rebuild of an avatar's inventory and shortcut rows on every change of its children: a burst of 60
// quantity changes on an avatar carrying 40 items, with five grids showing the rows, beside the same rows
// built into a plain vector without any UI notification.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/InventoryObject.h"
#include "support/QuietLog.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/terminals/InventoryDataSource.h"
#include "vlclient/terminals/ItemRow.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kItems = 40;
constexpr int kEvents = 60;
constexpr int kGrids = 5;

// An avatar in its class's armour carrying 40 one-cell items in its backpack.
struct LoadedAvatar {
    LoadedAvatar()
    {
        avatar = static_cast<Avatar*>(world.Manager().Create("trmdef", 20));
        avatar->RebuildArmor();
        for (int i = 0; i < kItems; ++i) {
            auto* item = static_cast<InventoryObject*>(world.Manager().Create("medkit", uint16_t(100 + i)));
            avatar->AddChild(item, uint32_t(Avatar::kFirstBackpackSlot + i));
            items.push_back(item);
        }
    }

    bench_support::QuietLog sink;
    testkit::ObjectCreateWorld world;
    Avatar* avatar = nullptr;
    std::vector<InventoryObject*> items;
};

void BM_RowsRebuiltPerChildEvent(benchmark::State& state)
{
    LoadedAvatar loaded;
    auto* inventory = new UIDataSource;
    auto* shortcuts = new UIDataSource;
    inventory->UIBaseObject::Attach(nullptr);
    shortcuts->UIBaseObject::Attach(nullptr);
    std::vector<UIGrid*> grids;
    for (int i = 0; i < kGrids; ++i) {
        auto* grid = new UIGrid;
        grid->Attach(nullptr);
        grid->SetCellCount({9, 40});
        grid->SetDataSource(inventory);
        grids.push_back(grid);
    }
    {
        InventoryDataSource rows(inventory, shortcuts, nullptr);
        rows.SetAvatar(loaded.avatar);
        for (auto _ : state) {
            // Each change is a real one: the stack goes from 1 to 2 or back.
            for (int event = 0; event < kEvents; ++event) {
                InventoryObject* item = loaded.items[size_t(event % kItems)];
                item->SetQuantity(item->GetQuantity() == 1 ? 2 : 1);
            }
            benchmark::DoNotOptimize(inventory->GetChildCount());
        }
    }
    for (UIGrid* grid : grids) {
        grid->SetDataSource(nullptr);
        grid->Detach(nullptr);
    }
    inventory->UIBaseObject::Detach(nullptr);
    shortcuts->UIBaseObject::Detach(nullptr);
    state.counters["per_event"] = benchmark::Counter(
        double(state.iterations()) * kEvents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RowsRebuiltPerChildEvent)->Unit(benchmark::kMicrosecond);

// The lower bound: the same 40 rows made and dropped once per event, into a vector no widget listens to.
void BM_SameRowsIntoAPlainVector(benchmark::State& state)
{
    LoadedAvatar loaded;
    std::vector<UIData*> rows;
    rows.reserve(kItems);
    for (auto _ : state) {
        for (int event = 0; event < kEvents; ++event) {
            for (UIData* row : rows)
                row->Destroy();
            rows.clear();
            for (int i = 0; i < kItems; ++i)
                rows.push_back(MakeItemRow(loaded.items[size_t(i)], i % 9, i / 9));
        }
        benchmark::DoNotOptimize(rows.data());
    }
    for (UIData* row : rows)
        row->Destroy();
    state.counters["per_event"] = benchmark::Counter(
        double(state.iterations()) * kEvents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SameRowsIntoAPlainVector)->Unit(benchmark::kMicrosecond);

} // namespace
