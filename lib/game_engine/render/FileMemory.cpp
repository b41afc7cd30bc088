// Opening files loaded, mapped or streamed, and reads through the shared streaming window.
#include "game_engine/render/FileMemory.h"

#include <new>

namespace {

// The streaming window: allocated by the first streamed open and kept for the whole run.
uint8_t* StreamingWindow()
{
    // The bytes start uninitialised, and streamed files share them, so a streamed file's Data()
    // holds nothing of that file until ReadAt has filled it.
    static const std::unique_ptr<uint8_t[]> window(new uint8_t[FileMemory::kWindowSize]);
    return window.get();
}

// The length of an open stream, leaving it at its start; -1 when it can't be taken.
int64_t StreamLength(std::FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(stream);
    if (length < 0 || std::fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

} // namespace

FileMemory::FileMemory(const char* path, int32_t mode) : m_mode(mode)
{
    // Each early return leaves the members at their defaults, which is how a failed open shows:
    // null data and size 0.
    if (!path)
        return;
    if (mode == kStreamed) {
        m_stream = std::fopen(path, "rb");
        if (!m_stream)
            return;
        const int64_t length = StreamLength(m_stream);
        if (length < 0) {
            Close();
            return;
        }
        m_size = length;
        m_data = StreamingWindow();
    } else if (mode != kLoaded) {
        if (!m_mapping.Open(path))
            return;
        m_data = m_mapping.Data();
        m_size = static_cast<int64_t>(m_mapping.Size());
    } else {
        std::FILE* file = std::fopen(path, "rb");
        if (!file)
            return;
        const int64_t length = StreamLength(file);
        // An empty file ends like a failed open, with null data, because only a positive length is
        // read.
        if (length > 0) {
            // A failed allocation gives null instead of throwing, so it shares the short-read path
            // and the file is still closed below.
            m_block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
            if (m_block && std::fread(m_block.get(), 1, static_cast<size_t>(length), file) ==
                               static_cast<size_t>(length)) {
                m_data = m_block.get();
                m_size = length;
            } else {
                m_block.reset();
            }
        }
        std::fclose(file);
    }
}

void FileMemory::Close()
{
    // The pointers are nulled after release, so the destructor can call this again after an
    // explicit Close. The mode is kept.
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_mapping.Close();
    m_block.reset();
    m_data = nullptr;
    m_size = 0;
}

const uint8_t* FileMemory::ReadAt(int64_t offset, int64_t length)
{
    if (m_mode != kStreamed || !m_data || !m_stream)
        return nullptr;
    // Testing offset against the size first keeps the subtraction from going negative, and
    // subtracting avoids overflow in offset + length. With size 100 and offset 90, length 10
    // passes and 11 is refused.
    if (offset < 0 || length < 0 || length > kWindowSize || offset > m_size || length > m_size - offset)
        return nullptr;
    uint8_t* window = StreamingWindow();
    if (std::fseek(m_stream, static_cast<long>(offset), SEEK_SET) != 0)
        return nullptr;
    if (length > 0 &&
        std::fread(window, 1, static_cast<size_t>(length), m_stream) != static_cast<size_t>(length))
        return nullptr;
    return window;
}
