// The world client's receive dispatch of a typical payload (20 player states and 5 mixed records) to
// handlers that only count, beside the same payload walked by its framing alone, without message objects.
#include "../tests/testkit/vlclient/StubVorlaneGame.h"
#include "messages/ActionMessages.h"
#include "messages/ChatMessages.h"
#include "messages/MountMessages.h"
#include "messages/ObjectStateMessages.h"
#include "vlclient/comm/VlComm.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// The 20 player states and five other records that TypicalPayload appends. Both benchmarks
// multiply their iterations by it, so a record added there must be counted here or the items per
// second come out wrong.
constexpr int kRecords = 25;

// Each handler folds its arguments into one running sum, so the dispatched values are used at
// almost no cost of the handler's own.
class CountingGame final : public testkit::StubVorlaneGame {
public:
    void OnReceive(PlayerStateMessage& message) override { sum += message.GetType(); }
    void OnReceive(ActionProgressMessage& message) override { sum += message.GetType(); }
    // A success with code 0 still adds 1, and a failure with code 3 adds 3, so both results in the
    // payload leave a trace in the sum.
    void OnActionResultMsg(bool success, uint32_t code) override { sum += success + code; }
    void Emote(uint16_t guid, int32_t emote) override { sum += guid + uint32_t(emote); }
    void MountVehicle(uint16_t a, uint16_t b, uint8_t seat) override { sum += a + b + seat; }
    uint64_t sum = 0;
};

// Frames one message as a two-byte length, low byte first, then its packed bytes. The length
// leaves out the prefix itself: 300 bytes are written as 0x2C, 0x01 and take 302 bytes of payload.
// Two bytes can express at most 65,535.
void Append(std::vector<uint8_t>& payload, GameMessage& message)
{
    message.Pack();
    const size_t length = message.GetByteLength();
    payload.push_back(static_cast<uint8_t>(length & 0xFF));
    payload.push_back(static_cast<uint8_t>(length >> 8));
    payload.insert(payload.end(), message.GetBytes(), message.GetBytes() + length);
}

std::vector<uint8_t> TypicalPayload()
{
    std::vector<uint8_t> payload;
    for (int i = 0; i < 20; ++i) {
        PlayerStateMessage::State moving;
        moving.guid = static_cast<uint16_t>(0x0100 + i);
        moving.position = {100.5f + float(i), 200.25f, 50.0f};
        moving.velocity = {3.0f, -4.0f, 0.0f};
        PlayerStateMessage state(moving);
        Append(payload, state);
    }
    ActionProgressMessage progress(5, 1000);
    ActionResultMessage result(false, 3);
    EmoteMessage emote(7, 3);
    MountVehicleMessage mount(12, 300, 2);
    ActionResultMessage done(true, 0);
    Append(payload, progress);
    Append(payload, result);
    Append(payload, emote);
    Append(payload, mount);
    Append(payload, done);
    return payload;
}

void BM_DispatchPayload(benchmark::State& state)
{
    const std::vector<uint8_t> payload = TypicalPayload();
    CountingGame game;
    VlComm comm;
    comm.Init(true);
    WorldMessageTargets targets;
    targets.game = &game;
    comm.SetTargets(targets);
    // The payload is built once before the loop, so packing stays out of the measured time.
    for (auto _ : state)
        comm.OnReceive(payload.data(), static_cast<int>(payload.size()));
    benchmark::DoNotOptimize(game.sum);
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel("records");
}
BENCHMARK(BM_DispatchPayload);

// The reference: the same records found by their length prefixes and their type bytes summed.
void BM_FramingOnly(benchmark::State& state)
{
    const std::vector<uint8_t> payload = TypicalPayload();
    uint64_t sum = 0;
    for (auto _ : state) {
        const uint8_t* p = payload.data();
        size_t n = payload.size();
        // More than two bytes left means that the prefix and the type byte at p[2] can both be
        // read.
        while (n > 2) {
            const size_t length = size_t(p[0]) | size_t(p[1]) << 8;
            // A record cut short ends the walk before the pointer or the remaining count can pass
            // the end; without this check the unsigned n would wrap below.
            if (n < length + 2)
                break;
            sum += p[2];
            p += length + 2;
            n -= length + 2;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel("records");
}
BENCHMARK(BM_FramingOnly);

} // namespace
