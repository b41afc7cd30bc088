// The "lpc_" keywords and the on-demand replay of lighting-properties records.
#include "game_engine/render/LightingPropertiesFactory.h"

#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/LightingProperties.h"
#include "utils/LeadingNumber.h"
#include "utils/Resource.h"

namespace {

// Keeps lighting-properties records in a map by name and fills it on demand. A lookup that misses
// replays the name's section of the list, whose keywords come back through Execute: the first
// creates or selects the current record, the second writes its four colours and power. The lookup
// then searches the map once more.
LightingPropertiesFactory* g_factory = nullptr;

} // namespace

LightingPropertiesFactory::LightingPropertiesFactory()
{
    AddToken("lpc_begin", kBegin);
    AddToken("lpc_set", kSet);
    g_factory = this;
}

LightingPropertiesFactory::~LightingPropertiesFactory()
{
    if (g_factory == this)
        g_factory = nullptr;
    for (auto& [name, record] : m_records)
        delete record;
    m_records.clear();
    m_list.reset();
}

LightingPropertiesFactory* LightingPropertiesFactory::Get()
{
    return g_factory;
}

LightingProperties* LightingPropertiesFactory::GetLightingProperties(InternedName name)
{
    auto found = m_records.find(name);
    if (found != m_records.end())
        return found->second;
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("lprops");
    // Execute adds the record during this call, so the map has to be searched again. A name that
    // stays unknown is replayed on each request.
    m_list->ExecuteSection(name, this);
    found = m_records.find(name);
    return found != m_records.end() ? found->second : nullptr;
}

bool LightingPropertiesFactory::Execute(int id, int argc, const char* const* argv)
{
    if (id == kBegin && argc == 2) {
        const InternedName name(argv[1]);
        // A repeated begin selects the existing record and keeps its values.
        LightingProperties*& record = m_records[name];
        if (!record)
            record = new LightingProperties(name);
        m_current = record;
    } else if (id == kSet && argc == 6 && m_current) {
        // The words follow the Colour enum: diffuse, ambient, specular, emissive in argv[1] to
        // argv[4], then the power in argv[5].
        for (int i = 0; i < LightingProperties::kColourCount; ++i)
            m_current->SetColour(i, ParseHexPrefix(argv[1 + i]));
        m_current->power = static_cast<float>(ParseLeadingDouble(argv[5]));
    }
    return true;
}
