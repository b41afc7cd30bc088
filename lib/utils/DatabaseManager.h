// The file database: whole files read from open packs or, while allowed, from indexed disk directories,
// and the db_ console commands, "cd" and "dir".
#pragma once

#include "utils/CommandHandler.h"
#include "utils/FileSource.h"
#include "utils/InternedName.h"
#include "utils/PackFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DatabaseManager : public CommandHandler, public FileSource {
public:
    // Command ids.
    enum Command {
        kAddPath = 0,
        kPackBegin = 1,
        kPackName = 2,
        kPackEnd = 3,
        kChangeDirectory = 4,
        kDirectory = 5,
        kPackList = 6,
        kOpenPack = 7,
        kValidate = 8,
        kRestore = 9,
        kExtract = 10,
        kPackAdd = 11,
        kMakeDirectory = 12,
        kCopy = 13,
        kMove = 14,
    };

    // The singleton, constructed on first use; Destroy deletes it.
    static DatabaseManager* Instance();
    static void Destroy();

    // Takes the process's current directory as the start-up and current directory and indexes it. The
    // first instance constructed while there is no singleton registers the commands and becomes the
    // command parser's file source; commands reaching any other instance are passed on to it.
    DatabaseManager();
    ~DatabaseManager() override;

    // The whole file with its length; null when it is found nowhere, can't be opened or is empty. Open packs
    // come first; the disk is consulted only while DiskReadAllowed is set.
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length);
    // The pack step of ReadFile alone: null when the name is no entry of an open pack.
    std::unique_ptr<uint8_t[]> ReadFromPacks(InternedName name, uint32_t& length);

    // Indexes the files of the process's current directory; the text forms the stored paths. The first
    // directory indexed for a name keeps it.
    void AddPath(const std::string& directory);
    // Indexes "<current directory>/<name>" when it can be entered; true when it was.
    bool AddRelativePath(const std::string& name);

    // Opens "<directory>/<name>.pak" (the process's current directory without one) and registers it under
    // the name; a name opened before is not opened again.
    void OpenPack(const std::string& name, const char* directory = nullptr);
    bool IsInPack(InternedName name) const { return m_entries.count(name) != 0; }
    // The disk path of a name, or the name itself when it isn't indexed.
    std::string ResolvePath(InternedName name) const;
    // The pack path and sizes of an entry; false when the name is in no open pack.
    bool GetPackEntryInfo(InternedName name, std::string& packPath, uint32_t& unpackedSize,
                          uint32_t& storedSize) const;

    // Adds every file of "<current directory>/<directory>" to the pack being built; false without a builder
    // or when the directory can't be entered.
    bool AddDirectoryToPack(const std::string& directory);
    // Adds the files of the process's current directory that a wildcard pattern matches, or the one file a
    // plain name names, to the pack being built.
    void AddFilesToPack(const std::string& pattern);
    // Writes every file of the open packs into the process's current directory.
    void ExtractAll();

    // Queries; each fills a list sorted by name (ASCII case ignored) and returns its length.
    std::size_t FindFiles(const char* pattern, std::vector<InternedName>& found) const;
    std::size_t FindPacks(const char* pattern, std::vector<InternedName>& found) const;
    std::size_t ListLocation(const char* pattern, const std::string& location,
                             std::vector<InternedName>& found) const;
    std::size_t ListLocations(std::vector<std::string>& locations) const;
    // "directory" for an indexed disk file, else the registry name of the pack holding it.
    bool GetLocation(InternedName name, std::string& location) const;
    // The disk path, else the pack path of the entry, else "null".
    std::string GetPath(InternedName name) const;

    void CommandCallback(int id, const std::vector<std::string>& args) override;
    bool ReadWholeFile(InternedName name, std::string& contents) override;

    const std::string& StartupDirectory() const { return m_startupDirectory; }
    const std::string& CurrentDirectory() const { return m_currentDirectory; }

    // Set to 1 by the code that runs a per-user script from disk, and back to 0 afterwards.
    uint8_t DiskReadAllowed = 0;

private:
    void RunCommand(int id, const std::vector<std::string>& args);
    void ChangeDirectoryCommand(const std::string& directory);
    void Extract(const std::string& name);
    void Validate();
    void Copy(const std::vector<std::string>& args);
    void Move(const std::vector<std::string>& args);
    std::unique_ptr<uint8_t[]> ReadFromDisk(InternedName name, uint32_t& length);

    std::string m_startupDirectory;
    std::string m_currentDirectory;
    std::map<InternedName, std::unique_ptr<PackFile>> m_packs;
    // Lower-cased file name to its path, spelt as on disk.
    std::map<InternedName, std::string> m_diskIndex;
    PackEntryIndex m_entries;
    std::unique_ptr<PackBuilder> m_builder;
};
