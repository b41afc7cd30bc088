// Chunk readers over files read through the installed source, or over bytes handed in.
#include "utils/ChunkReader.h"

namespace {
// Loads a whole file through one source shared by all readers, or adopts bytes, and sets a cursor
// on them. The reader owns the bytes while the cursor holds a bare pointer, so each change of the
// data is followed by a cursor Reset.
ChunkFileSource* g_source = nullptr;
}

ChunkFileSource* ChunkReader::SetFileSource(ChunkFileSource* source)
{
    ChunkFileSource* previous = g_source;
    g_source = source;
    return previous;
}

ChunkReader::ChunkReader(InternedName name, bool rootCheck) : m_name(name), m_rootCheck(rootCheck)
{
    Open();
}

// m_size can test m_data here because m_data is declared, and so initialised, before it.
ChunkReader::ChunkReader(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size, bool rootCheck)
    : m_data(std::move(data)), m_size(m_data ? size : 0), m_name(name), m_rootCheck(rootCheck)
{
    m_cursor.Reset(m_data.get(), m_size, m_rootCheck);
}

// Releasing first means that a failed read leaves the reader empty.
bool ChunkReader::Open()
{
    Release();
    uint32_t length = 0;
    if (g_source != nullptr)
        m_data = g_source->ReadFile(m_name, length);
    m_size = m_data ? length : 0;
    m_cursor.Reset(m_data.get(), m_size, m_rootCheck);
    return m_data != nullptr;
}

void ChunkReader::Release()
{
    m_data.reset();
    m_size = 0;
    m_cursor.Reset(nullptr, 0, m_rootCheck);
}

std::unique_ptr<uint8_t[]> ChunkReader::TakeData()
{
    std::unique_ptr<uint8_t[]> data = std::move(m_data);
    Release();
    return data;
}
