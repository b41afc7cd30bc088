// The capture terminal: its empire's colour on its mesh state, and the HUD's notices when its facility is
// hacked or comes back.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

class HackStateEvent;

class ClientCaptureTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;

    // OnActivated with the placed mesh state, then the terminal's.
    bool Initialize() override;
    // The empire colour (event 15) and the hack notices (event 144) after the terminal's reactions.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

private:
    void ShowEmpire();
    void OnHackStateChanged(const HackStateEvent& event);
};
