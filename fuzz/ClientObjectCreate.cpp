// Object-create messages from the network into the client's object manager, which makes for every generic
// object the client object of its client class (soldiers, vehicles, weapons, containers, pads...) with its
// record, sphere pack and update: each input is a run of messages (ObjectCreateWorld's framing, over its
// classes) received in order through the interpreter; then the manager updates its objects once and empties
// itself.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "messages/ObjectLifecycleMessages.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"
#include "vlclient/objects/ClientGameObjectManager.h"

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

// The client's manager over the object-create world's classes, in a host that is offline and records
// nothing of what the objects ask of the engine.
struct ClientWorld {
    ClientWorld()
    {
        host.engine.recording = false;
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&world.Database(), &world.Database());
        ready = manager->Initialize();
        interpreter = std::make_unique<GameObjectNetMessageInterpreter>(manager.get());
    }
    ~ClientWorld()
    {
        interpreter.reset();
        manager.reset();
    }

    QuietLog quiet;
    testkit::FakeClientObjectHost host;
    testkit::ObjectCreateWorld world;
    std::unique_ptr<ClientGameObjectManager> manager;
    std::unique_ptr<GameObjectNetMessageInterpreter> interpreter;
    bool ready = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ClientWorld* client = new ClientWorld; // kept for the whole run
    if (!client->ready)
        __builtin_trap(); // the harness itself must stand
    for (const testkit::MessageFrame& frame : testkit::SplitMessages(data, size, kMaxMessages)) {
        ObjectCreateMessage message;
        try {
            message.UnpackFrom(frame.bytes, frame.size);
            client->interpreter->OnReceive(message);
        } catch (const BitStream::EBufferUnderflow&) {
        }
    }
    client->manager->Update(0.05f);
    client->manager->Reset();
    client->host.journal.clear();
    return 0;
}
