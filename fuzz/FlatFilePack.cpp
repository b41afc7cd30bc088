// Opens fuzz bytes as a flat pack, and as a pack with its ".fdx" index, in each of the three ways a file is
// opened (loaded, mapped, streamed), looks every entry up, and saves the loaded pack again.
//
// The first byte picks the layout. Even: the rest is the pack ("FLAT" and its entries). Odd: the rest is a
// 32-bit little-endian pack length, that many bytes of pack, then the index.
#include "ScratchFolder.h"

#include "game_engine/render/FileMemory.h"
#include "game_engine/render/FlatFile.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class SilentSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void OpenAndLookUp(const std::string& path, int32_t mode)
{
    FlatFile pack(path.c_str());
    pack.Open(mode);
    uint64_t sum = 0;
    for (const auto& [name, entry] : pack.GetEntries()) {
        int32_t length = 0;
        if (const uint8_t* data = pack.LocateFlatFile(name, length))
            for (int32_t i = 0; i < length; i += 97)
                sum += data[i];
    }
    if (mode == FileMemory::kLoaded)
        pack.SaveFlatFile();
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFolder folder;
    static SilentSink sink;
    if (folder.Path().empty() || size == 0)
        return 0;
    LogSink* previous = SetLogSink(&sink);
    const std::string pack = folder.File("fuzz.fat");
    const std::string index = FlatFile::IndexPath(pack.c_str());
    std::remove(index.c_str());
    bool written = false;
    if (data[0] % 2 == 0) {
        written = WriteFile(pack, data + 1, size - 1);
    } else if (size >= 5) {
        const size_t packLength = GetU32LE(data + 1);
        if (packLength <= size - 5)
            written = WriteFile(pack, data + 5, packLength) &&
                      WriteFile(index, data + 5 + packLength, size - 5 - packLength);
    }
    if (written)
        for (int32_t mode : {FileMemory::kStreamed, FileMemory::kMapped, FileMemory::kLoaded})
            OpenAndLookUp(pack, mode);
    SetLogSink(previous);
    return 0;
}
