// The game controller's player actions and the server's implant actions over recording parts and a world
// client that keeps what is sent: quick slots, implant slots beyond the avatar's, and implant switches.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "messages/AttributeMessages.h"
#include "messages/ItemUseMessages.h"

namespace gametest {
namespace {

constexpr int kUseItemType = 16;

// The player (1) carries a rifle (2) and a medical kit (3).
class GameActionsTest : public GameControllerTest {
protected:
    GameActionsTest()
    {
        definitions.Define("kit").Set("type", "medkit");
        MakeGame();
        comm.Init(false);
        parts.comm = &comm;
        avatar = static_cast<Avatar*>(Objects().Create("soldier", 1));
        game->SetPlayerObject(1);
        rifle = Objects().Create("rifle", 2);
        kit = Objects().Create("kit", 3);
        avatar->mChildren = {rifle, kit};
        avatar->mMaxHealth = 100.0f;
        avatar->mHealth = 100.0f;
    }
    ~GameActionsTest() override { parts.comm = nullptr; }
    // The guids of the items the use requests sent so far name.
    std::vector<uint16_t> UsedItems()
    {
        std::vector<uint16_t> items;
        for (const std::vector<uint8_t>& bytes : comm.messages) {
            UseItemMessage use;
            if (use.UnpackFrom(bytes.data(), static_cast<int>(bytes.size())))
                items.push_back(use.GetUsedItemGuid());
        }
        return items;
    }
    void SetRecord(int32_t index, int32_t kind, const char* name)
    {
        Avatar::Shortcut record;
        record.kind = kind;
        record.text1 = name;
        if (index < 0)
            avatar->SetSpecialShortcut(record);
        else
            avatar->SetShortcut(record, index);
    }

    WatchedComm comm;
    Avatar* avatar = nullptr;
    GameObject* rifle = nullptr;
    GameObject* kit = nullptr;
};

TEST_F(GameActionsTest, QuickSlotsBeyondTheEighthUseTheNinthRecord)
{
    SetRecord(0, 0, "kit");
    SetRecord(-1, 0, "rifle");
    for (int32_t slot : {8, 12, -1})
        game->UseQuickSlot(slot);
    EXPECT_EQ(UsedItems(), (std::vector<uint16_t>{2, 2, 2}));
}

TEST_F(GameActionsTest, AMedicalKitIsUsedOnlyBelowFullHealth)
{
    SetRecord(4, 0, "kit");
    game->UseQuickSlot(4);
    EXPECT_TRUE(UsedItems().empty());
    avatar->mHealth = 60.0f;
    game->UseQuickSlot(4);
    EXPECT_EQ(UsedItems(), std::vector<uint16_t>{3});
    SetRecord(5, 0, "grenade"); // not carried
    SetRecord(6, -1, "");
    game->UseQuickSlot(5);
    game->UseQuickSlot(6);
    EXPECT_EQ(comm.types, std::vector<int>{kUseItemType});
}

TEST_F(GameActionsTest, AUseOfAPlainObjectOrALivingAvatarIsPostedToTheUser)
{
    definitions.Define("swap_box").Set("type", "trade_container");
    Objects().Create("crate", 9);
    Objects().Create("swap_box", 10);
    Objects().Create("soldier", 11);
    avatar->mFlags |= GameObject::kFlagEventsHeld; // the posted commands stay queued
    game->OnUseItem(1, 0, 9);
    game->OnUseItem(1, 0, 10); // a trade container: nothing
    game->OnUseItem(1, 0, 11); // a living avatar: nothing
    game->OnUseItem(9, 0, 1);  // the user must be an avatar
    game->OnUseItem(1, 0, 77); // unknown target
    ASSERT_EQ(avatar->mEventQueue.size(), 1u);
    EXPECT_EQ(avatar->mEventQueue[0].type, 2);
    EXPECT_EQ(avatar->mEventQueue[0].first, 9);
}

TEST_F(GameActionsTest, ImplantActionsOnSlotsBeyondTheAvatarsAreLoggedAndIgnored)
{
    ASSERT_TRUE(avatar->SetImplantSlotCount(3));
    const auto apply = [&](int32_t action, int32_t slot, int32_t data) {
        AvatarImplantActionMessage message(avatar, action, slot, data);
        game->OnReceive(message);
    };
    for (int32_t action : {0, 1, 2, 3}) {
        SCOPED_TRACE(action);
        log.Clear();
        apply(action, 5, 1);
        EXPECT_TRUE(log.Contains("on slot 5 of avatar 1, which has 3 slots"));
    }
    // The avatar-wide actions take no slot.
    apply(4, 7, 1);
    EXPECT_EQ(avatar->GetImplantSlotCount(), 1u);
    apply(4, 0, 9);
    EXPECT_EQ(avatar->GetImplantSlotCount(), 1u);
    EXPECT_TRUE(log.Contains("can't have 9 implant slots"));
    // From the wire as well: a slot the one-slot avatar does not have.
    log.Clear();
    Deliver<AvatarImplantActionMessage>(avatar, 2, 1, 1);
    EXPECT_TRUE(log.Contains("on slot 1 of avatar 1, which has 1 slots"));
    apply(5, 0, 1);
    EXPECT_NE(avatar->mAvatarFlags & Avatar::kAvatarImplantProbation, 0u);

    // The player's own switches check the slot as well, and send nothing.
    EXPECT_FALSE(game->ActivateImplant(5));
    EXPECT_FALSE(game->DeactivateImplant(-1));
    EXPECT_TRUE(comm.types.empty());
}

} // namespace
} // namespace gametest
