// Per-datagram costs of the transport's framing: the CRC trailer and encode methods 3 and 4 on a largest
// world datagram (496 bytes).
#include "udp/DatagramCrc.h"
#include "udp/PacketEncoding.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Each benchmark does the sender's step and then the receiver's on the same bytes, in memory and
// without a socket. One iteration therefore counts as two datagrams of bytes processed, 992 in
// all. Buffers and the key are made before the timed loop, so only the framing work is measured.
constexpr int kDatagram = 496;

std::vector<uint8_t> Payload()
{
    // The fill is the same on every run and wraps at a byte: index 9 gives 286, stored as 30.
    std::vector<uint8_t> bytes(kDatagram + 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

} // namespace

static void BM_CrcTrailerAppendAndCheck(benchmark::State& state)
{
    std::vector<uint8_t> packet = Payload();
    for (auto _ : state) {
        // 494 bytes and the 2-byte trailer make up the full 496.
        const int length = AppendCrcTrailer(packet.data(), kDatagram - 2, 0x12345678, 2);
        benchmark::DoNotOptimize(CheckCrcTrailer(packet.data(), length, 0x12345678, 2));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDatagram * 2);
}
BENCHMARK(BM_CrcTrailerAppendAndCheck);

static void BM_EncodeXorKeyedRoundTrip(benchmark::State& state)
{
    const std::vector<uint8_t> plain = Payload();
    const std::vector<uint8_t> key = MakeEncodeKey(0x12345678, kDatagram);
    std::vector<uint8_t> encoded(kDatagram), decoded(kDatagram);
    for (auto _ : state) {
        // Both directions must get the same key and seed for the bytes to come back.
        EncodeXorKeyedBytes(key.data(), kDatagram, 0x12345678, plain.data(), kDatagram, encoded.data());
        DecodeXorKeyedBytes(key.data(), kDatagram, 0x12345678, encoded.data(), kDatagram, decoded.data());
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDatagram * 2);
}
BENCHMARK(BM_EncodeXorKeyedRoundTrip);

static void BM_EncodeXorChainRoundTrip(benchmark::State& state)
{
    const std::vector<uint8_t> plain = Payload();
    std::vector<uint8_t> encoded(kDatagram), decoded(kDatagram);
    for (auto _ : state) {
        EncodeXorChainBytes(0x12345678, plain.data(), kDatagram, encoded.data());
        DecodeXorChainBytes(0x12345678, encoded.data(), kDatagram, decoded.data());
        // Keeps the compiler from dropping the round trip, whose result nothing else reads.
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDatagram * 2);
}
BENCHMARK(BM_EncodeXorChainRoundTrip);
