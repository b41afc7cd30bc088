// The spawn terminal: one that the map loader did not place makes its own meshes, as any client object.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class ClientSpawnTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record)
    {
        return new ClientSpawnTerminal(generic, record);
    }
    using ClientTerminal::ClientTerminal;

    // As a client object's: none with a placed mesh state, else by its definition's mesh names.
    bool HasMeshSequence() override { return ClientGameObject::HasMeshSequence(); }
};
