// Runs fuzz bytes as a key-map script the way the key-map manager loads one: through the global command
// parser, restricted to the key-map commands and "setoption", into the global key map. Then asks the key
// map about every key, modifier set and action, presses and releases the bound keys over a frame, and
// checks that every binding it lists reads back as a key name.
#include "ScratchFolder.h"

#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FileSource.h"
#include "utils/LogSink.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serves the input as every key-map script; other files are not found.
class ScriptSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        const std::string_view text = name.Text();
        if (text.size() < 10 || text.substr(text.size() - 10) != "keymap.lst")
            return false;
        contents = input;
        return true;
    }
    std::string input;
};

struct Harness {
    Harness()
    {
        SetLogSink(&sink);
        client.SetIniFiles(folder.File("machine.ini"), folder.File("client.ini"));
        store = std::make_unique<UserOptions>(client, UserOptionsServices{});
        // The database makes itself the parser's file source; the scripts come from the input instead.
        DatabaseManager::Instance();
        parser.SetFileSource(&source);
        KeyMapManagerServices services;
        services.userOptions = store.get();
        manager = std::make_unique<KeyMapManager>(services);
    }

    DiscardingLogSink sink;
    CommandParser parser;
    ScratchFolder folder;
    ClientOptions client;
    std::unique_ptr<UserOptions> store;
    ScriptSource source;
    std::unique_ptr<KeyMapManager> manager;
};

void Exercise(KeyMap& map, int32_t modifiers)
{
    std::vector<std::pair<std::string, std::string>> bindings;
    map.ListBindings(bindings);
    for (const auto& [key, actionName] : bindings) {
        uint8_t code = 0;
        int32_t parsedModifiers = 0;
        int action = 0;
        if (!KeyMap::ParseKeyName(key, code, parsedModifiers) ||
            !KeyMap::FindActionByName(actionName, action))
            __builtin_trap();
    }
    std::vector<std::string> keys;
    for (int action = -1; action <= KeyMap::kActionCount; ++action)
        map.GetKeysForAction(action, keys);

    std::vector<uint8_t> bound;
    for (int code = 0; code < 256; ++code) {
        int action = 0;
        if (map.FindEventAction(uint8_t(code), action, false))
            bound.push_back(uint8_t(code));
        for (int32_t set = 0; set < 8; ++set) {
            if (map.FindAction(uint8_t(code), action, set, set == modifiers))
                bound.push_back(uint8_t(code));
        }
    }

    map.SetFrameModifiers(modifiers);
    for (uint8_t code : bound)
        map.OnKeyPressed(code);
    map.UpdateActionStates();
    for (int action = -1; action <= KeyMap::kHeldActionCount; ++action) {
        map.IsActionDown(action);
        map.WasActionDown(action);
    }
    map.EndFrame();
    for (uint8_t code : bound)
        map.OnKeyReleased(code);
    map.UpdateActionStates();
    map.EndFrame();
    map.ResetState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.source.input.assign(reinterpret_cast<const char*>(data), size);
    const int32_t modifiers = size > 0 ? data[size - 1] & 7 : 0;
    if (harness.manager->LoadKeymap(KeyMapGlobal)) {
        if (KeyMap* map = harness.manager->GetKeyMap(KeyMapGlobal))
            Exercise(*map, modifiers);
    }
    std::string name;
    harness.manager->KeyCodeToName(uint8_t(size), name);
    harness.manager->KeyCodeForName(harness.source.input.substr(0, 64));
    return 0;
}
