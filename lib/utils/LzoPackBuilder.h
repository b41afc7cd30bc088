// Builds a pack file from named files on disk or in memory; building the same files twice gives the same
// bytes.
#pragma once

#include "utils/PackFile.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class LzoPackBuilder final : public PackBuilder {
public:
    // A builder for "<name>.pak" in the given format version (2 unless a test asks for a scrambled one).
    LzoPackBuilder(std::string name, uint32_t version);

    // Adds a file read from the source path when the pack is written. A name already added keeps its first
    // source. Names are stored lower-cased, as readers look them up.
    void AddFile(InternedName name, const std::string& sourcePath) override;
    // Adds a copy of the bytes under the name; false (nothing added) when the name is already present.
    bool AddMemoryFile(InternedName name, const uint8_t* bytes, uint32_t length);
    // Traces the names and sources in pack order.
    void List() override;
    // Writes "<name>.pak" into the process's current directory (through a temporary file renamed over it).
    // Nothing is written without names. A source that can't be read gets an empty record.
    void Write() override;

    const std::string& Name() const { return m_name; }
    uint32_t Version() const { return m_version; }
    size_t FileCount() const { return m_sources.size(); }

private:
    struct Source {
        std::string path;
        bool inMemory = false;
        std::vector<uint8_t> bytes;
    };
    struct Record {
        uint32_t offset = 0;
        uint32_t storedSize = 0;
        uint32_t unpackedSize = 0;
        uint32_t checksum = 0;
    };

    // Compresses one source into its record and, with an output file, writes its block. Returns the offset
    // of the next entry; false in ok when the output file refused the block.
    uint32_t WriteEntry(Record& record, const std::string& name, const Source& source, uint32_t offset,
                        std::FILE* output, bool& ok);
    bool WritePack(const std::string& path, const std::vector<uint8_t>& indexBlock, uint32_t indexLength,
                   uint32_t indexChecksum, const std::vector<Record>& records);

    std::string m_name;
    uint32_t m_version;
    // Lower-cased name to source; the map's order is the order of entries in the pack.
    std::map<std::string, Source> m_sources;
};
