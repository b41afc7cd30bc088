// The world client's player-state sender through the common send path to a connection that only counts,
// beside packing the same message alone.
#include "messages/ObjectStateMessages.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Times one player-state message per iteration in two ways, both starting from the same fixed
// record made by Moving(). SendPlayerState hands the record to the VlComm base, whose output ends
// in the Send override here; PackPlayerStateAlone copies the fields into a message and packs it
// itself. Both add to a running total that is given to DoNotOptimize after the loop, so the work
// has a used result.
class CountingComm final : public VlComm {
public:
    bool IsConnected() const override { return true; }
    bool Send(const uint8_t* data, int length, bool reliable) override
    {
        // A sum to keep the work alive, not a byte count: length 20, first byte 5 and reliable
        // true add 26. Reading data[0] requires a buffer of at least one byte.
        bytes += static_cast<uint64_t>(length) + data[0] + reliable;
        return true;
    }
    using VlComm::Send;
    uint64_t bytes = 0;
};

VlComm::PlayerStateRecord Moving()
{
    VlComm::PlayerStateRecord record;
    record.guid = 0x0123;
    record.position = {1024.5f, 2048.25f, 60.0f};
    record.velocity = {3.0f, -4.0f, 0.5f};
    record.heading = 4096;
    record.look1 = 100;
    record.look2 = -200;
    record.pathNumber = 2;
    return record;
}

void SendPlayerState(benchmark::State& state)
{
    CountingComm comm;
    comm.Init(false);
    Timer::Instance()->SetMilliseconds(1000);
    const VlComm::PlayerStateRecord record = Moving();
    for (auto _ : state)
        comm.SendPlayerState(record);
    benchmark::DoNotOptimize(comm.bytes);
}
BENCHMARK(SendPlayerState);

// The reference: the message built and packed, with nothing logged, counted or handed over.
void PackPlayerStateAlone(benchmark::State& state)
{
    const VlComm::PlayerStateRecord record = Moving();
    uint64_t bytes = 0;
    for (auto _ : state) {
        PlayerStateMessage::State fields;
        fields.guid = record.guid;
        fields.position = record.position;
        fields.velocity = record.velocity;
        fields.heading = record.heading;
        fields.look1 = record.look1;
        fields.look2 = record.look2;
        // The message carries the path number one higher than the record does: 2 from Moving() is
        // packed as 3.
        fields.pathNum = record.pathNumber + 1;
        fields.timeStamp = 30;
        PlayerStateMessage message(fields);
        message.Pack();
        bytes += message.GetByteLength();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(PackPlayerStateAlone);

} // namespace
