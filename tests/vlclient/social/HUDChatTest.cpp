// The chat window on the HUD's shipped markup: the road of a typed line, the queue, the display of every chat
// type with the receive filter and redisplay, the language filter, layouts and macros, and the size modes.
#include "HUDChatFixture.h"

#include "messages/ChatMessages.h"
#include "platform/sys/Rand.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/social/ChatLanguageFilter.h"
#include "vlclient/social/ChatNameSubstitution.h"
#include "vlclient/social/HUDChat.h"

#include "ui/widgets/UIListbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace chattest;
using hudtest::Narrow;

// Runs a table of typed lines through SubmitLine and compares the one message that leaves. The
// channel index and the type on the wire are different numbers: the squad channel goes out as type
// 5, the alliance channel as 22, and the index 9, which has no constant here, goes out as open
// chat's type 4.
TEST_F(HUDChatTest, ATypedLineLeavesOnItsChannelStrippedAndEscaped)
{
    struct Case {
        int32_t channel;
        std::u16string typed;
        int32_t type;
        std::string sent;
    };
    // Behind the C++ escapes, the squad line is the three characters a, backslash, b; it leaves as
    // four because SubmitLine doubles the backslash. In the first row the two blanks and the tab
    // before "hello" are stripped.
    const Case cases[] = {
        {HUDChat::kOpenChannel, u"  \thello", 4, "hello"},
        {HUDChat::kSquadChannel, u"a\\b", 5, "a\\\\b"},
        {HUDChat::kOutfitChannel, u"x", 6, "x"},
        {HUDChat::kCommandChannel, u"attack", 7, "attack"},
        {HUDChat::kAllianceChannel, u"hi", 22, "hi"},
        {9, u"hi", 4, "hi"},
        // Blanks only are a line: it leaves empty.
        {HUDChat::kOpenChannel, u"   ", 4, ""},
        // A player's format codes are text.
        {HUDChat::kOpenChannel, u"%n%s", 4, "%n%s"},
    };
    for (const Case& c : cases) {
        probe->comm.sent.clear();
        probe->SetChannel(c.channel);
        // SetChannel can itself send a PPT_SETCHATFILTER message, as the receive list test below
        // shows, so the record is emptied again and holds just what SubmitLine sends.
        probe->comm.sent.clear();
        probe->SubmitLine(c.typed);
        EXPECT_EQ(Sent(), (std::vector<std::pair<int32_t, std::string>>{{c.type, c.sent}}))
            << Narrow(c.typed);
    }
    // A line without any character is not the same as a line of blanks: the blanks in the table
    // above still produced one empty message, while this produces none.
    probe->comm.sent.clear();
    probe->SubmitLine(u"");
    EXPECT_TRUE(probe->comm.sent.empty());
}

TEST_F(HUDChatTest, EnterSendsAndClosesTheInputAndTheHistoryRecallsLines)
{
    hud->OpenChatEntry(false);
    ASSERT_TRUE(probe->IsInTextEntry());
    // An empty Enter sends nothing and keeps nothing, and the input closes.
    Send(UIMessageKeyDown, "hud.Chat.ControlPage.Input", UIMessage::Enter);
    EXPECT_TRUE(probe->comm.sent.empty());
    EXPECT_TRUE(probe->GetHistory().empty());
    EXPECT_FALSE(probe->IsInTextEntry());

    // Enter closes the input after each line, so it has to be opened again before the next one can
    // be typed.
    for (const char* line : {"first", "second"}) {
        hud->OpenChatEntry(false);
        ASSERT_TRUE(Type("hud.Chat.ControlPage.Input", line));
        Send(UIMessageKeyDown, "hud.Chat.ControlPage.Input", UIMessage::Enter);
    }
    EXPECT_EQ(Sent(), (std::vector<std::pair<int32_t, std::string>>{{4, "first"}, {4, "second"}}));
    EXPECT_TRUE(Input()->GetLocalText().empty());

    hud->OpenChatEntry(false);
    // Presses one key in the input and returns the text the box holds afterwards, so that each
    // step through the history is a single check.
    auto key = [this](uint16_t code) {
        Send(UIMessageKeyDown, "hud.Chat.ControlPage.Input", code);
        return Narrow(Input()->GetLocalText());
    };
    // The walk starts past the newest line. Up gives "second", then "first", and a further Up
    // stays on "first". Down goes back to "second", then to the empty line past the end, and stays
    // there.
    EXPECT_EQ(key(UIMessage::Up), "second");
    EXPECT_EQ(key(UIMessage::Up), "first");
    EXPECT_EQ(key(UIMessage::Up), "first");
    EXPECT_EQ(key(UIMessage::Down), "second");
    EXPECT_EQ(key(UIMessage::Down), "");
    EXPECT_EQ(key(UIMessage::Down), "");
    // The slash form starts the empty line with "/".
    hud->CloseChatEntry();
    hud->OpenChatEntry(true);
    EXPECT_EQ(Narrow(Input()->GetLocalText()), "/");
}

