// "$freeze" and "$thaw" on a client avatar: the freeze and the blocked movement input, kept up every frame
// until "$thaw", undone by the teardown; the vehicle the player sits in is locked, stopped and kept at full
// health.
#include "MissionScriptFixture.h"

#include "../objects/support/ClientAvatarFixture.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes the cursor calls of the freeze and its teardown.
class CursorHUD final : public testkit::StubHUD {
public:
    void ShowMouseCursor() override { calls.push_back("ShowMouseCursor"); }
    void RefreshMouseInput(bool release) override
    {
        calls.push_back("RefreshMouseInput " + std::to_string(release));
    }
    std::vector<std::string> calls;
};

// The client vehicle, counting the times its driving was stopped.
class DrivenVehicle final : public ClientVehicle {
public:
    explicit DrivenVehicle(Vehicle* vehicle) : ClientVehicle(vehicle, nullptr) {}
    void StopDriving() override
    {
        ++stops;
        ClientVehicle::StopDriving();
    }
    int stops = 0;
};

class FreezeActionsTest : public testkit::MissionScriptFixture, public testkit::ClientAvatarFixture {
protected:
    FreezeActionsTest() : avatar(Make())
    {
        scriptHost.player = avatar.GetGameObject();
        scriptHost.playerClient = &avatar;
        scriptHost.hud = &hud;
    }
    ~FreezeActionsTest() override
    {
        MissionScript::Destroy();
        if (vehicle != nullptr) {
            avatar.GetGameObject()->mParent = nullptr;
            vehicle->mClientObject = nullptr;
        }
    }

    bool Frozen() const { return avatar.HasControlFlag(AvatarFlags::kControlBusy); }

    // Seats the player in a vehicle whose client object counts its stops.
    void SeatInVehicle()
    {
        vehicle = static_cast<Vehicle*>(Create("buggy"));
        driven = std::make_unique<DrivenVehicle>(vehicle);
        vehicle->mClientObject = driven.get();
        avatar.GetGameObject()->mParent = vehicle;
    }

    testkit::FakeMissionScriptHost& scriptHost = MissionScriptFixture::host;
    testkit::OpenClientAvatar& avatar;
    CursorHUD hud;
    Vehicle* vehicle = nullptr;
    std::unique_ptr<DrivenVehicle> driven;
};

TEST_F(FreezeActionsTest, AFreezeWithoutTheFlagBlocksMovementEveryFrameUntilThaw)
{
    StartScript("$begin hold\n$freeze off\n$wait 100\n$thaw\n$wait 100\n");
    hud.calls.clear(); // what the start asked of the HUD
    engine->Update(0.0f);
    EXPECT_TRUE(avatar.IsMovementFrozen());
    EXPECT_FALSE(Frozen());
    EXPECT_EQ(engine->freezeMode, 2);
    EXPECT_TRUE(hud.calls.empty());

    // Whatever clears it meanwhile, the engine blocks the input again in the next frame.
    avatar.SetMovementFreeze(false);
    engine->Update(0.05f);
    EXPECT_TRUE(avatar.IsMovementFrozen());

    RunFrames(3, 0.05f); // the wait and its sync end; the thaw runs
    EXPECT_EQ(engine->freezeMode, 0);
    EXPECT_FALSE(avatar.IsMovementFrozen());
    engine->Update(0.01f);
    EXPECT_FALSE(avatar.IsMovementFrozen());
}

TEST_F(FreezeActionsTest, TheTeardownThawsAndTheNextScriptStartsUnfrozen)
{
    StartScript("$begin frozen\n$freeze\n$wait 1000\n");
    hud.calls.clear(); // what the start asked of the HUD
    engine->Update(0.0f);
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(engine->freezeMode, 1);
    EXPECT_EQ(hud.calls, std::vector<std::string>{"ShowMouseCursor"});

    hud.calls.clear();
    engine->Reset();
    EXPECT_FALSE(Frozen());
    EXPECT_EQ(hud.calls, std::vector<std::string>{"RefreshMouseInput 0"});
    EXPECT_EQ(engine->freezeMode, 0);

    StartScript("$begin next\n$wait 1000\n");
    RunFrames(3, 0.01f);
    EXPECT_FALSE(Frozen()) << "no freeze before the script's own";
}

TEST_F(FreezeActionsTest, TheVehicleOfTheFrozenPlayerIsLockedStoppedAndKeptWhole)
{
    SeatInVehicle();
    vehicle->SetMaxHealth(500.0f);
    vehicle->SetHealth(120.0f);
    StartScript("$begin ride\n$wait 0\n$freeze\n$wait 100\n$thaw\n$wait 1000\n");

    engine->Update(0.0f);
    EXPECT_FLOAT_EQ(vehicle->mHealth, 500.0f) << "every frame while the script runs";
    EXPECT_EQ(driven->stops, 0);
    engine->Update(0.0f); // the sync
    engine->Update(0.0f); // the freeze
    EXPECT_EQ(vehicle->mVehicleFlags & 1u, 1u);
    EXPECT_EQ(driven->stops, 1);
    engine->Update(0.05f); // kept up: stopped again
    EXPECT_EQ(driven->stops, 2);

    RunFrames(4, 0.05f); // to the thaw
    EXPECT_EQ(vehicle->mVehicleFlags & 1u, 0u);
    EXPECT_FALSE(Frozen());
    const int stops = driven->stops;
    engine->Update(0.05f);
    EXPECT_EQ(driven->stops, stops) << "a thaw does not stop the driving";
}

TEST_F(FreezeActionsTest, WithoutAPlayerTheModeIsStillSet)
{
    scriptHost.player = nullptr;
    scriptHost.playerClient = nullptr;
    StartScript("$begin nobody\n$freeze off\n$wait 100\n");
    engine->Update(0.0f);
    EXPECT_EQ(engine->freezeMode, 2);
    EXPECT_FALSE(avatar.IsMovementFrozen());
}

} // namespace
