// The chat commands typed into the chat window: the command table's words as the shipped string table gives
// them, what each line queues for the world server or runs here, and the game-master checks.
#include "HUDChatFixture.h"

#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "messages/ChatMessages.h"
#include "messages/MessageTypes.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "vlclient/social/ChatCommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace chattest;
using hudtest::Narrow;

// Extra key=text lines for the string table of the fixture: command words, argument words and
// error lines. The errors are short and distinct so that a test can tell which one came out. Mixed
// case in "Teams" and "Wave" lets the tests show that typed words match regardless of case, and
// @ChatAFK and @ChatAlarm share "/away" on purpose for the test of two rows with one word.
// Changing a text here means changing the expectations that quote it.
const char* const kCommandWords = "@ChatOutfit=/outfit\n"
                                  "@ChatIgnore=/ignore\n"
                                  "@addignore=add\n"
                                  "@removeignore=remove\n"
                                  "@ChatFoes=/foes\n"
                                  "@addfriend=add\n"
                                  "@removefriend=remove\n"
                                  "@ChatFriends=/friends\n"
                                  "@ChatWho=/who\n"
                                  "@ChatWho_TeamsArg=Teams\n"
                                  "@ChatEmote=/emote\n"
                                  "@wave=Wave\n"
                                  "@salute=salute\n"
                                  "@ChatSuicide=/suicide\n"
                                  "@ChatFilter=/filter\n"
                                  "@chatfilter_on=Filter on\n"
                                  "@chatfilter_off=Filter off\n"
                                  "@ChatTime=/time\n"
                                  "@ShowTime=Game %s clock %s\n"
                                  "@ChatUplinkFriendly=/upf\n"
                                  "@ChatUplinkEnemy=/upe\n"
                                  "@ChatUplinkJam=/upj\n"
                                  "@ChatUplinkStrike=/ups\n"
                                  "@ChatHackDoors=/hackdoors\n"
                                  "@ChatOutfitPromote=/outfitpromote\n"
                                  "@ChatSquadInvite=/invite\n"
                                  "@ChatSquadKick=/kick\n"
                                  "@ChatSquadPromote=/promote\n"
                                  "@ChatOutfitCreate=/outfitcreate\n"
                                  "@ChatOutfitInvite=/outfitinvite\n"
                                  "@ChatOutfitKick=/outfitkick\n"
                                  "@ChatAFK=/away\n"
                                  "@ChatAlarm=/away\n"
                                  "@ChatHelp=/help\n"
                                  "@ChatToggleStats=/stats\n"
                                  "@ChatErrInvalidTell=Bad tell\n"
                                  "@ChatErrInvalidOutfit=Bad outfit\n"
                                  "@ChatErrInvalidEmote=Bad emote\n"
                                  "@ChatErrInvalidFoes=Bad foes\n"
                                  "@ChatErrInvalidIgnores=Bad ignore\n"
                                  "@ChatErrInvalidFriends=Bad friends\n"
                                  "@ChatErrInvalidCommand=Invalid command\n"
                                  "@ChatErrInvalidInvite=Bad invite\n"
                                  "@ChatErrInvalidKick=Bad kick\n"
                                  "@ChatErrInvalidPromote=Bad promote\n"
                                  "@ChatErrInvalidPromoteTooMany=Too many\n"
                                  "@ChatErrInvalidOutfitCreate=Bad outfit create\n"
                                  "@ChatErrInvalidOutfitInvite=Bad outfit invite\n"
                                  "@ChatErrInvalidOutfitKick=Bad outfit kick\n"
                                  "@ChatCreate=/create\n"
                                  "@rirarodo=Walker\n"
                                  "@ChatErrInvalidCreate=Bad create\n"
                                  "@ChatErrSetHealthParams=Bad health\n"
                                  "@ChatErrInvalidSetHealthTarget=No target\n"
                                  "@ChatErrSetStaminaParams=Bad stamina\n"
                                  "@ChatErrSetCapacitanceParams=Bad capacitance\n"
                                  "@ChatErrSetGriefParams=Bad grief\n"
                                  "@ChatErrSetBattleExperienceParams=Bad bep\n"
                                  "@ChatErrSetCommandExperienceParams=Bad cep\n"
                                  "@ChatErrSetBattleRankParams=Bad br\n"
                                  "@ChatErrSetCommandRankParams=Bad cr\n"
                                  "@ChatErrAddBattleExperienceParams=Bad add bep\n"
                                  "@ChatErrAddCommandExperienceParams=Bad add cep\n"
                                  "@ChatErrSetBaseResourcesParams=Bad base\n"
                                  "@ChatErrSetVehicleResourcesParams=Bad vehicle\n";

