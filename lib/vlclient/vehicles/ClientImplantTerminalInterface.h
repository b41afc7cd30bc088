// The implant terminal: the implants fitted in the user's slots, and the others, greyed out while no slot
// is free.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class ClientImplantTerminalInterface : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    // One row per implant of the implant table.
    void BuildCatalogue() override;
    void ResolveItemCertifications(ItemList& /*items*/) override {}
    void SortItemsByEmpire() override {}
    void Populate(ClientGameObject* user) override;
    void SetUser(ClientGameObject* user) override { ObserveUser(user); }
};
