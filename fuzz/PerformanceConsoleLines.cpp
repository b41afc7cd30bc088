// Arbitrary bytes as console lines for the performance monitor, run as the engine runs them while only the
// monitor's commands may act: events written to its log, thresholds and the memory report. A frame runs
// after each input, so that a changed threshold is used.
#include "ScratchFolder.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

uint64_t g_cycles = 0;

uint64_t Cycles()
{
    return g_cycles += 1000000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static const ScratchFolder folder;
    static const std::string log = folder.File("vl_performance_data.txt");
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        PerformanceMonitor monitor(&Cycles, log.c_str());
        monitor.Frame();
        monitor.ExecuteSecure(text.c_str());
        monitor.Frame();
    }
    std::remove(log.c_str());
    return 0;
}
