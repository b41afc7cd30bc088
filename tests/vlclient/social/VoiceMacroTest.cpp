// The voice macro menu on the HUD's shipped markup and string table: codes sent by accelerator and by mouse,
// the rate limit, where the levels open, how they close, and received codes played as a chat line, a voice
// sample and an emote.
#include "../hud/HUDHarness.h"

#include "messages/ChatMessages.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIPopupMenu.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/social/VoiceMacroCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using hudtest::Narrow;

// The chat lines the HUD is given, noted; received voice macros still take their road.
class LineChat : public HUDChat {
public:
    // A macro message goes to the base class so that it is decoded and played, and the return
    // keeps the raw code out of the notes. What lands in lines is then the finished chat line that
    // the menu produces from it, along with any ordinary message.
    void AddMessage(ChatMessage& message, bool live) override
    {
        if (message.GetChannel() == HUDVoiceMacro::kVoiceMacroChatType) {
            HUDChat::AddMessage(message, live);
            return;
        }
        lines.emplace_back(message.GetChannel(), Narrow(message.GetName()), Narrow(message.GetWideText()));
    }
    // Each entry holds channel, sender and text in that order, so std::get<2> is the text.
    std::vector<std::tuple<int32_t, std::string, std::string>> lines;
};

// The menu with its outside answered by the test.
class ProbeMacro : public HUDVoiceMacro {
public:
    // Seconds, not milliseconds. The rate limit is measured on this value, so a test that sends
    // several macros has to move it forward itself.
    uint32_t now = 1000;
    bool inSquad = false;
    std::vector<int32_t> recipients;
    bool hasPlayer = true;
    int32_t playerId = 5;
    std::vector<std::string> sent;
    bool captured = false;
    bool cursorShown = false;
    UIPoint pointer;
    std::map<std::string, Sender> senders;
    bool listener = true;
    std::vector<uint16_t> speaking;
    std::vector<std::string> samples; // "file range volume"
    std::vector<std::pair<uint16_t, int32_t>> emotes;

protected:
    uint32_t NowSeconds() override { return now; }
    bool IsInSquad() override { return inSquad; }
    std::vector<int32_t> CollectRecipients() override { return recipients; }
    // The id is written even when the answer is false, so a caller has to go by the return value
    // and not by the id.
    bool GetPlayerCharacter(int32_t& id) override
    {
        id = playerId;
        return hasPlayer;
    }
    void SendMacro(const UIString& code) override { sent.push_back(Narrow(code)); }
    void SetKeyboardCaptured(bool on) override { captured = on; }
    bool IsHudCursorShown() override { return cursorShown; }
    UIPoint GetPointer() override { return pointer; }
    // A name missing from the map yields a default Sender, which is how a test plays a macro from
    // somebody the world does not know.
    Sender FindSender(const UIString& name) override
    {
        const auto found = senders.find(Narrow(name));
        return found != senders.end() ? found->second : Sender{};
    }
    // The fixed 70 and 0.9 differ from the range and volume the tests give a sender, so a noted
    // sample shows whose values were used: "70 9" for the listener's, "30 4" for Ann's own.
    bool GetListenerVoice(float& range, float& volume) override
    {
        range = 70.0f;
        volume = 0.9f;
        return listener;
    }
    void StartSpeaking(uint16_t guid) override { speaking.push_back(guid); }
    // The volume is noted in whole tenths, so 0.4 becomes 4, which spares the tests a comparison
    // of floats. The position is ignored.
    void PlaySample(const std::string& file, const Vector3d&, float range, float volume) override
    {
        samples.push_back(file + " " + std::to_string(static_cast<int>(range)) + " " +
                          std::to_string(static_cast<int>(volume * 10)));
    }
    void PlayEmote(uint16_t guid, int32_t emote) override { emotes.emplace_back(guid, emote); }
};

class VoiceMacroTest : public hudtest::HUDHarness {
protected:
    // The string table and the class hooks must be set before HUDHarness::SetUp, because the HUD
    // is built there and calls the factories. Each factory keeps a raw pointer before it hands the
    // object over, so the fixture can look at the object without owning it.
    void SetUp() override
    {
        // A file that cannot be opened adds an empty string and raises no error here; the tests
        // that compare chat wording would then fail instead.
        std::ifstream file(testkit::StartupDataDir() + "/english.str", std::ios::binary);
        table += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        moreClasses = [this](HUDClasses& classes) {
            classes.chat = [this](HUD&) {
                auto made = std::make_unique<LineChat>();
                lines = made.get();
                return made;
            };
            classes.voiceMacro = [this](HUD&) {
                auto made = std::make_unique<ProbeMacro>();
                probe = made.get();
                return made;
            };
        };
        HUDHarness::SetUp();
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(probe->GetPage(), nullptr);
    }

