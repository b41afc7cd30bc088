// The start and the run of every benchmark program: the library's flags read (a minimum time may carry its
// unit, "0.01s", as later releases of the library take it), then every selected benchmark run under a check
// that it leaves the process as it found it.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>

namespace bench_support {

// Reads the library's flags and leaves the program's own in argv; a --benchmark_min_time of "<seconds>s" is
// passed on as plain seconds.
void Initialize(int* argc, char** argv);

// Ends the program with a message when an argument is neither the library's nor taken by the program.
void RefuseUnknownArguments(int argc, char** argv);

// The minimum time per benchmark the run was given, in seconds: the library's default, 0.5, when none.
double MinTime();

// Runs the selected benchmarks, shown by the reporter. After each one the process-wide state a benchmark may
// change (the log sink, the global command parser, the engine's memory manager and renderer, the working
// folder) must be what it was before it; a benchmark that left any of it changed is named on standard error.
// Returns the program's exit status: 0 when every benchmark ran and left the process as it found it.
int Run(benchmark::BenchmarkReporter& reporter);

// Calls end once the running benchmark has ended (all its runs), before its state is checked and the next
// one starts; ends registered by one benchmark run newest first.
void AtBenchmarkEnd(std::function<void()> end);

// A set-up shared by the runs of one benchmark (the library calls a benchmark several times to find its
// iteration count): made on the first call, destroyed when that benchmark ends, so the next starts from the
// process as it was.
template <class T> class PerBenchmark {
public:
    template <class... Args> T& Get(Args&&... args)
    {
        if (!m_value) {
            m_value = std::make_unique<T>(std::forward<Args>(args)...);
            AtBenchmarkEnd([this] { m_value.reset(); });
        }
        return *m_value;
    }

private:
    std::unique_ptr<T> m_value;
};

} // namespace bench_support
