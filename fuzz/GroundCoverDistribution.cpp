// Fuzzes the ground cover's distribution script: the input is run line by line with the parser restricted to
// the ground cover, as "distribution.lst" is; every distribution made is then picked from.
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"
#include "vlengine/GroundCover.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static CommandParser parser;
    GroundCover cover(nullptr);
    {
        const ScriptRunGuard guard(nullptr, &parser, &cover, nullptr);
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            if (line.size() < CommandParser::kBatchLineSize)
                parser.ExecuteLine(line);
            start = end + 1;
        }
    }
    for (const char* surface : {"grass", "sand", "rock", "null"})
        for (int32_t cell = 0; cell < 4; ++cell) {
            cover.PickFlora(InternedName(surface), cell * 37, cell * 11);
            cover.PickMeshFlora(InternedName(surface), cell * 5, cell * 91);
        }
    return 0;
}
