// Opening flat files from their index or their own headers, building, saving and looking entries up.
#include "game_engine/render/FlatFile.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes of all files added to flat files during the run.
int64_t g_addedBytes = 0;

// A stored value of 0xFFFFFFFF becomes -1, so the callers' negative tests catch counts and lengths
// of 2^31 or more.
int32_t GetI32(const uint8_t* bytes)
{
    return static_cast<int32_t>(GetU32LE(bytes));
}

bool PutU32(std::FILE* stream, uint32_t value)
{
    uint8_t bytes[4];
    PutU32LE(bytes, value);
    return std::fwrite(bytes, 1, 4, stream) == 4;
}

// An entry's name from its length and bytes; an empty name is indexed as "null".
InternedName EntryName(const uint8_t* bytes, int32_t length)
{
    if (length == 0)
        return InternedName("null");
    // The name is copied by its stored length, so reading it never depends on the zero byte that
    // follows it in the file.
    return InternedName(
        std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)).c_str());
}

bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes)
{
    uint8_t piece[65536];
    size_t count;
    while ((count = std::fread(piece, 1, sizeof(piece), file)) > 0)
        bytes.insert(bytes.end(), piece, piece + count);
    // A count of 0 ends the loop both at the end of the file and on an error; only the error flag
    // tells them apart.
    return std::ferror(file) == 0;
}

} // namespace

FlatFile::FlatFile(const char* name) : m_name(name ? name : "null"), m_handle{this, EHT_FLAT_FILE}
{
}

FlatFile::~FlatFile()
{
    m_file.reset();
    // The handle points back at this object, so it is cleared before the object goes away.
    m_handle.object = nullptr;
    m_entries.clear();
}

std::string FlatFile::IndexPath(const char* path)
{
    const size_t length = path ? std::strlen(path) : 0;
    if (length < 4)
        return std::string();
    // The last four characters are dropped whatever they are: "data.bin" gives "data.fdx", and
    // "abcdef" gives "ab.fdx".
    std::string index = std::string(path, length - 4) + ".fdx";
    // The longest index path accepted is 510 characters, since 510 + 1 is still below 512.
    if (index.size() + 1 >= static_cast<size_t>(kMaxName))
        return std::string();
    return index;
}

int32_t FlatFile::Open(int32_t mode)
{
    m_mode = mode;
    // The old entries hold addresses into the file that the next line replaces, so they are
    // dropped first.
    m_entries.clear();
    m_file = std::make_unique<FileMemory>(m_name.Text(), mode);

    const std::string indexPath = IndexPath(m_name.Text());
    if (!indexPath.empty()) {
        if (std::FILE* index = std::fopen(indexPath.c_str(), "rb")) {
            // An index that opens is final: even when it is damaged or yields 0 entries, the
            // pack's own headers are not tried.
            const int32_t count = IndexFromIndexFile(index);
            std::fclose(index);
            return count;
        }
    }
    return IndexFromPack();
}

void FlatFile::SetEntry(InternedName name, int32_t length, int64_t offset)
{
    FlatFileEntry& entry = m_entries[name];
    entry.length = length;
    entry.offset = offset;
    // A streamed pack has no lasting address for an entry, because its window is overwritten by
    // later reads; the offset is kept for ReadAt instead.
    entry.address = m_file->IsStreamed() ? nullptr : m_file->Data() + offset;
    entry.copy.reset();
}

int32_t FlatFile::IndexFromIndexFile(std::FILE* index)
{
    // The pack must be open before its index is used, as its size bounds each entry and its data
    // gives the addresses.
    if (!m_file->Data()) {
        LogWrite(LOG_ERROR, "FlatFile", "Open", "%s: the pack of this index can't be opened", m_name.Text());
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(index, bytes) || bytes.size() < 4) {
        LogWrite(LOG_ERROR, "FlatFile", "Open", "%s: its index can't be read", m_name.Text());
        return 0;
    }
    const int64_t packSize = m_file->Size();
    const int32_t count = GetI32(bytes.data());
    const size_t size = bytes.size();
    size_t at = 4;
    int32_t i = 0;
    for (; i < count; ++i) {
        // The cursor never passes the end, because each record is checked whole before it
        // advances, so this unsigned subtraction can't wrap.
        if (size - at < 4)
            break;
        const int32_t nameLength = GetI32(&bytes[at]);
        // The rest of the record must fit: the name, its zero byte and two 4-byte fields. A 5-byte
        // name needs 5 + 1 + 8 = 14 bytes after its length field.
        if (nameLength < 0 || nameLength + 1 >= kMaxName ||
            size - at - 4 < static_cast<size_t>(nameLength) + 1 + 8)
            break;
        const uint8_t* name = &bytes[at + 4];
        // In the index the zero byte is present even for an empty name, unlike in the pack, so 1
        // is added unconditionally.
        const size_t fields = at + 4 + static_cast<size_t>(nameLength) + 1;
        const int64_t offset = GetU32LE(&bytes[fields]);
        const int32_t length = GetI32(&bytes[fields + 4]);
        // Subtracting from the pack size, once the offset is known to lie within it, checks the
        // end of the data without a sum.
        if (length < 0 || offset > packSize || length > packSize - offset)
            break;
        SetEntry(EntryName(name, nameLength), length, offset);
        at = fields + 8;
    }
    if (i < count)
        LogWrite(LOG_ERROR, "FlatFile", "Open", "%s: index entry %d of %d is damaged; the index stops there",
                 m_name.Text(), i, count);
    // This counts records, not distinct names, so it exceeds the size of the map when a name
    // repeats. A negative count gives 0 without a log line.
    return i;
}