    UIPage* Level(int32_t level) const { return probe->GetLevelPage(level); }
    // True only when the page and its first menu, level 2, both show. Tests that expect a refusal
    // call ShowVoiceMacro directly and check the page.
    bool Open()
    {
        hud->ShowVoiceMacro();
        return probe->GetPage()->IsVisible() && Level(2) != nullptr && Level(2)->IsVisible();
    }
    // Types the keys into the current level's menu.
    void Keys(const std::string& keys)
    {
        // The level is read again for every key, because an accepted key opens the next level and
        // the following key belongs there. With "s14" the s goes to level 2, the 1 to level 3 and
        // the 4 to level 4.
        for (char key : keys)
            Send(UIMessageCharacter, "hud.VoiceMacro.Level" + std::to_string(probe->GetLevel()) + ".Menu1",
                 static_cast<uint16_t>(key));
    }
    void KeyDown(uint16_t key)
    {
        Send(UIMessageKeyDown, "hud.VoiceMacro.Level" + std::to_string(probe->GetLevel()) + ".Menu1", key);
    }
    // Find takes the path without the leading "hud." that Send and Click need.
    UIPopupMenu* Menu(int32_t level) const
    {
        return Find<UIPopupMenu>("VoiceMacro.Level" + std::to_string(level) + ".Menu1");
    }

    ProbeMacro* probe = nullptr;
    LineChat* lines = nullptr;
};

// Each key picks one row, and the row gives one letter of the code: in "n6" the n gives D and the
// sixth row gives F, so EDF is sent.
TEST_F(VoiceMacroTest, AcceleratorsSendTheCodeOfThePath)
{
    struct Case {
        const char* keys;
        bool inSquad;
        std::vector<int32_t> recipients;
        const char* code;
    };
    // The path s14 gives EGAD outside a squad. Inside one it gives SGAD followed by the player's
    // id 5 and the recipients 77 and 88. The path a4 keeps its leading E even in a squad. The
    // upper case "VT" shows that accelerators ignore case.
    const Case cases[] = {
        {"vt", false, {}, "NAN"},
        {"VT", false, {}, "NAN"},
        {"n6", false, {}, "EDF"},
        {"s14", false, {}, "EGAD"},
        {"s14", true, {77, 88}, "SGAD 5 77 88"},
        {"tr", true, {}, "SHA"},
        {"a4", true, {}, "EBD"},
    };
    for (const Case& c : cases) {
        // Twenty seconds between cases keeps the rate limit out of the way; on a standing clock
        // the fourth case would be refused.
        probe->now += 20;
        probe->sent.clear();
        probe->inSquad = c.inSquad;
        probe->recipients = c.recipients;
        ASSERT_TRUE(Open()) << c.keys;
        EXPECT_TRUE(probe->captured);
        Keys(c.keys);
        EXPECT_EQ(probe->sent, std::vector<std::string>{c.code}) << c.keys;
        // A leaf closes the menu and gives the keyboard back.
        EXPECT_FALSE(probe->GetPage()->IsVisible()) << c.keys;
        EXPECT_FALSE(probe->captured);
    }
}

TEST_F(VoiceMacroTest, TacticalIsDeadOutsideASquad)
{
    probe->inSquad = false;
    ASSERT_TRUE(Open());
    // The key is swallowed without opening level 3, whereas the case "tr" above goes through when
    // inSquad is true.
    Keys("t");
    EXPECT_EQ(probe->GetLevel(), 2);
    EXPECT_TRUE(probe->sent.empty());
    ASSERT_NE(Menu(2)->GetItem(HUDVoiceMacro::kTacticalRow), nullptr);
    EXPECT_FALSE(Menu(2)->GetItem(HUDVoiceMacro::kTacticalRow)->IsEnabled());
    // The first row is checked too, so that a menu disabled as a whole would not pass.
    EXPECT_TRUE(Menu(2)->GetItem(0)->IsEnabled());
}

TEST_F(VoiceMacroTest, AClickOnEachLevelSendsAsTheKeysDo)
{
    ASSERT_TRUE(Open());
    ASSERT_NE(Menu(2)->GetItem(3), nullptr);
    // Rows count from zero and letters follow them: row 3 gives D and row 5 gives F, the same code
    // as the keys n6. The item's name is asked from the menu because the click path needs it.
    Click("hud.VoiceMacro.Level2.Menu1." + Menu(2)->GetItem(3)->GetName());
    ASSERT_EQ(probe->GetLevel(), 3);
    ASSERT_NE(Menu(3)->GetItem(5), nullptr);
    Click("hud.VoiceMacro.Level3.Menu1." + Menu(3)->GetItem(5)->GetName());
    EXPECT_EQ(probe->sent, std::vector<std::string>{"EDF"});
}