TEST_F(HUDChatTest, SlashWordsRunTheirCommandInAnyCaseAndUnknownOnesGoToTheConsole)
{
    probe->SubmitLine(u"/LOUD everyone listen");
    probe->SubmitLine(u"/shout x");
    // /loud and /shout both become type 23 chat messages, and these wait in the queue that Update
    // empties one message at a time. Two lines therefore need two updates before both are in the
    // sent record.
    probe->Update(0.016f);
    probe->Update(0.016f);
    EXPECT_EQ(Sent(), (std::vector<std::pair<int32_t, std::string>>{{23, "everyone listen"}, {23, "x"}}));
    probe->comm.sent.clear();

    // The blanks before the slash are skipped and the slash itself is not handed to the console.
    // "%n%s" must come through unchanged both in the console line and in the "Unknown:" notice,
    // which shows that typed text is not used as a format string on either road.
    probe->SubmitLine(u"  /perf %n%s on");
    EXPECT_EQ(probe->console, std::vector<std::string>{"perf %n%s on"});
    EXPECT_NE(StatusArea().find("Unknown: /perf %n%s on"), std::string::npos);
    EXPECT_TRUE(probe->comm.sent.empty());

    // The console takes at most 1,015 characters.
    probe->SubmitLine(u"/" + std::u16string(2000, u'x'));
    // The 2,000 typed characters are cut to the limit; the line still reaches the console rather
    // than being refused.
    EXPECT_EQ(probe->console.back().size(), HUDChat::kConsoleLineLimit);
}

TEST_F(HUDChatTest, QueuedMessagesLeaveOnePerFrameAndOfflineOnlyRecallRespawnAndQuitRun)
{
    probe->SubmitLine(u"/squad one");
    probe->SubmitLine(u"/loud two");
    probe->Update(0.016f);
    // Both lines were submitted before the first Update, yet just one message has left. Sending is
    // tied to the frame, not to the typing.
    EXPECT_EQ(probe->comm.Types(), std::vector<int>{PPT_CHAT});
    probe->Update(0.016f);
    EXPECT_EQ(probe->comm.sent.size(), 2u);
    // The queue keeps its order: index 1 is the second message sent, the one from /loud with type
    // 23. The third Update below finds the queue empty and adds nothing.
    EXPECT_EQ(probe->comm.Unpacked<ChatMessage>(1)->GetChannel(), 23);
    probe->Update(0.016f);
    EXPECT_EQ(probe->comm.sent.size(), 2u);

    probe->offline = true;
    for (int32_t type : {23, HUDChat::kRecall, HUDChat::kRespawn, HUDChat::kQuit}) {
        auto message = std::make_unique<ChatMessage>();
        message->SetChannel(type);
        // The queue takes over ownership of the message, so the pointer here is empty after the
        // call.
        probe->QueueMessage(std::move(message));
    }
    // Four updates give each of the four queued messages its frame. The type 23 message is dropped
    // without being sent or run; the other three appear in offlineRun as 85, 86 and 100, in the
    // order they were queued.
    for (int i = 0; i < 4; ++i)
        probe->Update(0.016f);
    EXPECT_EQ(probe->offlineRun, (std::vector<int32_t>{85, 86, 100}));
    EXPECT_EQ(probe->comm.sent.size(), 2u);
}

TEST_F(HUDChatTest, OfflineATypedLineIsShownAsTheServersCopyWouldBe)
{
    // No server answers offline: the line appears at once, unescaped, under the player's name; nothing
    // leaves.
    probe->offline = true;
    probe->SubmitLine(u"  good morning \\o/");
    EXPECT_TRUE(probe->comm.sent.empty());
    EXPECT_NE(ChatArea().find("good morning \\o/"), std::string::npos) << ChatArea();
    // The literal stands for two backslashes in a row. A sent line has its backslash doubled, so
    // finding a pair here would mean that the escaped wire form had been displayed.
    EXPECT_EQ(ChatArea().find("\\\\"), std::string::npos) << ChatArea();
}

