// Arbitrary bytes as the world server's message stream into the running program in the world (the world
// client's receive, the game controller's and the HUD's handlers, the objects' network states, the frames
// that follow): the input is payloads of records {16-bit little-endian length, message}, as the connection
// delivers them, each payload received in a frame of its own; an empty record (a length of 0) ends a payload.
// Four frames pass after the last, then every object the input made is deleted as the world server deletes
// one, and the player is brought back into the world when the input took him out.
#include "ProgramInWorld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Payloads per input: each one takes a frame.
constexpr size_t kMaxPayloads = 8;
constexpr int kFramesAfter = 4;

// The input's payloads, as views into it: split at its empty records, each without the empty record.
struct Payload {
    const uint8_t* bytes;
    size_t size;
};
std::vector<Payload> SplitPayloads(const uint8_t* data, size_t size)
{
    std::vector<Payload> payloads;
    size_t start = 0;
    size_t at = 0;
    while (at + 2 <= size && payloads.size() + 1 < kMaxPayloads) {
        const size_t length = data[at] | size_t(data[at + 1]) << 8;
        if (length == 0) {
            payloads.push_back({data + start, at - start});
            at += 2;
            start = at;
            continue;
        }
        at += 2 + length;
    }
    if (start < size)
        payloads.push_back({data + start, size - start});
    return payloads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProgramInWorld* program = new ProgramInWorld; // kept for the whole run
    const std::vector<Payload> payloads = SplitPayloads(data, size);
    const bool inWorld = program->Play(
        [&payloads](int frame) {
            if (size_t(frame) < payloads.size())
                ProgramInWorld::ReceiveFromWorld(payloads[size_t(frame)].bytes, payloads[size_t(frame)].size);
            return size_t(frame) + 1 < payloads.size();
        },
        kFramesAfter);
    if (!inWorld)
        __builtin_trap(); // the input left the program where no world server brings the player back
    return 0;
}