// The limit looks at the stamps of the last three macros. A new one is allowed once the oldest of
// them is at least ten seconds old.
TEST_F(VoiceMacroTest, TheFourthMacroInTenSecondsIsRefusedUntilTheOldestIsTenSecondsOld)
{
    for (uint32_t at : {1000u, 1003u, 1006u}) {
        probe->now = at;
        ASSERT_TRUE(Open());
        Keys("vt");
    }
    ASSERT_EQ(probe->sent.size(), 3u);
    // The stamps are 1000, 1003 and 1006, so at 1009 the oldest is nine seconds old and the menu
    // stays shut, with a chat line as the reason. At 1010 it is exactly ten seconds old and the
    // menu opens.
    probe->now = 1009;
    hud->ShowVoiceMacro();
    EXPECT_FALSE(probe->GetPage()->IsVisible());
    ASSERT_FALSE(lines->lines.empty());
    EXPECT_EQ(std::get<2>(lines->lines.back()), "Too many voice macros: wait a moment.");
    probe->now = 1010;
    EXPECT_TRUE(Open());
    // No player soldier: nothing is sent, but the stamp counts.
    probe->hasPlayer = false;
    Keys("vt");
    EXPECT_EQ(probe->sent.size(), 3u);
    probe->hasPlayer = true;
    // With the unsent macro stamped at 1010 the last three are 1003, 1006 and 1010, and 1003 is
    // only nine seconds old. Had that stamp not counted, 1000 would still be the oldest and the
    // menu would open.
    probe->now = 1012;
    hud->ShowVoiceMacro();
    EXPECT_FALSE(probe->GetPage()->IsVisible());
}

TEST_F(VoiceMacroTest, LevelsOpenAtTheCentreOrThePointerKeepInsideAndFallToTheLeft)
{
    UIPage* page = probe->GetPage();
    ASSERT_TRUE(Open());
    // The level's size is its menu's minimum size plus a fixed border, which is 99 by 66 on level
    // 2 and 33 by 39 on level 3.
    const UIPoint menu2 = Menu(2)->GetMinimumSize();
    EXPECT_EQ(Level(2)->GetSize(), (UIPoint{menu2.x + 99, menu2.y + 66}));
    // cursorShown is still false here, so the pointer is ignored and the level opens 25 units up
    // and left of the page's centre.
    EXPECT_EQ(Level(2)->GetLocation(), (UIPoint{page->GetWidth() / 2 - 25, page->GetHeight() / 2 - 25}));
    Keys("v");
    ASSERT_EQ(probe->GetLevel(), 3);
    const UIPoint menu3 = Menu(3)->GetMinimumSize();
    EXPECT_EQ(Level(3)->GetSize(), (UIPoint{menu3.x + 33, menu3.y + 39}));
    EXPECT_EQ(Level(3)->GetLocation().x, Level(2)->GetLocation().x + Level(2)->GetWidth());
    KeyDown(UIMessage::Tab);
    EXPECT_FALSE(page->IsVisible());

    // At the right edge the first level is pushed in, and the next opens on its left.
    probe->cursorShown = true;
    // The pointer lies ten units from the right edge and above the top. The level is moved left
    // until it just fits, and its y of -40 becomes 0.
    probe->pointer = {page->GetWidth() - 10, -40};
    ASSERT_TRUE(Open());
    EXPECT_EQ(Level(2)->GetLocation(), (UIPoint{page->GetWidth() - Level(2)->GetWidth(), 0}));
    Keys("a");
    ASSERT_EQ(probe->GetLevel(), 3);
    // There is no room to the right of level 2, so the right edge of level 3 touches the left edge
    // of level 2.
    EXPECT_EQ(Level(3)->GetLocation().x, Level(2)->GetLocation().x - Level(3)->GetWidth());
    KeyDown(UIMessage::Tab);

    // Below the bottom it is lifted.
    probe->pointer = {-5, page->GetHeight() + 50};
    ASSERT_TRUE(Open());
    EXPECT_EQ(Level(2)->GetLocation(), (UIPoint{0, page->GetHeight() - Level(2)->GetHeight()}));
}

