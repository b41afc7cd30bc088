// The heavy armour's weapon as the client object manager makes it.
#include "vlclient/objects/ClientHeavyWeapon.h"

ClientGameObject* ClientHeavyWeapon::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientHeavyWeapon(generic, record);
}
