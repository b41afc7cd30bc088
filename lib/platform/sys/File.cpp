// Binary files over the C library's streams.
#include "platform/sys/File.h"

#include "platform/sys/FileSystem.h"

namespace platform {

// Each object owns at most one C stream, and a move hands it over by nulling the source, so it is
// closed once. Open gives up any earlier stream before trying the new path, so a failed Open
// leaves the object closed. Without a stream, reads and writes return 0, positions and sizes -1,
// and the rest false.
File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        m_file = other.m_file;
        other.m_file = nullptr;
    }
    return *this;
}

bool File::Open(const std::string& path, Mode mode)
{
    Close();
    // A directory opens as a stream on Linux but can't be read; refuse it like the file it isn't.
    if (mode == Mode::Read && IsDirectory(path))
        return false;
    m_file = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "wb");
    return m_file != nullptr;
}

void File::Close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int64_t File::Size()
{
    if (m_file == nullptr)
        return -1;
    const int64_t position = Tell();
    // The size is the offset at the end, so the current position is saved first and restored
    // below; a stream that can't seek yields -1.
    if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = Tell();
    Seek(position);
    return size;
}

bool File::Seek(int64_t position)
{
    return m_file != nullptr && fseeko(m_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

int64_t File::Tell()
{
    return m_file != nullptr ? static_cast<int64_t>(ftello(m_file)) : -1;
}

std::size_t File::Read(void* buffer, std::size_t count)
{
    return m_file != nullptr && count > 0 ? std::fread(buffer, 1, count, m_file) : 0;
}

std::size_t File::Write(const void* buffer, std::size_t count)
{
    return m_file != nullptr && count > 0 ? std::fwrite(buffer, 1, count, m_file) : 0;
}

bool File::Flush()
{
    return m_file != nullptr && std::fflush(m_file) == 0;
}

} // namespace platform