TEST_F(HUDChatTest, EveryChatTypeGoesToItsAreaWithItsColourAndPrefix)
{
    // One received message and what must come of it: chatArea chooses between the chat and the
    // status area, line is the full text expected there, and kept tells whether the message joins
    // the list that redisplay draws from.
    struct Case {
        int32_t type;
        std::u16string name;
        std::u16string text;
        bool chatArea;
        std::string line;
        bool kept;
    };
    // An expected line is colour code, prefix, name, colon and text, so type 5 from Ann with
    // "regroup" gives [Squad] Ann: regroup in 00FF00. With an empty name the "name: " part falls
    // away, as in [Command]orders. In the rows shown, those for the chat area are kept and those
    // for the status area are not. Type 48 also looks up @GreetKey, which becomes "Hello there".
    const Case cases[] = {
        {1, u"Ann", u"psst", true, "\\#FFFFFF[Tell] Ann: psst", true},
        {2, u"Bo", u"back", true, "\\#FFFFFF[To] Bo: back", true},
        {4, u"Ann", u"hi", true, "\\#FFFFFFAnn: hi", true},
        {4, u"", u"nameless", true, "\\#FFFFFFnameless", true},
        {5, u"Ann", u"regroup", true, "\\#00FF00[Squad] Ann: regroup", true},
        {7, u"", u"orders", true, "\\#00FF00[Command]orders", true},
        {11, u"Cy", u"zone", true, "\\#00FF00[Z3] Cy: zone", true},
        {22, u"Di", u"allies", true, "\\#00FF00[Alliance] Di: allies", true},
        {23, u"Ed", u"all", true, "\\#C0C0FF[Broadcast] Ed: all", true},
        {24, u"Gm", u"note", true, "\\#FF8080[GM] Gm: note", true},
        {33, u"Ann", u"waves", true, "\\#FFFFFFAnn: waves", true},
        // A formatted notice takes the name by a plain scan: other codes stay as written.
        {3, u"Fay", u"%s is here at 100%% %d %n %s", true, "\\#FFFFFFFay is here at 100% %d %n %s", true},
        {0, u"", u"plain", false, "\\#FFFFFFplain", false},
        {48, u"", u"@GreetKey now", false, "\\#FFFFFFHello there now", false},
        {120, u"", u"odd", false, "\\#FFFFFFodd", false},
    };
    ShowEveryCategory();
    for (const Case& c : cases) {
        // Both areas are emptied for each row because the checks compare their whole text; a line
        // left from the row before would fail them.
        Find<UIText>("Chat.OutputChat")->SetLocalText(u"");
        Find<UIText>("Chat.OutputStatus")->SetLocalText(u"");
        // The kept list is not cleared between rows and keeps growing, so the check is on the
        // difference this one message makes.
        const size_t keptBefore = probe->GetKeptCount();
        Receive(c.type, c.name, c.text);
        EXPECT_EQ(c.chatArea ? ChatArea() : StatusArea(), c.line) << "type " << c.type;
        EXPECT_EQ(c.chatArea ? StatusArea() : ChatArea(), "") << "type " << c.type;
        EXPECT_EQ(probe->GetKeptCount(), keptBefore + (c.kept ? 1 : 0)) << "type " << c.type;
    }
    // Keyed notices: the key's text takes the name through the typed formatter; a text whose codes do not
    // fit one text argument is shown with those codes as written.
    Find<UIText>("Chat.OutputStatus")->SetLocalText(u"");
    ReceiveNarrow(27, u"Gil", "@NoticeKey");
    ReceiveNarrow(28, u"Hal", "@BadNoticeKey");
    // Hal's name appears nowhere although the text contains a %s: the %d does not fit a text
    // argument, so the text is left unformatted as a whole instead of being filled in halfway.
    EXPECT_EQ(StatusArea(), "\\#FFFFFFGil joined\n\\#FFFFFF%d joined %s");
}

TEST_F(HUDChatTest, APlayersColourCodeColoursOnlyHisOwnLine)
{
    ShowEveryCategory();
    Receive(4, u"Ann", u"\\#FF0000red");
    Receive(4, u"Bo", u"plain");
    // Each line opens with its own colour, so Bo's line is white again.
    EXPECT_EQ(ChatArea(), "\\#FFFFFFAnn: \\#FF0000red\n\\#FFFFFFBo: plain");
}

