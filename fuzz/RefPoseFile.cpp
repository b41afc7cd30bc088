// Reads arbitrary bytes as a reference pose's ".ref" file and looks up angles across and beyond its grid.
#include "game_engine/anim/RefPose.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class InputFile final : public ChunkFileSource {
public:
    // Ignores the name, so whatever file the pose asks for, it gets the current input.
    std::unique_ptr<uint8_t[]> ReadFile(InternedName, uint32_t& length) override
    {
        // The array is zero-filled, so the extra last byte is 0; length does not count it.
        auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
        if (!bytes.empty())
            std::memcpy(data.get(), bytes.data(), bytes.size());
        length = static_cast<uint32_t>(bytes.size());
        return data;
    }
    std::vector<uint8_t> bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static InputFile file;
    SetLogSink(&sink);
    ChunkReader::SetFileSource(&file);
    // ReadFile narrows the size to 32 bits; 0x100000000 bytes would be reported as 0.
    if (size > 0xFFFFFFFFu)
        return 0;
    file.bytes.assign(data, data + size);
    RefPose pose;
    const bool loaded = pose.Load(InternedName("seed"));
    // A successful load must leave tables and a size of at least 1, a failed one no tables.
    if (loaded != pose.HasTables() || (loaded && pose.GetSize() < 1))
        __builtin_trap();
    for (const int32_t a : {INT32_MIN, -16384, -4096, -1, 0, 1, 4095, 4096, 16384, INT32_MAX}) {
        int32_t a1 = a;
        // The complement reaches both extremes without overflow: INT32_MIN pairs with INT32_MAX,
        // where negating it would overflow, and 4095 with -4096.
        int32_t a2 = ~a;
        // Lookup must succeed for every pair once loaded, and for none otherwise.
        if (pose.Lookup(a1, a2) != loaded)
            __builtin_trap();
    }
    return 0;
}
