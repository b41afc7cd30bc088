// A reference pose: two N x N tables that remap a pair of blend angles.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

// Read from "<animation>.ref", a chunk file whose chunk "refpose" holds the animation's name, N and the two
// tables of N x N int32 values, row-major (32-bit little-endian).
class RefPose {
public:
    // Reads "<animationName>.ref"; a missing file, a missing chunk, or an N below 1 or beyond the chunk's
    // bytes leaves the pose without tables.
    bool Load(InternedName animationName);
    bool HasTables() const { return !m_tableA.empty(); }
    int32_t GetSize() const { return m_size; }

    // With angles of 16,384 units a turn, -4096 .. 4096 spanning the grid: column (a1 + 4096) N / 8192 and
    // row (a2 + 4096) N / 8192, each clamped to 0 .. N - 1; a1 and a2 become table A's and table B's values
    // there. False, leaving them, without tables.
    bool Lookup(int32_t& a1, int32_t& a2) const;

    InternedName name;

private:
    int32_t m_size = 0;
    std::vector<int32_t> m_tableA;
    std::vector<int32_t> m_tableB;
};
