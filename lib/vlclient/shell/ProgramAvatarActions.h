// The program's answers to what the game controller's player actions ask of client objects: the soldier's
// hack start, a placed terminal's timed action, an object's burst, a creation pad's activation and a
// carrier's cargo zones.
#pragma once

#include "vlclient/game/ClientAvatarActions.h"

class ProgramAvatarActions final : public ClientAvatarActions {
public:
    // The soldier keeps the tool he starts the hack with, and that its trigger is still held from the start.
    void StartHack(ClientGameObject& avatar, ClientGameObject& target) override;
    // A terminal lights its placed mesh state while a hack runs on it, and lets it go at the server's result.
    void OnActionStart(ClientGameObject& target) override;
    void OnActionEnd(ClientGameObject& target) override;
    // The object's deployed effect and sound.
    void PlayBurstEffect(ClientGameObject& object) override;
    void ActivatePad(ClientGameObject& pad) override;
    bool AcceptsCargo(ClientGameObject& carrier, const CargoMountZone& zone, GameObject& cargo) override;
};
