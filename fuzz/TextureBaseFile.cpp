// Reads fuzz bytes as the texture base "tbase.tdb" through the engine host: the chunk search, the record
// count and every record's name, type, priority and flags.
#include "game_engine/core/EngineHost.h"
#include "game_engine/render/TextureBase.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class SilentSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

// Serves the fuzz bytes under every name.
class BytesHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        data.assign(bytes, bytes + size);
        return true;
    }

    const char* bytes = nullptr;
    size_t size = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    static BytesHost host;
    LogSink* previousSink = SetLogSink(&sink);
    EngineHost* previousHost = GetEngineHost();
    host.bytes = reinterpret_cast<const char*>(data);
    host.size = size;
    SetEngineHost(&host);
    TextureBase base;
    base.Load();
    int32_t priorities = 0;
    for (const auto& [name, entry] : base.GetEntries())
        priorities += base.GetPriority(name);
    (void)priorities;
    SetEngineHost(previousHost);
    SetLogSink(previousSink);
    return 0;
}
