// Console lines through the client-object commands on the client's object manager, offline: each input is
// split into at most 64 lines, each run as typed, "ic_" or not (only the "ic_" commands and the parser's own
// act); then the manager updates its objects once and empties itself (ClientObjectWorld::EndInput).
#include "ConsoleLines.h"

#include "ClientObjectWorld.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "vlclient/scripting/ClientObjectCommandSession.h"
#include "vlclient/scripting/ClientObjectCommands.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxLines = 64;

// An offline session over a flat ground, with the last object created as the inspected one.
class OfflineSession final : public ClientObjectCommandSession {
public:
    OfflineSession() { Install(this); }
    bool IsOffline() override { return true; }
    GameObject* GetInspectedObject() override { return nullptr; }
    void DeleteAsServer(uint16_t) override {}
    float GroundHeightAt(const Vector3d& point) override { return point.x > 0.0f ? 12.0f : 0.0f; }
};

struct IcWorld {
    IcWorld()
    {
        SetLogSink(&sink);
        objects = std::make_unique<ClientObjectWorld>();
        ready = objects->ready && objects->manager->GetObjectCommands() != nullptr;
        // Only the client-object commands (and the parser's own) run: the definition database's commands,
        // registered with the same parser, would change the classes the next input is made from.
        parser.SetSecureHandlers(objects->manager->GetObjectCommands(), nullptr);
    }

    DiscardingLogSink sink;
    // The console the commands register with, made before them.
    CommandParser parser;
    OfflineSession session;
    std::unique_ptr<ClientObjectWorld> objects;
    bool ready = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IcWorld* ic = new IcWorld; // kept for the whole run
    if (!ic->ready || CommandParser::Global() != &ic->parser)
        __builtin_trap(); // the harness itself must stand
    ForEachConsoleLine(data, size, kMaxLines,
                       [](std::string_view line) { CommandParser::Global()->ExecuteLine(line); });
    ic->objects->EndInput();
    return 0;
}
