// The client definition of a creature class: the client part and the creature definition, with nothing of
// its own.
#pragma once

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/CreatureProperties.h"

class ClientCreatureProperties : public ClientGameObjectProperties, public virtual CreatureProperties {
public:
    ClientCreatureProperties() = default;
    ~ClientCreatureProperties() override;

    // Every key goes to the client part and then to the creature definition.
    void SetProperty(InternedName key, const char* text) override;
};
