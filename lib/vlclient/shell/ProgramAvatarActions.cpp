// The player actions' operations on the program's client objects.
#include "vlclient/shell/ProgramAvatarActions.h"

#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/ClientTerminal.h"
#include "vlclient/vehicles/ClientVehicleCreationPad.h"

void ProgramAvatarActions::StartHack(ClientGameObject& avatar, ClientGameObject& /*target*/)
{
    // The server starts the hack itself when the tool fires at the target.
    if (auto* soldier = dynamic_cast<ClientAvatar*>(&avatar))
        soldier->RememberHeldWeapon();
}

void ProgramAvatarActions::OnActionStart(ClientGameObject& target)
{
    if (auto* terminal = dynamic_cast<ClientTerminal*>(&target))
        terminal->OnActivated(target.GetEngineMeshState());
}

void ProgramAvatarActions::OnActionEnd(ClientGameObject& target)
{
    if (auto* terminal = dynamic_cast<ClientTerminal*>(&target))
        terminal->OnDeactivated(target.GetEngineMeshState());
}

void ProgramAvatarActions::PlayBurstEffect(ClientGameObject& object)
{
    object.PlayDeployedEffect();
}

// The creation pad closes its doors on its activation.
void ProgramAvatarActions::ActivatePad(ClientGameObject& pad)
{
    if (auto* creationPad = dynamic_cast<ClientVehicleCreationPad*>(&pad))
        creationPad->CloseDoors();
}

// Only a flight vehicle's cargo zones carry vehicles, each zone those of the classes it lists.
bool ProgramAvatarActions::AcceptsCargo(ClientGameObject& carrier, const CargoMountZone& zone, GameObject& cargo)
{
    auto* flightVehicle = dynamic_cast<ClientFlightVehicle*>(&carrier);
    return flightVehicle != nullptr && flightVehicle->AcceptsCargo(zone, cargo);
}