TEST_F(HUDChatTest, HandOffsOpenTheirWindowsAndKeepNothing)
{
    hud->recordMessages = true;
    ReceiveNarrow(76, u"", "@GreetKey");
    // Type 98 is a switch without text. It starts on, so the first message turns damage feedback
    // off, the second turns it on again and the third, further down, turns it off.
    ReceiveNarrow(98, u"", "");
    ReceiveNarrow(98, u"", "");
    EXPECT_EQ(StatusArea(), "\\#FFFFFFDamage feedback off\n\\#FFFFFFDamage feedback on");
    EXPECT_TRUE(hud->IsDamageFeedbackShown());
    ReceiveNarrow(98, u"", "");
    EXPECT_FALSE(hud->IsDamageFeedbackShown());
    ReceiveNarrow(88, u"", "again");
    EXPECT_NE(StatusArea().find("\\#FFFFFFagain"), std::string::npos);
    EXPECT_EQ(probe->GetKeptCount(), 0u);
    // Type 76 became a HUD message with @GreetKey already replaced by its text. The exact
    // comparison of the status area above shows that it wrote no line there.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "message Hello there 2.00 0"), journal.end());
}

TEST_F(HUDChatTest, TheReceiveListHidesACategoryOnItsChannelAndRedisplayAddsNothing)
{
    Receive(5, u"Ann", u"one");
    Receive(1, u"Bo", u"secret");
    Receive(2, u"Cy", u"echo");
    Receive(48, u"", u"local");
    // The last teller is the sender of the type 1 message. The later type 2 line from Cy is the
    // echo of a tell the player sent, and must not replace Bo.
    EXPECT_EQ(probe->GetLastTellSender(), u"Bo");
    // Types 5, 1 and 2 are kept; the type 48 line went to the status area and is not.
    EXPECT_EQ(probe->GetKeptCount(), 3u);

    // Every category starts shown, on the squad channel the squad's own lines too.
    probe->comm.sent.clear();
    probe->SetChannel(HUDChat::kSquadChannel);
    EXPECT_EQ(ChatArea(), "\\#00FF00[Squad] Ann: one\n\\#FFFFFF[Tell] Bo: secret\n\\#FFFFFF[To] Cy: echo");
    EXPECT_EQ(probe->comm.Types(), std::vector<int>{PPT_SETCHATFILTER});

    // The player takes the squad out in the receive list: its lines go, the kept ones are shown again in order.
    probe->comm.sent.clear();
    // Selecting a row of the receive list flips that category for the current channel. Row 1 is
    // the squad category, the same index that GetReceiveFilter takes as its second argument.
    Find<UIListbox>("Chat.ReceivePage.ReceiveList")->SetSelectedIndex(1);
    EXPECT_FALSE(probe->GetReceiveFilter(HUDChat::kSquadChannel, 1));
    EXPECT_EQ(ChatArea(), "\\#FFFFFF[Tell] Bo: secret\n\\#FFFFFF[To] Cy: echo");
    // The status line is not in the kept list, so redisplay could not bring it back; it has to
    // leave the status area alone.
    EXPECT_EQ(StatusArea(), "\\#FFFFFFlocal");
    EXPECT_EQ(probe->GetKeptCount(), 3u);
    EXPECT_EQ(probe->comm.Types(), std::vector<int>{PPT_SETCHATFILTER});
    // The filter is applied on arrival: a hidden message is not kept. That is why a later change
    // of filter or channel can bring back "one" but not "dropped".
    Receive(5, u"Ann", u"dropped");
    EXPECT_EQ(probe->GetKeptCount(), 3u);

    // Back on open chat the squad line shows again; the one dropped meanwhile is gone for good.
    probe->SetChannel(HUDChat::kOpenChannel);
    // Filters belong to a channel. The squad category was switched off on the squad channel, and
    // open chat still has it on.
    EXPECT_EQ(ChatArea(), "\\#00FF00[Squad] Ann: one\n\\#FFFFFF[Tell] Bo: secret\n\\#FFFFFF[To] Cy: echo");

    // Redisplay copies nothing: the kept list stays as it was.
    Receive(25, u"Gm", u"stop");
    probe->RedisplayHistory();
    probe->RedisplayHistory();
    EXPECT_EQ(probe->GetKeptCount(), 4u);
}

