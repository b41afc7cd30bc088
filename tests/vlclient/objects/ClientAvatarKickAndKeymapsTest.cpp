// The player's avatar's view kick returning to rest at its rate, and the key maps it asks the key-map manager
// to search by where it is, the betty map first while the game's betty byte is set.
#include "support/ClientAvatarFixture.h"

#include "game_objects/model/Avatar.h"
#include "vlclient/objects/AvatarFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testkit::OpenClientAvatar;

class ClientAvatarKickAndKeymapsTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    static std::vector<int32_t> Angles(Avatar& avatar)
    {
        const EulerAngles16 view = avatar.GetViewAngles();
        return {view.x, view.y, view.z};
    }
    static std::vector<int32_t> Keymaps(const ClientAvatar& avatar)
    {
        return {avatar.GetKeymapList().begin(), avatar.GetKeymapList().end()};
    }
};

TEST_F(ClientAvatarKickAndKeymapsTest, TheKickReturnsToRestByTheRateWithoutPassingIt)
{
    OpenClientAvatar& soldier = Make();
    Avatar& avatar = AvatarOf(soldier);
    avatar.SetViewAngles(100, -100, 10);
    // The sign of the rate is not its direction.
    soldier.StartViewKickRecovery(-1000);
    EXPECT_TRUE(soldier.HasStateFlag(AvatarFlags::kStateViewKickRecovering));

    soldier.UpdateViewKickRecovery(0.016f);
    EXPECT_EQ(Angles(avatar), (std::vector<int32_t>{84, -84, 0}));
    EXPECT_TRUE(soldier.HasStateFlag(AvatarFlags::kStateViewKickRecovering));
    for (int frame = 0; frame < 5; ++frame)
        soldier.UpdateViewKickRecovery(0.016f);
    EXPECT_EQ(Angles(avatar), (std::vector<int32_t>{4, -4, 0}));
    soldier.UpdateViewKickRecovery(0.016f);
    EXPECT_EQ(Angles(avatar), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_FALSE(soldier.HasStateFlag(AvatarFlags::kStateViewKickRecovering));

    // At rest the rate is spent: a new kick waits for a new start.
    avatar.SetViewAngles(50, 0, 0);
    soldier.UpdateViewKickRecovery(0.016f);
    EXPECT_EQ(Angles(avatar), (std::vector<int32_t>{50, 0, 0}));
    soldier.StartViewKickRecovery(1000);
    soldier.StartViewKickRecovery(0);
    EXPECT_FALSE(soldier.HasStateFlag(AvatarFlags::kStateViewKickRecovering));
}

TEST_F(ClientAvatarKickAndKeymapsTest, TheKeymapsFollowThePlaceAndTheBettyMapComesFirst)
{
    GameObject* flyer = Create("flyer");
    GameObject* buggy = Create("buggy");
    GameObject* crate = Create("pistol");
    struct Case {
        const char* name;
        bool mapView;
        bool dead;
        GameObject* parent;
        std::vector<int32_t> maps;
    };
    const Case cases[] = {
        {"on foot", false, false, nullptr, {3, 2, 0}},
        {"map view", true, false, buggy, {1, 0}},
        {"dead", false, true, buggy, {0}},
        {"flight vehicle", false, false, flyer, {6, 4, 2, 0}},
        {"ground vehicle", false, false, buggy, {5, 4, 2, 0}},
        {"inside something else", false, false, crate, {2, 0}},
    };
    for (const bool betty : {false, true}) {
        avatarHost.betty = betty;
        for (const Case& c : cases) {
            OpenClientAvatar& soldier = Make();
            soldier.SetClientFlags(ClientGameObject::kFlagPlayer, true);
            Avatar& avatar = AvatarOf(soldier);
            avatar.mParent = c.parent;
            if (c.dead)
                avatar.mFlags |= GameObject::kFlagDestroyed;
            soldier.UpdateKeymapList(c.mapView);
            std::vector<int32_t> expected = c.maps;
            if (betty)
                expected.insert(expected.begin(), 7);
            EXPECT_EQ(Keymaps(soldier), expected) << c.name << (betty ? " with betty" : "");
            avatar.mParent = nullptr;
        }
    }

    // Another player's soldier keeps no list.
    OpenClientAvatar& other = Make();
    other.UpdateKeymapList(false);
    EXPECT_TRUE(other.GetKeymapList().empty());
}

} // namespace
