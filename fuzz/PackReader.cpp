// Opens arbitrary bytes as the pack file "fuzz.pak" and reads every entry, both the fatal and the
// validating way; fatal errors are recorded and the reader must carry on safely after them.
#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void IgnoreFatal(const char*)
{
}

class SilentSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

const std::string& Directory()
{
    static const std::string directory = [] {
        char pattern[] = "/tmp/fuzz-pack-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    SetLogSink(&sink);
    SetFatalErrorHandler(IgnoreFatal);
    // Keeps the blocks a fuzzed length may claim small enough for many runs a second.
    LzoBlockCompressor::SetMaxUnpackedSize(1u << 20);

    const std::string path = Directory() + "/fuzz.pak";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    PackEntryIndex index;
    auto pack = LzoPackFile::Open("fuzz", Directory(), index);
    for (const auto& [name, entry] : index) {
        uint32_t length = 0;
        pack->ValidateEntry(entry, name, length);
        pack->ReadEntry(entry, name, length);
    }
    return 0;
}
