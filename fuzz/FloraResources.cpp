// Fuzzes the flora definitions: arbitrary bytes as the compiled "groundcover" database, each of its sections
// read as a flora definition (cell lists, distributions, detail meshes), read again, and a mesh picked.
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "vlengine/GroundCover.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    static DiscardingLogSink sink;
    static CommandParser parser;
    auto copy = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    FileBuffer file(InternedName("groundcover.adb"), std::move(copy), static_cast<uint32_t>(size), true);
    ResourceDatabase database(InternedName("groundcover"), file);
    GroundCover cover(nullptr, &database);

    std::vector<InternedName> sections;
    for (size_t i = 0; i < database.Reader().SectionCount(); ++i)
        sections.push_back(database.Reader().SectionName(i));
    for (InternedName name : sections) {
        FloraDefinition* flora = cover.GetFlora(name);
        if (flora == nullptr)
            continue;
        uint32_t seed = 7;
        FloraMeshPick pick;
        flora->ResetValues();
        flora->PickMesh(seed, pick);
        flora->density.Evaluate();
    }
    cover.ReloadFlora();
    return 0;
}
