// The client avatar as the client object manager makes it: the class of every generic avatar, initialized
// and stepped by the manager, and deleted with its generic object; its body's physics through death and
// revive.
#include "game_objects/model/Avatar.h"
#include "messages/ObjectStateMessages.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/LocalPlayerBehavior.h"
#include "vlclient/objects/NetworkPlayerBehavior.h"

#include "support/FakeClientAvatarHost.h"
#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ClientAvatarManagerTest : public testing::Test, public testkit::ManagerFixture {
protected:
    // The manager as the program makes it, with no maker of the test's own.
    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("crate").Set("type", "generic");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        ASSERT_TRUE(manager->Initialize());
    }

    testkit::FakeClientAvatarHost avatarHost;
};

TEST_F(ClientAvatarManagerTest, EveryGenericAvatarGetsAClientAvatarAndOnlyAvatarsDo)
{
    GameObject* soldier = manager->CreateGameObject(InternedName("soldier"), 7, 0);
    GameObject* crate = manager->CreateGameObject(InternedName("crate"), 8, 0);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(crate, nullptr);
    auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(dynamic_cast<ClientAvatar*>(crate->mClientObject), nullptr);
    EXPECT_EQ(avatar->GetAvatar(), soldier);
    // Initialized by the manager: the body turned a quarter, the meshes asked of the engine.
    EXPECT_EQ(avatar->GetYawOffset(), 4096);
    EXPECT_TRUE(engine.Saw("CreateMeshSequence soldier"));
    // The manager's frame reaches the avatar's update: a pending pose is applied.
    avatar->SetPendingPosition({5.0f, 6.0f, 7.0f});
    manager->Update(0.1f);
    EXPECT_EQ(soldier->mPosition.x, 5.0f);
    EXPECT_FALSE(avatar->HasControlFlag(AvatarFlags::kControlApplyPendingPosition));
    manager->RemoveObject(soldier, true);
    manager->Update(0.1f);
    EXPECT_EQ(manager->GetObject(7), nullptr);
}

TEST_F(ClientAvatarManagerTest, OtherAvatarsFollowTheServerAndThePlayersFollowsTheInput)
{
    Timer::Instance()->SetMilliseconds(5000);
    Timer::Instance()->SetFrameSeconds(0.1f); // the update set steps by the timer's frame
    GameObject* soldier = manager->CreateGameObject(InternedName("soldier"), 7, 0);
    auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(dynamic_cast<NetworkPlayerBehavior*>(avatar->GetBehavior()), nullptr);

    // A state as the world client hands it over: packed, then read back from its bytes.
    PlayerStateMessage::State state;
    state.guid = 7;
    state.position = {2.0f, 0.0f, 0.0f};
    state.crouched = true;
    PlayerStateMessage sent(state);
    sent.Pack();
    PlayerStateMessage received;
    ASSERT_TRUE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
    avatar->ReceiveNetworkState(received);
    EXPECT_TRUE(static_cast<Avatar*>(soldier)->IsCrouching());
    manager->Update(0.1f);
    Vector3d velocity;
    avatar->GetVelocity(velocity);
    EXPECT_GT(velocity.x, 0.0f) << "steered towards the state";

    // The game controller hands the player's input to its avatar: the server only corrects it from then on.
    avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
    avatar->SetControlled(true);
    ASSERT_NE(dynamic_cast<LocalPlayerBehavior*>(avatar->GetBehavior()), nullptr);
    avatar->ReceiveNetworkState(received); // a correction
    EXPECT_FLOAT_EQ(soldier->mPosition.x, 2.0f);
    manager->Update(0.1f);
    EXPECT_FLOAT_EQ(avatar->GetForceSource().GetStrength(), 0.0f) << "no key, no speed";
}

TEST_F(ClientAvatarManagerTest, ADeathGivesBackTheBodysPhysicsAndAReviveMakesItAnewWhereTheSoldierStands)
{
    GameObject* soldier = manager->CreateGameObject(InternedName("soldier"), 7, 0);
    auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->GetPhysics(), nullptr);

    soldier->SetHealth(0.0f);
    EXPECT_EQ(avatar->GetPhysics(), nullptr);
    soldier->mPosition = {3.0f, 4.0f, 5.0f};
    journal.clear();
    soldier->SetHealth(100.0f);
    auto* physics = static_cast<testkit::FakePhysics*>(avatar->GetPhysics());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->position.x, 3.0f);
    EXPECT_EQ(physics->position.z, 5.0f);
    const auto saw = [this](const char* line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
    EXPECT_TRUE(saw("physics Activate"));
    EXPECT_TRUE(saw("physics EnableBodies"));

    // Healed while alive, the body stays the one it has.
    soldier->SetHealth(50.0f);
    soldier->SetHealth(80.0f);
    EXPECT_EQ(avatar->GetPhysics(), physics);
}

} // namespace