// One queued message: type, text and target name.
using Queued = std::tuple<int32_t, std::string, std::string>;

// A friends list that notes the names it is asked to add.
class NotingFriends : public FriendsList {
public:
    // Records the call without passing it to the base class, so the tests see one entry for each
    // name handed over, in order.
    void AddFriend(const UIString& name) override { added.push_back(Narrow(name)); }
    std::vector<std::string> added;
};

// Puts the command words and a recording friends list under the chat fixture, and gives the tests
// two "what is new" readers: TakeQueued for messages waiting to go out and NewStatus for text
// printed in the status area. Both consume what they return, so a second call reports just what
// came after the first.
class ChatCommandsTest : public HUDChatTest {
protected:
    void SetUp() override
    {
        // The words have to be in the table before the base set-up runs, while the probe can be
        // touched just after it.
        table += kCommandWords;
        HUDChatTest::SetUp();
        probe->friends = &friends;
        // Drops whatever set-up sent, so that checks on sent messages start from an empty list.
        probe->comm.sent.clear();
    }
    // The queued messages, then the queue emptied.
    std::vector<Queued> TakeQueued()
    {
        std::vector<Queued> queued;
        // GetQueuedAt gives null past the last message, which ends the loop. Nothing is removed
        // here, so the index stays valid throughout.
        for (size_t i = 0; const ChatMessage* message = probe->GetQueuedAt(i); ++i) {
            // Reading the text converts it in place; the message stays the queue's.
            auto* held = const_cast<ChatMessage*>(message);
            queued.emplace_back(held->GetChannel(), Narrow(held->GetWideText()), Narrow(held->GetName()));
        }
        // The entries are already copied into strings, so the messages themselves may go now.
        // Update is called until the count reaches zero because one call need not empty the queue;
        // if Update stopped draining it, this loop would not end.
        while (probe->GetQueuedCount() > 0)
            probe->Update(0.016f);
        return queued;
    }
    // The lines the status area gained since the last call.
    std::string NewStatus()
    {
        // The status area keeps its old text, so the new part is found by length: with 40
        // characters seen and 56 now, the last 16 are returned. If the text has become shorter or
        // is unchanged the result is empty, and the mark moves to the current length either way.
        const std::string all = StatusArea();
        const std::string fresh = all.size() > seenStatus ? all.substr(seenStatus) : std::string();
        seenStatus = all.size();
        return fresh;
    }

    NotingFriends friends;
    // Length of the status text at the last NewStatus call, counted in the narrowed string that
    // StatusArea returns.
    size_t seenStatus = 0;
};

