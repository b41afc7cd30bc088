// Pack building: every source is compressed once to lay out the index, then again to write its block, so
// only one block is in memory at a time.
#include "utils/LzoPackBuilder.h"

#include "utils/AsciiCase.h"
#include "utils/FatalError.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"
#include "utils/LzoBlock.h"
#include "utils/PackChecksum.h"
#include "utils/PackHeader.h"
#include "utils/PackScramble.h"
#include "utils/TraceLog.h"

#include <cstring>

namespace {

// Gathers sources under lower-case names and writes them as one .pak file: header, index, then the
// blocks in the order of m_sources. Write runs WriteEntry over the sources with no output to learn
// offsets, sizes and checksums, builds the index from them, and hands both to WritePack, which
// runs WriteEntry again with the open file. Both passes must walk the same unchanged m_sources,
// because records are matched by position. For versions 0 and 1 the index and the blocks are also
// scrambled.
bool IsScrambled(uint32_t version)
{
    return version == 0 || version == 1;
}

// Reads a whole source file; false (with a trace line) when it can't be opened, is empty or too large to
// be a pack entry.
bool ReadSource(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        TraceLog("PackBuilder", "WriteEntry", "Failed to open file %s to evaulate for the pack file.\n",
                 path.c_str());
        return false;
    }
    // Stays -1 when the seek fails, which sends the file to the "unreadable" branch instead of to
    // resize.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size == 0) {
        TraceLog("PackBuilder", "WriteEntry", "File %s is zero length!!\n", path.c_str());
        std::fclose(file);
        return false;
    }
    // The limit is the one Decompress applies, so a file that could not be unpacked again under
    // the same setting is not packed.
    if (size < 0 || static_cast<uint64_t>(size) > LzoBlockCompressor::MaxUnpackedSize()) {
        LogWrite(LOG_ERROR, "PackBuilder", "WriteEntry",
                 "File %s can't be packed: it is too large or unreadable", path.c_str());
        std::fclose(file);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read)
        LogWrite(LOG_ERROR, "PackBuilder", "WriteEntry", "File %s could not be read whole", path.c_str());
    return read;
}

void Rule(int width)
{
    TraceLog("PackBuilder", "Rule", "%s\n", std::string(width, '=').c_str());
}

} // namespace

LzoPackBuilder::LzoPackBuilder(std::string name, uint32_t version)
    : m_name(std::move(name)), m_version(version)
{
}

void LzoPackBuilder::AddFile(InternedName name, const std::string& sourcePath)
{
    const std::string key = AsciiLowerCopy(name.Text());
    // Names differing only in case meet in one key: after "Data/A.txt", "data/a.TXT" finds the
    // first entry, which stays.
    const auto found = m_sources.find(key);
    if (found != m_sources.end()) {
        if (found->second.inMemory || found->second.path != sourcePath)
            TraceLog("PackBuilder", "AddFile", "Duplicate file specified in both %s and %s\n",
                     found->second.path.c_str(), sourcePath.c_str());
        return;
    }
    TraceLog("PackBuilder", "AddFile", "Adding pack file %s from %s\n", key.c_str(), sourcePath.c_str());
    m_sources[key].path = sourcePath;
}

bool LzoPackBuilder::AddMemoryFile(InternedName name, const uint8_t* bytes, uint32_t length)
{
    const std::string key = AsciiLowerCopy(name.Text());
    if (m_sources.count(key) != 0)
        return false;
    Source& source = m_sources[key];
    source.inMemory = true;
    // Copied, so the caller's buffer may go away before Write runs.
    source.bytes.assign(bytes, bytes + length);
    return true;
}

void LzoPackBuilder::List()
{
    Rule(56);
    TraceLog("PackBuilder", "List", "PackList: %s : %d files\n", m_name.c_str(),
             static_cast<int>(m_sources.size()));
    Rule(56);
    for (const auto& [name, source] : m_sources)
        TraceLog("PackBuilder", "List", "%-40s %s\n", name.c_str(), source.path.c_str());
    Rule(56);
}

uint32_t LzoPackBuilder::WriteEntry(Record& record, const std::string& name, const Source& source,
                                    uint32_t offset, std::FILE* output, bool& ok)
{
    // Starts afresh so that a source that can't be read leaves no sizes from an earlier use. Its
    // offset is returned unchanged: with blocks of 100 and 50 bytes around a skipped source, the
    // three offsets are 0, 100 and 100.
    record = Record();
    record.offset = offset;
    std::vector<uint8_t> fileBytes;
    const std::vector<uint8_t>* bytes = &source.bytes;
    if (!source.inMemory) {
        if (!ReadSource(source.path, fileBytes))
            return offset;
        bytes = &fileBytes;
    }
    uint32_t blockLength = 0;
    std::unique_ptr<uint8_t[]> block =
        LzoBlock::Compress(bytes->data(), static_cast<uint32_t>(bytes->size()), blockLength);
    if (block == nullptr) {
        LogWrite(LOG_ERROR, "PackBuilder", "WriteEntry", "File %s could not be compressed", name.c_str());
        return offset;
    }
    record.unpackedSize = static_cast<uint32_t>(bytes->size());
    record.storedSize = blockLength;
    // Must be computed before scrambling, which takes it as an argument and changes the block. The
    // offset and the name go into the starting value, so checking a block takes both of them as
    // well as its bytes.
    record.checksum = PackChecksum(offset + PackNameSum(name.c_str(), m_version), block.get(), blockLength);
    if (IsScrambled(m_version))
        PackScramble(block.get(), blockLength, record.checksum);
    // A null output means layout only. ok is only ever turned false here, so an earlier failure is
    // not lost.
    if (output != nullptr && std::fwrite(block.get(), 1, blockLength, output) != blockLength)
        ok = false;
    return offset + blockLength;
}

