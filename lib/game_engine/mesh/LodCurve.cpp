// Building level-of-detail tables and choosing levels.
#include "game_engine/mesh/LodCurve.h"

#include "game_engine/render/RenderCore.h"
#include "utils/LeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Spreads a few distance thresholds over a fixed table once, so that choosing a level later takes
// one multiplication and one lookup. Build writes the default table before it reads any words,
// which the constructor relies on and a list that is too short keeps.
LodCurve::LodCurve(InternedName curveName) : name(curveName)
{
    Build(0, nullptr);
}

void LodCurve::Build(int count, const char* const* words)
{
    range = 500.0f;
    scale = 0.512f;
    for (int i = 0; i < kTableSize; ++i)
        levels[i] = i / 64;
    if (count < 2 || !words)
        return;

    std::vector<float> thresholds;
    thresholds.reserve(static_cast<size_t>(count - 1));
    float highest = 0.0f;
    for (int j = 1; j < count; ++j) {
        highest = std::max(highest, static_cast<float>(ParseLeadingDouble(words[j] ? words[j] : "")));
        thresholds.push_back(highest);
    }
    range = thresholds.back();
    scale = 256.0f / range;
    const float step = range * (1.0f / 256.0f);
    for (int k = 0; k < kTableSize; ++k) {
        const float d = step * static_cast<float>(k);
        // Stays only when the range is 0; otherwise d is below the last threshold and an earlier
        // level is found.
        int32_t level = count - 1;
        for (size_t j = 0; j < thresholds.size(); ++j)
            if (d < thresholds[j]) {
                level = static_cast<int32_t>(j);
                break;
            }
        levels[k] = level;
    }
}

int32_t LodCurve::GetLevel(float scaledDistance) const
{
    const RenderCore* core = RenderCore::Get();
    if (core && (core->renderFlags & RenderCore::kForcedLod))
        return core->forcedLevel;
    // Clamped before it becomes an index: a range of 0 makes the scale infinite, and NaN compares false.
    const float index = scaledDistance * scale;
    if (!(index >= 0.0f))
        return levels[0];
    if (index > float(kTableSize - 1))
        return levels[kTableSize - 1];
    // Rounding to the nearest entry can switch levels slightly early: for 10, 20, 30, 40 the scale
    // is 6.4, so 9.95 gives 63.68, entry 64, already level 1.
    return levels[std::lround(index)];
}
