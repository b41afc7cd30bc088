// Checked reads of ".anm" chunk bodies.
#include "game_engine/anim/AnimationFileReader.h"

#include "game_engine/core/EngineHost.h"
#include "utils/ChunkCursor.h"

#include <bit>
#include <cstdio>

// Reads numbers, float blocks and names from a chunk cursor and stops a load once its file proves
// bad. A read that runs out of bytes just returns false; a refused count goes through Fail, which
// sets m_failed and so blocks later reads. Callers check a count before they allocate or loop by
// it.
static_assert(std::endian::native == std::endian::little, "animation files are read as they lie in memory");

namespace {
constexpr const char* kSource = "Lib/game_engine/animation";
}

bool AnimationFileReader::ReadInt(int32_t& value)
{
    return !m_failed && m_cursor.ReadBytes(&value, sizeof(value));
}

bool AnimationFileReader::ReadFloat(float& value)
{
    return !m_failed && m_cursor.ReadBytes(&value, sizeof(value));
}

bool AnimationFileReader::ReadFloats(float* values, int32_t count)
{
    // The sign is tested before the cast, which would turn -1 into a request for 4294967292 bytes.
    return !m_failed && count >= 0 && m_cursor.ReadBytes(values, uint32_t(count) * 4u);
}

bool AnimationFileReader::ReadName(InternedName& name)
{
    if (m_failed)
        return false;
    const char* text = m_cursor.ReadToken();
    if (!text)
        return false;
    name = InternedName(text);
    return true;
}

bool AnimationFileReader::CheckCount(int32_t count, int64_t bytesEach, const char* what)
{
    if (m_failed)
        return false;
    // The product is formed in 64 bits, since 1000000000 records of 5 bytes would overflow 32.
    if (count < 0 || int64_t(count) * bytesEach > int64_t(m_cursor.Remaining()))
        return Fail(what);
    return true;
}

bool AnimationFileReader::Fail(const char* what)
{
    if (m_failed)
        return false;
    m_failed = true;
    char text[512];
    std::snprintf(text, sizeof(text), "Bad Animation File: %s bad %s\n", m_fileName.Text(), what);
    EngineError(text, kSource, __LINE__);
    return false;
}
