// The player actions' operations on the program's client objects.
#include "vlclient/shell/ProgramAvatarActions.h"

#include "game_objects/model/GameObject.h"
#include "utils/LogSink.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/vehicles/ClientTerminal.h"

namespace {

constexpr const char* kCategory = "ProgramAvatarActions";

} // namespace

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

// The creation pad's client object does not close its doors on its activation yet.
void ProgramAvatarActions::ActivatePad(ClientGameObject& pad)
{
    GameObject* generic = pad.GetGameObject();
    LogWrite(LOG_INFO, kCategory, "ActivatePad",
             "The vehicle creation pad %d does not answer its activation yet: its doors stay as they are",
             generic != nullptr ? generic->GetGuid() : 0);
}

// The carriers' cargo zones do not judge a vehicle's class yet: every vehicle is taken. The mount search
// asks every frame near a carrier, so the log says it once.
bool ProgramAvatarActions::AcceptsCargo(ClientGameObject& carrier, const CargoMountZone& /*zone*/,
                                        GameObject& /*cargo*/)
{
    static bool said = false;
    if (!said) {
        said = true;
        GameObject* generic = carrier.GetGameObject();
        LogWrite(LOG_INFO, kCategory, "AcceptsCargo",
                 "The carrier %d does not judge its cargo zones yet: every vehicle counts as accepted",
                 generic != nullptr ? generic->GetGuid() : 0);
    }
    return true;
}