TEST_F(HUDChatTest, TheServersFilterIsTakenWithoutAnswer)
{
    SetChatFilterMessage filter(HUDChat::kCommandChannel, false);
    bool flags[5][5] = {};
    // The first index is the channel and the second the category. With the command channel
    // current, this single flag lets open chat through and leaves the squad line hidden, which the
    // last check confirms.
    flags[3][0] = true;
    filter.SetChannelFilters(flags);
    hud->ApplyChatSettings(filter);
    EXPECT_EQ(probe->GetChannel(), HUDChat::kCommandChannel);
    EXPECT_FALSE(probe->IsLanguageFilterOn());
    // The settings came from the server, so applying them must not send them back, unlike a change
    // the player makes with SetChannel or in the receive list.
    EXPECT_TRUE(probe->comm.sent.empty());
    Receive(4, u"Ann", u"open");
    Receive(5, u"Bo", u"squad");
    EXPECT_EQ(ChatArea(), "\\#FFFFFFAnn: open");
}

TEST_F(HUDChatTest, KillLinesUseEmpireColoursAndTheSuicideForm)
{
    // The fourth value is the empire, which picks the name's colour: 0 gives DE4E4E, 1 gives
    // 6572D6 and 2 gives 92579E. The last value puts the name in brackets, as it does for Bo.
    HUD::KillReportParty killer{u"Ann", 7, 3, 0, false};
    HUD::KillReportParty weapon{u"", 0, 0, -1, false};
    HUD::KillReportParty victim{u"Bo", 8, 0, 1, true};
    hud->ShowKillMessage(killer, weapon, victim);
    // Without a named glyph for the weapon or "suicide", the glyph is "?"; a bracketed side keeps its colour.
    EXPECT_EQ(StatusArea(), "\\#FFFFFF\\#DE4E4EAnn ? \\#6572D6[Bo]");
    Find<UIText>("Chat.OutputStatus")->SetLocalText(u"");
    // Giving the killer the victim's id turns the report into a suicide. The killer's name is left
    // out and the glyph takes the victim's colour, here that of empire 2.
    killer.id = 8;
    victim.empire = 2;
    hud->ShowKillMessage(killer, weapon, victim);
    EXPECT_EQ(StatusArea(), "\\#FFFFFF\\#92579E? \\#92579E[Bo]");
}

TEST(ChatLanguageFilterTest, MasksTheLongestWordInAnyAsciiCaseNeverFromABlank)
{
    ChatLanguageFilter filter;
    filter.Add(u"bad");
    filter.Add(u"badger");
    // A listed word that begins with a blank must not match, so the " x" at the end of the text
    // stays as it is.
    filter.Add(u" x");
    int calls = 0;
    // Yields 0, 5000, 10000, 15000, 20000, 25000, 30000 and then, wrapped at 32768, 2232 and 7232.
    // Times 7 and divided by 32768 these give the indexes 0 to 6, then 0 and 1: six masks "!@#$%&"
    // for "BaDgEr" and "*!@" for "bad".
    const auto random = [&calls] { return calls++ * 5000 % 32768; };
    UIString text = u"a BaDgEr and a bad, x";
    filter.Apply(text, random);
    // Masks are drawn from the sequence in turn: r * 7 / 32768 picks "!@#$%&*".
    EXPECT_EQ(Narrow(text), "a !@#$%& and a *!@, x");
    // The letter between b and d is a capital A with an acute accent. Case is folded for ASCII
    // letters alone and the accent is not removed, so this is not "bad".
    UIString accented = u"b\u00C1d";
    filter.Apply(accented, random);
    EXPECT_EQ(accented, u"b\u00C1d");
    // A longer word that stops matching part way leaves the shorter one it began with.
    UIString partial = u"badge";
    filter.Apply(partial, [] { return 0; });
    EXPECT_EQ(Narrow(partial), "!!!ge");
}

TEST(ChatLanguageFilterTest, ItsFileIsLittleEndianUtf16AndAnOddLastByteIsIgnored)
{
    const std::u16string words = u"one\r\nThree  two";
    std::vector<uint8_t> bytes;
    // The low byte goes in before the high byte, whatever the byte order of the machine running
    // the test.
    for (char16_t unit : words) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back('X');
    ChatLanguageFilter filter;
    filter.Load(bytes.data(), bytes.size());
    // Words are stored in capitals with the longest first, the order that lets "badger" be tried
    // before "bad". The line break and the doubled blank yield no empty words.
    EXPECT_EQ(filter.GetWords(), (std::vector<UIString>{u"THREE", u"ONE", u"TWO"}));
    // Load replaces the list instead of adding to it, and accepts a null pointer with size 0,
    // which leaves no words.
    filter.Load(nullptr, 0);
    EXPECT_TRUE(filter.GetWords().empty());
}

