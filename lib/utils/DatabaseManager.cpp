// The file database: pack and disk lookups, directory indexing, pack building and the file commands.
#include "utils/DatabaseManager.h"

#include "platform/sys/File.h"
#include "platform/sys/FileSystem.h"
#include "utils/AsciiCase.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/FileBuffer.h"
#include "utils/FileFinder.h"
#include "utils/LogSink.h"
#include "utils/OutputLog.h"
#include "utils/WildcardPattern.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <new>
#include <string_view>

namespace {

// Finds files by name in two maps, one of pack entries and one of disk paths, and reads them
// whole, trying the packs before the disk. Console commands arrive in CommandCallback, which hands
// them to the instance that registered them; its RunCommand checks path arguments and calls the
// worker methods. Building a pack needs an order: db_pack_begin creates the builder, the add
// commands fill it, and db_pack_end writes and drops it. Directory listings depend on the
// process's current directory, so methods enter a directory before they index it.
DatabaseManager* g_instance = nullptr;
// The instance that registered the commands; the others pass commands on to it.
DatabaseManager* g_commandOwner = nullptr;

constexpr uint32_t kBuilderVersion = 2;
constexpr const char* kDirectoryLocation = "directory";

// The database's progress and diagnostics. They go to the log at debug level, where a log device can show
// them and tests can see them; the developer trace itself is switched off.
void Trace(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(const char* source, const char* format, ...)
{
    // A longer message is cut to 4095 characters and still ends in a NUL, so the length taken
    // below stays inside the buffer.
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::size_t length = std::char_traits<char>::length(text);
    // Some callers end their format with a newline and others do not; dropping one gives the log
    // the same form for both.
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    // Passed as an argument and not as the format, because a file name in the text may hold a
    // percent sign.
    LogWrite(LOG_DEBUG, "DatabaseManager", source, "%s", text);
}

// The file-name part of a path: the text after the last "/" or "\".
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // "a/b.txt" gives "b.txt", a path without a separator is returned whole, and "a/" gives an
    // empty string.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that can only create a file in the current directory: no separators, no parent references, no
// NUL (where the system would end the name), not rooted. Names of pack entries come from the pack file and
// must not steer writes elsewhere.
bool IsPlainFileName(const std::string& name)
{
    // The explicit length of 3 keeps the NUL in the search set, which a plain literal would lose.
    // The ".." test looks anywhere in the name, so "a..b" is refused as well.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

// A path the file commands may use: relative and without a parent reference among its parts (either
// separator counts), so that it names something under the current directory. Console lines also come from
// scripts in packs, which must not write or move files elsewhere on the machine. A NUL inside it is refused
// too: the system stops reading the name there, so "..\0x" would name the parent that this check never saw.
bool IsConfinedPath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // After a trailing separator start equals the size, which gives one last empty part. The next
    // start is then size + 1 and ends the loop before compare could be given a position past the
    // end.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        // Compares a whole part, so "a/../b" fails at its second part while "a/..b" passes.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The commands whose arguments name files or directories to write, move, make, enter or pack. Indexing a
// directory and opening a pack only read, and keep any path.
bool TakesPaths(int id)
{
    // A new command that writes to a path given as an argument belongs in this list. Extraction is
    // absent because Extract and ExtractAll test each name with IsPlainFileName themselves.
    switch (id) {
    case DatabaseManager::kPackBegin:
    case DatabaseManager::kPackName:
    case DatabaseManager::kPackAdd:
    case DatabaseManager::kChangeDirectory:
    case DatabaseManager::kMakeDirectory:
    case DatabaseManager::kCopy:
    case DatabaseManager::kMove:
        return true;
    default:
        return false;
    }
}

// True when every argument after the token is a confined path; otherwise logs the first that is not.
bool ArgumentsConfined(const std::vector<std::string>& args)
{
    // Skips the token in args[0]; a command without arguments passes.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!IsConfinedPath(args[i])) {
            // Shown up to a NUL it holds, with the NUL named.
            LogWrite(LOG_ERROR, "DatabaseManager", args[0].c_str(),
                     "%s%s was refused: the file commands take only paths under the current directory",
                     args[i].c_str(), args[i].find('\0') != std::string::npos ? "\\0..." : "");
            return false;
        }
    }
    return true;
}

// The sort is stable, so names that compare equal keep the order in which the caller collected
// them: in FindFiles a disk name stays ahead of the same name from a pack.
void SortByName(std::vector<InternedName>& names)
{
    std::stable_sort(names.begin(), names.end(), [](InternedName a, InternedName b) {
        return AsciiCompareNoCase(a.Text(), b.Text()) < 0;
    });
}

} // namespace

