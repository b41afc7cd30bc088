// Placed objects made as the game makes them: a client object manager with its own client classes over a
// small definition set, the recording engine and physics of a host offline in training, and the timer on a
// fake clock.
#pragma once

#include "game_objects/model/GameObject.h"
#include "testkit/FakeTimerClock.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "../../objects/support/FakeClientObjectHost.h"
#include "support/DefinitionsFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class PlacedObjectFixture {
public:
    PlacedObjectFixture()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
        BuildSinCosTables(); // placed parts turn with their objects through the application's tables
    }
    ~PlacedObjectFixture()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // The manager over the definitions; false when Initialize fails.
    bool Start()
    {
        manager.reset(); // one manager at a time: the object model keeps the last one as its instance
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        return manager->Initialize();
    }
    GameObject* Create(const char* className, uint16_t guid = 0)
    {
        return manager->CreateGameObject(InternedName(className), guid, 0);
    }
    template <class T> T* ClientOf(GameObject* generic)
    {
        return generic != nullptr ? dynamic_cast<T*>(generic->mClientObject) : nullptr;
    }
    EngineHandle* Handle(const std::string& name) { return host.engine.Handle(name); }
    bool Saw(const std::string& line) const
    {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }
    size_t Count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
    }
    // The journal's lines that begin with the text.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    FakeTimerClock clock;
    FakeClientObjectHost host;
    FakeEngine3d& engine = host.engine;
    std::vector<std::string>& journal = host.journal;
    DefinitionsFixture definitions;
    DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
};

} // namespace testkit
