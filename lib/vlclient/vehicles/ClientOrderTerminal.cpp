// The order terminal's pages: items by order type, availability by certification and the vehicle rule,
// the weapon groups with their headings, the armour groups, equipment with sub-rows, vehicle ammunition;
// and the armour query of the equipment pane.
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/AsciiCase.h"
#include "vlclient/vehicles/CatalogueRows.h"

#include <string>

namespace {

// Order of the weapons page: BuildPage walks this table and AddGroup picks the matching items out
// of m_weaponItems for each name, so moving an entry moves its rows. An item whose certification
// begins none of the names gets no row. Populate drives the whole file: it deals the user's items
// onto four lists, then rebuilds the selected page into the available and unavailable lists before
// ShowLists runs.
constexpr const char* kWeaponGroups[] = {"standard_assault", "medium_assault",  "sniper", "heavy_assault",
                                         "anti_vehicular",   "special_assault", "none"};
constexpr const char* kArmorGroups[] = {"empire_issue",      "agile_armor",       "reinforced_armor",
                                        "infiltration_suit", "max_anti_aircraft", "max_anti_personnel",
                                        "max_anti_vehicular"};
// These names must match entries of kArmorGroups, since AddArmorGroup compares the group it is
// handed with them to decide on sub-rows.
constexpr const char* kMaxGroups[] = {"max_anti_aircraft", "max_anti_personnel", "max_anti_vehicular"};

// The group name begins with the certification (ASCII case ignored); the empty certification begins
// every group.
bool BelongsToGroup(InternedName certification, std::string_view group)
{
    // A short certification can fall into several groups: "max" begins three of the armour groups,
    // so such an item is listed three times, while "sniper_2" is longer than "sniper" and does not
    // belong to it.
    const std::string_view name = certification.Text();
    return name.size() <= group.size() && AsciiEqualsNoCase(group.substr(0, name.size()), name);
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// From the seventh character on; empty for a shorter name.
std::string_view Tail(std::string_view name)
{
    // The length test also keeps substr from throwing on a name of fewer than six characters.
    return name.size() > 6 ? name.substr(6) : std::string_view();
}

} // namespace

// The first fragment found in armorName settles the answer, so the order of the tests matters: a
// name with "si" anywhere in it never reaches the later ones. The fragments are matched with case,
// only the tails without.
bool ArmorNamesMatch(std::string_view className, std::string_view armorName)
{
    if (Contains(armorName, "si"))
        return Contains(className, "standard_issue") || Contains(className, "si");
    if (Contains(armorName, "lite"))
        return Contains(className, "lite");
    if (Contains(armorName, "med"))
        return Contains(className, "med");
    if (Contains(armorName, "sth"))
        return Contains(className, "stealth") || Contains(className, "sth");
    if (Contains(armorName, "hev") && Contains(className, "hev"))
        return AsciiEqualsNoCase(Tail(className), Tail(armorName));
    return false;
}

ClientGameObject* ClientOrderTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientOrderTerminal(generic, record);
}

void ClientOrderTerminal::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientTerminal::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    // The event id has to be checked before the cast below, because only a parent change carries
    // newParent.
    if (generic == nullptr || event.object != generic || event.id != kEventParentChanged)
        return;
    const GameObject* parent = static_cast<const ParentChangeEvent&>(event).newParent;
    // The flag is only set here; a null parent or one of another kind leaves it as it was.
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle))
        m_inVehicle = true;
}

void ClientOrderTerminal::SelectItemsForUser(ClientGameObject* user)
{
    m_weaponItems.clear();
    m_armorItems.clear();
    m_equipmentItems.clear();
    m_vehicleAmmoItems.clear();
    static const InternedName weapon("weapon"), armor("armor"), equipment("equipment"),
        vehicleAmmo("vehicle_ammo");
    // All four lists are refilled whichever page is shown, and an item with any other order type
    // lands on none of them.
    for (CatalogueItem* item : ItemsForEmpireOf(user)) {
        if (item->orderType == weapon)
            m_weaponItems.push_back(item);
        else if (item->orderType == armor)
            m_armorItems.push_back(item);
        else if (item->orderType == equipment)
            m_equipmentItems.push_back(item);
        else if (item->orderType == vehicleAmmo)
            m_vehicleAmmoItems.push_back(item);
    }
}

// Runs after MarkAvailability and only takes availability away, so an item already ruled out by
// then stays ruled out.
void ClientOrderTerminal::ApplyVehicleRule(ItemList& items)
{
    if (!m_inVehicle)
        return;
    for (CatalogueItem* item : items) {
        if (!item->allowedInVehicle) {
            item->available = false;
            item->disabled = true;
        }
    }
}

void ClientOrderTerminal::Populate(ClientGameObject* user)
{
    SelectItemsForUser(user);
    switch (m_pageOrMode) {
    case kPageWeapons:
        BuildPage(m_weaponItems, user, kPageWeapons);
        break;
    case kPageArmor:
        BuildPage(m_armorItems, user, kPageArmor);
        break;
    case kPageEquipment:
        BuildPage(m_equipmentItems, user, kPageEquipment);
        break;
    case kPageVehicleAmmo:
        BuildPage(m_vehicleAmmoItems, user, kPageVehicleAmmo);
        break;
    // An unknown page builds nothing, so the rows already shown stay, although the four item lists
    // have been refilled.
    default:
        break;
    }
}

