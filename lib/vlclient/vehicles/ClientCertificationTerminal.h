// The certification terminal: the certifications the user holds (greyed out when they can't be given up)
// and those to learn (greyed out when too dear or missing a prerequisite), by category with headings.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class ClientCertificationTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    // One row per certification of the catalogue; three for an empire-specific one.
    void BuildCatalogue() override;
    // Its rows name certifications, not classes: nothing to resolve or to split by empire.
    void ResolveItemCertifications(ItemList& /*items*/) override {}
    void SortItemsByEmpire() override {}
    void Populate(ClientGameObject* user) override;
    void SetUser(ClientGameObject* user) override { ObserveUser(user); }

private:
    // The list sorted by name and category, a heading row before each category's first row.
    void SortAndHead(ItemList& list);
};
