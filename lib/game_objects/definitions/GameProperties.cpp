// The key grammar of the global game properties.
#include "game_objects/definitions/GameProperties.h"

#include "utils/LeadingNumber.h"

#include <cstring>
#include <optional>

namespace {

#define GAME_PROPERTIES_ROW(member, type, def, parser) KEYWORD_ROW(GameProperties, member, parser),

const std::vector<KeywordRow<GameProperties>>& Keywords()
{
    // Built on the first call and then shared by all instances; the rows name members, and the
    // object to fill is passed to DispatchKeyword.
    static const std::vector<KeywordRow<GameProperties>> rows{GAME_PROPERTIES_KEYWORDS(GAME_PROPERTIES_ROW)};
    return rows;
}

// The entry that a numbered key names, the list grown with zeros up to it; null when the key's number lies
// outside 0..max.
template <typename T>
T* NumberedEntry(InternedName key, const char* prefix, int32_t max, std::vector<T>& list)
{
    // Skips the prefix, so the caller must already have matched it: "lava_damage2" leaves "2".
    const std::optional<int32_t> index = ParseKeyIndex(key.Text() + std::strlen(prefix), 0, max);
    if (!index)
        return nullptr;
    // Only ever grows: index 2 on a list of one entry makes three, with entry 1 at zero.
    if (list.size() < static_cast<size_t>(*index) + 1)
        list.resize(static_cast<size_t>(*index) + 1, T{});
    // Valid until the list next grows, so callers write through it at once.
    return &list[static_cast<size_t>(*index)];
}

} // namespace

GameProperties::~GameProperties() = default;

void GameProperties::SetProperty(InternedName key, const char* text)
{
    static const char kLavaDamage[] = "lava_damage";
    static const char kImplantSlotRank[] = "implant_slot_rank";
    static const char kAccumulatorMultiplier[] = "grief_accumulator_multiplier_";
    static const char kAccumulatorMinPoints[] = "grief_accumulator_min_grief_points_";
    // A string_view must not be built from a null pointer, so a null text is read as empty.
    const std::string_view value = text != nullptr ? text : "";

    if (KeyHasPrefix(key, kLavaDamage)) {
        if (int32_t* step = NumberedEntry(key, kLavaDamage, kMaxLavaStep, lava_damage))
            *step = ParseLeadingInt(value);
        // Returns for a rejected number too, which keeps the dropped key out of the raw values.
        return;
    }
    if (KeyHasPrefix(key, kImplantSlotRank)) {
        if (int32_t* rank = NumberedEntry(key, kImplantSlotRank, kMaxKeyIndex, implant_slot_ranks))
            *rank = ParseLeadingInt(value);
        return;
    }
    if (KeyHasPrefix(key, kAccumulatorMultiplier)) {
        if (float* multiplier =
                NumberedEntry(key, kAccumulatorMultiplier, kMaxKeyIndex, grief_accumulator_multipliers)) {
            // A new entry starts at zero, so the neutral factor has to be written explicitly; it
            // also replaces a value set earlier.
            if (!ParseFloat(text, *multiplier))
                *multiplier = 1.0f;
        }
        return;
    }
    if (KeyHasPrefix(key, kAccumulatorMinPoints)) {
        if (float* points =
                NumberedEntry(key, kAccumulatorMinPoints, kMaxKeyIndex, grief_accumulator_min_grief_points)) {
            if (!ParseFloat(text, *points))
                *points = 0.0f;
        }
        return;
    }
    // "grief_accumulator_cycle_period_seconds" matches neither accumulator prefix and so still
    // reaches its row here.
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    ObjectProperties::SetProperty(key, text);
}

int32_t GameProperties::GetImplantSlotRank(int32_t slot) const
{
    // Must come first, because back() needs at least one entry.
    if (implant_slot_ranks.empty())
        return 0;
    // With the default ranks 0, 6, 12 and 18, slot 2 gives 12 while slots 7 and -1 give 18.
    if (slot < 0 || static_cast<size_t>(slot) >= implant_slot_ranks.size())
        return implant_slot_ranks.back();
    return implant_slot_ranks[static_cast<size_t>(slot)];
}
