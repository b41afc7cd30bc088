// Ammunition: no meshes until the first drawing.
#include "vlclient/objects/ClientAmmunition.h"

// Construction only marks the object as having no mesh; the loading is left to Render.
ClientAmmunition::ClientAmmunition(GameObject* generic, ClientGameObjectProperties* record)
    : ClientInventoryObject(generic, record)
{
    SetNoMesh();
}

ClientGameObject* ClientAmmunition::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientAmmunition(generic, record);
}

void ClientAmmunition::Render(const RenderContext& context)
{
    // The flag is set before the load, so the load is started only once, whatever its outcome, and
    // later drawings go straight to the base.
    if ((GetInventoryFlags() & kInventoryMeshLoaded) == 0) {
        SetInventoryFlags(kInventoryMeshLoaded, true);
        InitializeMeshSequence();
    }
    ClientInventoryObject::Render(context);
}
