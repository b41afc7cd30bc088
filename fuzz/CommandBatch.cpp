// Runs arbitrary bytes as a batch file through the command parser: tokenising, dispatch and batch handling.
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"
#include "utils/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Serves the fuzz input as the one file "input.lst", which may name itself.
class InputSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        if (!(name == InternedName("input.lst")))
            return false;
        contents = input;
        return true;
    }
    std::string input;
};

class CountingHandler final : public CommandHandler {
public:
    CountingHandler()
    {
        AddToken(InternedName("cmd"), 0);
        AddToken(InternedName("set"), 1);
    }
    void CommandCallback(int, const std::vector<std::string>& args) override { tokens += args.size(); }
    size_t tokens = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CommandParser parser;
    static InputSource source;
    static CountingHandler handler;
    parser.SetFileSource(&source);
    source.input.assign(reinterpret_cast<const char*>(data), size);
    parser.ExecuteLine("batch input.lst");
    parser.ExecuteLine(source.input);
    return 0;
}
