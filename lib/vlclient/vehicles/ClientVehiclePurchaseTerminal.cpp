// The vehicle terminal's list: the empire's vehicles by name, the available ones first, and the tech-plant
// rule.
#include "vlclient/vehicles/ClientVehiclePurchaseTerminal.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/CatalogueRows.h"
#include "vlclient/vehicles/ClientTerminalHost.h"

namespace {

// The building type of the tech plant in the facility registry's counts.
constexpr int32_t kTechPlantType = 4;

} // namespace

ClientGameObject* ClientVehiclePurchaseTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientVehiclePurchaseTerminal(generic, record);
}

void ClientVehiclePurchaseTerminal::SelectItemsForUser(ClientGameObject* user)
{
    m_selectedItems = ItemsForEmpireOf(user);
}

// Order matters here: the selection is sorted before it is split, and the tech-plant rule comes
// after ShowLists because it is applied to m_shownItems.
void ClientVehiclePurchaseTerminal::Populate(ClientGameObject* user)
{
    SelectItemsForUser(user);
    ClearLists();
    SortRowsByName(m_selectedItems);
    MarkAvailability(user, m_selectedItems);
    // Pushing in sorted order keeps both lists in name order: A available, B not, C available
    // gives A, C in one list and B in the other.
    for (CatalogueItem* item : m_selectedItems)
        (item->available ? m_availableItems : m_unavailableItems).push_back(item);
    ShowLists();
    ApplyTechPlantRule(user, m_shownItems);
}

void ClientVehiclePurchaseTerminal::ApplyTechPlantRule(ClientGameObject* /*user*/, ItemList& items)
{
    GameObject* generic = GetGameObject();
    const Building* building = GetParentBuilding();
    const FacilityRegistry* registry = generic != nullptr && generic->mManager != nullptr
                                           ? generic->mManager->GetFacilityRegistry()
                                           : nullptr;
    // The empire tested is that of the terminal's building, not the user's. A missing building,
    // manager or registry counts as no tech plant held, so the rule then applies.
    const bool techPlantHeld = building != nullptr && registry != nullptr &&
                               registry->EmpireHoldsType(building->mEmpire, kTechPlantType);
    if (techPlantHeld || ClientTerminalHost::Get().IsInSanctuary() ||
        ClientObjectHost::Get().IsTrainingMode())
        return;
    // The loop only sets the disabled mark and never clears it, and the early return above leaves
    // the marks as they were.
    for (CatalogueItem* item : items) {
        if (item->needsTechPlant)
            item->disabled = true;
    }
}
