// The texture base: a type and a downsample priority per texture name, from the chunk file "tbase.tdb".
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <map>

class ChunkCursor;
class ChunkWriter;

struct TextureBaseEntry {
    uint8_t type = 0;
    uint8_t priority = 3; // MEDIUM
    uint16_t flags = 0;
};

// A table beside the loading path: no loading decision reads it. The file is a chunk file with a chunk
// "tbase" of major version 3 whose body is a 32-bit record count, then per record the texture name with its
// zero byte, the type byte, the priority byte and 16-bit flags, all little-endian.
class TextureBase {
public:
    static constexpr const char* kFileName = "tbase.tdb";
    static constexpr const char* kChunkName = "tbase";
    static constexpr uint8_t kMajorVersion = 3;

    // Reads "tbase.tdb" through the engine host once; a missing file or chunk leaves the table empty. A
    // record that runs past the chunk ends the reading, keeping the records before it.
    void Load();
    bool IsLoaded() const { return m_loaded; }

    // The record's priority, or 0 when the name is unknown or its type is 0.
    int32_t GetPriority(InternedName name) const;
    // The record, or null when the name is unknown or its type is 0.
    const TextureBaseEntry* GetEntry(InternedName name) const;
    // Stores a record, replacing one of the same name; the booleans give the flag bits 2, 1 and 4.
    void SetEntry(InternedName name, uint8_t type, uint8_t priority, bool flag2, bool flag1, bool flag4);
    const std::map<InternedName, TextureBaseEntry>& GetEntries() const { return m_entries; }

    // One record into the open chunk of a writer, and one record from a cursor; false when the cursor runs
    // out first.
    static void WriteEntry(ChunkWriter& writer, InternedName name, const TextureBaseEntry& entry);
    static bool ReadEntry(ChunkCursor& cursor, InternedName& name, TextureBaseEntry& entry);

private:
    bool m_loaded = false;
    std::map<InternedName, TextureBaseEntry> m_entries;
};
