// One whole file read through the file database into a buffer of exactly its size, with a read cursor.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class FileBuffer {
public:
    // Reads the file through the file database; a file that can't be read leaves the buffer empty.
    explicit FileBuffer(InternedName name);
    // Adopts a block of memory as the file's contents, without copying it.
    FileBuffer(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size);
    ~FileBuffer() = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Frees the data: the buffer is empty afterwards.
    void Release();
    // Frees the data and reads the file again; true when data was read.
    bool Reload();
    // Takes the data out of the buffer for the caller to keep; the buffer is empty afterwards.
    std::unique_ptr<uint8_t[]> TakeData();

    // Copies count bytes from the cursor and advances it. With fewer bytes left nothing is copied, the end
    // flag is set and false is returned; once the end flag is set every read fails. Reading the last bytes
    // sets the end flag but succeeds.
    bool ReadBytes(void* destination, uint32_t count);

    // The file's bytes (not NUL-terminated: use Size), or null.
    const uint8_t* Data() const { return m_data.get(); }
    uint32_t Size() const { return m_size; }
    bool AtEnd() const { return m_end; }
    const uint8_t* Cursor() const { return m_cursor; }
    uint32_t Remaining() const { return m_remaining; }
    InternedName Name() const { return m_name; }

private:
    void Rewind();

    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
    bool m_end = false;
    const uint8_t* m_cursor = nullptr;
    uint32_t m_remaining = 0;
    InternedName m_name;
};
