// Material ids and the table of contact parameters and contact callbacks of every pair of materials.
#pragma once

#include "platform/physkit/PhysContact.h"
#include "platform/physkit/PhysContactParams.h"

#include <vector>

namespace platform {

// Id 0 is the default material and always exists; new ids count up from 1. One record of parameters and one
// callback serve each unordered pair, so (a, b) and (b, a) are the same pair.
class PhysMaterialTable {
public:
    explicit PhysMaterialTable(int materialLimit);

    int MaterialLimit() const { return m_limit; }
    int MaterialCount() const { return m_count; }
    // The next free id, or -1 with a diagnostic once the limit is reached.
    int NewMaterialId();
    bool IsValid(int id) const { return id >= 0 && id < m_count; }

    // The pair's parameters; null when either id is not an id of the table.
    PhysContactParams* PairParams(int a, int b);
    // Sets the callback of a pair (null for none); false for ids outside the table's limit.
    bool SetPairCallback(int a, int b, PhysContactCallback callback, void* context);

    struct Callback {
        PhysContactCallback function = nullptr;
        void* context = nullptr;
    };
    // The pair's callback; an empty one for ids outside the table's limit.
    Callback PairCallback(int a, int b) const;

private:
    int PairIndex(int a, int b) const;

    int m_limit;
    int m_count = 1;
    std::vector<PhysContactParams> m_params;
    std::vector<Callback> m_callbacks;
};

} // namespace platform
