// The key dispatch of the client creature definition.
#include "game_objects/definitions/ClientCreatureProperties.h"

ClientCreatureProperties::~ClientCreatureProperties() = default;

void ClientCreatureProperties::SetProperty(InternedName key, const char* text)
{
    ClientGameObjectProperties::SetProperty(key, text);
    CreatureProperties::SetProperty(key, text);
}
