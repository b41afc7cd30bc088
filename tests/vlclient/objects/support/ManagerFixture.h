// A client object manager initialized over a small definition set, with the recording engine of a host that
// is offline in training, the application timer on a fake clock, and client objects that note in the host's
// journal what the manager does with them.
#pragma once

#include "game_objects/model/GameObject.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"

#include "FakeClientObjectHost.h"
#include "support/DefinitionsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

// A client object that notes the manager's calls in the journal ("<class> <call>") and whose Initialize
// and wish for updates the test sets.
class JournalClient : public ClientGameObject {
public:
    using ClientGameObject::Update;

    JournalClient(GameObject* generic, ClientGameObjectProperties* record, std::vector<std::string>& journal,
                  std::string name)
        : ClientGameObject(generic, record), m_journal(journal), m_name(std::move(name))
    {
        Note("made");
    }
    ~JournalClient() override { Note("deleted"); }

    bool Initialize() override
    {
        Note("Initialize");
        return initializes;
    }
    void PostCreate() override { Note("PostCreate"); }
    bool SwitchToNetworkBehavior() override
    {
        Note("SwitchToNetworkBehavior");
        return ClientGameObject::SwitchToNetworkBehavior();
    }
    bool WantsUpdate() override { return wantsUpdate; }
    void Update(float seconds) override
    {
        Note("Update " + std::to_string(seconds));
        ClientGameObject::Update(seconds);
    }
    void Refresh() override { Note("Refresh"); }
    bool KeepsSpherePackInParent() override { return keepsSpherePack; }
    void Render(const RenderContext& context) override
    {
        Note(std::string("Render") + (context.darkLightVision ? " dark-light" : ""));
    }

    void Note(const std::string& what) { m_journal.push_back(m_name + " " + what); }

    // Set by the journal's maker from the test's switches at construction.
    bool initializes = true;
    bool wantsUpdate = true;
    // Keeps its sphere pack inside a container (else entering one releases it).
    bool keepsSpherePack = false;

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

class ManagerFixture {
public:
    ManagerFixture()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
    }
    ~ManagerFixture()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // The manager over the definitions (and the global set), its client classes made as journal clients
    // named after their class-table class; false when Initialize fails.
    bool Start()
    {
        manager.reset(); // one manager at a time: the object model keeps the last one as its instance
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        for (const char* clientClass : kClientClasses) {
            manager->SetClientClassMaker(
                clientClass, [this, clientClass](GameObject* generic, ClientGameObjectProperties* record) {
                    auto* client = new JournalClient(generic, record, journal, clientClass);
                    client->initializes = initializes;
                    client->wantsUpdate = wantsUpdate;
                    return client;
                });
        }
        return manager->Initialize();
    }

    GameObject* Create(const char* className, uint16_t guid)
    {
        return manager->CreateGameObject(InternedName(className), guid, 0);
    }
    // The journal without the engine's and the physics' lines.
    std::vector<std::string> ClientJournal() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal) {
            if (line.rfind("engine ", 0) != 0 && line.rfind("physics ", 0) != 0)
                lines.push_back(line);
        }
        return lines;
    }
    JournalClient* ClientOf(GameObject* generic)
    {
        return generic != nullptr ? static_cast<JournalClient*>(generic->mClientObject) : nullptr;
    }

    // Every client class of the class table but the plain client object.
    static constexpr const char* kClientClasses[] = {
        "ClientAvatarBot",
        "ClientAvatar",
        "ClientHeavyWeapon",
        "ClientHandGrenade",
        "ClientWeapon",
        "ClientAmmunition",
        "ClientInventoryObject",
        "ClientBuilding",
        "ClientDoor",
        "ClientDoorLock",
        "ClientWarpgate",
        "ClientWarpZone",
        "ClientOrbitalShuttlePad",
        "ClientVehicleCreationPad",
        "ClientVehicleLandingPad",
        "ClientAnimatedBarrier",
        "ClientSpawnPoint",
        "ClientTerminal",
        "ClientCaptureTerminal",
        "ClientOrderTerminal",
        "ClientVehiclePurchaseTerminal",
        "ClientMedicalTerminal",
        "ClientMainTerminal",
        "ClientImplantTerminalInterface",
        "ClientCertificationTerminal",
        "ClientSpawnTerminal",
        "ClientGeneratorBase",
        "ClientGeneratorSub",
        "ClientBarrier",
        "ClientMapObject",
        "ClientProjectile",
        "ClientShifter",
        "ClientFlightVehicle",
        "ClientHoverVehicle",
        "ClientVehicle",
    };

    FakeTimerClock clock;
    FakeClientObjectHost host;
    FakeEngine3d& engine = host.engine;
    // The engine's calls ("engine ...") and the journal clients' ("<class> ...") in one order.
    std::vector<std::string>& journal = host.journal;
    DefinitionsFixture definitions;
    DefinitionsFixture global;
    // What the next journal clients do.
    bool initializes = true;
    bool wantsUpdate = true;
    std::unique_ptr<ClientGameObjectManager> manager;
};

} // namespace testkit
