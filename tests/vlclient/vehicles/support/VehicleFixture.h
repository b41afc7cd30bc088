// Vehicles made the way the game makes them: a client object manager over a small definition set, with the
// recording engine and physics of the client objects' host, a scheduler for the seats and the application
// timer on a fake clock.
#pragma once

#include "../../objects/support/FakeClientAvatarHost.h"
#include "../../objects/support/FakeClientObjectHost.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "support/DefinitionsFixture.h"
#include "testkit/FakeTimerClock.h"
#include "utils/EventScheduler.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class VehicleFixture {
public:
    VehicleFixture()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
        avatarHost.scheduler = &scheduler;
    }
    ~VehicleFixture()
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // A ground vehicle class with a driver's seat, a gunner's seat over a two-barrel weapon mount, four
    // wheels and physics, named after its class ("buggy" unless the test defines another first).
    DefinitionsFixture& DefineBuggy(const std::string& name = "buggy")
    {
        return definitions.Define(name)
            .Set("type", "vehicle")
            .Set("usesphysics", "true")
            .Set("physics", name + "_phys")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "gunner")
            .Set("mountpoint2_weaponmountpointindexes", "1")
            .Set("weaponpoint1_name", "turret")
            .Set("weaponpoint1_yawbone", "yaw_a null")
            .Set("weaponpoint1_pitchbone", "pitch_a pitch_b")
            .Set("weaponpoint1_AttachBones", "attach_a attach_b")
            .Set("weaponpoint1_elevatebone", "elevate")
            .Set("steeringwheelbone", "wheel_bone")
            .Set("wheel1_model", "whl_fl")
            .Set("wheel1_bonename", "bone_fl")
            .Set("wheel2_model", "whl_rr")
            .Set("wheel2_bonename", "bone_rr")
            .Set("wheel3_model", "whl_spare")
            .Set("wheel3_bonename", "bone_spare")
            .Set("wheel4_model", "whl_f_r")
            .Set("wheel4_hasphysics", "false");
    }

    // The manager as the program makes it, over the definitions.
    void Start()
    {
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        ASSERT_TRUE(manager->Initialize());
    }

    GameObject* Create(const char* className)
    {
        return manager->CreateGameObject(InternedName(className), ++m_guid, 0);
    }
    ClientVehicle* MakeVehicle(const char* className = "buggy")
    {
        GameObject* generic = Create(className);
        return generic != nullptr ? dynamic_cast<ClientVehicle*>(generic->mClientObject) : nullptr;
    }
    // Deleted as the game deletes it: taken out, then gone at the manager's next frame.
    void Remove(ClientVehicle& vehicle)
    {
        manager->RemoveObject(vehicle.GetGameObject(), true);
        manager->Update(0.1f);
    }

    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }
    bool Saw(const std::string& line) const { return Count(line) > 0; }

    FakeTimerClock clock;
    FakeClientObjectHost host;
    FakeClientAvatarHost avatarHost;
    EventScheduler scheduler{0};
    FakeEngine3d& engine = host.engine;
    FakePhysicsFactory& physics = host.physics;
    std::vector<std::string>& journal = host.journal;
    DefinitionsFixture definitions;
    DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;

private:
    uint16_t m_guid = 0;
};

} // namespace testkit
