// Writes the records of the mesh files into a chunk body or into the uber mesh file.
#pragma once

#include <cstdint>

class ChunkWriter;
class UberMeshWriter;

// Multi-byte values are written little-endian.
class MeshRecordWriter {
public:
    virtual ~MeshRecordWriter() = default;

    virtual void Write(const void* bytes, uint32_t count) = 0;
    // A name in the destination's text form.
    virtual void WriteText(const char* text) = 0;

    void WriteInt32(int32_t value);
    void WriteFloats(const float* values, uint32_t count);
};

// Into the open chunk of a chunk writer; texts end with a NUL.
class ChunkRecordWriter final : public MeshRecordWriter {
public:
    explicit ChunkRecordWriter(ChunkWriter& writer) : m_writer(writer) {}

    void Write(const void* bytes, uint32_t count) override;
    void WriteText(const char* text) override;

private:
    ChunkWriter& m_writer;
};

// Into the uber mesh file; texts are its length-prefixed strings.
class UberRecordWriter final : public MeshRecordWriter {
public:
    explicit UberRecordWriter(UberMeshWriter& writer) : m_writer(writer) {}

    void Write(const void* bytes, uint32_t count) override;
    void WriteText(const char* text) override;

private:
    UberMeshWriter& m_writer;
};

inline void PutRecordU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
void PutRecordInt32(uint8_t* p, int32_t value);
void PutRecordFloat(uint8_t* p, float value);
