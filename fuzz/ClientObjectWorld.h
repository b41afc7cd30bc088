// The client's object manager over the object-create world's classes, in a host that is offline and records
// nothing of what the objects ask of the engine, for the targets that make client objects input after input:
// built once per process, and brought back after each input to what it held before the first.
#pragma once

#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <cstddef>
#include <memory>

class ClientObjectWorld {
public:
    ClientObjectWorld()
    {
        host.engine.recording = false;
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&world.Database(), &world.Database());
        ready = manager->Initialize();
        m_setUpHandles = host.engine.HandleCount();
    }

    // After an input: the objects updated once, then all of them gone, with what the fake engine and
    // physics kept of them; so that an input leaves nothing behind for the next.
    void EndInput()
    {
        manager->Update(0.05f);
        manager->Reset();
        host.journal.clear();
        host.physics.instances.clear();
        host.physics.released.clear();
        host.engine.ForgetHandlesFrom(m_setUpHandles);
    }

    testkit::FakeClientObjectHost host;
    testkit::ObjectCreateWorld world;
    std::unique_ptr<ClientGameObjectManager> manager;
    bool ready = false;

private:
    size_t m_setUpHandles = 0;
};
