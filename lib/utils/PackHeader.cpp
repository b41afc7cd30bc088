// Reading and writing pack headers, with the scrambling and header checksum of versions 0 and 1.
#include "utils/PackHeader.h"

#include "utils/FatalError.h"
#include "utils/LittleEndian.h"
#include "utils/PackChecksum.h"
#include "utils/PackScramble.h"

#include <cstring>
#include <string>

namespace {

// Reads and writes the block at the front of a pack that holds the index's sizes, the file count
// and two checksums. Reading settles the version first, because the name sum and the descrambling
// depend on it. The name sum ties the header to the pack's file name, so in versions 0 and 1 a
// pack renamed to a name with another sum fails its check.
constexpr char kPackTag[4] = {'P', 'A', 'C', 'K'};

bool IsScrambled(uint32_t version)
{
    return version == 0 || version == 1;
}

} // namespace

bool PackHeader::Read(const char* packFileName, std::FILE* file)
{
    const long start = std::ftell(file);
    uint8_t tag[kTagSize];
    if (std::fread(tag, 1, kTagSize, file) == kTagSize && std::memcmp(tag, kPackTag, 4) == 0) {
        tagged = true;
        version = GetU32LE(tag + 4);
    } else {
        // Without a tag the file counts as version 0 and starts directly with the header, so the
        // bytes just read are given back.
        std::fseek(file, start, SEEK_SET);
        tagged = false;
        version = 0;
    }
    const uint32_t nameSum = PackNameSum(packFileName, version);

    uint8_t bytes[kSize];
    if (std::fread(bytes, 1, kSize, file) != kSize) {
        FatalError("Failed to read header", __FILE__, __LINE__);
        return false;
    }
    headerChecksum = GetU32LE(bytes + 16);
    if (IsScrambled(version)) {
        // The checksum at byte 16 is stored unscrambled, as it is part of the key for the 16 bytes
        // before it.
        PackScramble(bytes, 16, nameSum + headerChecksum);
        if (PackChecksum(nameSum, bytes, 16) != headerChecksum) {
            const std::string message = std::string("Checksum failed for pack file header ") + packFileName;
            FatalError(message.c_str(), __FILE__, __LINE__);
            return false;
        }
    }
    indexStoredSize = GetU32LE(bytes);
    indexUnpackedSize = GetU32LE(bytes + 4);
    fileCount = GetU32LE(bytes + 8);
    indexChecksum = GetU32LE(bytes + 12);
    return true;
}

bool PackHeader::Write(const char* packFileName, std::FILE* file, uint32_t formatVersion)
{
    // The caller fills in the index sizes, file count and index checksum beforehand; the other
    // fields are set here.
    version = formatVersion;
    tagged = version != 0;
    const uint32_t nameSum = PackNameSum(packFileName, version);
    uint8_t bytes[kSize];
    PutU32LE(bytes, indexStoredSize);
    PutU32LE(bytes + 4, indexUnpackedSize);
    PutU32LE(bytes + 8, fileCount);
    PutU32LE(bytes + 12, indexChecksum);
    // Taken before scrambling, as Read tests the plain bytes.
    headerChecksum = PackChecksum(nameSum, bytes, 16);
    PutU32LE(bytes + 16, headerChecksum);
    if (IsScrambled(version))
        PackScramble(bytes, 16, nameSum + headerChecksum);
    if (tagged) {
        uint8_t tag[kTagSize];
        std::memcpy(tag, kPackTag, 4);
        PutU32LE(tag + 4, version);
        if (std::fwrite(tag, 1, kTagSize, file) != kTagSize)
            return false;
    }
    return std::fwrite(bytes, 1, kSize, file) == kSize;
}