// Errors take two routes, and the rows pin which command uses which: some queue a type 0 message
// carrying the error text, others print to the status area and queue nothing. A command moved from
// one route to the other fails here even if its wording stays the same.
TEST_F(ChatCommandsTest, TypedLinesQueueTheirTypeAndTextOrSayTheirError)
{
    struct Case {
        const char16_t* line;
        std::vector<Queued> queued;
        const char* printed; // a part of the status area's new text; null for nothing new
    };
    // "/ignore ADD Bo Cy" matches the word "add" whatever its case, becomes type 35 and keeps "Bo
    // Cy" as its text. "/ignore Bo Cy" has no such keyword, so it stays type 34 with both words.
    // Runs of spaces shrink to one, as in "hi  there", and "/who teams and more" drops the words
    // after the keyword.
    const Case cases[] = {
        {u"/tell Ann", {{0, "Bad tell", ""}}, nullptr},
        {u"/tell Ann hi  there", {{1, "hi there", "Ann"}}, nullptr},
        {u"/squad", {{5, "", ""}}, nullptr},
        {u"/squad hold the gate", {{5, "hold the gate", ""}}, nullptr},
        {u"/outfit", {{0, "Bad outfit", ""}}, nullptr},
        {u"/ignore", {{34, "", ""}}, nullptr},
        {u"/ignore ADD Bo Cy", {{35, "Bo Cy", ""}}, nullptr},
        {u"/ignore add", {{0, "Bad ignore", ""}}, nullptr},
        {u"/ignore remove Bo", {{36, "Bo", ""}}, nullptr},
        {u"/ignore Bo Cy", {{34, "Bo Cy", ""}}, nullptr},
        {u"/foes add Dee", {{31, "Dee", ""}}, nullptr},
        {u"/foes remove", {{0, "Bad foes", ""}}, nullptr},
        {u"/foes", {{30, "", ""}}, nullptr},
        {u"/who", {{38, "", ""}}, nullptr},
        {u"/who teams and more", {{39, "", ""}}, nullptr},
        {u"/who Ann", {{38, "Ann", ""}}, nullptr},
        {u"/emote WAVE", {{33, "4", ""}}, nullptr},
        {u"/emote wave now", {{0, "Bad emote", ""}}, nullptr},
        {u"/emote dance", {{0, "Bad emote", ""}}, nullptr},
        {u"/hackdoors", {}, "Invalid command"},
        {u"/outfitpromote Ann", {}, "Invalid command"},
        {u"/friends add", {}, "Bad friends"},
        {u"/friends hello Ann", {}, "Bad friends"},
        {u"/invite", {}, "Bad invite"},
        {u"/kick", {}, "Bad kick"},
        {u"/promote", {}, "Bad promote"},
        {u"/promote Ann Bo", {}, "Too many"},
        {u"/outfitcreate", {}, "Bad outfit create"},
        {u"/outfitinvite", {}, "Bad outfit invite"},
        {u"/outfitkick", {}, "Bad outfit kick"},
    };
    // Skips the text that set-up left in the status area, which would otherwise count as the first
    // row's output.
    NewStatus();
    for (const Case& c : cases) {
        probe->SubmitLine(c.line);
        // Taking the queue also empties it, so no row sees messages of the row before.
        EXPECT_EQ(TakeQueued(), c.queued) << Narrow(c.line);
        const std::string printed = NewStatus();
        // The status is read after TakeQueued has run its updates, so an empty result also shows
        // that queued type 0 errors add nothing to this area.
        if (c.printed == nullptr) {
            EXPECT_EQ(printed, "") << Narrow(c.line);
        } else {
            // A partial match is enough, since the area may hold more than the bare error text.
            EXPECT_NE(printed.find(c.printed), std::string::npos) << Narrow(c.line) << ": " << printed;
        }
    }
}

TEST_F(ChatCommandsTest, CommandsOutsideTheTableAndWithoutAPlayerDoNothingButTheInvalidLine)
{
    NewStatus();
    // ExecuteCommand is called directly because these ids are to be tried without a typed word
    // leading to them. 149 is the number right after the alarm row's 148, and -3 checks a negative
    // id.
    for (int32_t id : {0, 65, 120, 149, -3}) {
        probe->ExecuteCommand(id, {u"/x"});
        EXPECT_NE(NewStatus().find("Invalid command"), std::string::npos) << id;
    }
    EXPECT_EQ(probe->GetQueuedCount(), 0u);
    // Without a player object no command runs at all.
    probe->player = nullptr;
    // Both calls have a visible effect while there is a player: "/squad hi" would queue a type 5
    // message and id 65 would print the invalid line. Now neither may leave a trace.
    probe->SubmitLine(u"/squad hi");
    probe->ExecuteCommand(65, {u"/x"});
    EXPECT_EQ(probe->GetQueuedCount(), 0u);
    EXPECT_EQ(NewStatus(), "");
}

