// The order terminal: the equipment a player buys, on four pages (weapons, armour, equipment, vehicle
// ammunition), grouped by certification with heading rows and sub-rows; in a vehicle the items marked
// not for vehicles are unavailable.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

#include <string_view>

class ClientOrderTerminal : public ClientTerminal {
public:
    // The pages that pageOrMode selects.
    enum Page : int32_t { kPageWeapons = 0, kPageArmor = 1, kPageEquipment = 2, kPageVehicleAmmo = 3 };

    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    // A new parent that is a vehicle makes this a vehicle's terminal.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The items of the user's empire onto their pages, then the page of pageOrMode built.
    void Populate(ClientGameObject* user) override;
    void SetUser(ClientGameObject* user) override { ObserveUser(user); }
    void SelectItemsForUser(ClientGameObject* user) override;
    // In a vehicle, an item not allowed there is not available.
    void ApplyVehicleRule(ItemList& items) override;

    // The first armour item of the catalogue that matches the armour name (ArmorNamesMatch) answers: in a
    // vehicle whether it is allowed there, else true; false without one.
    bool IsArmorAvailable(std::string_view armorName) const;

    bool IsInVehicle() const { return m_inVehicle; }
    const ItemList& GetWeaponItems() const { return m_weaponItems; }
    const ItemList& GetArmorItems() const { return m_armorItems; }
    const ItemList& GetEquipmentItems() const { return m_equipmentItems; }
    const ItemList& GetVehicleAmmoItems() const { return m_vehicleAmmoItems; }

private:
    void BuildPage(ItemList& list, ClientGameObject* user, int32_t page);
    // The weapons page's rows of one certification group, headed by a heading row.
    void AddGroup(const char* group);
    // The armour page's rows of one certification group; MAX armours with their sub-rows.
    void AddArmorGroup(const char* group);
    // One sub-row per object of the item's inventory definition (with the armour flag, of the class the
    // armour names when it has one).
    void AddSubItems(const CatalogueItem& item, bool available, InternedName group, bool armor);
    void Append(CatalogueItem* row, bool available);

    ItemList m_weaponItems;
    ItemList m_armorItems;
    ItemList m_equipmentItems;
    ItemList m_vehicleAmmoItems;
    bool m_inVehicle = false;
};
