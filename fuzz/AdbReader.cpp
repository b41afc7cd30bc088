// Loads arbitrary bytes as a compiled keyword database and replays every section into a resource database,
// then reads every resource through the typed accessors.
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/RangeValue.h"
#include "utils/ResourceDatabase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Turns one input into a file buffer, builds a resource database on it and reads back whatever was
// loaded. One section is looked up by name before the full load, so both ways in are run. Results
// are ignored: a run fails only by crashing or tripping a sanitizer. Sizes beyond 32 bits are
// refused because the buffer takes a uint32_t length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    static CommandParser parser;
    // make_unique zeroes the array, so the extra byte leaves a terminating zero after the input,
    // and an empty input still gets a real allocation.
    auto copy = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    FileBuffer file(InternedName("fuzz.adb"), std::move(copy), static_cast<uint32_t>(size), true);

    ResourceDatabase database(InternedName("fuzz"), file);
    database.Find(InternedName("vehicle"));
    database.LoadAll();

    std::vector<InternedName> names;
    database.FindResourcesWithProperty(InternedName("type"), names);
    for (const Resource* resource : database.Resources()) {
        for (const auto& property : resource->Properties()) {
            float x, y, z;
            uint32_t colour;
            RangeValue range;
            resource->GetVectorProperty(property.first, x, y, z);
            resource->GetColorProperty(property.first, colour);
            resource->GetRangeProperty(property.first, range);
            range.Evaluate();
        }
        std::vector<float> floats;
        resource->GetNumberedFloats("value", floats);
    }
    return 0;
}
