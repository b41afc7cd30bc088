// "/recall" typed in the chat of the headless program with "-off": an offline install holds no sanctuary
// map, so the soldier stays where he stands on the lesson's map, the chat says why, and the program runs on.
#include "game_objects/model/GameObject.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "vlclient/game/VorlaneGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Frames the program runs on after the refusal, in which a map load would have begun.
constexpr int kFramesAfter = 60;

std::string Narrow(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

class RecallOfflineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    }

    std::string ChatStatus() const
    {
        const auto* status = static_cast<const UIText*>(client.Widget("hud.Chat.OutputStatus"));
        return status != nullptr ? Narrow(status->GetLocalText()) : "";
    }

    // The soldier who entered, where he entered, on the map he entered, with no load under way.
    bool StandsWhereHeWas() const
    {
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* soldier = game != nullptr ? game->GetPlayerObject() : nullptr;
        return soldier != nullptr && soldier->GetGuid() == guid && !game->IsMapLoadPending() &&
               game->IsMapLoaded() && game->GetCurrentMapName() == map &&
               std::hypot(soldier->mPosition.x - at.x, soldier->mPosition.y - at.y) < 0.5f;
    }

    bool Frame()
    {
        if (!entry.Step(client.clock.ticks))
            return false;
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* soldier = game != nullptr ? game->GetPlayerObject() : nullptr;
        if (trace.Next() == 1) {
            if (trace.Check(soldier != nullptr && game->IsMapLoaded() && client.ActivePage() == "hud")) {
                guid = soldier->GetGuid();
                at = soldier->mPosition;
                map = game->GetCurrentMapName();
            }
            return false;
        }
        if (trace.Next() == 2) {
            testkit::HeadlessClient::MoveOnto("hud.Chat");
            if (trace.Check(testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "/recall")))
                testkit::HeadlessClient::PressKey(UIMessage::Enter);
            return false;
        }
        if (trace.Next() == 3) {
            const bool refused = ChatStatus().find("Your sanctuary is not on this machine") != std::string::npos;
            if (trace.Check(refused && StandsWhereHeWas()))
                refusedAt = client.frames;
            return false;
        }
        if (trace.Next() == 4 && client.frames >= refusedAt + kFramesAfter)
            trace.Check(StandsWhereHeWas());
        return trace.IsDone();
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{{
        "the soldier stands in the offline lesson's world",
        "\"/recall\" is typed in the chat",
        "the chat says the sanctuary is not on this machine, and he stands where he was",
        "a second later he still stands there, on the lesson's map, with no load begun",
    }};
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
    uint16_t guid = 0;
    Vector3d at;
    std::string map;
    int refusedAt = 0;
};

TEST_F(RecallOfflineTest, TheRecallIsRefusedWithALineAndTheSoldierStaysOnTheMap)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, 1500, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
