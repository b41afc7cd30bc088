// The keyword dispatch of the implant definition and its mode and effect lookups.
#include "game_objects/definitions/ImplantProperties.h"

#include "game_objects/definitions/ImplantTable.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// Uses only the member and the parser. The sound defaults in the table need their outer
// parentheses, since braces do not stop the preprocessor from splitting an argument at a comma.
#define IMPLANT_ROW(member, type, def, parser) KEYWORD_ROW(ImplantProperties, member, parser),

const std::vector<KeywordRow<ImplantProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ImplantProperties>> rows{IMPLANT_PROPERTIES_KEYWORDS(IMPLANT_ROW)};
    return rows;
}

// Serves both as the exact key and, through its text, as the prefix of the numbered keys.
const InternedName kStaminaIntervalKey("stamina_consumption_interval");
const InternedName kEffectDataKey("effect_data");
const InternedName kInterferesWithKey("interferes_with");

// Sets entry index of the list to the value, growing the list with zeros up to it.
template <typename T> void SetEntry(std::vector<T>& list, size_t index, T value)
{
    if (list.size() < index + 1)
        list.resize(index + 1, T{});
    list[index] = value;
}

} // namespace

bool ParseSound(const char* text, ImplantSound& sound)
{
    return ParseNameAndFloats(text, sound.name, sound.volume, sound.range);
}

ImplantProperties::~ImplantProperties() = default;

void ImplantProperties::SetProperty(InternedName key, const char* text)
{
    int32_t number = 0;
    float value = 0.0f;
    // The bare key also passes the prefix test below, with no number left to read, so it is
    // matched first.
    if (key == kStaminaIntervalKey) {
        ParseLong(text, number);
        SetEntry(stamina_consumption_intervals, 0, number);
        return;
    }
    if (KeyHasPrefix(key, kStaminaIntervalKey.Text())) {
        const std::optional<int32_t> mode =
            ParseKeyIndex(key.Text() + std::strlen(kStaminaIntervalKey.Text()), 0, kMaxStaminaMode);
        if (mode) {
            ParseLong(text, number);
            // "stamina_consumption_interval3" writes entry 3 and makes a shorter list four entries
            // long.
            SetEntry(stamina_consumption_intervals, static_cast<size_t>(*mode), number);
        }
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    if (key == kEffectDataKey) {
        ParseDouble(text, value);
        SetEntry(effect_data, 0, value);
        return;
    }
    if (KeyHasPrefix(key, kEffectDataKey.Text())) {
        const std::optional<int32_t> index =
            ParseKeyIndex(key.Text() + std::strlen(kEffectDataKey.Text()), 0, kMaxEffectDataIndex);
        if (index) {
            ParseDouble(text, value);
            SetEntry(effect_data, static_cast<size_t>(*index), value);
        }
        // An index out of range ends here as well, so the key is not kept raw.
        return;
    }
    if (key == kInterferesWithKey) {
        std::vector<std::string> words;
        SplitWords(text, words);
        // Words that name no implant are skipped, and a repeated key adds to the set, as nothing
        // here clears a bit.
        for (const std::string& word : words) {
            const int32_t type = GetImplantTypeByName(InternedName(word.c_str()));
            if (type != kNoImplant)
                interference_set |= 1u << type;
        }
        return;
    }
    ObjectProperties::SetProperty(key, text);
}

int32_t ImplantProperties::GetStaminaConsumptionInterval(int32_t mode) const
{
    // Makes sure that entry 0, the fallback below, exists.
    if (stamina_consumption_intervals.empty())
        return 0;
    // With the intervals 5, 1 and 2, mode 0 reads entry 2 and gives 2, mode 3 reads entry 1 and
    // gives 1, and mode 1 wants the absent entry 3 and gives 5.
    static const size_t kEntryByMode[] = {2, 3, 4, 1};
    const size_t entry = mode >= 0 && mode < 4 ? kEntryByMode[mode] : 0;
    return entry < stamina_consumption_intervals.size() ? stamina_consumption_intervals[entry]
                                                        : stamina_consumption_intervals[0];
}

float ImplantProperties::GetEffectData(int32_t index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) >= effect_data.size())
        return 0.0f;
    return effect_data[static_cast<size_t>(index)];
}

bool ImplantProperties::InterferesWith(int32_t implantType) const
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined; types outside it give false.
    return implantType >= 0 && implantType < 32 && (interference_set & (1u << implantType)) != 0;
}
