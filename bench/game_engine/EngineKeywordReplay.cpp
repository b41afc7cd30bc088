// Replay of a 10,000-line keyword list through the engine's command parser, and the cost of a monitor timer.
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/PerformanceMonitor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Counts the calls of forty keywords.
class CountingHandler : public EngineCommandHandler {
public:
    CountingHandler()
    {
        for (int i = 0; i < 40; ++i) {
            keywords.push_back("mat_keyword" + std::to_string(i));
            AddToken(keywords.back().c_str(), i);
        }
    }
    // The sum grows by argc, not by one per call, so it depends on how the parser split each line.
    bool Execute(int, int argc, const char* const*) override
    {
        calls += argc;
        return true;
    }
    std::vector<std::string> keywords;
    long calls = 0;
};

// Serves one keyword list from memory.
class ListHost : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    // The path is ignored and every read succeeds. The whole list is copied on each call, so that
    // copy is part of the replay's time.
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        data.assign(list.begin(), list.end());
        return true;
    }
    std::string list;
};

std::string MakeList(int lines)
{
    std::string list;
    for (int i = 0; i < lines; ++i) {
        if (i % 50 == 0)
            list += "# section " + std::to_string(i) + "\r\n";
        list += "MAT_KEYWORD" + std::to_string(i % 40) + " \"Texture Name " + std::to_string(i) +
                "\" 0.5 1.0 2 add\r\n";
    }
    return list;
}

} // namespace

static void BM_KeywordListReplay(benchmark::State& state)
{
    EngineCommandParser parser;
    CountingHandler handler;
    ListHost host;
    host.list = MakeList(10'000);
    EngineHost* previous = GetEngineHost();
    SetEngineHost(&host);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.ExecuteFile("materials.lst"));
    // The engine was given the address of a local host, so the previous one must be back before
    // this function returns.
    SetEngineHost(previous);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_KeywordListReplay)->Unit(benchmark::kMillisecond);

static void BM_PerformanceTimerPair(benchmark::State& state)
{
    EngineCommandParser parser;
    PerformanceMonitor monitor(nullptr, "/dev/null");
    // Argument 0 times the pair with monitoring never started, argument 1 with it running.
    if (state.range(0))
        monitor.StartMonitoring();
    for (auto _ : state) {
        monitor.StartTimer(PT_ANIM);
        monitor.StopTimer(PT_ANIM);
    }
    benchmark::DoNotOptimize(monitor.GetTimer(PT_ANIM).count);
}
BENCHMARK(BM_PerformanceTimerPair)->Arg(0)->Arg(1);