// The probe notes calls that leave the chat window in its reached list, in order, so one
// comparison checks the owner, the argument and the sequence. The list is cleared between steps
// for that reason.
TEST_F(ChatCommandsTest, CommandsThatStayHereReachTheirOwners)
{
    probe->SubmitLine(u"/friends add Ann Bo");
    // Several names on one line become one AddFriend call each, not a single call with "Ann Bo".
    EXPECT_EQ(friends.added, (std::vector<std::string>{"Ann", "Bo"}));
    for (const char16_t* line : {u"/upf", u"/upe", u"/upj", u"/ups", u"/help", u"/stats"})
        probe->SubmitLine(line);
    EXPECT_EQ(probe->reached, (std::vector<std::string>{"uplink 0", "uplink 1", "uplink 2", "uplink 3",
                                                        "help ChatCommands", "statistics"}));
    EXPECT_EQ(probe->GetQueuedCount(), 0u);

    // Voice commands hand every word on narrowed, then leave an empty sender-only message.
    probe->reached.clear();
    probe->SubmitLine(u"/voice_setvoxlevel 7 \u00e9x");
    // The command's own word is handed on together with its arguments, after the id 141. The
    // accented letter arrives as the single byte 0xE9, not as two UTF-8 bytes.
    EXPECT_EQ(probe->reached, (std::vector<std::string>{"voice 141 /voice_setvoxlevel 7 \xe9x"}));
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{0, "", ""}}));

    // Offline an emote plays here as well; online the server plays it.
    probe->reached.clear();
    probe->comm.connected = false;
    probe->SubmitLine(u"/emote Salute");
    // The local call and the queued message carry the same number, 18, which comes from the
    // emote's place in the list and not from the typed text. Being offline does not stop the
    // message from being queued.
    EXPECT_EQ(probe->reached, (std::vector<std::string>{"emote 18"}));
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{33, "18", ""}}));
    probe->comm.connected = true;
    probe->reached.clear();
    probe->SubmitLine(u"/emote salute");
    EXPECT_TRUE(probe->reached.empty());
}

// Online the command may just queue type 101 and must leave the soldier alive, since the death is
// for the server to decide. Offline the soldier dies at once and the queue gets an empty type 0
// message instead.
TEST_F(ChatCommandsTest, SuicideAsksTheServerOnlineAndKillsThePlayerOffline)
{
    soldier->SetHealth(50.0f);
    probe->SubmitLine(u"/suicide");
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{101, "", ""}}));
    EXPECT_TRUE(soldier->IsAlive());
    probe->comm.connected = false;
    probe->SubmitLine(u"/suicide");
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{0, "", ""}}));
    EXPECT_FALSE(soldier->IsAlive());
}

TEST_F(ChatCommandsTest, TheFilterToggleSaysSoTellsTheServerAndRedisplays)
{
    // The received line has to be visible in the chat area, or its return after the toggle could
    // not be checked.
    ShowEveryCategory();
    Receive(4, u"Ann", u"hello");
    // Messages sent so far are dropped, because the check below expects the filter message to be
    // the sole one.
    probe->comm.sent.clear();
    ASSERT_TRUE(probe->IsLanguageFilterOn());
    // With the output blanked first, "Ann: hello" can be found afterwards only if the toggle has
    // written the kept lines again.
    Find<UIText>("Chat.OutputChat")->SetLocalText(u"");
    NewStatus();
    probe->SubmitLine(u"/filter");
    EXPECT_FALSE(probe->IsLanguageFilterOn());
    EXPECT_NE(NewStatus().find("Filter off"), std::string::npos);
    ASSERT_EQ(probe->comm.Types(), std::vector<int>{PPT_SETCHATFILTER});
    // The message carries the state after the toggle, so it is false here and true after the
    // second "/filter".
    EXPECT_FALSE(probe->comm.Last<SetChatFilterMessage>()->GetLanguageFilter());
    // The kept line is shown again.
    EXPECT_NE(ChatArea().find("Ann: hello"), std::string::npos);
    probe->SubmitLine(u"/filter");
    EXPECT_NE(NewStatus().find("Filter on"), std::string::npos);
    EXPECT_TRUE(probe->comm.Last<SetChatFilterMessage>()->GetLanguageFilter());
}

