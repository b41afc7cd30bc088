// The reads of an ".anm" chunk body: numbers, float blocks and names, with every count checked against the
// bytes the chunk still holds.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

class ChunkCursor;

// Reads past the end of the chunk fail and store nothing, as the chunk reader's reads do. A file that names a
// count its bytes cannot back, or records that contradict each other, is bad: Fail reports it once through
// the engine's fatal error path ("Bad Animation File: ..."), and every read afterwards fails, so a host that
// returns from the report gets the load abandoned.
class AnimationFileReader {
public:
    AnimationFileReader(ChunkCursor& cursor, InternedName fileName) : m_cursor(cursor), m_fileName(fileName)
    {
    }

    bool ReadInt(int32_t& value);
    bool ReadFloat(float& value);
    bool ReadFloats(float* values, int32_t count);
    // A name ended by a zero byte (or a line end) inside the chunk; false, leaving name alone, otherwise.
    bool ReadName(InternedName& name);

    // True when count is not negative and count records of bytesEach bytes fit in what the chunk holds;
    // otherwise the file is bad (what names the count).
    bool CheckCount(int32_t count, int64_t bytesEach, const char* what);
    // Reports "Bad Animation File: <file> bad <what>" through the fatal path once; returns false.
    bool Fail(const char* what);
    bool Failed() const { return m_failed; }
    InternedName FileName() const { return m_fileName; }

private:
    ChunkCursor& m_cursor;
    InternedName m_fileName;
    bool m_failed = false;
};
