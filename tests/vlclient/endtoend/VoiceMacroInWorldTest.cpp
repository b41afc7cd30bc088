// The voice macro menu in the running program: its key opens it, the accelerators of the very quick messages
// and of "Thanks" send the macro to the loopback world server, and a squad member's macro shows as a line of
// the chat.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/ChatMessages.h"
#include "messages/MessageTypes.h"
#include "messages/SquadMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/ui/UIMessages.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/SquadManager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks the voice macro menu in both directions: what the player's keys send to the loopback
// world server, and what a macro from that server shows on his screen. The fixture enters the
// world with one soldier, and the test's callback then runs step by step over many frames, acting
// in one frame and checking in a later one. Flags captured by reference keep each action from
// being repeated. The squad has to be known to the client before the incoming macro is sent,
// because the expected chat line is marked as a squad line.
const std::string kToken = "e2e-token-voicemacro-0123456789a";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kSquadId = 9;
constexpr uint32_t kLeader = 77;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

// Gives the widget's text as ASCII, each other UTF-16 unit becoming '?', and an empty string while
// the UI or the widget is not there.
std::string ShownText(const char* path)
{
    VorlaneUI* ui = VorlaneUI::Get();
    auto* text = ui != nullptr ? static_cast<UIText*>(ui->FindObject(path, UITypeText)) : nullptr;
    std::string out;
    if (text != nullptr)
        for (char16_t unit : text->GetLocalText())
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

class VoiceMacroInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        // Empty records mean that the soldier could not be built, so the setup stops here and does
        // not enter a world without him.
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }
    // The voice macros the world server received.
    std::vector<std::string> MacrosReceived() const
    {
        std::vector<std::string> codes;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            ChatMessage message;
            // The first byte is the message type, tested before unpacking so that packets of other
            // kinds are skipped. Channel 51 is the one the macros use in this test, both outgoing
            // and incoming; ordinary chat on other channels is not counted.
            if (!packet.empty() && packet[0] == PPT_CHAT &&
                message.UnpackFrom(packet.data(), packet.size()) && message.GetChannel() == 51)
                codes.push_back(message.GetNarrowText());
        }
        return codes;
    }
    static bool MenuShown()
    {
        UIWidget* page = testkit::HeadlessClient::Widget("hud.VoiceMacro");
        return page != nullptr && page->IsVisible();
    }

    Entry entry;
};

TEST_F(VoiceMacroInWorldTest, TheKeyOpensTheMenuItsLettersSendAMacroAndASquadMatesMacroShows)
{
    bool keyDown = false;
    bool typed = false;
    bool squadSent = false;
    bool macroSent = false;
    std::string chatArea;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the voice macro key opens the menu", "\"v\" and \"t\" send the macro NAN to the world server",
         "the world server's squad is the client's", "Ann's macro NAN shows in the chat area"},
        [&](testkit::StepTrace& steps) {
            VorlaneGame* game = VorlaneGame::Get();
            if (game == nullptr || VorlaneUI::Get() == nullptr || VorlaneUI::Get()->GetHud() == nullptr)
                return;
            if (steps.Next() == 4) {
                // The key goes down in one frame and up in a later one, so the client runs a frame
                // with it held. The flag takes HoldKey's result, and a press that was not accepted
                // is tried again.
                if (!keyDown) {
                    keyDown = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_B, true);
                    return;
                }
                testkit::HeadlessClient::HoldKey(SDL_SCANCODE_B, false);
                steps.Check(MenuShown());
                return;
            }
            if (steps.Next() == 5) {
                if (!typed) {
                    // The letters go to the UI manager as character messages and not through the
                    // keyboard device, so this step tests the menu's accelerators alone.
                    for (uint16_t key : {uint16_t{'v'}, uint16_t{'t'}})
                        UIManager::Instance().ProcessMessage(testkit::Message(UIMessageCharacter, 0, 0, key));
                    typed = true;
                    return;
                }
                // Exactly one macro must have arrived, and sending it must have closed the menu. A
                // letter that sent something of its own would make the list differ.
                steps.Check(MacrosReceived() == std::vector<std::string>{"NAN"} && !MenuShown());
                return;
            }
            SquadManager* squads = game->GetSquadManager();
            if (squads == nullptr)
                return;
            if (!squadSent) {
                // The member event introduces Ann as member 77 of squad 9, and the state message
                // for the same squad follows it in one send.
                SquadMemberEventMessage leader(SquadMemberEventMessage::kAdd, kSquadId, kLeader, u"Ann", 0, 0,
                                               7, 0);
                SquadStateMessage state(kSquadId);
                squadSent = client.world.SendRecords({&leader, &state});
                return;
            }
            if (steps.Next() == 6) {
                // Ann is looked up by name because the macro below carries no other mark of its
                // sender than her name.
                steps.Check(squads->GetSquad() != nullptr && squads->FindMemberByName(u"Ann") != nullptr);
                return;
            }
            if (!macroSent) {
                ChatMessage macro;
                macro.SetChannel(51);
                macro.SetName(u"Ann");
                macro.SetNarrowText("NAN");
                macroSent = client.world.SendRecords({&macro});
                return;
            }
            chatArea = ShownText("hud.Chat.OutputChat");
            // The step looks for the line without its squad mark. If just the mark were wrong, the
            // run would still finish and the expectation at the end would print the whole chat
            // text.
            steps.Check(chatArea.find("Ann: Thanks!") != std::string::npos);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // A squad mate's macro is a squad line.
    EXPECT_NE(chatArea.find("[Squad] Ann: Thanks!"), std::string::npos) << chatArea;
}

} // namespace