DatabaseManager* DatabaseManager::Instance()
{
    if (g_instance == nullptr) {
        // The pointer is set only after the constructor has run, so the constructor still sees
        // null there and can register the commands when no other instance owns them.
        auto* created = new DatabaseManager();
        g_instance = created;
    }
    return g_instance;
}

void DatabaseManager::Destroy()
{
    // The destructor clears g_instance too, and deleting null does nothing, so a second call has
    // no effect.
    delete g_instance;
    g_instance = nullptr;
}

DatabaseManager::DatabaseManager()
{
    m_startupDirectory = platform::CurrentDirectory();
    m_currentDirectory = m_startupDirectory;
    AddPath(m_startupDirectory);

    // A further instance keeps its own index and packs but registers nothing, so the tokens stay
    // with one owner.
    if (g_instance != nullptr || g_commandOwner != nullptr)
        return;
    g_commandOwner = this;
    // Pairs each token with the id that RunCommand switches on. A new command needs a row here, a
    // case there and, if it takes paths, an entry in TakesPaths.
    const struct {
        const char* token;
        Command id;
    } commands[] = {
        {"db_addpath", kAddPath},     {"db_pack_begin", kPackBegin},
        {"db_pack_name", kPackName},  {"db_pack_add", kPackAdd},
        {"db_pack_end", kPackEnd},    {"cd", kChangeDirectory},
        {"dir", kDirectory},          {"db_pack_list", kPackList},
        {"db_open_pack", kOpenPack},  {"db_validate", kValidate},
        {"db_restore", kRestore},     {"db_extract", kExtract},
        {"db_mkdir", kMakeDirectory}, {"db_copy", kCopy},
        {"db_move", kMove},
    };
    for (const auto& command : commands)
        AddToken(InternedName(command.token), command.id);
    // Without a global parser the tokens are still added, but no file source is set here.
    if (CommandParser* parser = CommandParser::Global())
        parser->SetFileSource(this);
}