TEST_F(VoiceMacroTest, EscapeStepsBackTabClosesAndLeavingTheDeepestMenuClosesIt)
{
    ASSERT_TRUE(Open());
    // The s opens level 3 and the 1 opens level 4, the deepest one. Neither is a leaf, so nothing
    // is sent and the menu stays open.
    Keys("s1");
    ASSERT_EQ(probe->GetLevel(), 4);
    KeyDown(UIMessage::Escape);
    EXPECT_EQ(probe->GetLevel(), 3);
    EXPECT_FALSE(Level(4)->IsVisible());
    KeyDown(UIMessage::Escape);
    EXPECT_EQ(probe->GetLevel(), 2);
    KeyDown(UIMessage::Escape);
    EXPECT_EQ(probe->GetLevel(), HUDVoiceMacro::kClosed);
    EXPECT_FALSE(probe->GetPage()->IsVisible());

    ASSERT_TRUE(Open());
    Keys("s1");
    KeyDown(UIMessage::Tab);
    EXPECT_FALSE(probe->GetPage()->IsVisible());

    ASSERT_TRUE(Open());
    Keys("a");
    // Leaving an outer menu while a deeper one is open does nothing; leaving the deepest closes it.
    probe->OnMouseLeave(Menu(2));
    EXPECT_EQ(probe->GetLevel(), 3);
    // Leaving level 3 steps back by one level only; the page closes when the pointer then leaves
    // level 2, which has become the deepest.
    probe->OnMouseLeave(Menu(3));
    EXPECT_EQ(probe->GetLevel(), 2);
    probe->OnMouseLeave(Menu(2));
    EXPECT_FALSE(probe->GetPage()->IsVisible());
}

TEST_F(VoiceMacroTest, CodesDecodeToTheirWordsSuffixesAndLevelNumbers)
{
    struct Case {
        const char* text;
        int32_t length;
        std::vector<std::string> names;    // levels 2..length
        std::vector<std::string> suffixes; // levels 2 and 3
        // The expected levelNumber at the code's last level. It is 3 for the four-letter codes
        // under Self, but 4 for EBAA.
        int32_t deepestNumber;
    };
    // The suffix sits on the level just above the target: EBA has "2" on level 2, while EGCA has
    // it on level 3. Text after a space is not counted, so "SGAD 5 77" has length 4, and letters
    // past the fourth are dropped.
    const Case cases[] = {
        {"NAN", 3, {"VeryQuick", "Thanks"}, {"", ""}, 3},
        {"EBA", 3, {"Attack", "TypeControl"}, {"2", ""}, 3},
        {"EBF", 3, {"Attack", "TypeSpawn"}, {"3", ""}, 3},
        {"EEA", 3, {"Repair", "TypeControl"}, {"2", ""}, 3},
        {"EGAD", 4, {"Self", "SelfAttack", "TypeGenerator"}, {"", "3"}, 3},
        {"EGAB", 4, {"Self", "SelfAttack", "TypeDeployable"}, {"", "4"}, 3},
        {"EGBF", 4, {"Self", "SelfDefend", "TypeVehicle"}, {"", ""}, 3},
        {"EGCA", 4, {"Self", "SelfRepair", "TypeControl"}, {"", "2"}, 3},
        {"SGAD 5 77", 4, {"Self", "SelfAttack", "TypeGenerator"}, {"", "3"}, 3},
        {"EGADXYZ", 4, {"Self", "SelfAttack", "TypeGenerator"}, {"", "3"}, 3},
        // Letters outside their tables name nothing, and nothing below them.
        {"EZA", 3, {"", ""}, {"", ""}, 3},
        {"EDZ", 3, {"Need", ""}, {"", ""}, 3},
        {"EBAA", 4, {"Attack", "TypeControl", ""}, {"2", ""}, 4},
        {"E", 1, {}, {"", ""}, 0},
    };
    for (const Case& c : cases) {
        VoiceMacroCode code;
        ASSERT_TRUE(VoiceMacroCode::Decode(c.text, code)) << c.text;
        EXPECT_EQ(code.length, c.length) << c.text;
        // The names begin at level 2, since the first letter has no name of its own; hence the
        // offset of two.
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(code.name[i + 2], c.names[i]) << c.text << " level " << i + 2;
        EXPECT_EQ(code.suffix[2], c.suffixes[0]) << c.text;
        EXPECT_EQ(code.suffix[3], c.suffixes[1]) << c.text;
        // A code of one letter has no level from 2 on, so there is no deepest number to compare.
        if (c.length >= 2) {
            EXPECT_EQ(code.levelNumber[c.length], c.deepestNumber) << c.text;
        }
    }
    VoiceMacroCode none;
    EXPECT_FALSE(VoiceMacroCode::Decode("   ", none));
    EXPECT_FALSE(VoiceMacroCode::Decode("", none));
}

