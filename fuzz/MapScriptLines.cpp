// Runs arbitrary bytes as console lines against a map script, as its script file's lines run, then writes
// the script back.
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "vlclient/game/MapLoader.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    static CommandParser parser;
    MapLoader script(InternedName("fuzzmap"), nullptr);
    parser.SetSecureHandlers(&script, nullptr);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Batch files are the file database's business, not the lines'.
        if (line.find("batch") == std::string_view::npos)
            parser.ExecuteLine(line);
        start = end + 1;
    }
    parser.SetSecureHandlers(nullptr, nullptr);
    const int32_t angles[3] = {0, 0, 0};
    script.SelectNearest({0, 0, 0});
    script.MoveSelected({1, 2, 3}, angles);
    return script.ScriptText().size() == 0xFFFFFFFFu ? 1 : 0;
}