DatabaseManager::~DatabaseManager()
{
    m_builder.reset();
    // Entries point at the packs owned by m_packs, so no lookup may run between this clear and
    // that of m_entries.
    m_packs.clear();
    m_diskIndex.clear();
    m_entries.clear();
    if (g_commandOwner == this) {
        g_commandOwner = nullptr;
        CommandParser* parser = CommandParser::Global();
        // Clears the file source only while it is still this object, so that one set later by
        // other code stays in place.
        if (parser != nullptr && parser->GetFileSource() == this)
            parser->SetFileSource(nullptr);
    }
    // Covers a singleton that is deleted directly and not through Destroy; otherwise Instance
    // would return a dangling pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

// A packed file hides a loose one of the same name, but an entry whose pack read fails still falls
// through to the disk step when that is allowed. Rely on length only when the returned pointer is
// not null.
std::unique_ptr<uint8_t[]> DatabaseManager::ReadFile(InternedName name, uint32_t& length)
{
    DebugPrintTo(GetOutputLog(), "PACKREAD: %s", name.Text());
    if (auto data = ReadFromPacks(name, length))
        return data;
    if (DiskReadAllowed == 0)
        return nullptr;
    return ReadFromDisk(name, length);
}

std::unique_ptr<uint8_t[]> DatabaseManager::ReadFromPacks(InternedName name, uint32_t& length)
{
    const auto found = m_entries.find(name);
    // An entry without a pack counts as not found, which also guards the call below.
    if (found == m_entries.end() || found->second.pack == nullptr)
        return nullptr;
    auto data = found->second.pack->ReadEntry(found->second, name, length);
    // The unpacked size recorded in the index replaces any length that ReadEntry reported.
    if (data != nullptr)
        length = found->second.unpackedSize;
    return data;
}

std::unique_ptr<uint8_t[]> DatabaseManager::ReadFromDisk(InternedName name, uint32_t& length)
{
    // Looks only in the index, so a file created after its directory was indexed is not found
    // until that directory is indexed again.
    const auto found = m_diskIndex.find(name);
    if (found == m_diskIndex.end()) {
        Trace("ReadFile", "%s is in no pack and not in the data folder", name.Text());
        return nullptr;
    }
    platform::File file;
    if (!file.Open(found->second, platform::File::Mode::Read)) {
        Trace("ReadFile", "%s could not be opened", found->second.c_str());
        return nullptr;
    }
    // Loose files in the data folder are read where no pack holds them (the shipped key maps, for one).
    Trace("ReadFile", "%s read from the data folder, not from a pack", name.Text());
    const int64_t size = file.Size();
    if (size == 0) {
        Trace("ReadFile", "%s is empty", name.Text());
        return nullptr;
    }
    // The length is returned in 32 bits, so 4294967295 bytes is the largest size accepted.
    // Negative sizes must be stopped here as well, before the cast to size_t would turn them into
    // huge ones.
    if (size < 0 || size > std::numeric_limits<uint32_t>::max()) {
        LogWrite(LOG_ERROR, "DatabaseManager", "ReadFile", "File %s has no size that can be read whole",
                 found->second.c_str());
        return nullptr;
    }
    // With nothrow a failed allocation gives null, which the next test reports in the same way as
    // a short read. That test checks the pointer first, so Read is never given a null buffer.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<std::size_t>(size)]);
    if (data == nullptr ||
        file.Read(data.get(), static_cast<std::size_t>(size)) != static_cast<std::size_t>(size)) {
        LogWrite(LOG_ERROR, "DatabaseManager", "ReadFile", "File %s could not be read whole",
                 found->second.c_str());
        return nullptr;
    }
    length = static_cast<uint32_t>(size);
    return data;
}

// The finder is given no directory and the text only builds paths, so the caller must already be
// in the directory it names; otherwise the index would hold paths to files that are not there.
void DatabaseManager::AddPath(const std::string& directory)
{
    FileFinder finder;
    std::string name;
    for (bool found = finder.First(name); found; found = finder.Next(name)) {
        std::string path = directory + "/" + finder.RealName();
        // An existing entry is left as it is and returned. With a.txt indexed from /x and then
        // from /y, the name keeps /x/a.txt and the warning names both; indexing /x again gives an
        // equal path and no warning.
        const auto [entry, added] = m_diskIndex.emplace(InternedName(name.c_str()), path);
        if (!added && entry->second != path) {
            Trace("AddPath", "Duplicate file warning.  File %s/%s also located in %s\n", directory.c_str(),
                  finder.RealName().c_str(), entry->second.c_str());
        }
    }
}

bool DatabaseManager::AddRelativePath(const std::string& name)
{
    const std::string start = platform::CurrentDirectory();
    // Based on the process's directory, whereas AddDirectoryToPack starts from m_currentDirectory.
    const std::string path = start + "/" + name;
    if (!platform::ChangeDirectory(path))
        return false;
    // Must stand between the two directory changes, because it lists whichever directory the
    // process is in.
    AddPath(path);
    platform::ChangeDirectory(start);
    return true;
}

void DatabaseManager::OpenPack(const std::string& name, const char* directory)
{
    const InternedName key(name.c_str());
    // Only the name is compared, so the same pack name in another directory counts as a second
    // opening.
    if (m_packs.count(key) != 0) {
        Trace("OpenPack", "Attempted to open pack file %s twice.\n", name.c_str());
        return;
    }
    const std::string where = directory != nullptr ? std::string(directory) : platform::CurrentDirectory();
    // The factory receives m_entries to change, and nothing else in this class adds entries to it.
    // A null result would be stored too and the name would then count as opened, so code that uses
    // m_packs must test the pointer.
    m_packs.emplace(key, GetPackFactory()->Open(name, where, m_entries));
}

std::string DatabaseManager::ResolvePath(InternedName name) const
{
    const auto found = m_diskIndex.find(name);
    return found != m_diskIndex.end() ? found->second : std::string(name.Text());
}

bool DatabaseManager::GetPackEntryInfo(InternedName name, std::string& packPath, uint32_t& unpackedSize,
                                       uint32_t& storedSize) const
{
    const auto found = m_entries.find(name);
    // On failure the three outputs keep the values the caller gave them.
    if (found == m_entries.end())
        return false;
    packPath = found->second.packPath;
    unpackedSize = found->second.unpackedSize;
    storedSize = found->second.storedSize;
    return true;
}

bool DatabaseManager::AddDirectoryToPack(const std::string& directory)
{
    if (m_builder == nullptr)
        return false;
    // The builder gets full paths made from this one, so they still name the files after the
    // process has left the directory.
    const std::string path = m_currentDirectory + "/" + directory;
    if (!platform::ChangeDirectory(path))
        return false;
    FileFinder finder;
    std::string name;
    for (bool found = finder.First(name); found; found = finder.Next(name))
        m_builder->AddFile(InternedName(name.c_str()), path + "/" + finder.RealName());
    // Goes back to m_currentDirectory, the base of the path above, and not to wherever the process
    // was on entry.
    platform::ChangeDirectory(m_currentDirectory);
    return true;
}

void DatabaseManager::AddFilesToPack(const std::string& pattern)
{
    if (m_builder == nullptr)
        return;
    WildcardPattern wildcard(pattern.c_str());
    if (wildcard.HasWildcard()) {
        // The finder is given the address of the pattern, which is declared first and so outlives
        // it.
        FileFinder finder(&wildcard);
        std::string name;
        // The paths added here are bare file names, relative to the process's current directory,
        // unlike the full paths of AddDirectoryToPack.
        for (bool found = finder.First(name); found; found = finder.Next(name))
            m_builder->AddFile(InternedName(name.c_str()), finder.RealName());
        return;
    }
    platform::File file;
    // Opening the file serves as the test that it exists. The given text becomes both entry name
    // and path, so "a/b.txt" keeps its directory part in the entry name.
    if (file.Open(pattern, platform::File::Mode::Read))
        m_builder->AddFile(InternedName(pattern.c_str()), pattern);
    else
        Trace("AddFilesToPack", "Skipping File: %s it doesn't exist.\n", pattern.c_str());
}

void DatabaseManager::ExtractAll()
{
    for (const auto& [name, entry] : m_entries) {
        uint32_t length = 0;
        auto data = ReadFile(name, length);
        FileBuffer buffer(name, std::move(data), length);
        // An entry that gives no data is passed over, and the loop goes on with the next one.
        if (buffer.Data() == nullptr)
            continue;
        // A refused name costs only this entry; the others are still extracted.
        if (!IsPlainFileName(name.Text())) {
            LogWrite(LOG_ERROR, "DatabaseManager", "ExtractAll",
                     "Pack entry %s was not extracted: its name is not a plain file name", name.Text());
            continue;
        }
        Trace("ExtractAll", "Extracting file: %s %d bytes long\n", name.Text(),
              static_cast<int>(buffer.Size()));
        platform::WriteFileReplacing(name.Text(), buffer.Data(), buffer.Size());
    }
}

void DatabaseManager::Extract(const std::string& name)
{
    // The name is also the destination, so it is checked before anything is read or written.
    if (!IsPlainFileName(name)) {
        LogWrite(LOG_ERROR, "DatabaseManager", "Extract",
                 "File %s was not extracted: its name is not a plain file name", name.c_str());
        return;
    }
    uint32_t length = 0;
    // While DiskReadAllowed is set this can also return a loose file, so the source need not be a
    // pack.
    auto data = ReadFile(InternedName(name.c_str()), length);
    if (data == nullptr) {
        Trace("Extract", "Failed to locate file %s for extraction.\n", name.c_str());
        return;
    }
    Trace("Extract", "Saving Extracted File: %s : %d bytes long\n", name.c_str(), static_cast<int>(length));
    if (!platform::WriteFileReplacing(name, data.get(), length)) {
        Trace("Extract", "Failed to extract file, could not open destination file %s for write access.\n",
              name.c_str());
    }
}

void DatabaseManager::Validate()
{
    for (const auto& [name, entry] : m_entries) {
        uint32_t length = 0;
        // Asks the entry's own pack and never the disk; an entry without a pack is reported as
        // failed. The data is freed at the end of each round, so one file at a time is held here.
        auto data = entry.pack != nullptr ? entry.pack->ValidateEntry(entry, name, length) : nullptr;
        if (data != nullptr)
            Trace("Validate", "File %s passed validation check, %d bytes long.\n", name.Text(),
                  static_cast<int>(length));
        else
            Trace("Validate", "File %s failed validation check.\n", name.Text());
    }
}

void DatabaseManager::Copy(const std::vector<std::string>& args)
{
    const std::string& source = args[1];
    // "db_copy a/b.txt out" writes "out/b.txt", and a third argument "c.txt" makes it "out/c.txt".
    // RunCommand has made sure that args[1] and args[2] exist.
    const std::string target = args[2] + "/" + (args.size() > 3 ? args[3] : BaseName(source));
    Trace("Copy", "Copying File: %s to %s\n", source.c_str(), target.c_str());
    // Comes before the copy, since a write-protected target could refuse to be overwritten.
    platform::MakeWritable(target);
    if (!platform::CopyFile(source, target))
        Trace("Copy", "FILE COPY FAILED!\n");
}

void DatabaseManager::Move(const std::vector<std::string>& args)
{
    const std::string& source = args[1];
    // The second argument is a directory and not a new name: "db_move a/b.txt out" gives
    // "out/b.txt".
    const std::string target = args[2] + "/" + BaseName(source);
    Trace("Move", "Moving File: %s to %s\n", source.c_str(), target.c_str());
    platform::MakeWritable(target);
    // The rename replaces an existing target in one step, so the target is not deleted first: a failed
    // move then leaves it in place.
    if (!platform::MoveFile(source, target))
        Trace("Move", "FILE MOVE FAILED!\n");
}

void DatabaseManager::ChangeDirectoryCommand(const std::string& directory)
{
    if (!platform::ChangeDirectory(directory))
        LogWrite(LOG_ERROR, "DatabaseManager", "cd", "Can't change into the directory %s", directory.c_str());
    // Read back from the system, so the member matches the process even when the change failed. In
    // that case the old directory is indexed again, which picks up files added since.
    m_currentDirectory = platform::CurrentDirectory();
    // Entering a directory only adds names; those of directories visited earlier stay in the index
    // with their paths.
    AddPath(m_currentDirectory);
    Trace("cd", "Current working directory is now %s\n", m_currentDirectory.c_str());
}

void DatabaseManager::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The owner compares equal to itself, so a command is passed on at most once. With no owner
    // registered, the instance runs the command itself.
    if (g_commandOwner != nullptr && g_commandOwner != this) {
        g_commandOwner->CommandCallback(id, args);
        return;
    }
    RunCommand(id, args);
}

