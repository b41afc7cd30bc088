// The statistic types, their lookups and the name source the message dumps use.
#include "game_objects/definitions/StatisticCatalog.h"

#include "game_objects/definitions/ValueParsers.h"
#include "messages/StatisticNames.h"

#include <array>
#include <unordered_map>

namespace {

// Answers lookups of statistic types by index and by name from one process-wide catalogue that is
// filled on first use. The free functions at the end go through Catalog::Instance(), whose At and
// Find call Build before they read, so callers need no set-up step. Build fills the array and the
// name map together, then hands the catalogue itself over as the name source for message dumps.
// GetName serves that second path and reads the array without building it.
static_assert(BuiltInStatisticNames::kCount == kStatisticTypeCount);

// The category of each statistic; the names are the messages' built-in table. The capture tower counts
// among the captures although it follows the vehicles.
const int32_t kCategories[kStatisticTypeCount] = {
    0, 0, 0, 0, 0,                                        // armour
    1, 1,                                                 // captures
    2, 2, 2, 2, 2,                                        // facility objects
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, // vehicles
    1,                                                    // capture_tower
};

struct StatisticType {
    int32_t index = 0;
    int32_t category = 0;
    InternedName name;
};

class Catalog : public StatisticNames {
public:
    static Catalog& Instance()
    {
        // Lives until program exit, so the pointer that Build installs and the pointers in the map
        // keep a valid target.
        static Catalog catalog;
        return catalog;
    }

    void Build()
    {
        if (m_built)
            return;
        const BuiltInStatisticNames names;
        for (int32_t index = 0; index < kStatisticTypeCount; ++index) {
            StatisticType& type = m_types[static_cast<size_t>(index)];
            type = {index, kCategories[index], InternedName(names.GetName(index))};
            // The map points into the fixed-size array, whose elements never move. If two types
            // shared a name, the later index would win.
            m_byName[type.name] = &type;
        }
        // Set before the catalogue is handed out, so a call that comes back through At or Find
        // does not build again.
        m_built = true;
        InstallStatisticNames(this);
    }

    const StatisticType* At(int32_t index)
    {
        Build();
        return index >= 0 && index < kStatisticTypeCount ? &m_types[static_cast<size_t>(index)] : nullptr;
    }

    const StatisticType* Find(InternedName name)
    {
        Build();
        const auto found = m_byName.find(name);
        return found != m_byName.end() ? found->second : nullptr;
    }

    const char* GetName(int32_t index) const override
    {
        // Being const, this cannot call Build; it relies on being reached through the pointer that
        // Build installs after filling the array.
        return index >= 0 && index < kStatisticTypeCount ? m_types[static_cast<size_t>(index)].name.Text()
                                                         : NullName().Text();
    }

private:
    Catalog() = default;

    std::array<StatisticType, kStatisticTypeCount> m_types;
    std::unordered_map<InternedName, const StatisticType*> m_byName;
    bool m_built = false;
};

} // namespace

void BuildStatisticCatalog()
{
    Catalog::Instance().Build();
}

int32_t GetStatisticCategory(int32_t index)
{
    const StatisticType* type = Catalog::Instance().At(index);
    return type != nullptr ? type->category : -1;
}

int32_t GetStatisticIndex(InternedName name)
{
    const StatisticType* type = Catalog::Instance().Find(name);
    return type != nullptr ? type->index : -1;
}

InternedName GetStatisticName(int32_t index)
{
    const StatisticType* type = Catalog::Instance().At(index);
    return type != nullptr ? type->name : NullName();
}
