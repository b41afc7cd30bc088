// The client's building mount zone.
#include "game_objects/model/ClientBuildingMountZone.h"

#include "game_objects/definitions/DefinitionEngineServices.h"
#include "game_objects/model/GameObject.h"

// Ends the marking effect along with the zone and copies the owner's flag word in SetOwner; later
// changes to the owner's flags don't reach that copy.
ClientBuildingMountZone::~ClientBuildingMountZone()
{
    if (mEffect)
        DefinitionEngineServices::Get().TerminateEffect(mEffect);
}

bool ClientBuildingMountZone::Initialize()
{
    return true;
}

void ClientBuildingMountZone::SetOwner(GameObject* owner)
{
    BuildingMountZone::SetOwner(owner);
    mOwnerFlags = owner != nullptr ? owner->mFlags : 0;
}
