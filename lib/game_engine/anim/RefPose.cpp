// Reading reference poses and remapping blend angles through them.
#include "game_engine/anim/RefPose.h"

#include "utils/ChunkReader.h"

#include <algorithm>
#include <bit>
#include <string>

// Loads two square tables from a chunk file and replaces a pair of angles with the values they
// hold. Load drops the old tables first and stores the new ones only once both have been read in
// full, so after a failed load Lookup returns false and leaves its arguments alone.
static_assert(std::endian::native == std::endian::little, "reference poses are read as they lie in memory");

bool RefPose::Load(InternedName animationName)
{
    name = animationName;
    m_size = 0;
    m_tableA.clear();
    m_tableB.clear();
    ChunkReader reader(InternedName((std::string(animationName.Text()) + ".ref").c_str()), true);
    uint8_t major = 0;
    uint8_t minor = 0;
    int32_t n = 0;
    // The token is read and dropped to bring the cursor to n.
    if (!reader.FindChunk("refpose", major, minor) || !reader.Cursor().ReadToken() ||
        !reader.ReadBytes(&n, 4))
        return false;
    // Both tables must lie within the chunk before anything is allocated (n * n cannot overflow 64 bits).
    if (n < 1 || uint64_t(n) * uint64_t(n) > uint64_t(reader.Cursor().Remaining()) / 8)
        return false;
    const size_t cells = size_t(n) * size_t(n);
    std::vector<int32_t> a(cells);
    std::vector<int32_t> b(cells);
    if (!reader.ReadBytes(a.data(), uint32_t(cells * 4)) || !reader.ReadBytes(b.data(), uint32_t(cells * 4)))
        return false;
    m_size = n;
    m_tableA = std::move(a);
    m_tableB = std::move(b);
    return true;
}

bool RefPose::Lookup(int32_t& a1, int32_t& a2) const
{
    if (m_tableA.empty())
        return false;
    const int64_t n = m_size;
    // With n = 4, angle 0 gives 4096 * 4 / 8192 = 2, while 4096 gives 4 and is clamped to 3.
    const auto cell = [n](int32_t angle) {
        return std::clamp<int64_t>((int64_t(angle) + 4096) * n / 8192, 0, n - 1);
    };
    // The index is fixed before a1 is overwritten, since both outputs depend on both inputs.
    const size_t index = size_t(cell(a2) * n + cell(a1));
    a1 = m_tableA[index];
    a2 = m_tableB[index];
    return true;
}