void DatabaseManager::RunCommand(int id, const std::vector<std::string>& args)
{
    // Counts the arguments without the token; the test for empty keeps 0 - 1 from wrapping to a
    // huge value. The cases below check this count or loop over args before they read an argument.
    const std::size_t count = args.empty() ? 0 : args.size() - 1;
    // One bad argument refuses the whole command before any work starts, so nothing is left half
    // done.
    if (TakesPaths(id) && !ArgumentsConfined(args))
        return;
    switch (id) {
    case kAddPath:
        // AddRelativePath returns to the starting directory after each name, so all the arguments
        // are relative to the same place.
        for (std::size_t i = 1; i < args.size(); ++i)
            AddRelativePath(args[i]);
        break;
    case kPackBegin:
        if (count != 1) {
            Trace("db_pack_begin", "Usage: db_pack_begin <packname>\n");
            break;
        }
        // A builder still open from an earlier db_pack_begin is dropped without a call to Write,
        // and before the new one is created.
        m_builder.reset();
        m_builder = GetPackFactory()->NewBuilder(args[1], kBuilderVersion);
        Trace("db_pack_begin", "Begin Pack File %s\n", args[1].c_str());
        break;
    case kPackName:
        if (count == 1)
            AddDirectoryToPack(args[1]);
        else
            Trace("db_pack_name", "Usage: db_pack_name <dirname>\n");
        break;
    case kPackEnd:
        if (m_builder != nullptr) {
            m_builder->Write();
            // Ends the build: a second db_pack_end reports that there is no pack, and the add
            // methods return early until the next db_pack_begin.
            m_builder.reset();
        } else {
            Trace("db_pack_end", "No valid pack file available.\n");
        }
        break;
    case kChangeDirectory:
        if (count == 1)
            ChangeDirectoryCommand(args[1]);
        else
            Trace("cd", "Usage: db_chdir <dirname>\n");
        break;
    case kDirectory: {
        // The heading comes from m_currentDirectory and the list from the process's current
        // directory, so the two agree only while both change together.
        Trace("dir", "Directory: %s\n", m_currentDirectory.c_str());
        FileFinder finder;
        std::string name;
        for (bool found = finder.First(name); found; found = finder.Next(name))
            Trace("dir", "%s\n", name.c_str());
        break;
    }
    case kPackList:
        if (m_builder != nullptr)
            m_builder->List();
        else
            Trace("db_pack_list", "No pack system active.\n");
        break;
    case kOpenPack:
        if (count == 1)
            OpenPack(args[1]);
        else if (count == 2)
            OpenPack(args[1], args[2].c_str());
        else
            Trace("db_open_pack", "Usage: db_open_pack <packname>.PAK\n");
        break;
    case kValidate:
        Validate();
        break;
    case kRestore:
        // Returns to the directory the process was in when this object was constructed; as with
        // cd, the member is then read back from the system.
        platform::ChangeDirectory(m_startupDirectory);
        m_currentDirectory = platform::CurrentDirectory();
        AddPath(m_currentDirectory);
        Trace("db_restore", "Current working directory is now %s\n", m_currentDirectory.c_str());
        break;
    case kExtract:
        // Without arguments the loop below has nothing to do, so a single command runs either
        // ExtractAll or Extract, not both.
        if (count == 0)
            ExtractAll();
        for (std::size_t i = 1; i < args.size(); ++i)
            Extract(args[i]);
        break;
    case kPackAdd:
        if (count == 1)
            AddFilesToPack(args[1]);
        break;
    case kMakeDirectory:
        if (count != 1)
            break;
        Trace("db_mkdir", "Make Directory: %s\n", args[1].c_str());
        if (platform::MakeDirectory(args[1]))
            Trace("db_mkdir", "Successfull.\n");
        else
            Trace("db_mkdir", "Directory already exists or invalid path name.\n");
        break;
    case kCopy:
        // A third argument is the optional target name that Copy looks for; further ones are
        // ignored.
        if (count >= 2)
            Copy(args);
        break;
    case kMove:
        if (count == 2)
            Move(args);
        break;
    default:
        break;
    }
}

