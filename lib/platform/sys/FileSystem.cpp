// Files and directories over POSIX calls.
#include "platform/sys/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A name beside the path for a temporary file, unique within this process.
std::string TemporaryBeside(const std::string& path)
{
    // The process id keeps processes apart and the counter keeps calls apart: in process 4211 the
    // first name for a.txt is a.txt.~tmp4211-1. Staying in the same directory lets Commit's rename
    // work within one file system.
    static unsigned counter = 0;
    return path + ".~tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: if 3000 of 5000 go out, the next round sends the
        // other 2000.
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Opens a new temporary file beside the path with the given permission bits (less the umask).
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary)
{
    temporary = TemporaryBeside(path);
    // O_EXCL makes the open fail if the name already exists, so a leftover file is never
    // overwritten.
    return open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

// Closes the finished temporary file and renames it over the path; removes it on any failure.
bool Commit(int fd, bool written, const std::string& temporary, const std::string& path)
{
    // Closing comes first and its result counts, since some write errors are reported only then.
    // The rename replaces the target in one step, so a reader finds either the old contents or the
    // complete new ones.
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

} // namespace

std::string CurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // ERANGE means the path didn't fit, so the buffer doubles from 256 bytes; any other error,
        // or a failure with more than 1 MiB, gives an empty string.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool ChangeDirectory(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

DirectoryReader::~DirectoryReader()
{
    Close();
}

bool DirectoryReader::Open(const std::string& directory)
{
    Close();
    m_dir = opendir(directory.empty() ? "." : directory.c_str());
    return m_dir != nullptr;
}

bool DirectoryReader::Next(DirectoryEntry& entry)
{
    if (m_dir == nullptr)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    // readdir returns null both at the end and on an error, and sets errno only for the error;
    // clearing it first keeps the two distinguishable.
    errno = 0;
    const dirent* found = readdir(dir);
    if (found == nullptr)
        return false;
    entry.name = found->d_name;
    unsigned char type = found->d_type;
    // Some file systems don't report a type, and a link is classed by what it points to. The
    // lookup is relative to the open directory, so the current directory doesn't matter; a
    // dangling link ends up as Other.
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat info;
        if (fstatat(dirfd(dir), found->d_name, &info, 0) == 0)
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        else
            type = DT_UNKNOWN;
    }
    entry.type = type == DT_REG   ? EntryType::Regular
                 : type == DT_DIR ? EntryType::Directory
                                  : EntryType::Other;
    return true;
}

void DirectoryReader::Close()
{
    if (m_dir != nullptr) {
        closedir(static_cast<DIR*>(m_dir));
        m_dir = nullptr;
    }
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path)
{
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool MakeWritable(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    return chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size)
{
    std::string temporary;
    const int fd = CreateTemporary(path, 0666, temporary);
    if (fd < 0)
        return false;
    // The path itself stays untouched until Commit renames, so a failed write leaves the old
    // contents in place.
    return Commit(fd, WriteAll(fd, data, size), temporary, path);
}

bool CopyFile(const std::string& from, const std::string& to)
{
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat info;
    // Opening a directory for reading succeeds, hence this check; using the descriptor means it
    // describes the very file that is read below.
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        return false;
    }

    std::string temporary;
    const int target = CreateTemporary(to, info.st_mode & 0777, temporary);
    if (target < 0) {
        close(source);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of 0 bytes is the end of the file and a success; a negative result is an
            // error, and Commit then discards the partial copy.
            ok = got == 0;
            break;
        }
        if (!WriteAll(target, buffer, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    close(source);
    // The umask may have narrowed the bits the temporary file was created with.
    if (ok)
        ok = fchmod(target, info.st_mode & 07777) == 0;
    return Commit(target, ok, temporary, to);
}

bool MoveFile(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // EXDEV means the two paths lie on different file systems, which rename can't cross, so the
    // file is copied and the source deleted. If only the deletion fails, the result is false
    // although the copy is already in place.
    if (errno != EXDEV)
        return false;
    return CopyFile(from, to) && RemoveFile(from);
}

} // namespace platform
