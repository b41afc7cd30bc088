// Bounded record reads over chunk bodies and the uber mesh file.
#include "game_engine/mesh/MeshRecordReader.h"

#include "game_engine/mesh/UberMeshReader.h"
#include "utils/ChunkReader.h"
#include "utils/LittleEndian.h"

#include <bit>
#include <climits>

// Turns raw record bytes into integers, floats and texts for the mesh loaders. ReadInt32 and
// ReadFloats take their bytes from the virtual View, so the same decoding serves a chunk body and
// the uber mesh file. Each source keeps a failed flag that its View sets when the bytes run short
// and tests before it reads again. A loader can therefore chain reads and test the result once.
int32_t RecordInt32(const uint8_t* p)
{
    return static_cast<int32_t>(GetU32LE(p));
}

float RecordFloat(const uint8_t* p)
{
    return std::bit_cast<float>(GetU32LE(p));
}

bool MeshRecordReader::ReadInt32(int32_t& value)
{
    const uint8_t* bytes = View(4);
    if (!bytes)
        return false;
    value = RecordInt32(bytes);
    return true;
}

bool MeshRecordReader::ReadFloats(float* values, uint32_t count)
{
    // Keeps count * 4 from wrapping: 0x40000000 floats would otherwise ask for 0 bytes.
    if (count > UINT32_MAX / 4)
        return false;
    const uint8_t* bytes = View(count * 4);
    if (!bytes)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        values[i] = RecordFloat(bytes + 4 * i);
    return true;
}

const uint8_t* ChunkRecordReader::View(uint32_t count)
{
    ChunkCursor& cursor = m_reader.Cursor();
    // Asking for 0 bytes succeeds even at the end of the chunk, unless an earlier read failed.
    if (m_failed || (count > 0 && (cursor.AtEnd() || cursor.Remaining() < count))) {
        m_failed = true;
        return nullptr;
    }
    // At least one byte is kept so that data() is not null, which callers take as failure. The
    // next call overwrites this buffer, so a view ends there.
    m_scratch.resize(count > 0 ? count : 1);
    if (count > 0 && !m_reader.ReadBytes(m_scratch.data(), count)) {
        m_failed = true;
        return nullptr;
    }
    return m_scratch.data();
}

uint64_t ChunkRecordReader::Remaining() const
{
    const ChunkCursor& cursor = m_reader.Cursor();
    return m_failed || cursor.AtEnd() ? 0 : cursor.Remaining();
}

bool ChunkRecordReader::ReadText(std::string& text)
{
    ChunkCursor& cursor = m_reader.Cursor();
    if (m_failed || cursor.AtEnd() || cursor.Remaining() == 0) {
        m_failed = true;
        return false;
    }
    const uint8_t* bytes = cursor.Cursor();
    const uint32_t remaining = cursor.Remaining();
    uint32_t start = 0;
    // For the bytes "\r\nab\n" start stops at 2 and end at 4: the text is "ab" and 5 bytes are
    // consumed.
    if (bytes[0] != '\0')
        while (start < remaining && (bytes[start] == '\r' || bytes[start] == '\n'))
            ++start;
    uint32_t end = start;
    while (end < remaining && bytes[end] != '\0' && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    text.assign(reinterpret_cast<const char*>(bytes + start), end - start);
    // The terminator goes with the text; a text that runs to the end of the chunk takes the rest of it.
    const uint32_t consumed = end < remaining ? end + 1 : remaining;
    // Called to move the cursor past the text and its terminator; the copied bytes are not used.
    return View(consumed) != nullptr;
}

const uint8_t* UberRecordReader::View(uint32_t count)
{
    // The uber reader takes a signed 32-bit count, so a larger one fails here instead of turning
    // negative in the cast.
    if (m_failed || count > INT32_MAX) {
        m_failed = true;
        return nullptr;
    }
    static const uint8_t kNothing = 0;
    // A zero-length view needs some address that is not null, as null means failure.
    if (count == 0)
        return &kNothing;
    const uint8_t* bytes = m_reader.View(static_cast<int32_t>(count));
    if (!bytes)
        m_failed = true;
    return bytes;
}

uint64_t UberRecordReader::Remaining() const
{
    const int64_t remaining = m_reader.Remaining();
    return m_failed || remaining < 0 ? 0 : uint64_t(remaining);
}

bool UberRecordReader::ReadText(std::string& text)
{
    if (m_failed)
        return false;
    const char* characters = m_reader.ReadString();
    if (!characters) {
        m_failed = true;
        return false;
    }
    text = characters;
    return true;
}
