// Bounded reading of a portal system's records (from its chunk or from the uber mesh file), copying what is
// read on to the uber writer while the uber mesh file is being built.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>

class MeshRecordReader;
class UberMeshWriter;

// Once a read fails, or a count is refused, the reader is stopped and every later read fails: a damaged
// record reads as a truncated one. Values are copied to the writer as read (integers as int32, raw bytes as
// they are, texts as length-prefixed strings) unless the read is asked to stay quiet.
class PortalRecordReader {
public:
    PortalRecordReader(MeshRecordReader& source, UberMeshWriter* writer) : m_source(source), m_writer(writer)
    {
    }

    bool Int(int32_t& value, bool copy = true);
    // A count of records of at least minimumBytes each: a negative count, or one the bytes left cannot hold,
    // stops the reader (the count becomes 0). The value read is copied on either way.
    bool Count(int32_t& count, uint32_t minimumBytes);
    // count raw bytes; copied on as one block.
    bool Bytes(void* destination, uint32_t count, bool copy = true);
    bool Floats(float* values, uint32_t count, bool copy = true);
    bool Vector(Vector3d& value, bool copy = true);
    bool Text(std::string& text, bool copy = true);

    bool Ok() const { return !m_stopped; }
    // While false, nothing read is copied to the writer.
    void SetCopying(bool copying) { m_copying = copying; }
    void Stop() { m_stopped = true; }
    MeshRecordReader& Source() { return m_source; }
    UberMeshWriter* Writer() const { return m_writer; }

private:
    MeshRecordReader& m_source;
    UberMeshWriter* m_writer;
    bool m_stopped = false;
    bool m_copying = true;
};
