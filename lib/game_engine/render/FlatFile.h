// The engine's pack of named files: a "FLAT" file of concatenated entries, with an optional ".fdx" index.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/FileMemory.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One named file of a flat file. An entry of an opened pack lies at a file offset of the pack (its bytes are
// at that offset of the view when the pack is loaded or mapped); an entry added to a flat file being built
// holds its own copy.
struct FlatFileEntry {
    int32_t length = 0;
    int64_t offset = 0;
    const uint8_t* address = nullptr; // null for an entry of a streamed pack
    std::unique_ptr<uint8_t[]> copy;
};

// A flat file (the FLAT layout, all integers 32-bit little-endian): "FLAT", version 1, reserved 0, the entry
// count, the total length, then per entry the name length n, the name and a zero byte (absent when n is 0),
// the data length and the data. Its index ".fdx" (the path with its last four characters replaced) holds the
// count, then per entry n, the name and a zero byte, the data's offset in the pack and its length.
//
// Counts, lengths and offsets read from either file are checked against the pack: indexing stops at the first
// entry whose name is 512 bytes or longer, or whose data does not lie inside the pack, keeping the entries
// before it. An entry without a name is indexed as "null"; a later entry of the same name replaces the
// earlier one. The index is ordered by the identity of the interned names, not by their text.
class FlatFile {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Flatfile;
    static constexpr uint32_t kTag = 0x54414C46; // "FLAT"
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kHeaderSize = 20;
    // Names, their zero byte included, and index paths are shorter than this.
    static constexpr int32_t kMaxName = 512;
    // Bytes fetched for one entry header of a streamed pack without an index.
    static constexpr int32_t kStreamedHeaderWindow = 128;

    using Entries = std::map<InternedName, FlatFileEntry>;

    // An empty flat file of that path, with no file open.
    explicit FlatFile(const char* name);
    ~FlatFile();
    FlatFile(const FlatFile&) = delete;
    FlatFile& operator=(const FlatFile&) = delete;

    EngineHandle* GetHandle() { return &m_handle; }
    InternedName GetName() const { return m_name; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetCategory() const { return m_category; }
    void SetCategory(int32_t category) { m_category = category; }
    const Entries& GetEntries() const { return m_entries; }
    // The opened pack; null for a flat file being built.
    FileMemory* GetFile() const { return m_file.get(); }

    // Opens the flat file's path as a pack in a FileMemory mode and indexes it, from its ".fdx" index when
    // one exists, else from the pack itself. Returns the number of entries indexed: the declared count when
    // every entry is sound, 0 when the pack is no flat file (or is missing) and has no index.
    int32_t Open(int32_t mode);

    // Reads a file whole through the engine host and adds a copy of it under its name; false when nothing
    // could be read.
    bool AddToFlatFile(const char* fileName);

    // Writes the flat file to its path (through a temporary file renamed over it) and returns the number of
    // entries written; 0 when the file can't be written or the entries are not resident (a streamed pack).
    int32_t SaveFlatFile();

    // The bytes and length of an entry; null with length 0 when the name is absent. The bytes of a streamed
    // pack are read into the streaming window (so an entry longer than the window gives null) and stay valid
    // until the next streamed read.
    const uint8_t* LocateFlatFile(InternedName name, int32_t& length);
    // The same, except that the bytes of a streamed pack are copied into a buffer of this flat file, valid
    // until its next such call or its release, whatever else is read meanwhile.
    const uint8_t* LocateKept(InternedName name, int32_t& length);

    // Writes one entry record of the FLAT layout, or one record of the ".fdx" layout (the entry's offset in
    // its pack); false when the name is absent, its bytes are not resident or the stream refuses them.
    bool WriteEntry(std::FILE* stream, InternedName name) const;
    bool WriteIndexEntry(std::FILE* stream, InternedName name) const;

    // The path of the ".fdx" index of a pack path; empty when the path has fewer than four characters or the
    // index path would be 512 bytes or longer.
    static std::string IndexPath(const char* path);

private:
    int32_t IndexFromIndexFile(std::FILE* index);
    int32_t IndexFromPack();
    void SetEntry(InternedName name, int32_t length, int64_t offset);

    InternedName m_name;
    int32_t m_mode = FileMemory::kLoaded;
    Entries m_entries;
    EngineHandle m_handle;
    std::unique_ptr<FileMemory> m_file;
    int32_t m_category = 0;
    std::vector<uint8_t> m_kept;
};