int32_t FlatFile::IndexFromPack()
{
    const int64_t size = m_file->Size();
    const bool streamed = m_file->IsStreamed();
    const uint8_t* header = nullptr;
    if (m_file->Data() && size >= kHeaderSize)
        header = streamed ? m_file->ReadAt(0, kHeaderSize) : m_file->Data();
    if (!header || GetU32LE(header) != kTag || GetU32LE(header + 4) != kVersion || GetU32LE(header + 8) != 0)
        return 0;
    // The count is copied out before the loop, since in streamed mode the header lies in the
    // window that the next ReadAt overwrites. The stored total length is not consulted; the file's
    // real size sets the bounds.
    const int32_t count = GetI32(header + 12);

    int64_t position = kHeaderSize;
    int32_t i = 0;
    for (; i < count; ++i) {
        // The bytes that hold this entry's header: a window of at most 128 bytes when streamed.
        const int64_t left = size - position;
        int64_t available = left;
        const uint8_t* bytes = nullptr;
        if (streamed) {
            available = left < kStreamedHeaderWindow ? left : kStreamedHeaderWindow;
            // At least the 4 bytes of the name length must be left before anything is read.
            bytes = available >= 4 ? m_file->ReadAt(position, available) : nullptr;
        } else if (left >= 4) {
            bytes = m_file->Data() + position;
        }
        if (!bytes)
            break;
        const int32_t nameLength = GetI32(bytes);
        if (nameLength < 0 || nameLength >= kMaxName - 1)
            break;
        // A 5-byte name gives 4 + 6 + 4 = 14 header bytes; an empty one has no zero byte and gives
        // 4 + 0 + 4 = 8.
        const int64_t headerBytes = 4 + (nameLength > 0 ? nameLength + 1 : 0) + 4;
        // In streamed mode this also limits the name: 4 + n + 1 + 4 must fit in 128 bytes, so a
        // name over 119 bytes stops the indexing.
        if (headerBytes > available)
            break;
        const int32_t length = GetI32(bytes + headerBytes - 4);
        const int64_t data = position + headerBytes;
        if (length < 0 || length > size - data)
            break;
        SetEntry(EntryName(bytes + 4, nameLength), length, data);
        // The check above keeps the data inside the pack, so the position never passes the size
        // and the bytes left never go negative.
        position = data + length;
    }
    if (i < count)
        LogWrite(LOG_ERROR, "FlatFile", "Open", "%s: entry %d of %d is damaged; indexing stops there",
                 m_name.Text(), i, count);
    return i;
}

const uint8_t* FlatFile::LocateFlatFile(InternedName name, int32_t& length)
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        length = 0;
        return nullptr;
    }
    const FlatFileEntry& entry = found->second;
    // The length is set before the bytes are fetched, so a failed streamed read returns null
    // together with the entry's real length.
    length = entry.length;
    // An added entry has offset 0 and its own copy, so it must be answered here; on a streamed
    // pack the read below would fetch the start of the pack instead.
    if (entry.copy)
        return entry.copy.get();
    if (m_file && m_file->IsStreamed())
        return m_file->ReadAt(entry.offset, entry.length);
    return entry.address;
}

const uint8_t* FlatFile::LocateKept(InternedName name, int32_t& length)
{
    const uint8_t* bytes = LocateFlatFile(name, length);
    if (!bytes || !m_file || !m_file->IsStreamed())
        return bytes;
    // The window may be overwritten by a read of another file, so the bytes move to a buffer that
    // only this method changes.
    m_kept.assign(bytes, bytes + length);
    return m_kept.data();
}

