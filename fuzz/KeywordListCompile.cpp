// Fuzzes the keyword-list compiler: the input is a ".lst" text, compiled into an ".adb" file that must load
// back whole, then every section is replayed into a handler that checks each call's words.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class CheckingHandler final : public EngineCommandHandler {
public:
    CheckingHandler()
    {
        AddToken("mat_begin", 0);
        AddToken("mat_end", 1);
        AddToken("a", 2);
        AddToken("mat_texture", 3);
    }
    bool Execute(int id, int argc, const char* const* argv) override
    {
        if (argc < 1 || argc > 31 || argv[argc] != nullptr)
            __builtin_trap();
        for (int i = 0; i < argc; ++i)
            if (argv[i] == nullptr)
                __builtin_trap();
        if (id == 0 && argc != 2)
            __builtin_trap(); // a header always names its section
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static EngineCommandParser parser;
    static CheckingHandler handler;
    input.data = data;
    input.size = size;
    if (!input.Compile("fuzz", "mat_begin"))
        return 0;

    // What the compiler writes, the reader takes whole.
    AsciiDatabase list(input.scratch.File("fuzz").c_str());
    if (list.GetSectionKeyword() != InternedName("mat_begin"))
        __builtin_trap();
    list.ExecuteAll(&handler);
    std::vector<InternedName> names;
    list.FindSectionsWithPrefix("", names);
    if (names.size() != list.SectionCount())
        __builtin_trap();
    for (const InternedName name : names)
        if (!list.ExecuteSection(name, nullptr))
            __builtin_trap();
    return 0;
}
