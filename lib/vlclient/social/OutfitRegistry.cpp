// The outfits by id.
#include "vlclient/social/OutfitRegistry.h"

#include "vlclient/social/Outfit.h"

namespace {

// Keeps outfits in a map sorted by id, while each outfit holds a link back to its registry.
// Registering writes the map entry and then the link, and unregistering clears both, so the two
// sides agree. An outfit is entered in one registry at a time, and the registry deletes the
// outfits still linked to it when it is destroyed.
OutfitRegistry* s_instance = nullptr;

} // namespace

OutfitRegistry* OutfitRegistry::Instance()
{
    return s_instance;
}

OutfitRegistry::OutfitRegistry()
{
    if (s_instance == nullptr)
        s_instance = this;
}

OutfitRegistry::~OutfitRegistry()
{
    // Each outfit leaves the map as it is deleted.
    while (!m_outfits.empty()) {
        Outfit* outfit = m_outfits.begin()->second;
        // An outfit linked elsewhere is not deleted here. Its entry is erased by hand, or the loop
        // would meet it again without end.
        if (outfit->GetRegistry() != this) {
            m_outfits.erase(m_outfits.begin());
            continue;
        }
        delete outfit;
    }
    if (s_instance == this)
        s_instance = nullptr;
}

bool OutfitRegistry::Register(Outfit* outfit, int32_t id)
{
    if (outfit == nullptr)
        return false;
    if (outfit->GetRegistry() == this)
        return true;
    if (m_outfits.size() >= kMaxEntries)
        return false;
    if (OutfitRegistry* other = outfit->GetRegistry())
        other->Unregister(outfit);
    if (m_outfits.count(id) != 0)
        return false;
    m_outfits[id] = outfit;
    outfit->SetRegistryLink(this, id);
    return true;
}

bool OutfitRegistry::Unregister(Outfit* outfit)
{
    if (outfit == nullptr || outfit->GetRegistry() != this)
        return false;
    const auto found = m_outfits.find(outfit->GetId());
    // A different outfit found under the same id keeps its entry; the link below is cleared either
    // way.
    if (found != m_outfits.end() && found->second == outfit)
        m_outfits.erase(found);
    outfit->SetRegistryLink(nullptr, 0);
    return true;
}

Outfit* OutfitRegistry::FindById(int32_t id) const
{
    const auto found = m_outfits.find(id);
    return found != m_outfits.end() ? found->second : nullptr;
}

Outfit* OutfitRegistry::FindByName(std::u16string_view name) const
{
    for (const auto& [id, outfit] : m_outfits) {
        if (outfit->GetName() == name)
            return outfit;
    }
    return nullptr;
}