TEST_F(HUDChatTest, TheShippedFilterMasksThroughTheWindowWithSeededMasks)
{
    ASSERT_FALSE(probe->GetLanguageFilter().GetWords().empty());
    ShowEveryCategory();
    // The seed fixes the sequence the masks are drawn from, so a run can be repeated. The checks
    // below still leave the mask characters themselves open.
    platform::SRand(1);
    Receive(4, u"Ann", u"oh shit it");
    const std::string line = ChatArea();
    // The first 16 characters are the colour code with 8, "Ann: " with 5 and "oh " with 3.
    // Together with the check of the end, this shows that just the listed word was changed.
    EXPECT_EQ(line.substr(0, 16), "\\#FFFFFFAnn: oh ");
    EXPECT_EQ(line.find("shit"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 3), " it");
    // Switching the filter off shows the line again with its original words, so the message must
    // be kept unmasked and masked as it is displayed.
    probe->ToggleLanguageFilter();
    EXPECT_NE(ChatArea().find("oh shit it"), std::string::npos);
}

TEST(ChatNameSubstitutionTest, OnlyTheFirstTextCodeTakesTheName)
{
    // %S counts as a text code just like %s, and the first one uses up the name, so the second
    // stays. The %% shrinks to a single sign, and a lone % at the end is left as it is.
    EXPECT_EQ(SubstituteSenderName(u"%S and %s, 5%% %", u"Ann", 100), u"Ann and %s, 5% %");
    EXPECT_EQ(SubstituteSenderName(u"%n%x%", u"Ann", 100), u"%n%x%");
    // The third argument limits the length of the result: "Annabel!" cut to 4 characters is
    // "Anna".
    EXPECT_EQ(SubstituteSenderName(u"%s!", u"Annabel", 4), u"Anna");
}

