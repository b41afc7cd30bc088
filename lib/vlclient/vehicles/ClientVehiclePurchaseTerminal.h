// The vehicle terminal: the vehicles of the user's empire sorted by name, available by certification, and
// those that need a tech plant greyed out unless the facility's empire holds one (not in a sanctuary or in
// training).
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class ClientVehiclePurchaseTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    void Populate(ClientGameObject* user) override;
    void SetUser(ClientGameObject* user) override { ObserveUser(user); }
    // selectedItems: the per-empire list of the user's empire.
    void SelectItemsForUser(ClientGameObject* user) override;
    void ApplyTechPlantRule(ClientGameObject* user, ItemList& items) override;

    const ItemList& GetSelectedItems() const { return m_selectedItems; }

private:
    ItemList m_selectedItems;
};
