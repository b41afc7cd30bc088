// Pack and unpack of a typical mix of messages, beside a plain copy of the same bytes.
#include "messages/ActionMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MessageFactory.h"
#include "messages/ObjectStateMessages.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times packing, unpacking and plain copying of the same ten messages, and separately a full round
// trip of one player state. TypicalMix builds the messages as objects; PackedMix turns them into
// byte buffers that no longer depend on those objects, and the unpack and copy benchmarks read
// these. The pack benchmark builds its objects once outside the timed loop, while unpacking and
// the round trip construct theirs inside it. The three mix benchmarks count one message as one
// item, so their rates can be compared directly.
std::vector<std::unique_ptr<GameMessage>> TypicalMix()
{
    std::vector<std::unique_ptr<GameMessage>> mix;
    mix.push_back(std::make_unique<PingMessage>(3, 123456));
    mix.push_back(std::make_unique<ActionProgressMessage>(5, 1000));
    mix.push_back(std::make_unique<ActionResultMessage>(false, 3));
    mix.push_back(std::make_unique<GenericActionMessage>(7));
    mix.push_back(std::make_unique<TriggerBotActionMessage>(0x102, 0, 0, 7));
    mix.push_back(std::make_unique<ActionCancelAcknowledgeMessage>(2, 0x1234));
    mix.push_back(std::make_unique<ConnectToWorldMessage>("Alpha", 5000, 0x7F000001u));
    PlayerStateMessage::State moving;
    moving.guid = 0x0102;
    moving.position = {100.5f, 200.25f, 50.0f};
    moving.velocity = {3.0f, -4.0f, 0.0f};
    moving.crouched = true;
    mix.push_back(std::make_unique<PlayerStateMessage>(moving));
    VehicleStateMessage::State driving;
    driving.guid = 0x0304;
    driving.position = {1000.0f, 2000.0f, 30.0f};
    driving.velocity = {20.0f, 0.0f, 1.0f};
    driving.turn = 0.25f;
    mix.push_back(std::make_unique<VehicleStateMessage>(driving));
    mix.push_back(std::make_unique<LoadMapMessage>("map07", "Zone_1", 12, 7, false, 1, 0xCAFEBABE));
    return mix;
}

std::vector<std::vector<uint8_t>> PackedMix()
{
    std::vector<std::vector<uint8_t>> packed;
    for (auto& message : TypicalMix()) {
        // Pack has to run before the bytes and length are read. The range is then copied, because
        // the message and its stream are gone once this function's loop ends.
        message->Pack();
        packed.emplace_back(message->GetBytes(), message->GetBytes() + message->GetByteLength());
    }
    return packed;
}

void BM_PackMix(benchmark::State& state)
{
    // Built once, so every iteration packs the same ten objects again and construction stays out
    // of the measured time.
    auto mix = TypicalMix();
    for (auto _ : state) {
        for (auto& message : mix) {
            message->Pack();
            benchmark::DoNotOptimize(message->GetBytes());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mix.size()));
}
BENCHMARK(BM_PackMix);

// As a receiver does it: a fresh object per message, its 64-byte stream included.
void BM_UnpackMix(benchmark::State& state)
{
    const auto packed = PackedMix();
    for (auto _ : state) {
        for (const auto& bytes : packed) {
            // The first packed byte selects the class, so a buffer must hold at least one byte.
            // The object is freed at the end of each pass, which puts its deallocation in the
            // measured time too.
            std::unique_ptr<GameMessage> message = CreateMessage(bytes[0]);
            benchmark::DoNotOptimize(message->UnpackFrom(bytes.data(), bytes.size()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_UnpackMix);

// The most frequent message as sender and receiver handle it: built, packed, then unpacked by a fresh object.
void BM_PlayerStateRoundTrip(benchmark::State& state)
{
    PlayerStateMessage::State moving;
    moving.guid = 0x0102;
    moving.position = {100.5f, 200.25f, 50.0f};
    moving.velocity = {3.0f, -4.0f, 0.0f};
    moving.heading = 4096;
    for (auto _ : state) {
        PlayerStateMessage sent(moving);
        sent.Pack();
        PlayerStateMessage received;
        // The receiver reads straight from the sender's buffer, so no copy in between is counted.
        benchmark::DoNotOptimize(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
    }
}
BENCHMARK(BM_PlayerStateRoundTrip);

// The floor: copying the same bytes.
void BM_MemcpyMix(benchmark::State& state)
{
    const auto packed = PackedMix();
    // Must be at least as long as the longest packed message, since the copy goes by the source's
    // size alone.
    uint8_t target[256];
    for (auto _ : state) {
        for (const auto& bytes : packed) {
            std::memcpy(target, bytes.data(), bytes.size());
            benchmark::DoNotOptimize(target);
            // With the buffer's address exposed above, this makes the compiler treat its contents
            // as read, so the copies are not removed as dead writes.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_MemcpyMix);

} // namespace
