// Reading and writing the records of the texture base.
#include "game_engine/render/TextureBase.h"

#include "game_engine/core/EngineHost.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstring>
#include <memory>
#include <vector>

// Fills a map from texture name to type, priority and flags out of a chunk file, answers lookups
// from it and writes single records back in the same layout. Load reads the file through
// ReadEntry, record by record; WriteEntry is its mirror, so a change to the field order must be
// made in both. A record of type 0 stays in the map, but GetEntry, and GetPriority through it,
// treat it as unknown.
void TextureBase::Load()
{
    if (m_loaded)
        return;
    // Set before anything can fail, so a missing file is not looked for again. The clearing that
    // follows also drops records stored by SetEntry before the first Load.
    m_loaded = true;
    m_entries.clear();

    EngineHost* host = GetEngineHost();
    std::vector<char> data;
    if (!host || !host->ReadFile(InternedName(kFileName).Text(), data) || data.empty())
        return;
    // The reader takes ownership of its bytes, so they are copied out of the host's vector into an
    // array it can keep.
    auto bytes = std::make_unique<uint8_t[]>(data.size());
    std::memcpy(bytes.get(), data.data(), data.size());
    ChunkReader reader(InternedName(kFileName), std::move(bytes), static_cast<uint32_t>(data.size()), true);
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!reader.FindChunk(kChunkName, major, minor) || major != kMajorVersion)
        return;
    uint8_t countBytes[4];
    if (!reader.ReadBytes(countBytes, 4))
        return;
    // A count of 0x80000000 or more turns negative and reads no record; one that is merely too
    // large ends at the first failed ReadEntry.
    const auto count = static_cast<int32_t>(GetU32LE(countBytes));
    for (int32_t i = 0; i < count; ++i) {
        InternedName name;
        TextureBaseEntry entry;
        if (!ReadEntry(reader.Cursor(), name, entry)) {
            LogWrite(LOG_ERROR, "TextureBase", "Load", "%s: record %d of %d runs past its chunk", kFileName,
                     i, count);
            return;
        }
        // Of two records with the same name, the later one wins.
        m_entries[name] = entry;
    }
}

int32_t TextureBase::GetPriority(InternedName name) const
{
    const TextureBaseEntry* entry = GetEntry(name);
    return entry ? entry->priority : 0;
}

const TextureBaseEntry* TextureBase::GetEntry(InternedName name) const
{
    const auto found = m_entries.find(name);
    return found != m_entries.end() && found->second.type != 0 ? &found->second : nullptr;
}

void TextureBase::SetEntry(InternedName name, uint8_t type, uint8_t priority, bool flag2, bool flag1,
                           bool flag4)
{
    TextureBaseEntry& entry = m_entries[name];
    entry.type = type;
    entry.priority = priority;
    // flag2 and flag4 without flag1 give 2 | 4 = 6.
    entry.flags = static_cast<uint16_t>((flag2 ? 2 : 0) | (flag1 ? 1 : 0) | (flag4 ? 4 : 0));
}

void TextureBase::WriteEntry(ChunkWriter& writer, InternedName name, const TextureBaseEntry& entry)
{
    writer.Write(name.Text(), static_cast<uint32_t>(std::strlen(name.Text()) + 1));
    // The low byte of the flags goes first: 0x0102 is written as 02, 01.
    const uint8_t fields[4] = {entry.type, entry.priority, static_cast<uint8_t>(entry.flags),
                               static_cast<uint8_t>(entry.flags >> 8)};
    writer.Write(fields, sizeof(fields));
}

bool TextureBase::ReadEntry(ChunkCursor& cursor, InternedName& name, TextureBaseEntry& entry)
{
    const char* text = cursor.ReadToken();
    uint8_t fields[4];
    // name and entry are assigned only after all four bytes have arrived, so a failed read leaves
    // both as they were.
    if (!text || !cursor.ReadBytes(fields, sizeof(fields)))
        return false;
    name = InternedName(text);
    entry.type = fields[0];
    entry.priority = fields[1];
    entry.flags = static_cast<uint16_t>(fields[2] | fields[3] << 8);
    return true;
}
