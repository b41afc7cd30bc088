// Secure records of a 467-byte payload enciphered and read back, and the cost of a client hello with its
// fresh Diffie-Hellman group, against Crypto++'s bare RC5 and MD5 over the same bytes.
#include "udp/WtlsSession.h"

// Crypto++ exposes the name Weak::MD5 only if this macro is set before md5.h is read, so the
// define has to stay above the includes.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/md5.h>
#include <crypto++/rc5.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPayloadBytes = 467;

// A client and a server session taken through their handshake in memory. Both members are built
// before the constructor body runs, so the body can use them at once.
struct EstablishedPair {
    EstablishedPair()
    {
        std::vector<uint8_t> record(256);
        // Holds the buffer's capacity going in and the record's size coming out, which the resize
        // then trims to.
        int length = int(record.size());
        client.StartClient(record.data(), length);
        record.resize(size_t(length));
        // Each side's output becomes the other's input: the server decodes at stages 0 and 2, the
        // client at 1 and 3. The order matters, as each record answers the one before.
        for (int stage = 0; stage < 4; ++stage) {
            WtlsSession& receiver = stage % 2 == 0 ? server : client;
            std::vector<uint8_t> out(2048);
            int outLength = int(out.size());
            receiver.DecodeRecord(0, record.data(), int(record.size()), out.data(), outLength);
            record.assign(out.begin(), out.begin() + outLength);
        }
    }
    WtlsSession client{WtlsSession::RoleClient};
    WtlsSession server{WtlsSession::RoleServer};
};

void BM_RecordEncodeDecode(benchmark::State& state)
{
    auto pair = std::make_unique<EstablishedPair>();
    std::vector<uint8_t> payload(kPayloadBytes, 0x5A), record(1024), out(1024);
    for (auto _ : state) {
        // Set anew each time round, because the call replaces the capacity with the record's
        // length.
        int length = int(record.size());
        pair->client.WrapApplicationData(payload.data(), kPayloadBytes, record.data(), length);
        int outLength = int(out.size());
        const int result = pair->server.DecodeRecord(0, record.data(), length, out.data(), outLength);
        benchmark::DoNotOptimize(result);
        // A fresh pair keeps the send counter bounded over long runs. Its handshake runs with the
        // clock paused, or its key exchange would be charged to the records.
        if (pair->client.SendCounter() > 30000) {
            state.PauseTiming();
            pair = std::make_unique<EstablishedPair>();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPayloadBytes);
}
BENCHMARK(BM_RecordEncodeDecode)->Unit(benchmark::kMicrosecond);

// The floor: RC5 over the enciphered block both ways and MD5 over the payload twice.
void BM_BareRc5AndMd5(benchmark::State& state)
{
    const uint8_t key[20] = {1, 2, 3};
    CryptoPP::RC5::Encryption encrypt;
    CryptoPP::RC5::Decryption decrypt;
    // A 20-byte key and 16 rounds. The key schedule is set up before the loop, so it is not timed.
    encrypt.SetKeyWithRounds(key, 20, 16);
    decrypt.SetKeyWithRounds(key, 20, 16);
    // 467 payload bytes and a 16-byte digest make 483, which rounds up to 488, or 61 blocks of 8.
    std::vector<uint8_t> block(488, 0x5A);
    uint8_t digest[16];
    for (auto _ : state) {
        for (size_t at = 0; at < block.size(); at += 8)
            encrypt.ProcessBlock(block.data() + at);
        // Decrypting in place restores the block, so every iteration starts from the same bytes.
        for (size_t at = 0; at < block.size(); at += 8)
            decrypt.ProcessBlock(block.data() + at);
        for (int i = 0; i < 2; ++i)
            CryptoPP::Weak::MD5().CalculateDigest(digest, block.data(), kPayloadBytes);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPayloadBytes);
}
BENCHMARK(BM_BareRc5AndMd5)->Unit(benchmark::kMicrosecond);

void BM_ClientHello(benchmark::State& state)
{
    std::vector<uint8_t> record(256);
    for (auto _ : state) {
        // Built inside the loop so that each hello pays for its own group.
        WtlsSession client(WtlsSession::RoleClient);
        int length = int(record.size());
        benchmark::DoNotOptimize(client.StartClient(record.data(), length));
    }
}
BENCHMARK(BM_ClientHello)->Unit(benchmark::kMillisecond);

} // namespace