TEST_F(VoiceMacroTest, AReceivedCodeShowsItsLinePlaysTheSendersVoiceAndEmote)
{
    HUDVoiceMacro::Sender ann;
    ann.found = true;
    ann.male = true;
    ann.voice = 3;
    ann.guid = 41;
    ann.range = 30.0f;
    ann.volume = 0.4f;
    probe->senders["Ann"] = ann;
    // Bo keeps Ann's range and volume, so his samples at "70 9" show that a squad member is heard
    // with the listener's values.
    HUDVoiceMacro::Sender bo = ann;
    bo.male = false;
    bo.voice = 2;
    bo.guid = 42;
    bo.squadMember = true;
    probe->senders["Bo"] = bo;

    struct Case {
        const char* sender;
        const char* code;
        int32_t channel;
        const char* line;
        const char* sample;
    };
    // Channel 4 becomes 5 when the sender is a squad member or the code begins with S. The
    // sample's name carries the sex and the voice number in two digits, so Ann's voice 3 ends in
    // "_male_03.wav". Of Ann's codes here only NAN uses her own range and volume.
    const Case cases[] = {
        {"Ann", "EBA", 4, "Take the control console!", "VATTYPECO_male_03.wav 70 9"},
        {"Ann", "EGAD", 4, "I'm destroying the generator!", "VSFTYPEGE_male_03.wav 70 9"},
        {"Ann", "NAN", 4, "Thanks!", "VVQTHANKS_male_03.wav 30 4"},
        {"Bo", "NAN", 5, "Thanks!", "VVQTHANKS_female_02.wav 70 9"},
        {"Ann", "SGAD 5 41", 5, "I'm destroying the generator!", "VSFTYPEGE_male_03.wav 70 9"},
        // A sender the world does not know still speaks in the chat.
        {"Cy", "EDF", 4, "I need a medic!", nullptr},
    };
    for (const Case& c : cases) {
        lines->lines.clear();
        probe->samples.clear();
        EXPECT_TRUE(probe->PlayMacro(UIString(c.sender, c.sender + std::char_traits<char>::length(c.sender)),
                                     c.code));
        EXPECT_EQ(lines->lines,
                  (std::vector<std::tuple<int32_t, std::string, std::string>>{{c.channel, c.sender, c.line}}))
            << c.code;
        EXPECT_EQ(probe->samples,
                  c.sample != nullptr ? std::vector<std::string>{c.sample} : std::vector<std::string>{})
            << c.code;
    }
    // Thanks salutes: the emote named by its key, as the chat's emote names give it.
    EXPECT_NE(std::find(probe->emotes.begin(), probe->emotes.end(), std::pair<uint16_t, int32_t>{41, 18}),
              probe->emotes.end());
    // The speaking and emote notes are not cleared between cases, so the first entry comes from
    // Ann's first macro.
    EXPECT_EQ(probe->speaking.front(), 41);

    // Without a listening soldier a squad macro plays no sample; without a name or code nothing happens.
    probe->listener = false;
    probe->samples.clear();
    EXPECT_TRUE(probe->PlayMacro(u"Bo", "NAN"));
    EXPECT_TRUE(probe->samples.empty());
    EXPECT_FALSE(probe->PlayMacro(u"", "NAN"));
    EXPECT_FALSE(probe->PlayMacro(u"Ann", ""));
    lines->lines.clear();
    // EZZ has valid length but its letters name nothing, so the macro counts as handled while no
    // chat line appears.
    EXPECT_TRUE(probe->PlayMacro(u"Ann", "EZZ"));
    EXPECT_TRUE(lines->lines.empty());
}

TEST_F(VoiceMacroTest, AReceivedVoiceMacroChatReachesTheMenu)
{
    HUDVoiceMacro::Sender ann;
    ann.squadMember = true;
    probe->senders["Ann"] = ann;
    ChatMessage message;
    message.SetChannel(HUDVoiceMacro::kVoiceMacroChatType);
    message.SetName(u"Ann");
    message.SetNarrowText("NAN");
    // This goes the whole way in: the HUD passes the message to LineChat, which hands it to
    // HUDChat, and the menu answers with a decoded line. The single noted entry, on channel 5 for
    // a squad member, shows that the raw NAN was not printed.
    hud->AddChatMessage(message);
    EXPECT_EQ(lines->lines,
              (std::vector<std::tuple<int32_t, std::string, std::string>>{{5, "Ann", "Thanks!"}}));
}

} // namespace
