// An open file for binary reading or writing, closed when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class File {
public:
    enum class Mode {
        Read,  // an existing file, from its start
        Write, // created, or emptied when it exists
    };

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the path; false when it can't be opened. A directory can't be opened for reading.
    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();

    // The size in bytes, or -1 when unknown. Leaves the position unchanged.
    int64_t Size();
    bool Seek(int64_t position);
    int64_t Tell();
    // The number of bytes read or written; fewer than asked at the end of the file or on an error.
    std::size_t Read(void* buffer, std::size_t count);
    std::size_t Write(const void* buffer, std::size_t count);
    bool Flush();

private:
    std::FILE* m_file = nullptr;
};

} // namespace platform
