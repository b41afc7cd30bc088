// Reads arbitrary bytes as a map contents file and asks for the names of every record read.
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "vlengine/MapContents.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    if (size > 0xFFFFFFFFu)
        return 0;
    // The reader writes terminators into the buffer, so it gets a copy of its own.
    auto copy = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    FileBuffer file(InternedName("contents_fuzz.mpo"), std::move(copy), static_cast<uint32_t>(size), true);
    MapContents contents("fuzz");
    contents.Read(file);
    size_t total = 0;
    for (const MapObjectRecord& record : contents.objects) {
        total += std::strlen(contents.GetMeshName(record).Text());
        total += std::strlen(contents.GetInstanceName(record).Text());
    }
    for (int32_t code : contents.sections)
        total += contents.SectionMeshName(code, false).size();
    return total == 0xFFFFFFFFu ? 1 : 0;
}
