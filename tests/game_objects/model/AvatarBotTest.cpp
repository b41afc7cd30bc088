// The bot avatar made by the object manager: its type, the armour and weapon it draws from its class's raw
// keys with the seeded process-wide generator, its trigger, and the bot state that steps it.
#include "game_objects/model/AvatarBot.h"

#include "game_objects/model/GOS_HasBotAI.h"
#include "game_objects/model/Weapon.h"
#include "platform/sys/Rand.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class AvatarBotTest : public testkit::AvatarTestBase {
protected:
    AvatarBotTest()
    {
        definitions.Define("bot_test")
            .Set("type", "avatar_bot")
            .Set("bot_weapon", "gun_a")
            .Set("bot_weapon3", "gun_b")
            .Set("bot_armor7", "heavy suit");
        definitions.Define("bare_bot").Set("type", "avatar_bot");
        definitions.Define("gun_a").Set("type", "weapon").Set("firemode0_refiretime", "100");
        RebuildManager();
    }
    ~AvatarBotTest() override { platform::SRand(1); }

    AvatarBot* MakeBot(const char* className = "bot_test", uint16_t guid = 20)
    {
        GameObject* object = manager->Create(className, guid);
        journal.Clear();
        return object != nullptr && object->IsKindOf(kGameObjectTypeAvatarBot)
                   ? static_cast<AvatarBot*>(object)
                   : nullptr;
    }
};

TEST_F(AvatarBotTest, ABotIsAnAvatarOfItsOwnType)
{
    AvatarBot* bot = MakeBot();
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->mTypeCode, kGameObjectTypeAvatarBot);
    EXPECT_TRUE(bot->IsKindOf(kGameObjectTypeAvatar));
    EXPECT_TRUE(bot->IsKindOf(kGameObjectTypeGeneric));
    EXPECT_FALSE(MakeAvatar("avatar", 21)->IsKindOf(kGameObjectTypeAvatarBot));
    EXPECT_FALSE(bot->mBotMode);
    EXPECT_EQ(bot->mBotOrientation.w, 0.0f);
    bot->SetBotValue(6);
    EXPECT_EQ(bot->GetBotValue(), 6);
}

TEST_F(AvatarBotTest, WeaponsAndArmoursAreDrawnFromTheSeededGenerator)
{
    AvatarBot* bot = MakeBot();
    // The candidates in key order: bot_weapon, then bot_weapon3; the draw is the next number modulo 2.
    const InternedName candidates[] = {InternedName("gun_a"), InternedName("gun_b")};
    platform::SRand(12345);
    uint32_t state = 12345;
    Strings drawn;
    Strings expected;
    for (int i = 0; i < 8; ++i) {
        drawn.push_back(bot->PickBotWeapon().Text());
        expected.push_back(candidates[platform::NextRand(state) % 2].Text());
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), "gun_a"), 0);
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), "gun_b"), 0);

    // A value of two words is one candidate, blank included; no keys at all give "null".
    EXPECT_EQ(bot->PickBotArmor(), InternedName("heavy suit"));
    AvatarBot* bare = MakeBot("bare_bot", 21);
    EXPECT_EQ(bare->PickBotWeapon(), InternedName("null"));
    EXPECT_EQ(bare->PickBotArmor(), InternedName("null"));
}

TEST_F(AvatarBotTest, TheTriggerFiresAHeldWeaponOnly)
{
    AvatarBot* bot = MakeBot();
    bot->SetTriggerPulled(true); // nothing held
    GameObject* medkit = manager->Create("medkit", 30);
    bot->AddChild(medkit, 1);
    bot->SetHeldObject(medkit);
    bot->SetTriggerPulled(true); // no weapon
    auto* gun = static_cast<Weapon*>(manager->Create("gun_a", 31));
    bot->AddChild(gun, 0);
    bot->SetHeldObject(gun);
    bot->SetTriggerPulled(true);
    EXPECT_NE(gun->mWeaponState & Weapon::kStateFiring, 0u);
    bot->SetTriggerPulled(false);
    EXPECT_EQ(gun->mWeaponState & Weapon::kStateFiring, 0u);
}

TEST_F(AvatarBotTest, TheBotStateStepsTheBotAndEndsWithIt)
{
    AvatarBot* bot = MakeBot();
    bot->AddBotAIState();
    ASSERT_TRUE(bot->mStates.IsPresent(kStateBotAI));
    EXPECT_STREQ(bot->mStates.GetState(kStateBotAI)->GetName(), "GameObjectState::GOS_HasBotAI");
    bot->mBotMode = true;
    bot->mBotMotion = {1, 2, 3};
    journal.Clear();

    EXPECT_TRUE(bot->mStates.Update(0.1f));
    EXPECT_FALSE(bot->mBotMode);
    EXPECT_EQ(bot->mBotOrientation.w, 1.0f);
    EXPECT_EQ(bot->mBotOrientation.x, 0.0f);
    EXPECT_EQ(bot->mBotMotion, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(Lines(), (Strings{"28 #20 state=15 value=0", "28 #20 state=15 value=1"}));

    // A plain object with the state only reports; a destroyed bot loses it.
    GameObject* thing = manager->Create("thing", 40);
    thing->AddBotAIState();
    EXPECT_TRUE(thing->mStates.Update(0.1f));
    bot->SetHealth(0.0f);
    bot->mStates.Update(0.1f);
    EXPECT_FALSE(bot->mStates.IsPresent(kStateBotAI));
}

} // namespace
