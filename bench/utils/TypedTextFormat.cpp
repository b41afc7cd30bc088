// The typed formatter on a message with a text, two integers and a real, beside snprintf of the same format
// into a narrow buffer and swprintf into a wide one.
#include "utils/TypedTextFormat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cwchar>

static void BM_TypedTextFormat(benchmark::State& state)
{
    const UIString name = u"Ardent Laboratory";
    UIString out;
    int minutes = 0;
    for (auto _ : state) {
        out.clear();
        AppendTypedText(out, u"%s: %d min %02d s at %.1f%%", {name, minutes, 7, 62.5}, kMessageTextUnits);
        benchmark::DoNotOptimize(out.data());
        minutes = (minutes + 1) & 63;
    }
}
BENCHMARK(BM_TypedTextFormat);

static void BM_SnprintfReference(benchmark::State& state)
{
    const char* name = "Ardent Laboratory";
    char out[1024];
    int minutes = 0;
    for (auto _ : state) {
        std::snprintf(out, sizeof(out), "%s: %d min %02d s at %.1f%%", name, minutes, 7, 62.5);
        benchmark::DoNotOptimize(out);
        minutes = (minutes + 1) & 63;
    }
}
BENCHMARK(BM_SnprintfReference);

static void BM_SwprintfReference(benchmark::State& state)
{
    const wchar_t* name = L"Ardent Laboratory";
    wchar_t out[1024];
    int minutes = 0;
    for (auto _ : state) {
        std::swprintf(out, 1024, L"%ls: %d min %02d s at %.1f%%", name, minutes, 7, 62.5);
        benchmark::DoNotOptimize(out);
        minutes = (minutes + 1) & 63;
    }
}
BENCHMARK(BM_SwprintfReference);