// Layouts are saved under plain names relative to the working directory, so each test moves into a
// fresh temporary directory and returns to the old one at the end.
class ChatLayoutFileTest : public HUDChatTest {
protected:
    void SetUp() override
    {
        HUDChatTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/chatlayoutXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process. It is restored before the temporary
        // one is deleted, so that nothing afterwards runs inside a directory that is gone.
        EXPECT_EQ(chdir(previous), 0);
        std::filesystem::remove_all(dir);
        HUDChatTest::TearDown();
    }
    // Reads in binary so that the bytes are compared exactly as written. A file that does not
    // exist gives an empty string.
    static std::string Contents(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string dir;
    char previous[4096] = {};
};

TEST_F(ChatLayoutFileTest, LayoutsAreAppendedToAPlainFileNameAndFailuresAreSaid)
{
    // The return value is the type of the request to make, 79, and 0 when the command is refused.
    // The layout itself arrives later in type 79 messages, and each of the two pieces is appended
    // and reported.
    EXPECT_EQ(probe->DoInventoryLayout({u"/il", u"mine.txt"}), 79);
    ReceiveNarrow(79, u"", "first;");
    ReceiveNarrow(79, u"", "second");
    EXPECT_EQ(Contents("mine.txt"), "first;second");
    EXPECT_EQ(StatusArea(), "\\#FFFFFFSaved\n\\#FFFFFFSaved");

    // Slashes, a backslash, ".." and a control character are refused, so a name cannot lead out of
    // the working directory. A refusal also leaves the earlier file name in place.
    for (const char16_t* name : {u"../up.txt", u"/etc/passwd", u"a\\b", u"..", u"tab\there"}) {
        EXPECT_EQ(probe->DoInventoryLayout({u"/il", name}), 0) << Narrow(name);
        EXPECT_EQ(probe->GetLayoutFileName(), "mine.txt");
    }
    EXPECT_EQ(probe->DoInventoryLayout({u"/il", std::u16string(101, u'a')}), 0);
    EXPECT_EQ(probe->DoInventoryLayout({u"/il", u"a", u"b"}), 0);

    // A file that can't be written is said, and nothing is claimed saved.
    std::filesystem::create_directory("taken");
    EXPECT_EQ(probe->DoInventoryLayout({u"/il", u"taken"}), 79);
    Find<UIText>("Chat.OutputStatus")->SetLocalText(u"");
    ReceiveNarrow(79, u"", "lost");
    EXPECT_EQ(StatusArea(), "\\#FFFFFFCannot save in taken");

    // Without a file the layout is printed.
    EXPECT_EQ(probe->DoInventoryLayout({u"/il"}), 79);
    Find<UIText>("Chat.OutputStatus")->SetLocalText(u"");
    ReceiveNarrow(79, u"", "shown");
    EXPECT_EQ(StatusArea(), "\\#FFFFFFshown");
}

TEST_F(HUDChatTest, AMacroLabelIsCutToThreeAndNothingIsMadeWithSomethingInHand)
{
    ASSERT_NE(hand, nullptr);
    // The label "abcd" is cut to "abc" with a notice, and the words after it are joined with a
    // blank into "hello all".
    probe->DoCreateMacro({u"/macro", u"abcd", u"hello", u"all"});
    ASSERT_EQ(hand->held.size(), 1u);
    // The quick slot submits the first text as a chat line.
    EXPECT_EQ(hand->held[0].kind, 1);
    EXPECT_EQ(hand->held[0].text1, "hello all");
    EXPECT_EQ(hand->held[0].text2, "abc");
    EXPECT_EQ(hand->held[0].text3, "shortcut_macro");
    EXPECT_NE(StatusArea().find("Label too long"), std::string::npos);
    // The first macro is still in the hand, so this one is refused and the held item stays
    // unchanged.
    probe->DoCreateMacro({u"/macro", u"ab", u"x"});
    EXPECT_NE(StatusArea().find("Hands full"), std::string::npos);
    EXPECT_EQ(hand->held.size(), 1u);
}

// Without a world connection the soldier's first-time events are added, listed and cleared here; with one,
// the server does it and the client only passes the words on.
TEST_F(HUDChatTest, FirstTimeEventsAreListedAddedAndClearedLocallyOnlyWithoutAWorldConnection)
{
    AvatarProperties properties;
    properties.name = InternedName("ncmlite");
    Avatar soldier(&properties, 15010);
    probe->avatar = &soldier;
    probe->comm.connected = false;
    UIString text;
    EXPECT_EQ(probe->DoFirstTimeEvent({u"/firsttimeevent"}, text), 0);
    EXPECT_TRUE(text.empty());
    // The words after the command come back in text joined by a blank and in the case they were
    // typed, while the local handling accepts "ADD" as well as "add".
    EXPECT_EQ(probe->DoFirstTimeEvent({u"/firsttimeevent", u"ADD", u"first_drive"}, text), 78);
    EXPECT_EQ(text, u"ADD first_drive");
    EXPECT_FALSE(soldier.IsXpEventNew(InternedName("first_drive")));
    probe->DoFirstTimeEvent({u"/firsttimeevent", u"List"}, text);
    const std::string shown = StatusArea();
    const size_t header = shown.find("First time event list:");
    ASSERT_NE(header, std::string::npos) << shown;
    // The search starts at the list's header, so an earlier mention of the event in the status
    // area cannot satisfy the check.
    EXPECT_NE(shown.find("first_drive", header), std::string::npos);
    EXPECT_NE(shown.find(std::string(26, '*'), header), std::string::npos);
    probe->DoFirstTimeEvent({u"/firsttimeevent", u"clear"}, text);
    EXPECT_TRUE(soldier.IsXpEventNew(InternedName("first_drive")));
    EXPECT_NE(StatusArea().find("First-time events cleared."), std::string::npos);

    // Connected: nothing is listed here; "add" and "clear" still change the soldier, silently.
    probe->comm.connected = true;
    const std::string before = StatusArea();
    EXPECT_EQ(probe->DoFirstTimeEvent({u"/firsttimeevent", u"list"}, text), 78);
    EXPECT_EQ(StatusArea(), before);
    probe->DoFirstTimeEvent({u"/firsttimeevent", u"add", u"first_fly"}, text);
    EXPECT_FALSE(soldier.IsXpEventNew(InternedName("first_fly")));
    EXPECT_EQ(StatusArea(), before);
    // The soldier is a local that ends with this function, while the probe lives on until the
    // fixture is torn down and must not keep a pointer to him.
    probe->avatar = nullptr;
}

TEST_F(HUDChatTest, TheDividerStaysBetweenTheMinimumsAndTwoTogglesRestoreTheGeometry)
{
    UIWidget* divider = Widget("hud.Chat.OutputDivider");
    UIText* status = Text("Chat.OutputStatus");
    UIText* chatArea = Text("Chat.OutputChat");
    ASSERT_NE(divider, nullptr);
    // The top of the status area and the bottom of the chat area are the fixed edges between which
    // the divider moves, so they are measured before it does.
    const int32_t statusTop = status->GetLocation().y;
    const int32_t chatBottom = chatArea->GetLocation().y + chatArea->GetHeight();
    // A position far above the top is clamped: the status area keeps 32 units of height. The call
    // with 5000 meets the opposite limit, where the divider's own height is also left free above
    // the chat area's 32.
    probe->SetDividerPosition(divider->GetLocation().x, -500, false);
    EXPECT_EQ(divider->GetLocation().y, statusTop + 32);
    EXPECT_EQ(status->GetHeight(), 32);
    probe->SetDividerPosition(divider->GetLocation().x, 5000, false);
    EXPECT_EQ(divider->GetLocation().y, chatBottom - divider->GetHeight() - 32);
    EXPECT_EQ(chatArea->GetHeight(), 32);
    EXPECT_EQ(chatArea->GetLocation().y + chatArea->GetHeight(), chatBottom);

    // A place away from both limits. Coming back to it after two mode changes shows that the mode
    // remembered this divider position.
    probe->SetDividerPosition(divider->GetLocation().x, statusTop + 50, false);
    const UIPoint size = probe->GetPage()->GetSize();
    const int32_t dividerY = divider->GetLocation().y;
    const bool mode = probe->GetSizeMode();
    probe->ApplySizeMode(!mode, false);
    probe->ApplySizeMode(mode, false);
    EXPECT_EQ(probe->GetPage()->GetSize(), size);
    EXPECT_EQ(divider->GetLocation().y, dividerY);
}

TEST_F(HUDChatTest, MovingTheDividerKeepsBothBottomsInViewAndAFittingRepackMovesNothing)
{
    for (int i = 0; i < 40; ++i) {
        ReceiveNarrow(48, u"", "status " + std::to_string(i));
        Receive(4, u"Ann", u"chat line");
    }
    UIWidget* divider = Widget("hud.Chat.OutputDivider");
    UIText* status = Text("Chat.OutputStatus");
    UIText* chatArea = Text("Chat.OutputChat");
    ASSERT_NE(divider, nullptr);
    const auto shownBottom = [](const UIText* area) { return area->GetScrollLocation().y + area->GetHeight(); };
    for (UIText* area : {status, chatArea}) {
        // The margin of 60 keeps both areas overflowing after the moves below, which enlarge one
        // of them by at most 50 at a time. Without overflow there would be no scroll position to
        // keep.
        ASSERT_GT(area->GetScrollExtent().y, area->GetHeight() + 60) << "more lines than the area shows";
        // Asks for more than can be scrolled; the clamp lands on the last position, where the
        // location plus the visible height equals the extent.
        area->SetScrollLocationClamped({0, area->GetScrollExtent().y});
        ASSERT_EQ(shownBottom(area), area->GetScrollExtent().y);
    }
    // The steps are relative: 30 down enlarges the status area and shrinks the chat area, then 50
    // up does the reverse. Each area is thus tested both growing and shrinking.
    for (int32_t step : {30, -50}) {
        probe->SetDividerPosition(divider->GetLocation().x, divider->GetLocation().y + step, false);
        EXPECT_EQ(shownBottom(status), status->GetScrollExtent().y) << step;
        EXPECT_EQ(shownBottom(chatArea), chatArea->GetScrollExtent().y) << step;
    }

    const auto geometry = [&] {
        return std::vector<UIPoint>{status->GetLocation(), status->GetSize(), divider->GetLocation(),
                                    chatArea->GetLocation(), chatArea->GetSize()};
    };
    const std::vector<UIPoint> before = geometry();
    probe->GetPage()->Pack();
    EXPECT_EQ(geometry(), before);
}

TEST_F(HUDChatTest, AMalformedModeFallsBackToThePageSizeAndItsHalf)
{
    const std::string path = std::filesystem::temp_directory_path() / "chat_layout_test.ini";
    std::remove(path.c_str());
    IniFile file(path);
    file.WriteString("Chat", "Mode0", "0 0 0 400 220 100");
    // The third value is not a number, so the whole entry is discarded, including the two that
    // could be read. Mode0 above is complete and is taken as written.
    file.WriteString("Chat", "Mode1", "1 2 three");
    probe->LoadSettings("Chat", file);
    const UIPoint page = probe->GetPage()->GetSize();
    EXPECT_EQ(probe->GetModeGeometry(0), (HUDChat::ModeGeometry{0, 0, 0, 400, 220, 100}));
    const HUDChat::ModeGeometry& fallback = probe->GetModeGeometry(1);
    // For a page of 300 by 200 the fallback would be 400 wide and 400 high with the divider at
    // 200.
    EXPECT_EQ(fallback.width, page.x + 100);
    EXPECT_EQ(fallback.height, page.y + 200);
    EXPECT_EQ(fallback.dividerY, (page.y + 200) / 2);
    std::remove(path.c_str());
}

} // namespace
