// The implant table and its lookups, built on first use.
#include "game_objects/definitions/ImplantTable.h"

#include "game_objects/definitions/ValueParsers.h"

#include <map>

namespace {

struct ImplantLookups {
    std::vector<InternedName> names;
    std::map<InternedName, int32_t> types;
};

const ImplantLookups& Lookups()
{
    static const ImplantLookups lookups = [] {
        static const char* const kNames[kImplantTypeCount] = {
            "advanced_regen",  "targeting",       "audio_amplifier", "darklight_vision", "melee_booster",
            "personal_shield", "range_magnifier", "second_wind",     "silent_run",       "surge",
        };
        ImplantLookups built;
        for (int32_t type = 0; type < kImplantTypeCount; ++type) {
            built.names.emplace_back(kNames[type]);
            built.types.emplace(built.names.back(), type);
        }
        return built;
    }();
    return lookups;
}

// Built at start-up as well, so that the names keep the table's spelling whatever case a resource or a
// message writes them in first.
[[maybe_unused]] const bool kBuiltAtStart = (Lookups(), true);

} // namespace

int32_t GetImplantTypeByName(InternedName name)
{
    const auto found = Lookups().types.find(name);
    return found != Lookups().types.end() ? found->second : kNoImplant;
}

InternedName GetImplantNameByType(int32_t type)
{
    if (type < 0 || type >= kImplantTypeCount)
        return NullName();
    return Lookups().names[static_cast<size_t>(type)];
}

const std::vector<InternedName>& GetImplantNames()
{
    return Lookups().names;
}
