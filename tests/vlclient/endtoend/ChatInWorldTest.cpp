// The chat window in the running program: the pointer on the window opens its input, a typed line reaches the
// loopback world server as open chat, a typed squad command as squad chat, and a squad line and another
// player's open line that the server sends show in the chat area of the open channel the window starts on.
// The language filter the program ships masks its words in the lines shown, and none of a list of common
// English words. A squad mate's line flashes his marker on the radar, alive or dead. A soldier the server has
// cloaked drops his cloak when he types "/recall", which reaches the server.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/AttributeMessages.h"
#include "messages/ChatMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/SquadMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/SourceTree.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/SquadManager.h"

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

// The player and his squad mate Ann standing beside him, in the world server's squad.
class SquadMateChatInWorldTest : public endtoend::WorldServerTest {
protected:
    static constexpr uint16_t kMateGuid = 301;
    static constexpr uint32_t kMateId = 77;
    static constexpr uint16_t kSquadId = 9;
    // A highlighted marker blinks from this colour; a squad mate's is the second.
    static constexpr UIColor kHighlighted{255, 255, 0, 255};
    static constexpr UIColor kSquadMate{255, 220, 0, 255};

    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            endtoend::SoldierDefinitions(),
            {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
             {"soldier", kMateGuid, {50.0f, 40.0f, 2.0f}, [](GameObject& mate) {
                  static_cast<Avatar&>(mate).SetName(u"Ann");
                  static_cast<Avatar&>(mate).SetLinkedValue(kMateId);
                  return true;
              }}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }
    // Ann's marker on the radar: the squad's first member has the second squad blip.
    static const UIWidget* MateMarker() { return testkit::HeadlessClient::Widget("hud.Radar.MapPage.SquadBlip1"); }

    Entry entry;
};

// Ann's squad line flashes her radar marker for four seconds while she lives, and again once she has fallen:
// her fallen soldier still lies on the radar, and it is his marker that flashes.
TEST_F(SquadMateChatInWorldTest, AMatesLineFlashesHisRadarMarkerAliveOrDead)
{
    bool squadSent = false;
    int frame = 0;
    int spokeAt = 0;
    // The frames, after each line, in which the marker showed the highlight.
    std::vector<int> flashesAlive;
    std::vector<int> flashesDead;
    const auto say = [this](const char* text) {
        ChatMessage line;
        line.SetChannel(5);
        line.SetName(u"Ann");
        line.SetNarrowText(text);
        return client.world.SendRecords({&line});
    };
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"Ann is in the squad and tracked", "her line flashes her marker while she lives, for four seconds",
         "the world server fells her", "her line flashes her fallen soldier's marker"},
        [&](testkit::StepTrace& steps) {
            VorlaneGame* game = VorlaneGame::Get();
            SquadManager* squads = game != nullptr ? game->GetSquadManager() : nullptr;
            GameObject* mate = GameObjectManager::Instance() != nullptr
                                   ? GameObjectManager::Instance()->GetObject(kMateGuid)
                                   : nullptr;
            const UIWidget* marker = MateMarker();
            if (squads == nullptr || mate == nullptr || marker == nullptr)
                return;
            ++frame;
            if (!squadSent) {
                SquadMemberEventMessage ann(SquadMemberEventMessage::kAdd, kSquadId, kMateId, u"Ann", 0, 0, 7, 0);
                SquadStateMessage state(kSquadId);
                squadSent = client.world.SendRecords({&ann, &state});
                return;
            }
            const bool flashing = marker->GetColor() == kHighlighted;
            if (steps.Next() == 4) {
                ClientSquadMember* member = squads->FindMemberByName(u"Ann");
                if (steps.Check(member != nullptr && member->GetTrackedAvatar(false) == mate &&
                                marker->GetColor() == kSquadMate) &&
                    say("on you"))
                    spokeAt = frame;
                return;
            }
            if (steps.Next() == 5) {
                if (flashing)
                    flashesAlive.push_back(frame - spokeAt);
                steps.Check(frame - spokeAt > 120);
                return;
            }
            if (steps.Next() == 6) {
                if (!mate->IsDestroyed() && frame % 10 == 0) {
                    DestroyMessage fell(kMateGuid, 0, 0, {50.0f, 40.0f, 2.0f});
                    client.world.SendRecords({&fell});
                }
                if (steps.Check(mate->IsDestroyed()) && say("down"))
                    spokeAt = frame;
                return;
            }
            if (flashing)
                flashesDead.push_back(frame - spokeAt);
            steps.Check(frame - spokeAt > 120);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The flash starts with the line (a frame for it to arrive) and ends after 4000 ms, 80 frames of 50 ms,
    // blinking every 100 ms: about half of its frames show the highlight.
    for (const std::vector<int>* flashes : {&flashesAlive, &flashesDead}) {
        SCOPED_TRACE(flashes == &flashesAlive ? "alive" : "fallen");
        ASSERT_FALSE(flashes->empty()) << "the marker never flashed";
        EXPECT_LE(flashes->front(), 3);
        EXPECT_NEAR(flashes->back() - flashes->front(), 80, 3);
        EXPECT_NEAR(static_cast<double>(flashes->size()), 40.0, 5.0);
    }
}

// The soldier in stealth armour, which cloaks.
class CloakedChatInWorldTest : public ChatInWorldTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            endtoend::SoldierDefinitions(),
            {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, [](GameObject& soldier) {
                  static_cast<Avatar&>(soldier).SetArmorType(Avatar::kArmorStealth, 0);
                  return soldier.CanCloak();
              }}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }
    static GameObject* Soldier()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
    }
};

TEST_F(CloakedChatInWorldTest, ARecallTypedInTheChatDropsTheCloakAndReachesTheServer)
{
    // The recall command's chat type.
    constexpr int32_t kRecall = 85;
    bool cloakSent = false;
    bool typed = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server cloaks the soldier", "\"/recall\" typed drops his cloak and reaches the server"},
        [&](testkit::StepTrace& steps) {
            GameObject* soldier = Soldier();
            HUDChat* chat = Chat();
            if (soldier == nullptr || chat == nullptr)
                return;
            if (steps.Next() == 4) {
                if (!cloakSent) {
                    StealthMessage cloak(kSoldierGuid, StealthMessage::kStateReady);
                    cloakSent = client.world.SendRecords({&cloak});
                }
                steps.Check(soldier->IsCloaking());
                return;
            }
            if (!typed) {
                chat->BeginInput(false);
                typed = testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "/recall");
                if (typed)
                    testkit::HeadlessClient::PressKey(UIMessage::Enter);
                return;
            }
            bool recalled = false;
            for (const auto& [type, text] : ChatReceived())
                recalled = recalled || type == kRecall;
            steps.Check(recalled && !soldier->IsCloaking());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
