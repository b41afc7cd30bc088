// The capture terminal's empire colour and hack notices.
#include "vlclient/vehicles/ClientCaptureTerminal.h"

#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientTerminalHost.h"

#include <string>

namespace {

// Reacts to two events of the terminal's own object. A change of empire fades in the matching key
// on the mesh state, and a change of hack state becomes a hacked or unhacked notice through
// ClientTerminalHost. The base class handles each event first, and events about other objects go
// no further than that.
constexpr int32_t kChannel = 9;
constexpr float kEmpireFadeSeconds = 0.001f;

const char* EmpireKey(int32_t empire)
{
    switch (empire) {
    case 0:
        return "empire_tr";
    case 1:
        return "empire_nc";
    case 2:
        return "empire_vs";
    // Any other value, -1 for no empire included, shows the neutral key.
    default:
        return "empire_none";
    }
}

bool IsStateReceived(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagStateReceived) != 0;
}

} // namespace

ClientGameObject* ClientCaptureTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientCaptureTerminal(generic, record);
}

bool ClientCaptureTerminal::Initialize()
{
    OnActivated(GetEngineMeshState());
    return ClientTerminal::Initialize();
}

void ClientCaptureTerminal::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientTerminal::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    if (generic == nullptr || event.object != generic)
        return;
    if (event.id == kEventEmpireChanged)
        ShowEmpire();
    else if (event.id == kEventHackStateChanged)
        OnHackStateChanged(static_cast<const HackStateEvent&>(event));
}

void ClientCaptureTerminal::ShowEmpire()
{
    // Without a mesh state nothing is shown, and the colour is not remembered for later.
    if (EngineHandle* meshState = GetEngineMeshState())
        ClientObjectHost::Get().GetEngine().FadeInKey(
            meshState, InternedName(EmpireKey(GetGameObject()->mEmpire)), kEmpireFadeSeconds, kChannel);
}

void ClientCaptureTerminal::OnHackStateChanged(const HackStateEvent& event)
{
    const ClientTerminalProperties* definition = GetTerminalDefinition();
    std::string text;
    float captureSeconds = 0.0f;
    // Notices are only for terminals with a capture time: a missing, unreadable or zero
    // "capture_time_seconds" ends the reaction here.
    if (definition == nullptr || !definition->GetValueString(InternedName("capture_time_seconds"), text) ||
        !ParseFloat(text.c_str(), captureSeconds) || captureSeconds == 0.0f)
        return;
    GameObject* generic = GetGameObject();
    Building* building = GetParentBuilding();
    // Both objects must have received their state, because the empires and the map object id read
    // below come from them.
    if (!IsStateReceived(*generic) || building == nullptr || !IsStateReceived(*building))
        return;
    ClientTerminalHost& host = ClientTerminalHost::Get();
    const UIString facility = host.GetFacilityName(building->mMapObjectId);
    ClientGameObject* buildingClient = building->mClientObject;
    const UIString buildingName = buildingClient != nullptr ? buildingClient->GetDisplayName() : UIString();
    if (event.newEmpire == -1) {
        // A hack that ends is announced only if another empire held it. If empire 0 hacked a
        // terminal of empire 1, the event has previous 0 and new -1, and the notice names 1. If
        // the terminal belongs to 0 by then, nothing is shown.
        if (event.previousEmpire == -1 || event.previousEmpire == generic->mEmpire || building->mEmpire == -1)
            return;
        host.ShowCaptureTerminalUnhacked(buildingName, facility, generic->mEmpire);
    } else {
        host.ShowCaptureTerminalHacked(buildingName, facility, event.newEmpire);
    }
}
