// Raw object messages from the network through the interpreter's dispatch into an object manager: each input
// is a run of messages (ObjectCreateWorld's framing) received in order, whatever their types; the manager is
// emptied after each input.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>

namespace {

// Messages per input: each create may make thousands of objects.
constexpr size_t kMaxMessages = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static testkit::ObjectCreateWorld* world = new testkit::ObjectCreateWorld; // kept for the whole run
    for (const testkit::MessageFrame& frame : testkit::SplitMessages(data, size, kMaxMessages)) {
        try {
            world->Interpreter().Receive(frame.bytes, frame.size);
        } catch (const BitStream::EBufferUnderflow&) {
        }
    }
    world->Manager().Reset();
    return 0;
}
