// Little-endian writing of portal system records.
#include "game_engine/spatial/PortalRecordWriter.h"

#include "utils/ChunkWriter.h"

#include <cstring>

// Turns integers, floats, vectors and strings into bytes, lowest byte first whatever the host's
// byte order, and passes them to the chunk writer. Floats and vectors go through Int, so
// 0x01020304 leaves as 04 03 02 01.
void PortalRecordWriter::Int(int32_t value)
{
    const uint32_t bits = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    m_writer.Write(bytes, 4);
}

void PortalRecordWriter::U8(uint8_t value)
{
    m_writer.Write(&value, 1);
}

void PortalRecordWriter::U16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    m_writer.Write(bytes, 2);
}

void PortalRecordWriter::Float(float value)
{
    uint32_t bits = 0;
    // Copying the bytes keeps the exact bit pattern; 1.0f goes out as 0x3f800000.
    std::memcpy(&bits, &value, 4);
    Int(int32_t(bits));
}

void PortalRecordWriter::Vector(const Vector3d& value)
{
    Float(value.x);
    Float(value.y);
    Float(value.z);
}

void PortalRecordWriter::Text(const char* text)
{
    m_writer.Write(text, uint32_t(std::strlen(text) + 1));
}
