// Bounded reading of portal system records.
#include "game_engine/spatial/PortalRecordReader.h"

#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/UberMeshWriter.h"

#include <cstring>

// Reads values from a bounded source and can pass them on to a writer as it goes. Bytes underlies
// the numeric reads, while Text asks the source directly. A failed source read sets m_stopped,
// after which further reads fail.
bool PortalRecordReader::Bytes(void* destination, uint32_t count, bool copy)
{
    if (m_stopped)
        return false;
    const uint8_t* bytes = m_source.View(count);
    if (!bytes) {
        m_stopped = true;
        return false;
    }
    if (count)
        std::memcpy(destination, bytes, count);
    if (copy && m_copying && m_writer)
        m_writer->WriteBytes(bytes, int32_t(count));
    return true;
}

bool PortalRecordReader::Int(int32_t& value, bool copy)
{
    uint8_t bytes[4];
    // Passes false so that the value is written once, through WriteInt below, and not as raw bytes
    // too.
    if (!Bytes(bytes, 4, false))
        return false;
    value = RecordInt32(bytes);
    if (copy && m_copying && m_writer)
        m_writer->WriteInt(value);
    return true;
}

bool PortalRecordReader::Count(int32_t& count, uint32_t minimumBytes)
{
    count = 0;
    int32_t value = 0;
    if (!Int(value))
        return false;
    // The product is taken in 64 bits: 200,000,000 records of 25 bytes need 5,000,000,000, which
    // would wrap in 32 bits and could pass the check.
    if (value < 0 || (minimumBytes && uint64_t(value) * minimumBytes > m_source.Remaining())) {
        m_stopped = true;
        return false;
    }
    count = value;
    return true;
}

bool PortalRecordReader::Floats(float* values, uint32_t count, bool copy)
{
    // 1024 floats of four bytes fill the 4096-byte buffer exactly.
    if (m_stopped || count > 1024)
        return false;
    uint8_t bytes[4096];
    if (!Bytes(bytes, count * 4, copy))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        values[i] = RecordFloat(bytes + 4 * i);
    return true;
}

bool PortalRecordReader::Vector(Vector3d& value, bool copy)
{
    // Reading into a local leaves value unchanged on failure.
    float xyz[3];
    if (!Floats(xyz, 3, copy))
        return false;
    value = {xyz[0], xyz[1], xyz[2]};
    return true;
}

bool PortalRecordReader::Text(std::string& text, bool copy)
{
    if (m_stopped)
        return false;
    if (!m_source.ReadText(text)) {
        m_stopped = true;
        return false;
    }
    if (copy && m_copying && m_writer)
        m_writer->WriteString(text.c_str());
    return true;
}
