// Reading pack files: header, index and entries, with every size from the file checked before use.
#include "utils/LzoPackFile.h"

#include "utils/AsciiCase.h"
#include "utils/FatalError.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackBuilder.h"
#include "utils/PackChecksum.h"
#include "utils/PackHeader.h"
#include "utils/PackScramble.h"
#include "utils/TraceLog.h"

#include <cstdarg>

namespace {

// Turns a pack's stored index into entries of the caller's index map, then serves each entry's
// bytes on request. Opening reads the header, loads and unpacks the index block and registers the
// names; a failure there closes the file. Both entry calls go through one private read that seeks,
// loads, descrambles and unpacks, and they differ only in how they report damage. Entries point
// back to the pack that registered them, so the pack must outlive their use. Reads share one file
// handle and its position.
constexpr uint32_t kRecordWords = 6;

bool IsScrambled(uint32_t version)
{
    return version == 0 || version == 1;
}

std::string Format(const char* format, const char* text)
{
    // snprintf cuts a longer message at 1023 characters and still ends it with NUL.
    char message[1024];
    std::snprintf(message, sizeof(message), format, text);
    return message;
}

// Reads count bytes at the file's position into a new buffer; null when the file has fewer.
std::unique_ptr<uint8_t[]> ReadBlock(std::FILE* file, uint64_t available, uint32_t count)
{
    // Tested before allocating, so that a damaged size can't ask for much more memory than the
    // file has bytes left.
    if (count > available)
        return nullptr;
    auto block = std::make_unique_for_overwrite<uint8_t[]>(size_t(count) + 1);
    if (std::fread(block.get(), 1, count, file) != count)
        return nullptr;
    return block;
}

} // namespace

LzoPackFile::LzoPackFile(std::string fileName, std::string path)
    : m_fileName(std::move(fileName)), m_path(std::move(path))
{
}

LzoPackFile::~LzoPackFile()
{
    Close();
}

void LzoPackFile::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    // Cleared so that the destructor can call this again after Open has closed a pack with a bad
    // index.
    m_file = nullptr;
}

