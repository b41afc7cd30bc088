// Runs arbitrary bytes as console lines against a map script and the world controller, as script files and
// object lists run them, then writes the script back.
#include "../tests/testkit/RecordingWorldEngine.h"

#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/MapLoader.h"
#include "vlengine/MapQuery.h"
#include "vlengine/VorlaneEngine.h"

#include <string>
#include <string_view>

namespace {

// A world without a frame: the commands are what is fuzzed.
class CommandWorld final : public VorlaneEngine {
public:
    CommandWorld(WorldEngine* engine, MapQuery* query) : VorlaneEngine(engine, nullptr, query) {}
    const char* LoadMap(InternedName) override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    static CommandParser parser;
    static bool tables = (BuildSinCosTables(), true);
    (void)tables;
    testkit::RecordingWorldEngine engine;
    engine.AddMeshSystem("tower");
    MapQuery query(&engine);
    CommandWorld world(&engine, &query);
    world.objectsTree = engine.NewHandle();
    world.mapObjects[InternedName("TOWER_A")] = MapObjectPlacement{};
    auto script = std::make_unique<MapLoader>(InternedName("fuzzmap"), &engine);
    MapLoader* loader = script.get();
    world.mapLoader = std::move(script);
    parser.SetSecureHandlers(loader, &world);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Files are the file database's business, not the lines'.
        if (line.find("batch") == std::string_view::npos && line.find("vle_link") == std::string_view::npos &&
            line.find("vle_script_save") == std::string_view::npos)
            parser.ExecuteLine(line);
        start = end + 1;
    }
    parser.SetSecureHandlers(nullptr, nullptr);
    world.CopyEditorStatus();
    const int32_t angles[3] = {0, 0, 0};
    loader->SelectNearest({0, 0, 0});
    loader->MoveSelected({1, 2, 3}, angles);
    return loader->ScriptText().size() + world.flairQueue.size() == 0xFFFFFFFFu ? 1 : 0;
}
