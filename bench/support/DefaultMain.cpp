// The entry of a benchmark program that prints no comparison of its own: its benchmarks shown as the
// library's flags ask.
#include "support/BenchMain.h"

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    // The library keeps the reporter it makes for the flags.
    return bench_support::Run(*benchmark::CreateDefaultDisplayReporter());
}
