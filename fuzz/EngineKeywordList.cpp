// Fuzzes the engine's keyword list replay: the input is a list file read through the engine host, replayed
// into a handler that checks every call's argument count and texts.
#include "EngineHostInput.h"

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class CheckingHandler final : public EngineCommandHandler {
public:
    CheckingHandler()
    {
        AddToken("mat_begin", 1);
        AddToken("mat_end", 2);
        AddToken("a", 3);
    }
    bool Execute(int, int argc, const char* const* argv) override
    {
        if (argc < 1 || argc > 31 || argv[argc] != nullptr)
            __builtin_trap();
        for (int i = 0; i < argc; ++i)
            if (std::strlen(argv[i]) > 1023)
                __builtin_trap();
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static EngineCommandParser parser;
    static CheckingHandler handler;
    static EngineHostInput host;
    SetLogSink(&sink);
    SetEngineHost(&host);
    host.input = reinterpret_cast<const char*>(data);
    host.size = size;
    parser.ExecuteFile("fuzz.lst");
    return 0;
}