bool DatabaseManager::ReadWholeFile(InternedName name, std::string& contents)
{
    uint32_t length = 0;
    const auto data = ReadFile(name, length);
    if (data == nullptr)
        return false;
    // The explicit length keeps NUL bytes inside the file. On failure the method has already
    // returned, and contents is unchanged.
    contents.assign(reinterpret_cast<const char*>(data.get()), length);
    return true;
}

std::size_t DatabaseManager::FindFiles(const char* pattern, std::vector<InternedName>& found) const
{
    found.clear();
    WildcardPattern wildcard(pattern);
    // A plain name gives an empty list even when such a file exists; only patterns are searched
    // for.
    if (!wildcard.HasWildcard())
        return 0;
    for (const auto& entry : m_diskIndex) {
        if (wildcard.Matches(entry.first.Text()))
            found.push_back(entry.first);
    }
    // A name that is both on disk and in a pack is added by both loops, so it appears twice in the
    // list and in the count.
    for (const auto& entry : m_entries) {
        if (wildcard.Matches(entry.first.Text()))
            found.push_back(entry.first);
    }
    SortByName(found);
    return found.size();
}

std::size_t DatabaseManager::FindPacks(const char* pattern, std::vector<InternedName>& found) const
{
    found.clear();
    WildcardPattern wildcard(pattern);
    for (const auto& entry : m_packs) {
        // Here a pattern without a wildcard selects every pack, unlike in FindFiles, where it
        // selects nothing.
        if (!wildcard.HasWildcard() || wildcard.Matches(entry.first.Text()))
            found.push_back(entry.first);
    }
    SortByName(found);
    return found.size();
}