// The world time is in seconds. 38400 gives 10:40, and 86399 gives 23:59 because leftover seconds
// are cut, not rounded. 90030 is 3630 past a full day, so it shows 1:00, and a negative time shows
// 0:00. Hours have no leading zero, while minutes and seconds have two digits.
TEST_F(ChatCommandsTest, TimeShowsWholeHoursAndMinutesOfTheWorldAndTheLocalClock)
{
    struct Case {
        float timeOfDay;
        uint32_t clock[3];
        const char* shown;
    };
    const Case cases[] = {
        {10 * 3600 + 40 * 60, {9, 5, 7}, "Game 10:40 clock 9:05:07"},
        {23 * 3600 + 59 * 60 + 59, {23, 59, 59}, "Game 23:59 clock 23:59:59"},
        // Past a day it goes round; a bad clock shows midnight.
        {25 * 3600 + 30, {0, 0, 0}, "Game 1:00 clock 0:00:00"},
        {-5.0f, {1, 2, 3}, "Game 0:00 clock 1:02:03"},
    };
    NewStatus();
    for (const Case& c : cases) {
        probe->timeOfDay = c.timeOfDay;
        std::copy(std::begin(c.clock), std::end(c.clock), probe->clock);
        probe->SubmitLine(u"/time");
        EXPECT_NE(NewStatus().find(c.shown), std::string::npos) << c.shown;
    }
    // The command is answered here in full, without even the empty type 0 message that some other
    // local commands leave.
    EXPECT_EQ(probe->GetQueuedCount(), 0u);
}

// The setters do not treat surplus arguments alike, and the rows hold that difference. With one
// argument too many, 58 queues its error text, 61, 94 and 97 queue an empty type 0 message, and 62
// accepts both words and joins them as "5 6".
TEST_F(ChatCommandsTest, GameMasterSettersCheckTheirArgumentCount)
{
    struct Case {
        int32_t id;
        std::vector<std::u16string> words;
        Queued queued;
    };
    // The first word stands for the command itself, so two words mean one argument. For 57, a "t"
    // in either case asks for the target; with no target set, that gives "No target" whether or
    // not a level follows.
    const std::vector<Case> cases = {
        {58, {u"/c"}, {0, "Bad stamina", ""}},
        {58, {u"/c", u"5"}, {58, "5", ""}},
        {58, {u"/c", u"5", u"6"}, {0, "Bad stamina", ""}},
        {61, {u"/c"}, {0, "Bad capacitance", ""}},
        {61, {u"/c", u"5"}, {61, "5", ""}},
        {61, {u"/c", u"5", u"6"}, {0, "", ""}},
        {62, {u"/c"}, {0, "Bad grief", ""}},
        {62, {u"/c", u"5", u"6"}, {62, "5 6", ""}},
        {63, {u"/c"}, {0, "Bad bep", ""}},
        {64, {u"/c", u"9"}, {64, "9", ""}},
        {94, {u"/c", u"3"}, {94, "3", ""}},
        {94, {u"/c", u"3", u"4"}, {0, "", ""}},
        {95, {u"/c"}, {0, "Bad cr", ""}},
        {96, {u"/c"}, {0, "Bad add bep", ""}},
        {97, {u"/c", u"1", u"2"}, {0, "", ""}},
        {97, {u"/c", u"1"}, {97, "1", ""}},
        {66, {u"/c", u"base", u"two"}, {66, "base two", ""}},
        {69, {u"/c"}, {69, "", ""}},
        {57, {u"/c"}, {0, "Bad health", ""}},
        {57, {u"/c", u"40"}, {57, "40", ""}},
        {57, {u"/c", u"t"}, {0, "No target", ""}},
        {57, {u"/c", u"40", u"50"}, {0, "Bad health", ""}},
        {57, {u"/c", u"T", u"50"}, {0, "No target", ""}},
    };
    for (const Case& c : cases) {
        probe->ExecuteCommand(c.id, c.words);
        // Each call must leave exactly one message. Ids repeat in the table, so the word count is
        // printed to tell the rows apart.
        EXPECT_EQ(TakeQueued(), std::vector<Queued>{c.queued}) << c.id << " with " << c.words.size();
    }
}

