// An image file held whole in memory, a bounds-checked cursor over its bytes, and the refusal log line that
// the image readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of one image file; the name is used in log lines only.
struct ImageBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    const char* name = "";
};

// Reads the whole file; false (nothing logged) when it is missing or can't be read.
bool ReadImageFileBytes(const char* path, std::vector<uint8_t>& bytes);

// Logs that a file of the reader's format was refused, and why; returns false for the reader to pass on.
bool RefuseImage(const char* reader, const ImageBytes& file, const char* reason);

// Reads fields from a byte range; every read fails, consuming nothing, when the range holds too few bytes.
class ImageByteCursor {
public:
    ImageByteCursor(const uint8_t* data, size_t size, size_t position = 0)
        : m_data(data), m_size(size), m_position(position <= size ? position : size)
    {
    }

    size_t Position() const { return m_position; }
    size_t Left() const { return m_size - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

    bool Skip(size_t count)
    {
        if (count > Left())
            return false;
        m_position += count;
        return true;
    }
    bool Byte(uint8_t& value)
    {
        if (Left() < 1)
            return false;
        value = m_data[m_position++];
        return true;
    }
    bool Le16(uint16_t& value)
    {
        if (Left() < 2)
            return false;
        value = static_cast<uint16_t>(m_data[m_position] | m_data[m_position + 1] << 8);
        m_position += 2;
        return true;
    }
    bool Be16(uint16_t& value)
    {
        if (Left() < 2)
            return false;
        value = static_cast<uint16_t>(m_data[m_position] << 8 | m_data[m_position + 1]);
        m_position += 2;
        return true;
    }
    bool Be32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        const uint8_t* p = m_data + m_position;
        value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        m_position += 4;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position;
};
