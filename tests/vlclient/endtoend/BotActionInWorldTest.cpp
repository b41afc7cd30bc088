// A bot soldier in the running program: the world server makes one beside the player and tells it to act;
// an action other than the emote plays nothing, the emote action plays one of the soldier emotes.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/ActionMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientAvatarBot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-botaction-0123456789ab";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBotGuid = 301;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

// The same definitions go into the create records and into the world setup, so both know the bot's
// class under one name.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("sparring_bot")
        .Line("add_resource sparring_bot")
        .Line("add_property sparring_bot type avatar_bot");
    return adb;
}

std::vector<uint8_t> CreateRecords()
{
    // Runs on the bot's object while its create record is being made, so the bot arrives with
    // health 100.
    const auto healthy = [](GameObject& bot) {
        bot.SetHealth(100.0f);
        return true;
    };
    return endtoend::CreateRecords(Definitions(),
                                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
                                    {"sparring_bot", kBotGuid, {44.0f, 40.0f, 2.0f}, healthy}});
}

class BotActionInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = CreateRecords();
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }
    // Null covers three cases alike: no game yet, no object under the guid, or an object of
    // another class, since dynamic_cast of null is null.
    static ClientAvatarBot* Bot()
    {
        VorlaneGame* game = VorlaneGame::Get();
        return dynamic_cast<ClientAvatarBot*>(game != nullptr ? game->GetObjectByGuid(kBotGuid) : nullptr);
    }

    Entry entry;
};

// The lambda runs again and again, so progress is kept in the captured locals: each message is
// sent once, retried only while sending fails.
TEST_F(BotActionInWorldTest, TheServersEmoteActionMakesTheBotPlayAnEmote)
{
    bool otherSent = false;
    bool emoteSent = false;
    int framesAfterOther = 0;
    int32_t emote = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the bot is a bot soldier of the client", "another action plays nothing",
                "the emote action plays one of the emotes"},
        [&](testkit::StepTrace& steps) {
            ClientAvatarBot* bot = Bot();
            // On later steps the condition is false and the call falls through to the code below.
            if (steps.Check(steps.Next() == 4 && bot != nullptr))
                return;
            if (bot == nullptr)
                return;
            if (steps.Next() == 5) {
                if (!otherSent) {
                    // Differs from the emote message below only in its second argument, 1 instead
                    // of 0.
                    TriggerBotActionMessage other(kBotGuid, 1, 0, 4);
                    otherSent = client.world.SendRecords({&other});
                }
                // The count starts on the frame the send succeeds, so the step passes on the
                // eleventh such frame, about 500 ms later at 50 ms a frame. An emote played by
                // then keeps the step from passing.
                steps.Check(otherSent && ++framesAfterOther > 10 && bot->GetLastEmote() == -1);
                return;
            }
            if (!emoteSent) {
                TriggerBotActionMessage act(kBotGuid, 0, 0, 4);
                emoteSent = client.world.SendRecords({&act});
            }
            emote = bot->GetLastEmote();
            steps.Check(emote >= 0);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The last step already requires at least 0, so the accepted range is 0 to 22.
    EXPECT_LE(emote, 22);
}

} // namespace
