// Pack files on disk: a header, an LZO-compressed index of named entries and the entries' compressed blocks,
// all under checksums; format versions 0 and 1 are also scrambled.
#pragma once

#include "utils/PackFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class LzoPackFile final : public PackFile {
public:
    // Opens "<directory>/<name>.pak" and adds its entries to the index; a name already there keeps its
    // earlier entry. A missing file gives an unopened pack without entries. A damaged header or index ends
    // the program through FatalError.
    static std::unique_ptr<LzoPackFile> Open(const std::string& name, const std::string& directory,
                                             PackEntryIndex& index);
    ~LzoPackFile() override;

    const std::string& Path() const override { return m_path; }
    bool IsOpen() const override { return m_file != nullptr; }
    // The pack file name: the name opened and ".pak", without the directory.
    const std::string& FileName() const { return m_fileName; }

    std::unique_ptr<uint8_t[]> ReadEntry(const PackEntry& entry, InternedName name,
                                         uint32_t& length) override;
    std::unique_ptr<uint8_t[]> ValidateEntry(const PackEntry& entry, InternedName name,
                                             uint32_t& length) override;

private:
    LzoPackFile(std::string fileName, std::string path);
    bool ReadIndex(PackEntryIndex& index);
    // Reads an entry; on damage returns null with the fatal-error text in error.
    std::unique_ptr<uint8_t[]> Read(const PackEntry& entry, InternedName name, uint32_t& length,
                                    std::string& error);
    void Close();

    std::string m_fileName;
    std::string m_path;
    std::FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
};

// Creates LzoPackFile readers and LzoPackBuilder writers for the file database.
class LzoPackFactory final : public PackFactory {
public:
    static LzoPackFactory& Instance();

    std::unique_ptr<PackFile> Open(const std::string& name, const std::string& directory,
                                   PackEntryIndex& index) override;
    std::unique_ptr<PackBuilder> NewBuilder(const std::string& name, uint32_t version) override;
};
