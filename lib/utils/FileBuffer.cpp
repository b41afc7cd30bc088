// Whole-file buffers read through the file database.
#include "utils/FileBuffer.h"

#include "utils/DatabaseManager.h"

// Keeps a whole file's bytes with a cursor over them; every change of the data is followed by
// Rewind, because the cursor is set up on the block's raw address.
FileBuffer::FileBuffer(InternedName name, bool rootCheck) : m_name(name), m_rootCheck(rootCheck)
{
    Reload();
}

// m_data is declared before m_size, so the null test sees the adopted block, and a null block gets
// size 0.
FileBuffer::FileBuffer(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size, bool rootCheck)
    : m_data(std::move(data)), m_size(m_data != nullptr ? size : 0), m_name(name), m_rootCheck(rootCheck)
{
    Rewind();
}

void FileBuffer::Rewind()
{
    m_cursor.Reset(m_data.get(), m_size, m_rootCheck);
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
