// Object-create messages from the network into the client's object manager, which makes for every generic
// object the client object of its client class (soldiers, vehicles, weapons, containers, pads...) with its
// record, sphere pack and update: each input is a run of messages (ObjectCreateWorld's framing, over its
// classes) received in order through the interpreter; then the manager updates its objects once and empties
// itself.
#include "ClientObjectWorld.h"

#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Messages per input: each create may make thousands of objects.
constexpr size_t kMaxMessages = 32;

// Log lines are dropped from the first definition on.
struct QuietLog {
    QuietLog() { SetLogSink(&sink); }
    DiscardingLogSink sink;
};

struct ClientWorld {
    ClientWorld() : interpreter(objects.manager.get()) {}

    QuietLog quiet;
    ClientObjectWorld objects;
    GameObjectNetMessageInterpreter interpreter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ClientWorld* client = new ClientWorld; // kept for the whole run
    if (!client->objects.ready)
        __builtin_trap(); // the harness itself must stand
    for (const testkit::MessageFrame& frame : testkit::SplitMessages(data, size, kMaxMessages)) {
        ObjectCreateMessage message;
        try {
            message.UnpackFrom(frame.bytes, frame.size);
            client->interpreter.OnReceive(message);
        } catch (const BitStream::EBufferUnderflow&) {
        }
    }
    client->objects.EndInput();
    return 0;
}
