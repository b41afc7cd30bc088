// Chunk files written straight to disk, each chunk's length patched in by seeking back to its header.
#include "utils/ChunkWriter.h"

// Writes each header twice: first with length 0 to hold its place, then again once the real value
// is known. Calls run Open, then BeginChunk, Write and EndChunk for each chunk, then Close, which
// the destructor also does. Calls out of this order are ignored.
ChunkWriter::~ChunkWriter()
{
    Close();
}

bool ChunkWriter::Open(const std::string& path, bool withRoot)
{
    Close();
    m_current = ChunkHeader();
    m_root = ChunkHeader();
    m_chunkOpen = false;
    m_chunkCount = 0;
    m_withRoot = withRoot;
    m_path = path;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr)
        return false;
    if (withRoot) {
        m_root.SetName("chunky");
        m_root.major = 1;
        m_root.minor = 0;
        m_root.length = 0;
        m_root.Write(m_file);
    }
    return true;
}

void ChunkWriter::BeginChunk(const char* name, uint8_t major, uint8_t minor)
{
    if (m_file == nullptr || m_chunkOpen)
        return;
    m_chunkPosition = std::ftell(m_file);
    m_current.SetName(name);
    m_current.major = major;
    m_current.minor = minor;
    m_current.length = 0;
    m_current.Write(m_file);
    m_chunkOpen = true;
}

void ChunkWriter::Write(const void* bytes, uint32_t count)
{
    if (m_file == nullptr || (m_withRoot && !m_chunkOpen) || count == 0)
        return;
    std::fwrite(bytes, 1, count, m_file);
}

void ChunkWriter::EndChunk()
{
    if (m_file == nullptr || !m_chunkOpen)
        return;
    ++m_chunkCount;
    const long end = std::ftell(m_file);
    // A header at offset 22 followed by 10 body bytes puts the end at 54, and 54 - 22 - 22 = 10.
    m_current.length = static_cast<uint32_t>(end - m_chunkPosition - ChunkHeader::kSize);
    std::fseek(m_file, m_chunkPosition, SEEK_SET);
    m_current.Write(m_file);
    // Back to the end, or the next chunk would overwrite this one's body.
    std::fseek(m_file, 0, SEEK_END);
    m_chunkOpen = false;
}

void ChunkWriter::Close()
{
    if (m_file == nullptr)
        return;
    if (m_withRoot) {
        // For the root, length holds the number of ended chunks, not bytes.
        m_root.length = m_chunkCount;
        std::fseek(m_file, 0, SEEK_SET);
        m_root.Write(m_file);
    }
    std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
}
