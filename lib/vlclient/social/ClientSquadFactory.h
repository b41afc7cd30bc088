// What the squad manager makes its registry, squads and members of; the client object layer gives its own
// classes, tests theirs.
#pragma once

#include "vlclient/social/ClientSquad.h"
#include "vlclient/social/ClientSquadMember.h"

#include <cstdint>
#include <memory>

class ClientSquadFactory {
public:
    virtual ~ClientSquadFactory() = default;
    virtual std::unique_ptr<ClientSquadRegistry> CreateRegistry()
    {
        return std::make_unique<ClientSquadRegistry>();
    }
    // A squad entered in the registry under the id.
    virtual std::unique_ptr<ClientSquad> CreateSquad(SquadRegistry* registry, int32_t squadId)
    {
        return std::make_unique<ClientSquad>(registry, squadId);
    }
    // A member in no squad.
    virtual std::unique_ptr<ClientSquadMember> CreateMember()
    {
        return std::make_unique<ClientSquadMember>();
    }
};
