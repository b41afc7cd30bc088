// The player's experience hints in the running program: the world server's squad reply that takes the player
// into a squad queues the "xpe_join_squad" hint, the soldier's next frames show it in the help popup and the
// world server hears of the earned event once.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/EnvironmentMessages.h"
#include "messages/MessageTypes.h"
#include "messages/SquadMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Sends the client a squad reply from the loopback world server and follows its effect both ways:
// on the screen, through the help popup and the chat text, and on the wire, through the packets
// the server got back. HintDefinitions gives the soldier the hint's texts before the world is set
// up. The lambda moves through numbered steps while the program runs and keeps what it saw in
// locals, which the assertions read once the run is over.
const std::string kToken = "e2e-token-hints-0123456789abcdef";
constexpr uint16_t kSoldierGuid = 310;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

testkit::AdbWriter HintDefinitions()
{
    // Works on the usual soldier definitions and adds the hint's three properties to them. The
    // description is the very text the test later looks for in the chat window, so the two must
    // change together.
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Line("add_property soldier xpe_join_squad_message @HintJoinSquad")
        .Line("add_property soldier xpe_join_squad_description Squadmates_share_waypoints")
        .Line("add_property soldier xpe_join_squad_decay 60000");
    return adb;
}

class HintsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        SetUpEntry(entry, kToken, HintDefinitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}}});
    }

    static HUD* Hud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    // The first-time events the world server received, each as "avatar object name".
    std::vector<std::string> EventsReceived() const
    {
        std::vector<std::string> events;
        // Reads the whole list of received packets anew at each call, so an event sent twice
        // appears twice. The empty check comes before packet[0], and a packet that does not unpack
        // or names no event is passed over.
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            AvatarFirstTimeEventMessage message;
            if (packet.empty() || packet[0] != PPT_AVATARFIRSTTIMEEVENTMESSAGE ||
                !message.UnpackFrom(packet.data(), packet.size()) || message.GetEvents().empty())
                continue;
            // Only the first event of a message is listed, so further ones in the same message
            // would not show here.
            events.push_back(std::to_string(message.GetAvatarGuid()) + " " +
                             std::to_string(message.GetSubject()) + " " + message.GetEvents().front().Text());
        }
        return events;
    }
    // The text of the chat window's status area, where its local lines go, narrowed.
    static std::string ChatArea()
    {
        // Gives an empty text while the UI or the area is missing. Units of 0x80 and above become
        // '?', which leaves ASCII text searchable.
        VorlaneUI* ui = VorlaneUI::Get();
        auto* area = ui != nullptr ? static_cast<UIText*>(ui->FindObject("hud.Chat.OutputStatus", UITypeText))
                                   : nullptr;
        std::string out;
        if (area != nullptr)
            for (char16_t unit : area->GetLocalText())
                out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        return out;
    }
    Entry entry;
};

TEST_F(HintsInWorldTest, TheSquadReplyTakingThePlayerInShowsTheJoinSquadHintAndReportsItOnce)
{
    // The soldier is both the avatar and the subject: "310 310 xpe_join_squad".
    const std::string expected =
        std::to_string(kSoldierGuid) + " " + std::to_string(kSoldierGuid) + " xpe_join_squad";
    bool replySent = false;
    int framesAfter = 0;
    bool popupShown = false;
    bool messageLineClear = false;
    std::string chat;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's squad reply accepts the player",
         "the hint shows in the help popup",
         "the world server hears of the earned event, and a few frames later still once"},
        [&](testkit::StepTrace& steps) {
            // The three steps named above are numbers 4 to 6 here, after those RunInWorld goes
            // through first. If sending fails, replySent stays false and the reply is tried again
            // in a later frame.
            if (steps.Next() == 4 && !replySent) {
                VlComm* comm = VorlaneUI::Get()->GetVlComm();
                // The reply has to name the character that entered the world, so its id is asked
                // for during the run.
                const uint32_t me = comm != nullptr ? comm->GetEnteredCharacterId() : 0;
                SquadMembershipResponseMessage reply(SquadMembershipResponseMessage::kAccept, 0, 0, me, 0,
                                                     u"Ann");
                replySent = client.world.SendRecords({&reply});
                steps.Check(replySent);
                return;
            }
            HUD* hud = Hud();
            HUDExclamation* popup = hud != nullptr ? hud->GetExclamation() : nullptr;
            // Latched at the first frame that shows the popup, so the step below still passes if
            // it has closed by then, and the layout is measured once.
            if (popup != nullptr && popup->IsVisible() && !popupShown) {
                popupShown = true;
                // The popup leaves the message line above it clear, where use prompts show meanwhile.
                const auto* line = dynamic_cast<UIWidget*>(hud->GetPage()->GetChild("Info"));
                const UIRect at = popup->GetPage()->GetWorldRect();
                // Screen y grows downwards: a line ending at 100 is clear of a popup starting at
                // 100, but one ending at 101 is not.
                messageLineClear = line != nullptr && line->GetWorldRect().bottom <= at.top;
            }
            // Overwritten as frames pass, so the last text read is still there for the check after
            // the run.
            chat = ChatArea();
            if (steps.Next() == 5) {
                steps.Check(popupShown);
                return;
            }
            // The counter moves only once an event has arrived, and the step passes on the
            // eleventh such frame. The wait gives a second report time to come in.
            if (steps.Next() == 6 && !EventsReceived().empty() && ++framesAfter > 10)
                steps.Check(true);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // Comparing the whole list makes a repeated event fail as surely as a missing or different
    // one.
    EXPECT_EQ(EventsReceived(), std::vector<std::string>{expected});
    EXPECT_TRUE(messageLineClear);
    // The hint's description is a line of the chat window.
    EXPECT_NE(chat.find("Squadmates_share_waypoints"), std::string::npos) << chat;
}

} // namespace