std::unique_ptr<LzoPackFile> LzoPackFile::Open(const std::string& name, const std::string& directory,
                                               PackEntryIndex& index)
{
    std::string fileName = name + ".pak";
    std::string path = directory + "/" + fileName;
    // The constructor is private and so out of std::make_unique's reach.
    std::unique_ptr<LzoPackFile> pack(new LzoPackFile(std::move(fileName), std::move(path)));
    pack->m_file = std::fopen(pack->m_path.c_str(), "rb");
    if (pack->m_file == nullptr) {
        TraceLog("PackFile", "Open", "Pack file %s not found.\n", pack->m_fileName.c_str());
        return pack;
    }
    // The size bounds every later block read. It stays 0 when it can't be found, and then a
    // non-empty block counts as missing.
    if (std::fseek(pack->m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(pack->m_file);
        pack->m_fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    std::fseek(pack->m_file, 0, SEEK_SET);
    // After a fatal error that a test handler returns from, the pack stays registered without entries.
    if (!pack->ReadIndex(index))
        pack->Close();
    return pack;
}

bool LzoPackFile::ReadIndex(PackEntryIndex& index)
{
    const char* fileName = m_fileName.c_str();
    PackHeader header;
    if (!header.Read(fileName, m_file))
        return false;

    const long afterHeader = std::ftell(m_file);
    const uint64_t available =
        afterHeader >= 0 && uint64_t(afterHeader) <= m_fileSize ? m_fileSize - afterHeader : 0;
    std::unique_ptr<uint8_t[]> raw = ReadBlock(m_file, available, header.indexStoredSize);
    if (raw == nullptr) {
        FatalError(Format("Failed reading index table for pack file %s", fileName).c_str(), __FILE__,
                   __LINE__);
        return false;
    }
    // Descrambling comes first because the checksum covers the plain bytes. The file count is the
    // seed, so a wrong count fails the test along with a damaged index.
    if (IsScrambled(header.version)) {
        PackScramble(raw.get(), header.indexStoredSize, header.indexChecksum);
        if (PackChecksum(header.fileCount, raw.get(), header.indexStoredSize) != header.indexChecksum) {
            FatalError(Format("Index table for pack %s failed CRC check.\n", fileName).c_str(), __FILE__,
                       __LINE__);
            return false;
        }
    }
    uint32_t indexLength = 0;
    std::unique_ptr<uint8_t[]> records = LzoBlock::Decompress(raw.get(), header.indexStoredSize, indexLength);
    if (records == nullptr || indexLength != header.indexUnpackedSize) {
        FatalError(Format("Failed decompressing index table for pack file %s\n", fileName).c_str(), __FILE__,
                   __LINE__);
        return false;
    }
    // Record offsets count from the end of the stored index: with the header ending at 100 and a
    // 50-byte index, offset 10 lies at position 160.
    const uint64_t dataStart = static_cast<uint64_t>(afterHeader) + header.indexStoredSize;

    // Records: a name ended by NUL, carriage return or line feed, then six 32-bit words. Parsing stops
    // where the index runs out, so a count larger than the records present reads what there is.
    const uint8_t* cursor = records.get();
    const uint8_t* const end = cursor + indexLength;
    for (uint32_t i = 0; i < header.fileCount && cursor < end; ++i) {
        while (cursor < end && (*cursor == '\r' || *cursor == '\n'))
            ++cursor;
        const uint8_t* nameStart = cursor;
        while (cursor < end && *cursor != 0 && *cursor != '\r' && *cursor != '\n')
            ++cursor;
        // The terminator and six words take 25 bytes. A name that runs to the end of the index
        // leaves 0 and stops the loop here, before anything is read past the buffer.
        if (end - cursor < 1 + 4 * kRecordWords)
            break;
        std::string name = AsciiLowerCopy(std::string_view(reinterpret_cast<const char*>(nameStart),
                                                           static_cast<size_t>(cursor - nameStart)));
        ++cursor;
        uint32_t words[kRecordWords];
        for (uint32_t& word : words) {
            word = GetU32LE(cursor);
            cursor += 4;
        }

        const InternedName key(name.c_str());
        const auto existing = index.find(key);
        // The record's words are consumed already, so skipping a duplicate leaves the cursor at
        // the next record. The earlier entry may come from this same pack.
        if (existing != index.end()) {
            TraceLog("PackFile", "Open", "Warning : Duplicate file %s in pack %s is also found in %s\n",
                     name.c_str(), fileName, existing->second.packPath.c_str());
            continue;
        }
        PackEntry entry;
        entry.packPath = m_path;
        entry.pack = this;
        // Words 0 and 2 aren't used. The offset is kept beside the position because it seeds the
        // entry's checksum.
        entry.offset = words[1];
        entry.position = dataStart + words[1];
        entry.storedSize = words[3];
        entry.unpackedSize = words[4];
        entry.checksum = words[5];
        entry.version = header.version;
        index.emplace(key, entry);
    }
    return true;
}

std::unique_ptr<uint8_t[]> LzoPackFile::Read(const PackEntry& entry, InternedName name, uint32_t& length,
                                             std::string& error)
{
    // Null with an empty error marks a closed pack or an entry recorded as empty, which the
    // callers don't report.
    if (m_file == nullptr || entry.unpackedSize == 0 || entry.storedSize == 0)
        return nullptr;
    const std::string lowerName = AsciiLowerCopy(name.Text());
    // The seed ties the data to its place and name: "a.b" sums to 97 + 46 + 98 = 241, so at offset
    // 1000 the seed is 1241. Lower-casing first gives the same sum whatever case the caller used.
    const uint32_t seed = entry.offset + PackNameSum(lowerName.c_str(), entry.version);

    std::unique_ptr<uint8_t[]> block;
    // The position is compared first, since the subtraction below is unsigned and would wrap for
    // an entry past the end of the file.
    if (entry.position <= m_fileSize && std::fseek(m_file, static_cast<long>(entry.position), SEEK_SET) == 0)
        block = ReadBlock(m_file, m_fileSize - entry.position, entry.storedSize);
    if (block == nullptr) {
        error = Format("Compressed Pack file %s failed file read.\n", name.Text());
        return nullptr;
    }
    if (IsScrambled(entry.version)) {
        PackScramble(block.get(), entry.storedSize, entry.checksum);
        if (PackChecksum(seed, block.get(), entry.storedSize) != entry.checksum) {
            error = Format("Compressed Pack file %s failed CRC check.\n", name.Text());
            return nullptr;
        }
    }
    std::unique_ptr<uint8_t[]> bytes = LzoBlock::Decompress(block.get(), entry.storedSize, length);
    if (bytes == nullptr || length != entry.unpackedSize) {
        // Decompression may have set a length already; a refused result reports 0.
        length = 0;
        error = Format("Pack file decompression error %s\n", name.Text());
        return nullptr;
    }
    return bytes;
}

std::unique_ptr<uint8_t[]> LzoPackFile::ReadEntry(const PackEntry& entry, InternedName name, uint32_t& length)
{
    std::string error;
    std::unique_ptr<uint8_t[]> bytes = Read(entry, name, length, error);
    // An empty entry stays silent. If a handler returns from the fatal error, the caller still
    // gets null.
    if (bytes == nullptr && !error.empty())
        FatalError(error.c_str(), __FILE__, __LINE__);
    return bytes;
}

std::unique_ptr<uint8_t[]> LzoPackFile::ValidateEntry(const PackEntry& entry, InternedName name,
                                                      uint32_t& length)
{
    std::string error;
    std::unique_ptr<uint8_t[]> bytes = Read(entry, name, length, error);
    if (bytes == nullptr && !error.empty()) {
        // The messages are shared with the fatal path and can end in a line feed, which would
        // split the log line before the pack's path.
        if (error.back() == '\n')
            error.pop_back();
        LogWrite(LOG_ERROR, "PackFile", "ValidateEntry", "%s (in %s)", error.c_str(), m_path.c_str());
    }
    return bytes;
}

LzoPackFactory& LzoPackFactory::Instance()
{
    static LzoPackFactory factory;
    return factory;
}

std::unique_ptr<PackFile> LzoPackFactory::Open(const std::string& name, const std::string& directory,
                                               PackEntryIndex& index)
{
    // The result is never null, even for a pack that wasn't found; IsOpen tells the difference.
    return LzoPackFile::Open(name, directory, index);
}

std::unique_ptr<PackBuilder> LzoPackFactory::NewBuilder(const std::string& name, uint32_t version)
{
    return std::make_unique<LzoPackBuilder>(name, version);
}
