// The chat window in the running program: the pointer on the window opens its input, a typed line reaches the
// loopback world server as open chat, a typed squad command as squad chat, and a squad line and another
// player's open line that the server sends show in the chat area of the open channel the window starts on.
// The language filter the program ships masks its words in the lines shown, and none of a list of common
// English words.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/ChatMessages.h"
#include "messages/MessageTypes.h"
#include "testkit/AdbWriter.h"
#include "testkit/SourceTree.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-chat-0123456789abcdefg";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

std::string NarrowShown(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

class ChatInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    static HUDChat* Chat()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetChat() : nullptr;
    }
    // The chat messages the world server received: type and text of each.
    std::vector<std::pair<int32_t, std::string>> ChatReceived() const
    {
        std::vector<std::pair<int32_t, std::string>> lines;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            ChatMessage message;
            if (packet.empty() || packet[0] != PPT_CHAT || !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            lines.emplace_back(message.GetChannel(), message.GetNarrowText());
        }
        return lines;
    }

    Entry entry;
};

TEST_F(ChatInWorldTest, ThePointerOpensTheInputATypedLineGoesOutAndASquadLineShows)
{
    std::string chatArea;
    bool squadSent = false;
    bool squadTyped = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the pointer on the chat window opens its input", "\"hello\" and Enter reach the world server",
         "\"/squad hi\" typed leaves as squad chat a frame later",
         "the world server's squad line from Ann and Rook's open line show in the chat area"},
        [&](testkit::StepTrace& steps) {
            HUDChat* chat = Chat();
            if (chat == nullptr)
                return;
            if (steps.Next() == 4) {
                testkit::HeadlessClient::MoveOnto("hud.Chat");
                steps.Check(chat->IsInTextEntry());
                return;
            }
            if (steps.Next() == 5) {
                if (ChatReceived().empty() &&
                    testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "hello"))
                    testkit::HeadlessClient::PressKey(UIMessage::Enter);
                for (const auto& [type, text] : ChatReceived())
                    steps.Check(type == 4 && text == "hello");
                return;
            }
            if (steps.Next() == 6) {
                // The command is queued when typed and leaves with the next frame.
                if (!squadTyped) {
                    chat->BeginInput(false);
                    squadTyped = testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "/squad hi");
                    if (squadTyped)
                        testkit::HeadlessClient::PressKey(UIMessage::Enter);
                    return;
                }
                for (const auto& [type, text] : ChatReceived())
                    steps.Check(type == 5 && text == "hi");
                return;
            }
            if (!squadSent) {
                ChatMessage squad;
                squad.SetChannel(5);
                squad.SetName(u"Ann");
                squad.SetNarrowText("regroup at the tower");
                ChatMessage open;
                open.SetChannel(4);
                open.SetName(u"Rook");
                open.SetNarrowText("anyone near the tower?");
                squadSent = client.world.SendRecords({&squad, &open});
            }
            auto* area =
                static_cast<UIText*>(VorlaneUI::Get()->FindObject("hud.Chat.OutputChat", UITypeText));
            if (area != nullptr)
                chatArea = NarrowShown(area->GetLocalText());
            steps.Check(chatArea.find("Rook: anyone near the tower?") != std::string::npos);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The squad's colour, its prefix, the sender and the text, on one line; open chat in white without a
    // prefix.
    EXPECT_EQ(chatArea, "\\#00FF00[Squad] Ann: regroup at the tower\n\\#FFFFFFRook: anyone near the tower?");
    // The input closed after Enter and kept the line in its history.
    EXPECT_FALSE(Chat() != nullptr && Chat()->IsInTextEntry());
}

// The words the shipped list masks wherever they stand, and a line of the words that hold a shorter swear
// word's letters and must not be masked.
const char* const kMasked[] = {"fuck", "motherfucker", "shit", "bitch", "asshole", "cunt", "piss", "whore"};
constexpr const char* kPlainLine = "hello, shell scrap class: assassinate the passenger at the dickens";

// The common English words of the fixture (lines starting with '#' are its notes).
std::vector<std::string> CommonWords()
{
    std::ifstream in(testkit::FixturesDir() + "/chat/common_english_words.txt");
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            words.push_back(line);
    return words;
}

TEST_F(ChatInWorldTest, TheShippedLanguageFilterMasksItsWordsAndNoCommonWord)
{
    const std::vector<std::string> common = CommonWords();
    ASSERT_GT(common.size(), 50000u);
    std::string chatArea;
    bool sent = false;
    std::vector<std::string> maskedCommon;
    std::vector<std::string> unmaskedListed;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the world server's lines show in the chat area", "the window's filter is run over the words"},
        [&](testkit::StepTrace& steps) {
            HUDChat* chat = Chat();
            if (chat == nullptr)
                return;
            if (steps.Next() == 4) {
                if (!sent) {
                    ChatMessage plain;
                    plain.SetChannel(4);
                    plain.SetName(u"Rook");
                    plain.SetNarrowText(kPlainLine);
                    ChatMessage rude;
                    rude.SetChannel(4);
                    rude.SetName(u"Ann");
                    rude.SetNarrowText("Fuck this");
                    sent = client.world.SendRecords({&plain, &rude});
                }
                auto* area =
                    static_cast<UIText*>(VorlaneUI::Get()->FindObject("hud.Chat.OutputChat", UITypeText));
                if (area != nullptr)
                    chatArea = NarrowShown(area->GetLocalText());
                steps.Check(chatArea.find("Ann: ") != std::string::npos);
                return;
            }
            // The filter as the program's own window loaded it, from the shipped file through the file
            // database.
            for (const std::string& word : common) {
                UIString text(word.begin(), word.end());
                chat->ApplyLanguageFilter(text);
                if (NarrowShown(text) != word)
                    maskedCommon.push_back(word);
            }
            for (const char* word : kMasked) {
                const std::string typed = std::string("so ") + word + "!";
                UIString text(typed.begin(), typed.end());
                chat->ApplyLanguageFilter(text);
                if (NarrowShown(text).find(word) != std::string::npos)
                    unmaskedListed.push_back(word);
            }
            steps.Check(true);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_NE(chatArea.find(std::string("Rook: ") + kPlainLine), std::string::npos) << chatArea;
    // Four masks where the word was, the rest of the line as sent.
    const size_t rude = chatArea.find("Ann: ");
    ASSERT_NE(rude, std::string::npos);
    EXPECT_EQ(chatArea.substr(rude + 9), " this") << chatArea;
    EXPECT_EQ(chatArea.substr(rude + 5, 4).find_first_not_of("!@#$%&*"), std::string::npos) << chatArea;
    EXPECT_TRUE(maskedCommon.empty()) << maskedCommon.size() << " common words masked, the first "
                                      << maskedCommon.front();
    EXPECT_TRUE(unmaskedListed.empty()) << unmaskedListed.front();
}

} // namespace