TEST_F(ChatCommandsTest, VehicleResourcesGoToTheServerOnlineAndOfflineToTheSeatedPlayersCarrier)
{
    VehicleProperties carrying;
    // This maximum is what sets the carrier apart from the buggy, whose properties keep their
    // defaults and so leave it without resources.
    carrying.max_resource_level = 100.0f;
    Vehicle carrier(&carrying, 700);
    VehicleProperties plain;
    Vehicle buggy(&plain, 701);
    soldier->mParent = &carrier;
    probe->ExecuteCommand(127, {u"/c", u"40"});
    // Online the command just queues its request; the carrier's level must still be 0 afterwards,
    // as the change is the server's to make.
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{127, "40", ""}}));
    EXPECT_EQ(carrier.GetResourceLevel(), 0.0f);

    probe->comm.connected = false;
    probe->ExecuteCommand(127, {u"/c", u"40"});
    // What is queued offline is not checked here, but it is removed so that it cannot mix with
    // later steps.
    TakeQueued();
    EXPECT_FLOAT_EQ(carrier.GetResourceLevel(), 40.0f);
    // A vehicle that carries no resources takes no level.
    soldier->mParent = &buggy;
    probe->ExecuteCommand(127, {u"/c", u"40"});
    TakeQueued();
    EXPECT_EQ(buggy.GetResourceLevel(), 0.0f);
    // Both vehicles are locals and go when the test body ends, before the fixture's soldier is
    // torn down, so the soldier must not keep pointing at one of them.
    soldier->mParent = nullptr;
}

TEST_F(ChatCommandsTest, HealthOnTheTargetNamesItsGuid)
{
    VehicleProperties properties;
    Vehicle other(&properties, 1234);
    probe->target = &other;
    // A leading "t" with a target turns command 57 into message 60, whose text is the target's
    // guid followed by the level. A fourth word is dropped here, while the form without "t"
    // rejects surplus words.
    probe->ExecuteCommand(57, {u"/c", u"t", u"50", u"dropped"});
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{60, "1234 50", ""}}));
    // The target is a local vehicle, so the probe's pointer to it is cleared before it goes out of
    // scope.
    probe->target = nullptr;
}

// A class name is sent as typed, with all the words after it. A shown name is looked up without
// regard to case and replaced by its class, and then just the first following word is kept:
// "WALKER fast blue" becomes "rirarodo fast".
TEST_F(ChatCommandsTest, VehiclesAreCreatedByClassOrByTheirShownName)
{
    NewStatus();
    probe->SubmitLine(u"/create RiRaRoDo fast blue");
    probe->SubmitLine(u"/create walker fast");
    probe->SubmitLine(u"/create WALKER fast blue");
    probe->SubmitLine(u"/create");
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{55, "RiRaRoDo fast blue", ""},
                                                 {55, "rirarodo fast", ""},
                                                 {55, "rirarodo fast", ""},
                                                 {0, "Bad create", ""}}));
    EXPECT_EQ(NewStatus(), "");
    probe->SubmitLine(u"/create bicycle");
    // An unknown name leaves an empty type 0 message in the queue and puts its explanation in the
    // status area, unlike a missing name, whose error text is queued.
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{0, "", ""}}));
    EXPECT_NE(NewStatus().find("That is not a valid vehicle and will not be created!"), std::string::npos);
}