void LzoPackBuilder::Write()
{
    if (m_sources.empty()) {
        TraceLog("PackBuilder", "Write", "No files specified to pack.\n");
        return;
    }

    // First pass: lay out the entries and build the index records.
    std::vector<Record> records(m_sources.size());
    std::vector<uint8_t> index;
    uint32_t offset = 0;
    size_t i = 0;
    bool ok = true;
    for (const auto& [name, source] : m_sources) {
        Record& record = records[i++];
        offset = WriteEntry(record, name, source, offset, nullptr, ok);
        index.insert(index.end(), name.begin(), name.end());
        index.push_back(0);
        uint8_t words[24];
        // An index entry is the name, a zero byte and these six words: "a.txt" takes 5 + 1 + 24 =
        // 30 bytes. The words are little-endian, and the offset counts from the first block, not
        // from the start of the file.
        const uint32_t values[6] = {
            0, record.offset, 0, record.storedSize, record.unpackedSize, record.checksum};
        for (int w = 0; w < 6; ++w)
            PutU32LE(words + 4 * w, values[w]);
        index.insert(index.end(), words, words + sizeof(words));
    }

    uint32_t indexLength = 0;
    std::unique_ptr<uint8_t[]> indexBlock =
        LzoBlock::Compress(index.data(), static_cast<uint32_t>(index.size()), indexLength);
    if (indexBlock == nullptr) {
        FatalError("Index file compression failed", __FILE__, __LINE__);
        return;
    }
    // Seeded with the file count and taken over the unscrambled block, since WritePack scrambles
    // with this value.
    const uint32_t indexChecksum =
        PackChecksum(static_cast<uint32_t>(m_sources.size()), indexBlock.get(), indexLength);
    std::vector<uint8_t> indexBytes(indexBlock.get(), indexBlock.get() + indexLength);

    const std::string path = m_name + ".pak";
    if (!WritePack(path, indexBytes, static_cast<uint32_t>(index.size()), indexChecksum, records))
        return;

    uint64_t unpacked = 0;
    uint64_t stored = 0;
    int compressed = 0;
    for (const Record& record : records) {
        unpacked += record.unpackedSize;
        stored += record.storedSize;
        // An empty in-memory source counts too, as its block still has the 12-byte head.
        compressed += record.storedSize != 0 ? 1 : 0;
    }
    Rule(58);
    TraceLog("PackBuilder", "Write", "Compressed %d of %d files.\n", compressed,
             static_cast<int>(records.size()));
    TraceLog("PackBuilder", "Write", "Input Length: %d Output Length: %d\n", static_cast<int>(unpacked),
             static_cast<int>(stored));
    Rule(58);
}

bool LzoPackBuilder::WritePack(const std::string& path, const std::vector<uint8_t>& indexBlock,
                               uint32_t indexLength, uint32_t indexChecksum,
                               const std::vector<Record>& records)
{
    // The pack is written beside its final name and renamed over it once complete, so a failed build never
    // leaves half a pack under the name.
    const std::string temporary = path + ".tmp";
    std::FILE* output = std::fopen(temporary.c_str(), "wb");
    if (output == nullptr) {
        const std::string message = "Failed to open output pack file " + path + "!\n";
        FatalError(message.c_str(), __FILE__, __LINE__);
        return false;
    }

    PackHeader header;
    header.indexStoredSize = static_cast<uint32_t>(indexBlock.size());
    header.indexUnpackedSize = indexLength;
    header.fileCount = static_cast<uint32_t>(records.size());
    header.indexChecksum = indexChecksum;
    bool ok = header.Write(path.c_str(), output, m_version);

    // A copy, because PackScramble changes bytes in place and the caller's block is const.
    std::vector<uint8_t> index = indexBlock;
    if (IsScrambled(m_version))
        PackScramble(index.data(), index.size(), indexChecksum);
    ok = ok && std::fwrite(index.data(), 1, index.size(), output) == index.size();

    // Second pass: the blocks again, which must match the first pass for the index to hold.
    uint32_t offset = 0;
    size_t i = 0;
    for (const auto& [name, source] : m_sources) {
        if (!ok)
            break;
        Record again;
        // Offsets start at 0 again as in the first pass; they are part of each checksum, so
        // another start would upset the comparison below.
        offset = WriteEntry(again, name, source, offset, output, ok);
        const Record& first = records[i++];
        // Catches a source edited between the passes, which would leave the index describing other
        // bytes. One that was unreadable in both passes compares equal and doesn't stop the build.
        if (again.storedSize != first.storedSize || again.checksum != first.checksum) {
            LogWrite(LOG_ERROR, "PackBuilder", "Write", "File %s changed while pack %s was written",
                     name.c_str(), path.c_str());
            ok = false;
        }
    }
    // fclose stands first so that the file is closed even after a failure, and its result counts
    // because buffered bytes may only be written out here.
    ok = std::fclose(output) == 0 && ok;
    // On failure only the temporary file is removed; a pack from an earlier build keeps its name
    // and content.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        LogWrite(LOG_ERROR, "PackBuilder", "Write", "Pack file %s was not written", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
