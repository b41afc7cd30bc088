// The start and the run of every benchmark program.
#include "support/BenchMain.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "ui/core/UIManager.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench_support {

namespace {

constexpr const char* kMinTimeFlag = "--benchmark_min_time=";
constexpr double kDefaultMinTime = 0.5;

// Read through MinTime; Initialize replaces it when the flag holds a usable number.
double g_minTime = kDefaultMinTime;
// Filled by AtBenchmarkEnd and emptied from the back in ReportRuns.
std::vector<std::function<void()>> g_ends;
// The rewritten minimum time lives as long as the program, as argv does.
std::string g_minTimeArgument;

// One piece of process-wide state, read as a pointer or a number that changes when the state does.
struct Probe {
    const char* what;
    std::string (*read)();
};

// Turns a pointer into text so that pointers and paths can be compared and printed alike.
std::string Address(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

std::string WorkingFolder()
{
    // With an error code, a failed lookup gives an empty path where the other overload would
    // throw.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

const Probe kProbes[] = {
    {"the log sink", [] { return Address(GetLogSink()); }},
    {"the global command parser", [] { return Address(CommandParser::Global()); }},
    {"the engine's memory manager", [] { return Address(MyMem::Get()); }},
    {"the renderer", [] { return Address(RenderCore::Get()); }},
    {"the UI manager's root page",
     [] {
         // A missing manager and a missing root page both read as a null address, so going from
         // one to the other does not count as a change.
         const UIManager* manager = UIManager::Existing();
         return Address(manager ? manager->GetRootPage() : nullptr);
     }},
    {"the working folder", WorkingFolder},
};
constexpr size_t kProbeCount = sizeof(kProbes) / sizeof(kProbes[0]);

// Shows every run through the program's reporter, then compares the process-wide state with what it was
// before the benchmark.
class StateCheckingReporter final : public benchmark::BenchmarkReporter {
public:
    // The first readings are taken here, so the object has to be built before any benchmark runs.
    explicit StateCheckingReporter(benchmark::BenchmarkReporter& shown) : m_shown(shown)
    {
        for (size_t i = 0; i < kProbeCount; ++i)
            m_before[i] = kProbes[i].read();
    }
    bool ReportContext(const Context& context) override { return m_shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The order matters: the results are shown, the registered ends then release what the
        // benchmark held, and only after that is the state compared. Comparing earlier would blame
        // a benchmark for things its ends put back.
        m_shown.ReportRuns(runs);
        while (!g_ends.empty()) {
            // The function is moved out and removed before it is called, so an end may register
            // another one without disturbing the loop. The newest runs first.
            const std::function<void()> end = std::move(g_ends.back());
            g_ends.pop_back();
            end();
        }
        for (const Run& run : runs)
            m_failed = m_failed || run.error_occurred;
        const std::string name = runs.empty() ? std::string("a benchmark") : runs.front().run_name.str();
        for (size_t i = 0; i < kProbeCount; ++i) {
            std::string now = kProbes[i].read();
            if (now == m_before[i])
                continue;
            std::fprintf(stderr, "%s left %s changed (%s, was %s)\n", name.c_str(), kProbes[i].what,
                         now.c_str(), m_before[i].c_str());
            m_failed = true;
            // Reported once: the next benchmark is compared with what this one left.
            m_before[i] = std::move(now);
        }
    }
    void Finalize() override { m_shown.Finalize(); }
    bool Failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter& m_shown;
    std::string m_before[kProbeCount];
    bool m_failed = false;
};

} // namespace

// Call this before MinTime is relied on. The arguments are scanned before the library's own
// Initialize, which takes the flags it knows out of argv.
void Initialize(int* argc, char** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kMinTimeFlag, std::strlen(kMinTimeFlag)) != 0)
            continue;
        std::string value = argv[i] + std::strlen(kMinTimeFlag);
        // The trailing s is dropped for the library as well: "--benchmark_min_time=2s" is passed
        // on as "--benchmark_min_time=2", and g_minTime becomes 2.
        if (!value.empty() && value.back() == 's') {
            value.pop_back();
            g_minTimeArgument = kMinTimeFlag + value;
            argv[i] = g_minTimeArgument.data();
        }
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // The whole text must be a positive number. Something like "100x" stops at the x and
        // leaves the minimum time unchanged.
        if (end != value.c_str() && *end == '\0' && seconds > 0.0)
            g_minTime = seconds;
    }
    benchmark::Initialize(argc, argv);
}

// Belongs after Initialize, when the arguments still left are those the library did not recognize.
void RefuseUnknownArguments(int argc, char** argv)
{
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        std::exit(1);
}

double MinTime()
{
    return g_minTime;
}

void AtBenchmarkEnd(std::function<void()> end)
{
    g_ends.push_back(std::move(end));
}

// Returns 1 if a run reported an error or a benchmark left a probed state changed, which suits a
// program's exit code.
int Run(benchmark::BenchmarkReporter& reporter)
{
    StateCheckingReporter checking(reporter);
    benchmark::RunSpecifiedBenchmarks(&checking);
    benchmark::Shutdown();
    return checking.Failed() ? 1 : 0;
}

} // namespace bench_support
