// Flora distributions: normalisation and picking.
#include "vlengine/FloraDistribution.h"

namespace {

// Turns weights into touching half-open ranges over 0..256, which Pick then searches with a value.
// Weights 1, 1, 2 give 0..64, 64..128 and 128..256. A choice of weight 0 before the last gets an
// empty range and is not picked.
void NormalizeChoices(std::vector<FloraChoice>& choices)
{
    int64_t total = 0;
    for (const FloraChoice& choice : choices)
        total += choice.weight;
    // Also returns for an empty list, which back() below could not take.
    if (total == 0)
        return;
    int64_t running = 0;
    for (FloraChoice& choice : choices) {
        choice.low = int32_t(running);
        running += int64_t(choice.weight) * 256 / total;
        choice.high = int32_t(running);
    }
    // Division rounds down: three equal weights end at 85, 170 and 255, so the last range is
    // stretched to cover 255.
    choices.back().high = 256;
}

} // namespace

void FloraDistribution::Normalize()
{
    NormalizeChoices(flora);
    NormalizeChoices(meshes);
}

InternedName FloraDistribution::Pick(const std::vector<FloraChoice>& choices, int32_t value)
{
    for (const FloraChoice& choice : choices)
        if (choice.low <= value && value < choice.high)
            return choice.name;
    return InternedName("null");
}
