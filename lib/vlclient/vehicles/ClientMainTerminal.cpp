// The main terminal's active surface effect.
#include "vlclient/vehicles/ClientMainTerminal.h"

#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// Creates main terminals and puts the "active" surface effect on the mesh state as part of
// initialization.
constexpr int32_t kChannel = 9;

} // namespace

ClientGameObject* ClientMainTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientMainTerminal(generic, record);
}

bool ClientMainTerminal::Initialize()
{
    OnActivated(GetEngineMeshState());
    return ClientTerminal::Initialize();
}

void ClientMainTerminal::OnActivated(EngineHandle* meshState)
{
    // A terminal without a mesh state goes without the effect, and Initialize still answers only
    // what the base initialization does.
    if (meshState != nullptr)
        ClientObjectHost::Get().GetEngine().AddMeshStateSurfaceEffect(meshState, InternedName("active"),
                                                                      kChannel, nullptr);
}
