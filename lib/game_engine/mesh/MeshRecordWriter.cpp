// Record writes into chunk bodies and the uber mesh file.
#include "game_engine/mesh/MeshRecordWriter.h"

#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <bit>
#include <climits>
#include <cstring>

// Encodes integers and floats as four little-endian bytes and passes them to the virtual Write, so
// one set of record code can fill a chunk or the uber mesh file. The two destinations differ in
// how they end or measure a text and in the size of a single write.
void PutRecordInt32(uint8_t* p, int32_t value)
{
    PutU32LE(p, static_cast<uint32_t>(value));
}

void PutRecordFloat(uint8_t* p, float value)
{
    PutU32LE(p, std::bit_cast<uint32_t>(value));
}

void MeshRecordWriter::WriteInt32(int32_t value)
{
    uint8_t bytes[4];
    PutRecordInt32(bytes, value);
    Write(bytes, 4);
}

void MeshRecordWriter::WriteFloats(const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t bytes[4];
        PutRecordFloat(bytes, values[i]);
        Write(bytes, 4);
    }
}

void ChunkRecordWriter::Write(const void* bytes, uint32_t count)
{
    m_writer.Write(bytes, count);
}

void ChunkRecordWriter::WriteText(const char* text)
{
    // The count takes in the closing NUL: "ab" is written as 3 bytes.
    m_writer.Write(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

void UberRecordWriter::Write(const void* bytes, uint32_t count)
{
    // WriteBytes takes a signed count, so larger blocks go out in parts: 3000000000 bytes become
    // 2147483647 and then 852516353.
    while (count > 0) {
        const int32_t part = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
        m_writer.WriteBytes(bytes, part);
        bytes = static_cast<const uint8_t*>(bytes) + part;
        count -= static_cast<uint32_t>(part);
    }
}

void UberRecordWriter::WriteText(const char* text)
{
    m_writer.WriteString(text);
}
