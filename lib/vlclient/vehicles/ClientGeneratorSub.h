// The client object of a generator part's (a battery or its computer) placed model: the generator's power
// coming on and going off.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

class ClientGeneratorSub : public ClientMapObject {
public:
    ClientGeneratorSub(GameObject* generic, ClientGameObjectProperties* record);

    // The power came on for the mesh state: nothing to show.
    virtual void OnActivated(EngineHandle* meshState);
    // The power went off: every surface effect of the mesh state's own set (channel 9) goes.
    virtual void OnDeactivated(EngineHandle* meshState);
};
