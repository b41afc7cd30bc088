// Material ids, pair records and pair callbacks over a triangular table of the material limit.
#include "platform/physkit/PhysMaterialTable.h"

#include "platform/physkit/PhysDiagnostics.h"

#include <algorithm>

namespace platform {

// Hands out material ids and keeps one parameter record and one callback per unordered pair, in
// two vectors of equal size that share a single index. Parameters are reached only for ids already
// given out, whereas a callback may be set for any id below the limit, even before that id is
// handed out.
PhysMaterialTable::PhysMaterialTable(int materialLimit)
    : m_limit(std::max(1, materialLimit)), m_params(static_cast<size_t>(m_limit) * (m_limit + 1) / 2),
      m_callbacks(m_params.size())
{
}

int PhysMaterialTable::NewMaterialId()
{
    if (m_count >= m_limit) {
        PhysDiagnostic("PhysMaterialTable::NewMaterialId: All %d materials are in use.\n", m_limit);
        return -1;
    }
    return m_count++;
}

int PhysMaterialTable::PairIndex(int a, int b) const
{
    if (a > b)
        std::swap(a, b);
    if (a < 0 || b >= m_limit)
        return -1;
    // Row b starts after the b(b + 1)/2 entries of the rows before it: pair (3, 1) is swapped to
    // (1, 3) and lands at 6 + 1 = 7.
    return b * (b + 1) / 2 + a;
}

PhysContactParams* PhysMaterialTable::PairParams(int a, int b)
{
    if (!IsValid(a) || !IsValid(b))
        return nullptr;
    return &m_params[PairIndex(a, b)];
}

bool PhysMaterialTable::SetPairCallback(int a, int b, PhysContactCallback callback, void* context)
{
    const int index = PairIndex(a, b);
    if (index < 0)
        return false;
    m_callbacks[index] = {callback, context};
    return true;
}

PhysMaterialTable::Callback PhysMaterialTable::PairCallback(int a, int b) const
{
    const int index = PairIndex(a, b);
    return index < 0 ? Callback{} : m_callbacks[index];
}

} // namespace platform
