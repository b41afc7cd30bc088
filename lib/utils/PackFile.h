// Pack files as the file database reaches them: open packs and their entries, pack builders, and the
// factory that creates both.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class PackFile;

// One file held in an open pack, as the file database indexes it.
struct PackEntry {
    std::string packPath;      // the pack's directory, a forward slash, its name and ".pak"
    PackFile* pack = nullptr;  // the pack whose open file holds the entry
    uint32_t offset = 0;       // of the entry's block from the start of the data area
    uint64_t position = 0;     // of the entry's block in the file
    uint32_t storedSize = 0;   // 0 for a file that couldn't be read when the pack was built
    uint32_t unpackedSize = 0; // 0 likewise
    uint32_t checksum = 0;
    uint32_t version = 0; // of the pack's format
};

// Entries by lower-cased file name; the first pack to register a name supplies it.
using PackEntryIndex = std::map<InternedName, PackEntry>;

// An opened pack file; its file stays open while the object lives.
class PackFile {
public:
    virtual ~PackFile() = default;

    // The pack's path: the directory, a forward slash, the name and ".pak".
    virtual const std::string& Path() const = 0;
    // False when the pack file wasn't found: the pack then holds no entries.
    virtual bool IsOpen() const = 0;

    // The entry's unpacked bytes with their length; null when the pack isn't open or the entry is recorded
    // empty. A damaged entry ends the program through FatalError.
    virtual std::unique_ptr<uint8_t[]> ReadEntry(const PackEntry& entry, InternedName name,
                                                 uint32_t& length) = 0;
    // The same read for validation: a damaged entry gives null and a log line instead of ending the program.
    virtual std::unique_ptr<uint8_t[]> ValidateEntry(const PackEntry& entry, InternedName name,
                                                     uint32_t& length) = 0;
};

// Collects files under names and writes them as one pack file.
class PackBuilder {
public:
    virtual ~PackBuilder() = default;

    // Adds a file under a name, read from the source path when the pack is written. A name already added
    // keeps its first source.
    virtual void AddFile(InternedName name, const std::string& sourcePath) = 0;
    // Traces the names and sources collected so far.
    virtual void List() = 0;
    // Writes "<builder name>.pak" into the process's current directory.
    virtual void Write() = 0;
};

// Creates packs and builders for the file database.
class PackFactory {
public:
    virtual ~PackFactory() = default;

    // Opens "<directory>/<name>.pak" and adds its entries to the index; a name already in the index keeps
    // its earlier entry. A pack that isn't found is returned unopened, with no entries.
    virtual std::unique_ptr<PackFile> Open(const std::string& name, const std::string& directory,
                                           PackEntryIndex& index) = 0;
    // A builder for the pack of that name, writing the format version given.
    virtual std::unique_ptr<PackBuilder> NewBuilder(const std::string& name, uint32_t version) = 0;
};

// The factory the file database uses: the one installed, else the built-in one that reads and writes pack
// files on disk (LzoPackFile, LzoPackBuilder). Null restores the built-in one. Returns the previous one.
PackFactory* SetPackFactory(PackFactory* factory);
PackFactory* GetPackFactory();
