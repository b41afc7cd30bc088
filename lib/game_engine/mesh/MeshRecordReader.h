// Bounded reads of the records that the mesh loaders take from a chunk body or from the uber mesh file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChunkReader;
class UberMeshReader;

// Every read either yields all it asks for or fails; once a read has failed every later one fails too.
// Multi-byte values are little-endian at any alignment.
class MeshRecordReader {
public:
    virtual ~MeshRecordReader() = default;

    // The next count bytes, valid until the next read; null when fewer remain.
    virtual const uint8_t* View(uint32_t count) = 0;
    // A name as the source stores it; false when there is none.
    virtual bool ReadText(std::string& text) = 0;
    // Bytes that may still be read; as many as can be counted when the source does not know.
    virtual uint64_t Remaining() const { return UINT64_MAX; }

    bool ReadInt32(int32_t& value);
    bool ReadFloats(float* values, uint32_t count);
};

// Reads the body of the chunk current in a chunk reader. Texts follow the chunk reader's rule: a NUL first
// gives the empty text; otherwise line ends in front are skipped and the text runs to the first NUL, line
// feed or carriage return, which is consumed with it. The scan never leaves the chunk.
class ChunkRecordReader final : public MeshRecordReader {
public:
    explicit ChunkRecordReader(ChunkReader& reader) : m_reader(reader) {}

    const uint8_t* View(uint32_t count) override;
    bool ReadText(std::string& text) override;
    uint64_t Remaining() const override;

private:
    ChunkReader& m_reader;
    std::vector<uint8_t> m_scratch;
    bool m_failed = false;
};

// Reads in place from the uber mesh file: texts are its length-prefixed strings.
class UberRecordReader final : public MeshRecordReader {
public:
    explicit UberRecordReader(UberMeshReader& reader) : m_reader(reader) {}

    const uint8_t* View(uint32_t count) override;
    bool ReadText(std::string& text) override;
    uint64_t Remaining() const override;

private:
    UberMeshReader& m_reader;
    bool m_failed = false;
};

// Little-endian values out of record bytes.
inline uint16_t RecordU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int32_t RecordInt32(const uint8_t* p);
float RecordFloat(const uint8_t* p);
