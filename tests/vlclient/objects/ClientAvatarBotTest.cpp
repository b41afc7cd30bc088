// Bot soldiers: the random dress of an offline bot from its class (armour, weapon and holster), nothing
// online, and the detection of any avatar, as the object manager makes them from their classes.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/game_object_events.h"
#include "messages/ActionMessages.h"
#include "vlclient/objects/ClientAvatarBot.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// These tests define bot classes, let the object manager create the objects, and inspect the
// Avatar behind each bot. Arrive() is the common path: it creates the object, gives it an empire
// and sends the state-received event, which is when the offline dress is expected to appear. The
// host's connected flag has to be set before Arrive(), since it decides whether the bot dresses
// itself or is left alone. Bot classes are likewise defined before Start(). The detection and
// emote tests then call the bot's handlers directly and read the result from the avatar or the
// bot.
class ClientAvatarBotTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarBotTest()
    {
        definitions.Define("rifle").Set("type", "weapon");
        // The crate is deliberately not a weapon, so a bot class can name it as its weapon and
        // have it turned down.
        definitions.Define("crate").Set("type", "generic");
        definitions.Define("trmdef").Set("type", "avatar");
        // Light armour of both sexes with only the right back holster.
        for (int32_t sex : {1, 2}) {
            // BuildArmorClassName fills in the name and reports whether there is one; a
            // combination without a class name defines nothing.
            std::string name;
            if (Avatar::BuildArmorClassName(0, Avatar::kArmorLite, sex, 0, name))
                definitions.Define(name)
                    .Set("armortype", "lite_armor")
                    .Set("hasrighthipholster", "false")
                    .Set("haslefthipholster", "false")
                    .Set("hasrightbackholster", "true")
                    .Set("hasleftbackholster", "false");
        }
    }
    void DefineBot(const char* className, const char* armor, const char* weapon)
    {
        auto& bot = definitions.Define(className).Set("type", "avatar_bot");
        // A null argument leaves the property out of the class altogether, which is a different
        // case from a word the bot does not know.
        if (armor != nullptr)
            bot.Set("bot_armor", armor);
        if (weapon != nullptr)
            bot.Set("bot_weapon", weapon);
    }
    // The bot as the manager makes it, of the first empire, its state arriving.
    ClientAvatarBot* Arrive(const char* className)
    {
        GameObject* generic = Create(className);
        // A failed creation and an object of another client class both end as nullptr here, so
        // callers can assert on the result.
        auto* bot = dynamic_cast<ClientAvatarBot*>(generic != nullptr ? generic->mClientObject : nullptr);
        if (bot == nullptr)
            return nullptr;
        // The empire must be in place before the event, because armour class names depend on it
        // and the fixture defines light armour for empire 0 only.
        generic->mEmpire = 0;
        bot->NotifyObjectChanged(GameObjectEvent(generic, kEventStateReceivedChanged));
        return bot;
    }
    size_t Objects(GameObjectTypeId type) const { return manager->GetObjectListOfType(type).size(); }
};

TEST_F(ClientAvatarBotTest, AnOfflineBotDressesByItsClass)
{
    DefineBot("bot_heavy", "heavy", "rifle");
    DefineBot("bot_plain", nullptr, nullptr);
    DefineBot("bot_typo", "hevy", nullptr);
    DefineBot("bot_light", "light", "rifle");
    DefineBot("bot_crate", "medium", "crate");
    Start();
    host.connected = false;

    // The subtype is random, so several bots are drawn to make a value outside 1 to 3 more likely
    // to show.
    for (int i = 0; i < 6; ++i) {
        ClientAvatarBot* heavy = Arrive("bot_heavy");
        ASSERT_NE(heavy, nullptr);
        EXPECT_EQ(heavy->GetAvatar()->GetArmorType(), Avatar::kArmorHeavy);
        EXPECT_GE(heavy->GetAvatar()->GetArmorSubtype(), 1);
        EXPECT_LE(heavy->GetAvatar()->GetArmorSubtype(), 3);
        EXPECT_EQ(heavy->GetAvatar()->GetHeldObject(), nullptr) << "a heavy bot gets no weapon";
        EXPECT_TRUE(heavy->GetAvatar()->mStates.IsPresent(kStateBotAI));
    }
    // The heavy class does name a rifle, so a count of zero shows that none was even created for
    // the six bots.
    EXPECT_EQ(Objects(kGameObjectTypeWeapon), 0u);
    EXPECT_EQ(Arrive("bot_plain")->GetAvatar()->GetArmorType(), Avatar::kArmorStandardIssue);
    EXPECT_EQ(Arrive("bot_typo")->GetAvatar()->GetArmorType(), Avatar::kArmorStandardIssue);

    ClientAvatarBot* light = Arrive("bot_light");
    Avatar& soldier = *light->GetAvatar();
    EXPECT_EQ(soldier.GetArmorType(), Avatar::kArmorLite);
    ASSERT_NE(soldier.GetHeldObject(), nullptr);
    // The light classes have only the right back holster, which is slot 2, so the rifle must be
    // there as well as in hand.
    EXPECT_EQ(soldier.GetChildAt(2), soldier.GetHeldObject()) << "the first holster light armour has";

    // Updating before both counts means neither depends on when the manager drops a destroyed
    // object from its lists.
    manager->Update(0.0f);
    const size_t generics = Objects(kGameObjectTypeGeneric);
    Arrive("bot_crate");
    manager->Update(0.0f);
    EXPECT_EQ(Objects(kGameObjectTypeGeneric), generics) << "the crate was made and destroyed again";
}

