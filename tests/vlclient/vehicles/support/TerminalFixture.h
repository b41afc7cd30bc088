// Terminals made as the game makes them: a client object manager over a small definition set, the recording
// engine and physics of a host offline in training, the timer on a fake clock, and a terminal host that notes
// the HUD's capture notices in the journal and answers the sanctuary flag and facility names the test sets.
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/vehicles/ClientTerminal.h"
#include "vlclient/vehicles/ClientTerminalHost.h"

#include "../../objects/support/FakeClientObjectHost.h"
#include "support/DefinitionsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class FakeClientTerminalHost final : public ClientTerminalHost {
public:
    explicit FakeClientTerminalHost(std::vector<std::string>& log) : journal(log)
    {
        ClientTerminalHost::Install(this);
    }
    ~FakeClientTerminalHost() override { ClientTerminalHost::Install(nullptr); }

    bool IsInSanctuary() override { return sanctuary; }
    UIString GetFacilityName(int32_t buildingMapId) override
    {
        return buildingMapId == facilityMapId ? facilityName : UIString();
    }
    // "hud hacked <building> <facility> <empire>" and "hud unhacked ...".
    void ShowCaptureTerminalHacked(const UIString& buildingName, const UIString& facilityName,
                                   int32_t empire) override
    {
        Note("hacked", buildingName, facilityName, empire);
    }
    void ShowCaptureTerminalUnhacked(const UIString& buildingName, const UIString& facilityName,
                                     int32_t empire) override
    {
        Note("unhacked", buildingName, facilityName, empire);
    }

    std::vector<std::string>& journal;
    bool sanctuary = false;
    int32_t facilityMapId = 0;
    UIString facilityName;

private:
    void Note(const char* what, const UIString& building, const UIString& facility, int32_t empire)
    {
        journal.push_back(std::string("hud ") + what + " " + std::string(building.begin(), building.end()) +
                          " " + std::string(facility.begin(), facility.end()) + " " + std::to_string(empire));
    }
};

class TerminalFixture {
public:
    TerminalFixture()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
    }
    ~TerminalFixture()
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
    GameObject* Create(const char* className)
    {
        return manager->CreateGameObject(InternedName(className), 0, 0);
    }
    template <class T> T* ClientOf(GameObject* generic)
    {
        return generic != nullptr ? dynamic_cast<T*>(generic->mClientObject) : nullptr;
    }
    EngineHandle* Handle(const std::string& name) { return host.engine.Handle(name); }

    // A building of the class with the terminal of the class in slot 0, both with their state received.
    template <class T = ClientTerminal> T* InBuilding(const char* buildingClass, const char* terminalClass)
    {
        building = static_cast<Building*>(Create(buildingClass));
        GameObject* terminal = Create(terminalClass);
        building->SetStateReceived(true);
        terminal->SetStateReceived(true);
        building->AddChild(terminal, 0);
        return ClientOf<T>(terminal);
    }
    // An avatar of the empire and its client object.
    ClientGameObject* User(int32_t empire, const char* avatarClass = "soldier")
    {
        avatar = static_cast<Avatar*>(Create(avatarClass));
        avatar->mEmpire = empire;
        return avatar->mClientObject;
    }

    FakeTimerClock clock;
    FakeClientObjectHost host;
    std::vector<std::string>& journal = host.journal;
    DefinitionsFixture definitions;
    DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    FakeClientTerminalHost terminalHost{journal};
    Building* building = nullptr;
    Avatar* avatar = nullptr;
};

} // namespace testkit
