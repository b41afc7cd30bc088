// The client object's reactions to the events of its generic object.
#include "vlclient/objects/ClientGameObject.h"

void ClientGameObject::NotifyObjectChanged(const GameObjectEvent& /*event*/)
{
}
