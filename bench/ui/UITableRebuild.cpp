// A 1,000-row, three-column table rebuilt after a bulk change: the model bound to the container again after
// the change (one rebuild with a two-key sort replay), beside adding the rows while bound (one rebuild each).
#include "ui/core/UITableModelDefault.h"
#include "ui/widgets/UITable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRows = 1000;

struct Fixture {
    Fixture()
    {
        container->Attach(static_cast<UIBaseObject*>(nullptr));
        model->Attach(static_cast<UIBaseObject*>(nullptr));
        table->Attach(static_cast<UIBaseObject*>(nullptr));
        for (const char16_t* type : {u"text", u"integer", u"float"}) {
            auto* column = new UIDataSource;
            column->SetProperty("Type", type);
            container->AddChild(column);
        }
        table->SetSize({300, 400});
        table->SetTableModel(model);
        model->SetDataSourceContainer(container);
        model->SortByColumn(1, 0);
        model->SortByColumn(0, 1);
    }
    ~Fixture()
    {
        table->Detach(static_cast<UIBaseObject*>(nullptr));
        model->Detach(static_cast<UIBaseObject*>(nullptr));
        container->Detach(static_cast<UIBaseObject*>(nullptr));
    }

    void AddRows(int rows)
    {
        for (int row = 0; row < rows; ++row) {
            const std::string key = std::to_string((row * 7919) % kRows);
            model->AddCell(0, "", UINarrowToWide("name" + key));
            model->AddCell(1, "", UINarrowToWide(std::to_string(row % 17)));
            model->AddCell(2, "", UINarrowToWide(key + ".25"));
        }
    }

    UIDataSourceContainer* container = new UIDataSourceContainer;
    UITableModelDefault* model = new UITableModelDefault;
    UITable* table = new UITable;
};

void BM_TableRebuildAfterBulkChange(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.model->SetDataSourceContainer(nullptr);
        UITableModelDefault::ClearDataSources(*fixture.container);
        // The model cannot add cells without a container; fill the columns directly.
        for (int row = 0; row < kRows; ++row) {
            const std::string key = std::to_string((row * 7919) % kRows);
            const std::u16string values[] = {UINarrowToWide("name" + key),
                                             UINarrowToWide(std::to_string(row % 17)),
                                             UINarrowToWide(key + ".25")};
            for (int column = 0; column < 3; ++column) {
                auto* item = new UIData;
                item->SetProperty("Value", values[column]);
                fixture.container->GetDataSourceAt(column)->AddChild(item);
            }
        }
        fixture.model->SetDataSourceContainer(fixture.container);
        benchmark::DoNotOptimize(fixture.table->GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableRebuildAfterBulkChange)->Unit(benchmark::kMillisecond);

// Each added cell rebuilds the model and replays the sort: the cost the bulk path avoids.
void BM_TableRowsAddedWhileBound(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Fixture fixture;
        fixture.AddRows(rows);
        benchmark::DoNotOptimize(fixture.table->GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TableRowsAddedWhileBound)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
