// Which flora grow on one terrain surface type, and in what proportion: weighted choices that take shares of
// the range 0..256.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

struct FloraChoice {
    InternedName name; // a flora definition
    int32_t weight = 0;
    int32_t low = 0;
    int32_t high = 255;
};

class FloraDistribution {
public:
    explicit FloraDistribution(InternedName name) : m_name(name) {}

    // Gives each choice of both lists its share of 0..256 in proportion to the weights, the last choice
    // ending at 256; a list whose weights add up to 0 keeps its ranges.
    void Normalize();
    // The first choice of the list with low <= value < high; "null" when none.
    static InternedName Pick(const std::vector<FloraChoice>& choices, int32_t value);

    InternedName Name() const { return m_name; }

    std::vector<FloraChoice> flora;  // "df_flora"
    std::vector<FloraChoice> meshes; // "df_mesh"

private:
    InternedName m_name;
};
