// The client side of an ammunition item: an inventory object that loads its meshes only when it is first
// drawn.
#pragma once

#include "vlclient/objects/ClientInventoryObject.h"

class ClientAmmunition : public ClientInventoryObject {
public:
    // Marks the object as having no meshes until its first drawing.
    ClientAmmunition(GameObject* generic, ClientGameObjectProperties* record);
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // Loads the meshes at the first drawing, then the inventory object's drawing.
    void Render(const RenderContext& context) override;
};
