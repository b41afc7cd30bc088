// Flat packs for tests: raw FLAT and ".fdx" bytes built by hand, and packs written by the flat file's own
// writer.
#pragma once

#include "game_engine/render/FlatFile.h"

#include "testkit/RecordingEngineHost.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace flatpacks {

using NamedBytes = std::vector<std::pair<std::string, std::string>>;

inline void PutLe32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// A FLAT file of the entries in the order given (duplicates and empty names as they are).
inline std::string FlatBytes(const NamedBytes& entries, uint32_t version = 1, uint32_t reserved = 0)
{
    std::string body;
    for (const auto& [name, data] : entries) {
        PutLe32(body, static_cast<uint32_t>(name.size()));
        if (!name.empty())
            body += name + '\0';
        PutLe32(body, static_cast<uint32_t>(data.size()));
        body += data;
    }
    std::string file = "FLAT";
    PutLe32(file, version);
    PutLe32(file, reserved);
    PutLe32(file, static_cast<uint32_t>(entries.size()));
    PutLe32(file, static_cast<uint32_t>(20 + body.size()));
    return file + body;
}

// Offsets of each entry's data in FlatBytes of the same entries.
inline std::vector<uint32_t> FlatOffsets(const NamedBytes& entries)
{
    std::vector<uint32_t> offsets;
    uint32_t at = 20;
    for (const auto& [name, data] : entries) {
        at += 4 + (name.empty() ? 0 : static_cast<uint32_t>(name.size()) + 1) + 4;
        offsets.push_back(at);
        at += static_cast<uint32_t>(data.size());
    }
    return offsets;
}

struct IndexRecord {
    std::string name;
    uint32_t offset;
    uint32_t length;
};

// An ".fdx" index of the records in order.
inline std::string IndexBytes(const std::vector<IndexRecord>& records)
{
    std::string file;
    PutLe32(file, static_cast<uint32_t>(records.size()));
    for (const IndexRecord& record : records) {
        PutLe32(file, static_cast<uint32_t>(record.name.size()));
        file += record.name + '\0';
        PutLe32(file, record.offset);
        PutLe32(file, record.length);
    }
    return file;
}

// Writes a pack of the entries through AddToFlatFile and SaveFlatFile (the host serves the files), and with
// withIndex its ".fdx" through WriteIndexEntry of the pack opened again; the host serves what it served
// before. Returns the entry count saved.
inline int32_t WritePack(testkit::RecordingEngineHost& host, const std::string& path,
                         const NamedBytes& entries, bool withIndex)
{
    FlatFile built(path.c_str());
    const std::map<std::string, std::string> served = host.files;
    for (const auto& [name, data] : entries) {
        host.files[name] = data;
        built.AddToFlatFile(name.c_str());
    }
    host.files = served;
    const int32_t saved = built.SaveFlatFile();
    if (withIndex) {
        FlatFile pack(path.c_str());
        pack.Open(FileMemory::kLoaded);
        std::FILE* index = std::fopen(FlatFile::IndexPath(path.c_str()).c_str(), "wb");
        std::string count;
        PutLe32(count, static_cast<uint32_t>(pack.GetEntries().size()));
        std::fwrite(count.data(), 1, 4, index);
        for (const auto& [name, entry] : pack.GetEntries())
            pack.WriteIndexEntry(index, name);
        std::fclose(index);
    }
    return saved;
}

} // namespace flatpacks
