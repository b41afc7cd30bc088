// A level-of-detail curve: the table that turns a distance into a level.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

// Turns a scaled distance into a level: 0 for the most detailed form. The distances given are thresholds,
// made never decreasing; the last one only sets the range that the 256 table entries span, so n distances
// give levels 0 to n - 1, and a curve whose range is 0 gives n everywhere.
class LodCurve {
public:
    static constexpr int kTableSize = 256;

    explicit LodCurve(InternedName curveName);

    // Rebuilds the table from words[1] .. words[count - 1] (words[0] is the keyword). With fewer than two
    // words the table is the default: 500 over four levels.
    void Build(int count, const char* const* words);
    // The level of a scaled distance (camera distance x field of view x the object's scale), or the
    // renderer's forced level while it forces one. Negative and unreadable distances give the first entry.
    int32_t GetLevel(float scaledDistance) const;

    InternedName GetName() const { return name; }

    InternedName name;
    float range = 500.0f;
    float scale = 0.512f; // entries per distance unit
    int32_t levels[kTableSize] = {};
};