bool FlatFile::AddToFlatFile(const char* fileName)
{
    EngineHost* host = GetEngineHost();
    const InternedName name(fileName);
    std::vector<char> data;
    // The limit matches the one the indexing applies, so a name accepted here, at most 510
    // characters, can be read back from a saved pack.
    if (std::strlen(name.Text()) + 1 >= static_cast<size_t>(kMaxName)) {
        LogWrite(LOG_ERROR, "FlatFile", "AddToFlatFile", "%s: the name is too long for a flat file",
                 name.Text());
        return false;
    }
    // An empty file is refused like an unreadable one, without a log line.
    if (!host || !host->ReadFile(name.Text(), data) || data.empty())
        return false;
    if (data.size() > static_cast<size_t>(INT32_MAX)) {
        LogWrite(LOG_ERROR, "FlatFile", "AddToFlatFile", "%s: too large for a flat file", name.Text());
        return false;
    }
    const auto length = static_cast<int32_t>(data.size());
    // The total covers all flat files of the run, and adding the same name again counts its bytes
    // again.
    g_addedBytes += length;
    EngineLogPrintf(GetEngineLog(), "AddToFlatFile: %s => %s %d bytes, total length: %d\n", m_name.Text(),
                    name.Text(), length, static_cast<int32_t>(g_addedBytes));
    FlatFileEntry& entry = m_entries[name];
    // Adding a name already present replaces its bytes, and pointers handed out for the earlier
    // copy become invalid.
    entry.copy.reset(new uint8_t[data.size()]);
    std::memcpy(entry.copy.get(), data.data(), data.size());
    entry.length = length;
    entry.offset = 0;
    // Pointing the address at the copy lets WriteEntry treat added and opened entries alike.
    entry.address = entry.copy.get();
    return true;
}

bool FlatFile::WriteEntry(std::FILE* stream, InternedName name) const
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end() || !found->second.address)
        return false;
    const FlatFileEntry& entry = found->second;
    // The name written is the map key, so an entry that was read without a name is saved under the
    // text "null".
    const auto nameLength = static_cast<uint32_t>(std::strlen(name.Text()));
    bool written = PutU32(stream, nameLength);
    // The interned text supplies the zero byte, hence n + 1 bytes; an empty name writes neither,
    // as the pack layout requires.
    if (nameLength > 0)
        written = written && std::fwrite(name.Text(), 1, nameLength + 1, stream) == nameLength + 1;
    written = written && PutU32(stream, static_cast<uint32_t>(entry.length));
    if (entry.length > 0)
        written = written && std::fwrite(entry.address, 1, static_cast<size_t>(entry.length), stream) ==
                                 static_cast<size_t>(entry.length);
    return written;
}

bool FlatFile::WriteIndexEntry(std::FILE* stream, InternedName name) const
{
    const auto found = m_entries.find(name);
    // An added entry has no place in a pack yet, and the offset field is only 32 bits wide, so
    // both cases are refused.
    if (found == m_entries.end() || found->second.copy || found->second.offset > UINT32_MAX)
        return false;
    const FlatFileEntry& entry = found->second;
    const auto nameLength = static_cast<uint32_t>(std::strlen(name.Text()));
    return PutU32(stream, nameLength) &&
           std::fwrite(name.Text(), 1, nameLength + 1, stream) == nameLength + 1 &&
           PutU32(stream, static_cast<uint32_t>(entry.offset)) &&
           PutU32(stream, static_cast<uint32_t>(entry.length));
}

int32_t FlatFile::SaveFlatFile()
{
    EngineLogPrintf(GetEngineLog(), "SaveFlatFile: %s\n", m_name.Text());
    // Entries of a streamed pack have no address to write from, so this is refused before the
    // temporary file is created.
    if (m_file && m_file->IsStreamed()) {
        LogWrite(LOG_ERROR, "FlatFile", "SaveFlatFile", "%s: a streamed pack can't be saved", m_name.Text());
        return 0;
    }
    const std::string path = m_name.Text();
    const std::string temporary = path + ".tmp";
    std::FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (!stream) {
        LogWrite(LOG_ERROR, "FlatFile", "SaveFlatFile", "%s: can't be created", path.c_str());
        return 0;
    }
    const auto count = static_cast<uint32_t>(m_entries.size());
    bool written =
        PutU32(stream, kTag) && PutU32(stream, kVersion) && PutU32(stream, 0) && PutU32(stream, count);
    // The total length is known only at the end, so a 0 is written here and patched later. One
    // entry "a.txt" of 10 bytes gives 20 + 4 + 6 + 4 + 10 = 44.
    const long lengthPosition = std::ftell(stream);
    written = written && PutU32(stream, 0);
    for (const auto& [name, entry] : m_entries)
        written = written && WriteEntry(stream, name);
    const long total = std::ftell(stream);
    written = written && total >= 0 && std::fseek(stream, lengthPosition, SEEK_SET) == 0 &&
              PutU32(stream, static_cast<uint32_t>(total));
    // Closing flushes buffered bytes and can itself fail, so its result counts. It runs even after
    // a failed write, and before the rename, which then sees a complete file.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        LogWrite(LOG_ERROR, "FlatFile", "SaveFlatFile", "%s: can't be written", path.c_str());
        return 0;
    }
    EngineLogPrintf(GetEngineLog(), "Recorded File Length of %d bytes.\n", static_cast<int32_t>(total));
    return static_cast<int32_t>(count);
}
