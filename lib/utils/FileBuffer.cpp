// Whole-file buffers read through the file database.
#include "utils/FileBuffer.h"

#include "utils/DatabaseManager.h"

#include <cstring>

FileBuffer::FileBuffer(InternedName name) : m_name(name)
{
    Reload();
}

FileBuffer::FileBuffer(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size)
    : m_data(std::move(data)), m_size(m_data != nullptr ? size : 0), m_name(name)
{
    Rewind();
}

void FileBuffer::Rewind()
{
    m_cursor = m_data.get();
    m_remaining = m_size;
    m_end = false;
}

void FileBuffer::Release()
{
    m_data.reset();
    m_size = 0;
    Rewind();
}

bool FileBuffer::Reload()
{
    Release();
    uint32_t length = 0;
    m_data = DatabaseManager::Instance()->ReadFile(m_name, length);
    m_size = m_data != nullptr ? length : 0;
    Rewind();
    return m_data != nullptr;
}

std::unique_ptr<uint8_t[]> FileBuffer::TakeData()
{
    std::unique_ptr<uint8_t[]> data = std::move(m_data);
    m_size = 0;
    Rewind();
    return data;
}

bool FileBuffer::ReadBytes(void* destination, uint32_t count)
{
    if (m_end)
        return false;
    if (count > m_remaining) {
        m_end = true;
        return false;
    }
    if (count > 0)
        std::memcpy(destination, m_cursor, count);
    m_cursor += count;
    m_remaining -= count;
    if (m_remaining == 0)
        m_end = true;
    return true;
}