std::size_t DatabaseManager::ListLocation(const char* pattern, const std::string& location,
                                          std::vector<InternedName>& found) const
{
    found.clear();
    WildcardPattern wildcard(pattern);
    if (!wildcard.HasWildcard())
        return 0;
    if (location == kDirectoryLocation) {
        for (const auto& entry : m_diskIndex) {
            if (wildcard.Matches(entry.first.Text()))
                found.push_back(entry.first);
        }
    } else {
        const auto pack = m_packs.find(InternedName(location.c_str()));
        // An unknown location and a name registered without a pack object both give an empty list
        // and 0.
        if (pack == m_packs.end() || pack->second == nullptr)
            return 0;
        for (const auto& entry : m_entries) {
            // All packs share m_entries, so an entry belongs to this location when it points at
            // the same pack object.
            if (entry.second.pack == pack->second.get() && wildcard.Matches(entry.first.Text()))
                found.push_back(entry.first);
        }
    }
    SortByName(found);
    return found.size();
}

std::size_t DatabaseManager::ListLocations(std::vector<std::string>& locations) const
{
    locations.clear();
    for (const auto& entry : m_packs)
        locations.emplace_back(entry.first.Text());
    // Added even when no disk file is indexed, so the list is never empty. Packs "b" and "e" give
    // "b", "directory", "e" after the sort.
    locations.emplace_back(kDirectoryLocation);
    std::stable_sort(locations.begin(), locations.end(),
                     [](const std::string& a, const std::string& b) { return AsciiCompareNoCase(a, b) < 0; });
    return locations.size();
}

bool DatabaseManager::GetLocation(InternedName name, std::string& location) const
{
    // The disk is asked first here, the reverse of ReadFile, so a name held in both places is
    // reported as "directory".
    if (m_diskIndex.count(name) != 0) {
        location = kDirectoryLocation;
        return true;
    }
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end())
        return false;
    for (const auto& pack : m_packs) {
        // An entry knows its pack object but not the registered name, so the name is found by
        // comparing addresses. The null test keeps an entry without a pack from matching a name
        // registered without one.
        if (pack.second != nullptr && pack.second.get() == entry->second.pack) {
            location = pack.first.Text();
            return true;
        }
    }
    return false;
}

std::string DatabaseManager::GetPath(InternedName name) const
{
    // Uses the same disk-first order as GetLocation, so both answers describe the same copy of the
    // file.
    const auto disk = m_diskIndex.find(name);
    if (disk != m_diskIndex.end())
        return disk->second;
    const auto entry = m_entries.find(name);
    if (entry != m_entries.end())
        return entry->second.packPath;
    // This is the four-letter text and not an empty string, so a caller that tests for an unknown
    // name must compare with it.
    return "null";
}