// The list is the member itself, not a copy: AddGroup and AddArmorGroup read m_weaponItems and
// m_armorItems directly and rely on the marking and sorting done here first.
void ClientOrderTerminal::BuildPage(ItemList& list, ClientGameObject* user, int32_t page)
{
    ClearLists();
    MarkAvailability(user, list);
    ApplyVehicleRule(list);
    switch (page) {
    case kPageWeapons:
        SortRowsByName(list);
        // The last sort decides the order: the sort value here and on the armour page, the name on
        // the equipment page, where the two calls are swapped.
        SortRowsBySortValue(list);
        for (const char* group : kWeaponGroups)
            AddGroup(group);
        break;
    case kPageArmor:
        SortRowsByName(list);
        SortRowsBySortValue(list);
        for (const char* group : kArmorGroups)
            AddArmorGroup(group);
        break;
    case kPageEquipment:
        SortRowsBySortValue(list);
        SortRowsByName(list);
        for (CatalogueItem* item : list) {
            Append(item, item->available);
            // Sub-rows are appended straight after their item and to the same list, which keeps
            // them beneath it.
            AddSubItems(*item, item->available, InternedName(""), false);
        }
        break;
    default:
        // Vehicle ammunition is not split by availability and has no sub-rows. The sort works on
        // the copy, so m_vehicleAmmoItems keeps its order.
        m_availableItems = list;
        SortRowsByName(m_availableItems);
        break;
    }
    ShowLists();
}

void ClientOrderTerminal::Append(CatalogueItem* row, bool available)
{
    (available ? m_availableItems : m_unavailableItems).push_back(row);
}

// Each group gets one heading, placed in the list that its first matching item goes to. If that
// item is available and the next is not, the heading stands in the available list only. A group
// without items still gets its heading, in the unavailable list.
void ClientOrderTerminal::AddGroup(const char* group)
{
    // A local template; the lists hold pointers, so they are given the row MakeRow returns and not
    // the address of this one.
    CatalogueItem heading;
    heading.className = InternedName(group);
    heading.requiredCertification = InternedName(group);
    heading.displayText = CatalogueText(std::string("@") + group);
    heading.heading = true;
    bool headed = false;
    for (CatalogueItem* item : m_weaponItems) {
        if (!BelongsToGroup(item->requiredCertification, group))
            continue;
        if (!headed)
            Append(MakeRow(heading), item->available);
        headed = true;
        Append(item, item->available);
        AddSubItems(*item, item->available, InternedName(""), false);
    }
    if (!headed)
        m_unavailableItems.push_back(MakeRow(heading));
}

void ClientOrderTerminal::AddArmorGroup(const char* group)
{
    bool max = false;
    for (const char* maxGroup : kMaxGroups)
        max = max || AsciiEqualsNoCase(group, maxGroup);
    for (CatalogueItem* item : m_armorItems) {
        if (!BelongsToGroup(item->requiredCertification, group))
            continue;
        Append(item, item->available);
        // Only the MAX groups get sub-rows, and these carry the armour's own certification, unlike
        // those on the other pages.
        if (max)
            AddSubItems(*item, item->available, item->requiredCertification, true);
    }
}

// Finds one inventory definition and turns each of its useable object types into a row. Without a
// game object, a manager or a definition it adds nothing.
void ClientOrderTerminal::AddSubItems(const CatalogueItem& item, bool available, InternedName group,
                                      bool armor)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return;
    const InventoryObjectProperties* inventory = nullptr;
    if (armor) {
        const ArmorProperties* armorDefinition = manager->GetArmorProperties(item.className);
        const InternedName named =
            armorDefinition != nullptr ? armorDefinition->GetLoadoutWeapon(0) : InternedName("null");
        // The name "null" stands for no weapon, whether the armour definition is missing or names
        // none.
        if (!(named == InternedName("null")))
            inventory = manager->GetInventoryObjectProperties(named);
    }
    // Fallback for both cases: plain items, and armour whose weapon is absent or has no inventory
    // definition.
    if (inventory == nullptr)
        inventory = manager->GetInventoryObjectProperties(item.className);
    if (inventory == nullptr)
        return;
    for (InternedName entry : inventory->useable_object_types) {
        CatalogueItem row;
        row.className = entry;
        row.displayText = CatalogueText(std::string("@") + entry.Text());
        row.requiredCertification = group;
        row.subItem = true;
        row.available = available;
        row.disabled = !available;
        Append(MakeRow(row), available);
    }
}

// Searches the whole catalogue rather than m_armorItems, so it does not depend on Populate or on
// the user's empire, and it ignores the certification marks.
bool ClientOrderTerminal::IsArmorAvailable(std::string_view armorName) const
{
    static const InternedName armor("armor");
    for (const std::unique_ptr<CatalogueItem>& item : m_catalogue) {
        if (item->orderType == armor && ArmorNamesMatch(item->className.Text(), armorName))
            return m_inVehicle ? item->allowedInVehicle : true;
    }
    return false;
}
