// The client object of a generator part's (a battery or its computer) placed model.
#include "vlclient/vehicles/ClientGeneratorSub.h"

#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

ClientGeneratorSub::ClientGeneratorSub(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

void ClientGeneratorSub::OnActivated(EngineHandle* /*meshState*/)
{
}

void ClientGeneratorSub::OnDeactivated(EngineHandle* meshState)
{
    constexpr int32_t kOwnEffects = 9;
    if (meshState != nullptr)
        ClientObjectHost::Get().GetEngine().RemoveMeshStateSurfaceEffect(meshState, kOwnEffects, nullptr);
}
