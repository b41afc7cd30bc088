// Little-endian writing of a portal system's records into an open chunk.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class ChunkWriter;

class PortalRecordWriter {
public:
    explicit PortalRecordWriter(ChunkWriter& writer) : m_writer(writer) {}

    void Int(int32_t value);
    void U8(uint8_t value);
    void U16(uint16_t value);
    void Float(float value);
    void Vector(const Vector3d& value);
    // The characters and the terminating NUL.
    void Text(const char* text);

    ChunkWriter& Chunk() { return m_writer; }

private:
    ChunkWriter& m_writer;
};
