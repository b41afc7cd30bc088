// The implant terminal's rows from the implant table and its two lists for an avatar.
#include "vlclient/vehicles/ClientImplantTerminalInterface.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/ImplantSlots.h"
#include "vlclient/vehicles/CatalogueRows.h"

#include <algorithm>
#include <string>

ClientGameObject* ClientImplantTerminalInterface::Make(GameObject* generic,
                                                       ClientGameObjectProperties* record)
{
    return new ClientImplantTerminalInterface(generic, record);
}

// Emptying the catalogue first lets it be built again without doubling the rows. The label is
// asked for by the implant name with "@" in front, while className keeps the bare name that
// Populate uses to find the type.
void ClientImplantTerminalInterface::BuildCatalogue()
{
    m_catalogue.clear();
    for (InternedName name : GetImplantNames()) {
        auto row = std::make_unique<CatalogueItem>();
        row->className = name;
        row->sortValue = 0;
        row->displayText = CatalogueText(std::string("@") + name.Text());
        m_catalogue.push_back(std::move(row));
    }
}

// Splits the catalogue into implants the avatar has and those it lacks. The lists are cleared
// first and shown at the end in any case, so a user without implant slots, or another page, gets
// empty lists.
void ClientImplantTerminalInterface::Populate(ClientGameObject* user)
{
    ClearLists();
    const Avatar* avatar = AvatarOf(user);
    const ImplantSlots* slots = avatar != nullptr ? avatar->GetImplants() : nullptr;
    if (m_pageOrMode == 0 && slots != nullptr) {
        bool freeSlot = false;
        // The smaller count keeps the index within the slots that exist.
        const int32_t slotCount =
            std::min(static_cast<int32_t>(avatar->GetImplantSlotCount()), ImplantSlots::kSlotCount);
        for (int32_t slot = 0; slot < slotCount; ++slot)
            freeSlot = freeSlot || slots->GetImplantType(slot) == kNoImplant;
        for (const std::unique_ptr<CatalogueItem>& item : m_catalogue) {
            CatalogueItem* row = MakeRow(*item);
            const int32_t type = GetImplantTypeByName(row->className);
            // kNoImplant also marks an empty slot, so a name without a type must not reach
            // HasImplant.
            if (type != kNoImplant && slots->HasImplant(type)) {
                row->available = true;
                m_availableItems.push_back(row);
            } else {
                // Without a free slot, missing implants are still listed but disabled.
                row->disabled = !freeSlot;
                m_unavailableItems.push_back(row);
            }
        }
        SortRowsByName(m_availableItems);
        SortRowsByName(m_unavailableItems);
    }
    ShowLists();
}