// The first index picks the empire and the second the value. Setting one value in the first row
// and one in the third shows that both ends of the table are printed.
TEST_F(ChatCommandsTest, IncentivesPrintOneParenthesisedLinePerEmpireWithoutArguments)
{
    probe->incentives[0][0] = 0.25f;
    probe->incentives[2][1] = 1.5f;
    NewStatus();
    probe->ExecuteCommand(125, {u"/i"});
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{0, "", ""}}));
    const std::string shown = NewStatus();
    // The first empire's name is a key the test's string table knows: its line holds the first value.
    const size_t first = shown.find("0.250000");
    // These two names appear untranslated, so they can mark where the second and third lines
    // begin. The first line is located by its value instead, printed with six decimals.
    const size_t second = shown.find("RerOdiradazuvad");
    const size_t third = shown.find("ZuvaDoziduzizud");
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(shown.find("1.500000"), std::string::npos);
    // A leftover placeholder would mean that a line was printed without all its values filled in.
    EXPECT_EQ(shown.find("%f"), std::string::npos);
    // With arguments nothing is worked out here: the words are joined and queued under the
    // command's own id.
    probe->ExecuteCommand(125, {u"/i", u"tr", u"2"});
    EXPECT_EQ(TakeQueued(), (std::vector<Queued>{{125, "tr 2", ""}}));
}

// The words of the shipped string table.
class ShippedChatWordsTest : public HUDChatTest {
protected:
    void SetUp() override
    {
        // Binary mode keeps the bytes as they are in the file. If the file cannot be opened the
        // string stays empty, which the test checks first.
        std::ifstream file(testkit::StartupDataDir() + "/english.str", std::ios::binary);
        shipped.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        table += shipped;
        HUDChatTest::SetUp();
    }
    std::string shipped;
};

TEST_F(ShippedChatWordsTest, EveryRowsWordFindsItsIdAndALaterRowOfTheSameWordWins)
{
    ASSERT_FALSE(shipped.empty());
    // Pins the size of the table, so adding or removing a row means changing this number too.
    ASSERT_EQ(ChatCommandTable::Rows().size(), 145u);
    std::map<std::string, int32_t> lastIdOfWord;
    std::vector<std::string> words;
    for (const ChatCommandRow& row : ChatCommandTable::Rows()) {
        std::string word = row.name;
        if (word[0] == '@') {
            // The newline and the "=" make this a match on a whole key: "@ChatOutfit" is not
            // satisfied by the line of "@ChatOutfitKick". A key on the very first line of the file
            // would not be found, as no newline comes before it.
            ASSERT_NE(shipped.find("\n" + word + "="), std::string::npos) << word << " has no word";
            // The word as the window reads it (the test's own table comes after the shipped one).
            word = Narrow(hud->Localize(row.name));
        }
        EXPECT_EQ(word[0], '/') << row.name;
        // A later row with the same word overwrites the earlier id, which is the rule that
        // FindCommand is held to below.
        lastIdOfWord[word] = row.id;
        words.push_back(word);
    }
    // This needs its own loop: the expected id of a word is not final until all rows have been
    // read.
    for (const std::string& word : words)
        EXPECT_EQ(probe->FindCommand(UIString(word.begin(), word.end())), lastIdOfWord[word]) << word;
}

TEST_F(ChatCommandsTest, TheLaterOfTwoRowsWithOneWordWins)
{
    // "/away" is the word of the away row (37) and of the later alarm row (148).
    EXPECT_EQ(probe->FindCommand(u"/AWAY"), 148);
}

} // namespace
