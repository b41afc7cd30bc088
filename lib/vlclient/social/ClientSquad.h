// The client's squad registry and squad: the records the squad manager makes, which add nothing to their
// bases but their type. A client squad enters the registry under its id as it is made.
#pragma once

#include "vlclient/social/Squad.h"
#include "vlclient/social/SquadRegistry.h"

class ClientSquadRegistry : public SquadRegistry {};

class ClientSquad : public Squad {
public:
    ClientSquad(SquadRegistry* registry, int32_t squadId) { SetRegistry(registry, squadId); }
};
