// The client object of the generator building's placed model.
#include "vlclient/vehicles/ClientGeneratorBase.h"

#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

// Shows nothing when activated and strips surface effects from the mesh state when deactivated,
// leaving other behaviour to ClientMapObject.
ClientGeneratorBase::ClientGeneratorBase(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

void ClientGeneratorBase::OnActivated(EngineHandle* /*meshState*/)
{
}

void ClientGeneratorBase::OnDeactivated(EngineHandle* meshState)
{
    constexpr int32_t kOwnEffects = 9;
    // The null last argument singles out no effect: the whole of set 9 goes. Without a mesh state
    // the engine is not fetched.
    if (meshState != nullptr)
        ClientObjectHost::Get().GetEngine().RemoveMeshStateSurfaceEffect(meshState, kOwnEffects, nullptr);
}
