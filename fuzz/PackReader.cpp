// Opens fuzz bytes as the pack file "fuzz.pak" and reads every entry, both the fatal and the validating way;
// fatal errors are recorded and the reader must carry on safely after them.
//
// The first byte picks the mode. Even: the rest is the pack file as it stands. Odd: the rest is a pack laid
// out plainly, which the target completes as the pack builder would, so that mutations get past the
// header, index and entry checksums:
//   the format version (the byte modulo 3), the file count (u32), the index length (u32), the index records
//   uncompressed (a name ended by NUL, CR or LF, then six u32 words: 0, offset, 0, stored size, unpacked
//   size and a checksum the target replaces), then the data area with the entries' blocks unscrambled.
// All integers are little-endian.
#include "ScratchFolder.h"

#include "utils/AsciiCase.h"
#include "utils/FatalError.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackFile.h"
#include "utils/PackChecksum.h"
#include "utils/PackHeader.h"
#include "utils/PackScramble.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRecordBytes = 24;
constexpr const char* kFileName = "fuzz.pak";

void IgnoreFatal(const char*)
{
}

class SilentSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

uint32_t ReadU32(const uint8_t*& at, const uint8_t* end)
{
    uint8_t bytes[4] = {};
    for (uint8_t& byte : bytes)
        byte = at < end ? *at++ : 0;
    return GetU32LE(bytes);
}

bool IsScrambled(uint32_t version)
{
    return version == 0 || version == 1;
}

// Sets each record's checksum from its block in the data area, scrambling the block as the builder does;
// records are found as the reader finds them.
void SealEntries(Bytes& index, uint32_t fileCount, Bytes& area, uint32_t version)
{
    std::vector<std::pair<uint64_t, uint64_t>> sealed;
    size_t at = 0;
    for (uint32_t i = 0; i < fileCount && at < index.size(); ++i) {
        while (at < index.size() && (index[at] == '\r' || index[at] == '\n'))
            ++at;
        std::string name;
        while (at < index.size() && index[at] != 0 && index[at] != '\r' && index[at] != '\n')
            name.push_back(char(index[at++]));
        name = AsciiLowerCopy(name);
        if (index.size() - at < 1 + kRecordBytes)
            return;
        uint8_t* words = index.data() + at + 1;
        at += 1 + kRecordBytes;
        const uint64_t offset = GetU32LE(words + 4);
        const uint64_t stored = GetU32LE(words + 12);
        if (stored == 0 || offset + stored > area.size())
            continue;
        const bool overlaps = std::any_of(sealed.begin(), sealed.end(), [&](const auto& range) {
            return offset < range.second && range.first < offset + stored;
        });
        if (overlaps)
            continue;
        uint8_t* block = area.data() + offset;
        const uint32_t checksum =
            PackChecksum(uint32_t(offset) + PackNameSum(name.c_str(), version), block, size_t(stored));
        PutU32LE(words + 20, checksum);
        if (IsScrambled(version))
            PackScramble(block, size_t(stored), checksum);
        sealed.emplace_back(offset, offset + stored);
    }
}

// Writes the plain layout as a pack file; false when it cannot be written.
bool WriteCompleted(const std::string& path, const uint8_t* data, const uint8_t* end)
{
    const uint8_t* at = data;
    const uint32_t version = at < end ? uint32_t(*at++ % 3) : 0;
    const uint32_t fileCount = ReadU32(at, end);
    const size_t indexLength = std::min<size_t>(ReadU32(at, end), size_t(end - at));
    Bytes index(at, at + indexLength);
    at += indexLength;
    Bytes area(at, end);
    SealEntries(index, fileCount, area, version);

    uint32_t blockLength = 0;
    std::unique_ptr<uint8_t[]> block = LzoBlock::Compress(index.data(), uint32_t(index.size()), blockLength);
    if (block == nullptr)
        return false;
    PackHeader header;
    header.indexStoredSize = blockLength;
    header.indexUnpackedSize = uint32_t(index.size());
    header.fileCount = fileCount;
    header.indexChecksum = PackChecksum(fileCount, block.get(), blockLength);
    if (IsScrambled(version))
        PackScramble(block.get(), blockLength, header.indexChecksum);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = header.Write(kFileName, file, version);
    ok = ok && std::fwrite(block.get(), 1, blockLength, file) == blockLength;
    ok = ok && std::fwrite(area.data(), 1, area.size(), file) == area.size();
    return std::fclose(file) == 0 && ok;
}

bool WriteAsItStands(const std::string& path, const uint8_t* data, const uint8_t* end)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const size_t size = size_t(end - data);
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    static ScratchFolder folder;
    SetLogSink(&sink);
    SetFatalErrorHandler(IgnoreFatal);
    // Keeps the blocks a fuzzed length may claim small enough for many runs a second.
    LzoBlockCompressor::SetMaxUnpackedSize(1u << 20);
    if (size == 0 || folder.Path().empty())
        return 0;

    const std::string path = folder.File(kFileName);
    const uint8_t* end = data + size;
    const bool written =
        (data[0] & 1) ? WriteCompleted(path, data + 1, end) : WriteAsItStands(path, data + 1, end);
    if (!written)
        return 0;

    PackEntryIndex index;
    auto pack = LzoPackFile::Open("fuzz", folder.Path(), index);
    for (const auto& [name, entry] : index) {
        uint32_t length = 0;
        pack->ValidateEntry(entry, name, length);
        pack->ReadEntry(entry, name, length);
    }
    return 0;
}
