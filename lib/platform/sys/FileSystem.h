// Files and directories: the current directory, directory listing, whole-file writes, copy, move, delete.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// The process's current directory, or an empty text when it can't be read.
std::string CurrentDirectory();
// Changes the process's current directory; false when the path is no directory that can be entered.
bool ChangeDirectory(const std::string& path);

enum class EntryType { Regular, Directory, Other };

struct DirectoryEntry {
    std::string name; // as it stands on disk
    EntryType type = EntryType::Other;
};

// Lists one directory's entries in the order the file system reports them ("." and ".." included).
// Symbolic links count as what they point to.
class DirectoryReader {
public:
    DirectoryReader() = default;
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // Starts listing the directory; false when it can't be opened.
    bool Open(const std::string& directory);
    // The next entry; false when none is left.
    bool Next(DirectoryEntry& entry);
    void Close();
    bool IsOpen() const { return m_dir != nullptr; }

private:
    void* m_dir = nullptr;
};

// True when the path names a regular file (following links).
bool IsRegularFile(const std::string& path);
// True when the path names a directory (following links).
bool IsDirectory(const std::string& path);

// Creates one directory; false when it already exists or the path is invalid.
bool MakeDirectory(const std::string& path);
// Gives the owner write access, so that a read-only file can be replaced; false when it doesn't exist.
bool MakeWritable(const std::string& path);
// Deletes a file; false when it can't be deleted.
bool RemoveFile(const std::string& path);

// Writes the bytes to a temporary file beside the path and renames it over the path, so that the path
// holds either its old contents or all of the new ones. False on failure, leaving the path untouched.
bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size);
// Copies a regular file over any existing target (also a read-only one), keeping the source's permission
// bits. False on failure, leaving the target untouched.
bool CopyFile(const std::string& from, const std::string& to);
// Moves a file, replacing an existing target; across file systems it copies and then deletes the source.
bool MoveFile(const std::string& from, const std::string& to);

} // namespace platform
