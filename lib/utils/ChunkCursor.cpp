// Chunk navigation over a byte buffer; every header and body is checked against the bytes there are.
#include "utils/ChunkCursor.h"

#include <cstring>

// Walks a byte buffer it does not own, either as plain bytes and text or chunk by chunk. Reset
// comes first and settles the mode: a root header gives the number of chunks and the place of the
// first one. NextChunk then narrows the read position and the remaining count to one body, so
// reads stop at the body's end. The offset of the next header is kept apart from the read
// position, so it doesn't matter how much of a body was read.
void ChunkCursor::Reset(uint8_t* data, uint32_t size, bool rootCheck)
{
    m_data = data;
    m_size = data != nullptr ? size : 0;
    m_end = false;
    m_position = 0;
    m_remaining = m_size;
    m_state = State();
    m_state.rootCheck = rootCheck;
    m_saved = m_state;
    if (!rootCheck || m_data == nullptr)
        return;

    ChunkHeader root;
    if (root.Read(*this) && root.NameIs("chunky")) {
        m_state.chunkMode = true;
        m_state.root = root;
        m_state.rootCount = m_state.chunksLeft = root.length;
        // The root was read through the cursor, so the position is now 22, where the first chunk's
        // header starts.
        m_state.next = m_position;
        m_state.bytesLeft = m_remaining;
        return;
    }
    // Not a chunk file: its bytes stay readable from the start.
    m_end = false;
    m_position = 0;
    m_remaining = m_size;
}

bool ChunkCursor::ReadBytes(void* destination, uint32_t count)
{
    // Comparing count with what is left, instead of adding it to the position, can't overflow.
    // Once the end flag is set even a read of 0 bytes fails.
    if (m_end || count > m_remaining) {
        m_end = true;
        return false;
    }
    if (count > 0)
        std::memcpy(destination, m_data + m_position, count);
    m_position += count;
    m_remaining -= count;
    if (m_remaining == 0)
        m_end = true;
    return true;
}

const char* ChunkCursor::ReadToken()
{
    if (m_end)
        return nullptr;
    // Only line ends are skipped, so a NUL at the cursor gives an empty string. From "ab\r\ncd"
    // and a NUL, the first call returns "ab" and stops on the line feed; the second skips it and
    // returns "cd".
    while (m_remaining > 0 && (m_data[m_position] == '\r' || m_data[m_position] == '\n')) {
        ++m_position;
        --m_remaining;
    }
    uint32_t length = 0;
    while (length < m_remaining) {
        const uint8_t c = m_data[m_position + length];
        if (c == 0 || c == '\r' || c == '\n')
            break;
        ++length;
    }
    if (length == m_remaining) {
        m_end = true;
        return nullptr;
    }
    char* text = reinterpret_cast<char*>(m_data + m_position);
    text[length] = 0;
    m_position += length + 1;
    m_remaining -= length + 1;
    if (m_remaining == 0)
        m_end = true;
    return text;
}

void ChunkCursor::LeaveChunkMode()
{
    m_end = true;
    m_state.chunkMode = false;
}

bool ChunkCursor::NextChunk()
{
    // With no chunk left the cursor isn't touched and keeps covering the last body.
    if (m_state.chunksLeft == 0 || !m_state.chunkMode)
        return false;
    if (m_state.bytesLeft < ChunkHeader::kSize) {
        LeaveChunkMode();
        return false;
    }
    m_state.current.Parse(m_data + m_state.next);
    // Added in 64 bits: a length of 0xFFFFFFFF plus 22 would wrap to 21 in 32 bits and pass the
    // check below.
    const int64_t chunkSize = int64_t(ChunkHeader::kSize) + m_state.current.length;
    if (m_state.bytesLeft < chunkSize) {
        // The body runs past the end of the data: the cursor is not moved onto it.
        LeaveChunkMode();
        return false;
    }
    m_position = m_state.next + ChunkHeader::kSize;
    m_remaining = m_state.current.length;
    // Reading the previous body to its end set the flag, and every read of this body would fail if
    // it stayed set.
    m_end = false;
    m_state.next += static_cast<uint32_t>(chunkSize);
    m_state.bytesLeft -= chunkSize;
    --m_state.chunksLeft;
    return true;
}

bool ChunkCursor::FindChunk(const char* name, uint8_t& major, uint8_t& minor)
{
    while (NextChunk()) {
        if (m_state.current.NameIs(name)) {
            major = m_state.current.major;
            minor = m_state.current.minor;
            return true;
        }
    }
    return false;
}

// After a match the saved position still lies before the chunk, so RestorePosition hands the chunk
// back. After a failure the restore also brings back chunk mode if NextChunk ended it.
bool ChunkCursor::PeekChunk(const char* name, uint8_t& major, uint8_t& minor)
{
    SavePosition();
    if (NextChunk() && m_state.current.NameIs(name)) {
        major = m_state.current.major;
        minor = m_state.current.minor;
        return true;
    }
    RestorePosition();
    return false;
}

// The live cursor is in m_position, m_remaining and m_end; the same fields inside m_state may be
// stale and are not read.
void ChunkCursor::Store(State& state) const
{
    state = m_state;
    state.position = m_position;
    state.remaining = m_remaining;
    state.end = m_end;
}

void ChunkCursor::Load(const State& state)
{
    m_state = state;
    m_position = state.position;
    m_remaining = state.remaining;
    m_end = state.end;
}

void ChunkCursor::SavePosition()
{
    Store(m_saved);
}

void ChunkCursor::RestorePosition()
{
    Load(m_saved);
}

// Covers the whole buffer wherever the cursor stands, and the NULs it writes stay in the data.
// "a\n#b\n\nc" gives the handler "a" and "c".
void ChunkCursor::ForEachLine(LineHandler& handler, bool carriageReturnEndsLine)
{
    if (m_data == nullptr || m_size == 0)
        return;
    for (uint32_t i = 0; i < m_size; ++i) {
        if (m_data[i] == '\n' || (carriageReturnEndsLine && m_data[i] == '\r'))
            m_data[i] = 0;
    }
    char line[kLineBufferSize];
    uint32_t start = 0;
    while (start < m_size) {
        const auto* begin = m_data + start;
        // The search is bounded by the bytes left, so a last line without a line end runs to the
        // end of the data.
        const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, m_size - start));
        const uint32_t length = nul != nullptr ? static_cast<uint32_t>(nul - begin) : m_size - start;
        if (length > 0 && begin[0] != '#') {
            // Over-long lines are cut to the buffer rather than refused.
            const uint32_t kept = length < kLineBufferSize ? length : kLineBufferSize - 1;
            std::memcpy(line, begin, kept);
            line[kept] = 0;
            handler.HandleLine(line);
        }
        start += length + 1;
    }
}
