// The main terminal: its mesh state shows the "active" surface effect from its start.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class ClientMainTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    // OnActivated with the placed mesh state, then the terminal's.
    bool Initialize() override;
    // Adds the surface effect "active" on channel 9.
    void OnActivated(EngineHandle* meshState) override;
};
