// Packing and unpacking a typical message's mix of field widths through the bit buffer.
#include "utils/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A message-like record: flags, angles, guids, quantised floats, a byte-aligned block.
constexpr uint32_t kWidths[] = {1, 1, 3, 8, 16, 13, 14, 14, 14, 1, 10, 32, 7, 8, 8, 16, 1, 20, 64};

void BM_BitStreamWriteRead(benchmark::State& state)
{
    const uint64_t value = 0x0123456789ABCDEFull;
    uint64_t sink = 0;
    for (auto _ : state) {
        BitStream stream(64);
        for (uint32_t width : kWidths)
            stream.WriteBits(&value, width);
        for (uint32_t width : kWidths) {
            uint64_t out = 0;
            stream.ReadBits(&out, width);
            sink += out;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * std::size(kWidths));
}
BENCHMARK(BM_BitStreamWriteRead);

// One width over and over, starting at a byte boundary (aligned) or one bit after it (unaligned).
void BM_BitStreamField(benchmark::State& state)
{
    const uint32_t width = static_cast<uint32_t>(state.range(0));
    const uint32_t offset = static_cast<uint32_t>(state.range(1));
    const uint64_t value = 0x0123456789ABCDEFull;
    constexpr int kFields = 256;
    uint64_t sink = 0;
    for (auto _ : state) {
        BitStream stream(64);
        stream.WriteBits(&value, offset);
        for (int i = 0; i < kFields; ++i)
            stream.WriteBits(&value, width);
        uint64_t out = 0;
        stream.ReadBits(&out, offset);
        for (int i = 0; i < kFields; ++i) {
            stream.ReadBits(&out, width);
            sink += out;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_BitStreamField)->ArgsProduct({{1, 3, 8, 13, 32}, {0, 1}});

} // namespace
