// The client avatar as the client object manager makes it: the class of every generic avatar, initialized
// and stepped by the manager, and deleted with its generic object.
#include "game_objects/model/Avatar.h"
#include "vlclient/objects/ClientAvatar.h"

#include "support/FakeClientAvatarHost.h"
#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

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

} // namespace