TEST_F(ClientAvatarBotTest, OnlineABotKeepsWhatTheServerSends)
{
    // This is the same class as in the offline test, so the different outcome comes from the
    // connection alone.
    DefineBot("bot_heavy", "heavy", "rifle");
    Start();
    host.connected = true;
    ClientAvatarBot* bot = Arrive("bot_heavy");
    ASSERT_NE(bot, nullptr);
    EXPECT_NE(bot->GetAvatar()->GetArmorType(), Avatar::kArmorHeavy);
    EXPECT_FALSE(bot->GetAvatar()->mStates.IsPresent(kStateBotAI));
}

TEST_F(ClientAvatarBotTest, OfflineDetectionNeedsALiveObjectAndADestroyedAvatarOnlyStopsAiming)
{
    DefineBot("bot_plain", nullptr, nullptr);
    Start();
    host.connected = false;
    ClientAvatarBot* bot = Arrive("bot_plain");
    GameObject* target = Create("trmdef");
    bot->OnObjectDetected(999);
    EXPECT_FALSE(bot->GetAvatar()->IsAutoTargeting()) << "no such object";
    bot->OnObjectDetected(target->GetGuid());
    EXPECT_EQ(bot->GetAvatar()->GetAutoTargetGuid(), target->GetGuid());
    bot->ClearDetection();
    EXPECT_FALSE(bot->GetAvatar()->IsAutoTargeting());

    bot->OnObjectDetected(target->GetGuid());
    bot->GetAvatar()->SetHealth(0.0f);
    ASSERT_TRUE(bot->GetAvatar()->IsDestroyed());
    // The aim is set again directly, so that there is one to lose whatever the loss of health did
    // to the earlier one.
    bot->GetAvatar()->StartAutoTargeting(target->GetGuid());
    bot->GetAvatar()->StartInfoSearch();
    // The search state is recorded, not assumed, so the check holds whether or not a destroyed
    // avatar can begin a search.
    const bool searching = bot->GetAvatar()->IsInfoSearching();
    bot->OnObjectDetected(target->GetGuid());
    EXPECT_FALSE(bot->GetAvatar()->IsAutoTargeting());
    EXPECT_EQ(bot->GetAvatar()->IsInfoSearching(), searching) << "only the aim is lost";
}

TEST_F(ClientAvatarBotTest, OnlyActionAndModeZeroPlayAnEmote)
{
    DefineBot("bot_plain", nullptr, nullptr);
    Start();
    host.connected = true;
    ClientAvatarBot* bot = Arrive("bot_plain");
    ASSERT_NE(bot, nullptr);
    bot->GetAvatar()->SetHealth(100.0f);
    const uint16_t guid = bot->GetGuid();
    // The refused pairs must come first: the last emote is -1 only until one has played. Two pairs
    // break one condition each, the third breaks both.
    for (const auto& [action, mode] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{2, 3}}) {
        bot->OnTriggerBotAction(TriggerBotActionMessage(guid, action, mode, 0));
        EXPECT_EQ(bot->GetLastEmote(), -1) << "action " << action << " mode " << mode;
    }
    // Random, within the 23 emote types, whatever the index.
    for (int32_t index : {0, 5, 99, -1, 22, 7, 1, 40}) {
        bot->OnTriggerBotAction(TriggerBotActionMessage(guid, 0, 0, index));
        EXPECT_GE(bot->GetLastEmote(), 0);
        EXPECT_LE(bot->GetLastEmote(), 22);
    }
}

} // namespace
