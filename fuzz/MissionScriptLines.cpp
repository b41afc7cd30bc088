// Runs fuzz bytes as a mission script: through the console's "batch" into the mission engine, Start, then
// 100 frames of the walk, with the same text typed at the console halfway through (a typed "$begin" or
// action line meets a running script). The engine's neighbours are fakes without a player or objects.
#include "../tests/testkit/vlclient/FakeMissionScriptHost.h"

#include "utils/CommandParser.h"
#include "utils/FileSource.h"
#include "utils/LogSink.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Serves the input as "mission.txt"; other files are not found.
class ScriptSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        if (name != InternedName("mission.txt"))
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
        parser.SetFileSource(&source);
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
    }

    DiscardingLogSink sink;
    CommandParser parser;
    ScriptSource source;
    testkit::FakeMissionScriptHost host;
    MissionScript* engine = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.source.input.assign(reinterpret_cast<const char*>(data), size);
    MissionScript& engine = *harness.engine;
    engine.Start("mission.txt");
    // Frame lengths from 0 to 0.1 s, picked by the input's bytes.
    for (int frame = 0; frame < 100; ++frame) {
        const uint8_t pick = size > 0 ? data[static_cast<size_t>(frame) % size] : 0;
        engine.Update(static_cast<float>(pick % 101) / 1000.0f);
        if (frame == 50)
            harness.parser.ExecuteLine(harness.source.input);
        if (engine.countdownMs < 0)
            __builtin_trap();
    }
    for (ScriptEvent* event : engine.pendingEvents)
        if (event == nullptr)
            __builtin_trap();
    engine.Reset();
    if (!engine.allEvents.empty() || engine.rootEvent != nullptr || engine.currentEvent != nullptr)
        __builtin_trap();
    OfflineTraining::Destroy();
    return 0;
}
