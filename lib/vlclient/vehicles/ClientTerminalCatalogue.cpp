// Every terminal's catalogue: its items from the definition's sales list, their certifications from their
// classes, the per-empire lists, the availability of an item for a user, and the lists the terminal owns.
#include "vlclient/vehicles/ClientTerminal.h"

#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "vlclient/vehicles/CatalogueRows.h"

namespace {

// Turns the definition's sales list into items that the terminal owns, and sorts plain pointers to
// them into one list per empire. BuildCatalogue has to run before the certification and sorting
// steps, which work on its items. MarkAvailability then judges items for one user, while
// ClearLists, MakeRow and ShowLists manage the lists on show and the extra rows made for them. The
// methods with empty bodies do nothing unless a derived class overrides them.
constexpr int32_t kEmpireTR = 0;
constexpr int32_t kEmpireNC = 1;
constexpr int32_t kEmpireVS = 2;

// Turns the object model's default-children and default-ammunition switches on for its lifetime and puts
// back what they were.
class DefaultRecordsSwitch {
public:
    // The old values are saved in the initialisers, before the body overwrites them; nested
    // switches therefore unwind correctly, each restoring what it found.
    DefaultRecordsSwitch() : m_children(VehicleDefaultChildrenEnabled), m_ammunition(WeaponDefaultAmmoEnabled)
    {
        VehicleDefaultChildrenEnabled = true;
        WeaponDefaultAmmoEnabled = true;
    }
    ~DefaultRecordsSwitch()
    {
        VehicleDefaultChildrenEnabled = m_children;
        WeaponDefaultAmmoEnabled = m_ammunition;
    }
    // Not copyable, as a copy would put the saved values back a second time at its own end.
    DefaultRecordsSwitch(const DefaultRecordsSwitch&) = delete;
    DefaultRecordsSwitch& operator=(const DefaultRecordsSwitch&) = delete;

private:
    bool m_children;
    bool m_ammunition;
};

} // namespace

void ClientTerminal::BuildCatalogue()
{
    // This deletes the old items, so earlier pointers in the per-empire lists are stale until
    // SortItemsByEmpire runs.
    m_catalogue.clear();
    const ClientTerminalProperties* definition = GetTerminalDefinition();
    if (definition == nullptr)
        return;
    for (const std::unique_ptr<OrderEntry>& entry : definition->GetOrderEntries()) {
        auto item = std::make_unique<CatalogueItem>();
        item->className = entry->item;
        item->orderType = entry->order_type;
        item->armorOrCategory = entry->armor_id;
        item->needsTechPlant = entry->needs_tech_plant;
        item->allowedInVehicle = entry->ams_allowed;
        item->empire = entry->empire;
        item->sortValue = 9999;
        // The text is looked up by the class name behind an "@": a class "crate" gives "@crate".
        item->displayText = CatalogueText(std::string("@") + entry->item.Text());
        m_catalogue.push_back(std::move(item));
    }
}

void ClientTerminal::ResolveItemCertifications(ItemList& items)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return;
    // Lives to the end of the method, so both switches are on for every lookup and are restored on
    // leaving.
    const DefaultRecordsSwitch defaults;
    for (CatalogueItem* item : items) {
        // An item whose class has no definition keeps the certification it had.
        if (const GameObjectProperties* definition = manager->GetGameObjectProperties(item->className))
            item->requiredCertification = definition->certification;
    }
}

void ClientTerminal::SortItemsByEmpire()
{
    m_itemsNC.clear();
    m_itemsTR.clear();
    m_itemsVS.clear();
    for (const std::unique_ptr<CatalogueItem>& item : m_catalogue) {
        switch (item->empire) {
        case kEmpireNC:
            m_itemsNC.push_back(item.get());
            break;
        case kEmpireTR:
            m_itemsTR.push_back(item.get());
            break;
        case kEmpireVS:
            m_itemsVS.push_back(item.get());
            break;
        // An item of no single empire is sold to all three; the lists share one item, so a change
        // to it shows in each.
        default:
            m_itemsNC.push_back(item.get());
            m_itemsTR.push_back(item.get());
            m_itemsVS.push_back(item.get());
            break;
        }
    }
}

ClientTerminal::ItemList& ClientTerminal::ItemsForEmpireOf(ClientGameObject* user)
{
    GameObject* generic = user != nullptr ? user->GetGameObject() : nullptr;
    // Without a user the empire is -1, which matches neither test below and so ends at the VS
    // list.
    const int32_t empire = generic != nullptr ? generic->mEmpire : -1;
    if (empire == kEmpireNC)
        return m_itemsNC;
    if (empire == kEmpireTR)
        return m_itemsTR;
    return m_itemsVS;
}

void ClientTerminal::Populate(ClientGameObject* /*user*/)
{
}

void ClientTerminal::SelectItemsForUser(ClientGameObject* /*user*/)
{
}

void ClientTerminal::MarkAvailability(ClientGameObject* user, ItemList& items)
{
    const Avatar* avatar = AvatarOf(user);
    for (CatalogueItem* item : items) {
        // Without an avatar nothing is available and each item is greyed out. The marks are
        // written into the items themselves, so they hold for the last user asked about.
        item->available = avatar != nullptr && avatar->HasCertification(item->requiredCertification);
        item->disabled = !item->available;
    }
}

void ClientTerminal::ApplyTechPlantRule(ClientGameObject* /*user*/, ItemList& /*items*/)
{
}

void ClientTerminal::ApplyVehicleRule(ItemList& /*items*/)
{
}

void ClientTerminal::ClearLists()
{
    m_availableItems.clear();
    m_unavailableItems.clear();
    m_shownItems.clear();
    // The rows go last, after the lists that point to them are empty.
    m_madeRows.clear();
}

CatalogueItem* ClientTerminal::MakeRow(const CatalogueItem& row)
{
    // Each row is allocated on its own, so the pointer returned stays good when the vector grows.
    m_madeRows.push_back(std::make_unique<CatalogueItem>(row));
    return m_madeRows.back().get();
}

void ClientTerminal::ShowLists()
{
    // The assignment drops what was shown before. Two available items and one unavailable give
    // three rows, the unavailable one last.
    m_shownItems = m_availableItems;
    m_shownItems.insert(m_shownItems.end(), m_unavailableItems.begin(), m_unavailableItems.end());
}
