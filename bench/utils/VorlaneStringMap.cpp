// Lookups in a string table of 10,000 keys, and key expansion of a 200-character text.
#include "utils/VorlaneStringMap.h"
#include "support/BenchMain.h"
#include "utils/FileSource.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

class TableSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName, std::string& contents) override
    {
        // 7919 shares no factor with 10,000, so each key from 0 to 9999 appears exactly once but
        // out of order: 0, 7919, 5838 and so on.
        for (int i = 0; i < 10000; ++i)
            contents +=
                "@Key" + std::to_string(i * 7919 % 10000) + "=Text number " + std::to_string(i) + "\n";
        return true;
    }
};

struct Table {
    // Declared before the map, which is constructed from it, and so also destroyed after it.
    TableSource source;
    VorlaneStringMap map{source};
};

// The table of the running benchmark.
VorlaneStringMap& Map()
{
    static bench_support::PerBenchmark<Table> table;
    return table.Get().map;
}

} // namespace

static void BM_Lookup(benchmark::State& state)
{
    VorlaneStringMap& map = Map();
    int i = 0;
    for (auto _ : state) {
        // Building the key is part of the measured time.
        const std::string key = "@KEY" + std::to_string(i++ % 10000);
        benchmark::DoNotOptimize(map.Find(key));
    }
}
BENCHMARK(BM_Lookup);

static void BM_ExpandKeys(benchmark::State& state)
{
    VorlaneStringMap& map = Map();
    UIString text;
    // The phrase is 37 units long, so the loop stops after six copies: 222 units holding 18 keys.
    while (text.size() < 200)
        text += u"Word @Key42 and @Key4711, then @Key9 ";
    UIString out;
    for (auto _ : state) {
        map.ExpandKeys(text, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ExpandKeys);
