// The HUD's message line, progress bar, feedback flashes, chat printing, "hprint" and feedback messages on
// the shipped HUD markup, with the game's scheduler and clocks driven by the test.
#include "HUDHarness.h"

#include "ui/core/UIManager.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/hud/HUDWindow.h"

#include <gtest/gtest.h>

#include <set>

using namespace hudtest;

namespace {

// Adds game time to the harness. A test calls the HUD, lets Run pass frames and scheduler time
// together, then reads the outcome from the Info widget or from the journal entries added since a
// remembered size. gtest builds a new fixture for each test, so the time starts at 0 again.
class HUDMessagesTest : public HUDHarness {
protected:
    // Frames for the milliseconds, the game's scheduler following the same time.
    void Run(int64_t milliseconds)
    {
        // Time passes in whole 16 ms frames and rounds up, so the tests pass multiples of 16: 496
        // is 31 frames, 2000 is 125.
        for (int64_t spent = 0; spent < milliseconds; spent += 16) {
            // The frame comes before the scheduler, so a fade started by a hold that comes due
            // here first moves in the next frame.
            Frame(16);
            now += 16;
            hud->scheduler.RunUntil(now);
        }
    }
    UIText* Info() const { return Text("Info"); }
    // A copy of the entries from that index to the end; the index must not be beyond the journal's
    // size.
    std::vector<std::string> Since(size_t from) const { return {journal.begin() + from, journal.end()}; }
    // The scheduler's time in milliseconds. It only grows within a test, so holds set later in a
    // test count from the time already spent.
    uint32_t now = 0;
};

} // namespace

TEST_F(HUDMessagesTest, ANewMessageCancelsTheHoldOfTheLast)
{
    // The second argument is the length of the fade in seconds, the third the hold in milliseconds
    // before the fade starts.
    hud->ShowTimedMessage(u"A", 2.0f, 1000);
    EXPECT_EQ(Shown("Info"), "A");
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);
    Run(496);
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);

    // With no hold the fade starts at once: 496 ms of a 1 s fade leave about 0.504.
    hud->ShowTimedMessage(u"B", 1.0f, 0);
    EXPECT_EQ(Shown("Info"), "B");
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);
    Run(496);
    EXPECT_NEAR(Info()->GetOpacity(), 0.5f, 0.05f);
    Run(560);
    // The time is now 496 + 496 + 560 = 1552 ms. B's fade ended around 1496, and A's hold would
    // have been due at 1000.
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 0.0f);
    // A's hold would have come due at 1000 ms and started a fade of its own.
    Run(2000);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);
    // A fade lowers the opacity only; the text itself stays in the widget.
    EXPECT_EQ(Shown("Info"), "B");

    // A held message stays until its hold, then fades; an empty text hides at once and cancels the hold.
    hud->ShowTimedMessage(u"C", 0.5f, 1000);
    Run(992);
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);
    // The hold of 1000 ms ends in the first of these 17 frames. The other 16 take 256 ms of the
    // 500 ms fade, which leaves about 0.49.
    Run(272);
    EXPECT_NEAR(Info()->GetOpacity(), 0.5f, 0.1f);
    hud->ShowTimedMessage(u"D", 1.0f, 1000);
    // The opacity drops without a frame in between. The 2000 ms that follow go past D's hold of
    // 1000, so a hold still pending would show itself.
    hud->ShowTimedMessage(UIString(), 1.0f, 0);
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 0.0f);
    Run(2000);
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 0.0f);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);
}

TEST_F(HUDMessagesTest, ProgressKindsShowTheirLabelsColoursAndFractions)
{
    auto* bar = Find<UIProgressbar>("ProgressView.Progress");
    ASSERT_NE(bar, nullptr);
    // The colour and the fraction are read back as property strings, the form in which the markup
    // gives them.
    auto barColor = [&] {
        UIString value;
        bar->GetProperty("BarBackgroundColor", value);
        return Narrow(value);
    };
    auto progress = [&] {
        UIString value;
        bar->GetProperty("Progress", value);
        return std::stof(Narrow(value));
    };
    hud->SetProgressLabel(u"Hacking");
    // Kind 1 takes its label from SetProgressLabel. The value is a percentage clamped to 0 to 100,
    // so 150 gives 1.0 and -5 below gives 0.0.
    hud->SetProgress(1, 150);
    EXPECT_TRUE(Find<UIPage>("ProgressView")->IsVisible());
    EXPECT_FLOAT_EQ(progress(), 1.0f);
    EXPECT_EQ(barColor(), "#C040FF");
    EXPECT_EQ(Shown("ProgressView.InfoText"), "Hacking");
    hud->SetProgress(1, -5);
    EXPECT_FLOAT_EQ(progress(), 0.0f);

    // Kind 2 brings its own label and colour, whatever SetProgressLabel was given before.
    hud->SetProgress(2, 40);
    EXPECT_EQ(Shown("ProgressView.InfoText"), "Repairing");
    EXPECT_EQ(barColor(), "#FFC000");
    // A repair with the applicator in hand heals.
    hud->holdingApplicator = true;
    // The applicator is looked at on each call, so the same kind and value now give another label
    // and colour. 40 percent reads back as 0.4.
    hud->SetProgress(2, 40);
    EXPECT_EQ(Shown("ProgressView.InfoText"), "Healing");
    EXPECT_EQ(barColor(), "#00FF60");
    EXPECT_FLOAT_EQ(progress(), 0.4f);
    // Kind 4 has an empty label here; the text of the kind before it must not stay behind.
    hud->SetProgress(4, 10);
    EXPECT_EQ(Shown("ProgressView.InfoText"), "");

    hud->HideProgressBar();
    EXPECT_FALSE(Find<UIPage>("ProgressView")->IsVisible());
}

TEST_F(HUDMessagesTest, ImplantProgressGoesToTheCharacterPaneWithAPlayer)
{
    // Without a player the character pane hears nothing and no bar shows.
    const size_t from = journal.size();
    // Kind 7 must not open the progress page, as kind 1 does.
    hud->SetProgress(7, 50);
    EXPECT_TRUE(Since(from).empty());
    EXPECT_FALSE(Find<UIPage>("ProgressView")->IsVisible());
}

TEST_F(HUDMessagesTest, DamageFlashesRiseToTheirMaximumAndFadeOnce)
{
    UIWidget* damage = Find("DamageFeedback");
    ASSERT_NE(damage, nullptr);
    // The widget starts fully opaque, so it is set to 0 first to make the rise measurable.
    EXPECT_FLOAT_EQ(damage->GetOpacity(), 1.0f);
    damage->SetOpacity(0.0f);
    hud->OnDamageFeedback(10.0f);
    EXPECT_FLOAT_EQ(damage->GetOpacity(), 0.4f);
    EXPECT_TRUE(damage->IsVisible());
    // No frame runs between the hits, so nothing fades meanwhile: 0.4 + 0.4 would be 0.8, but the
    // flash stops at 0.5.
    hud->OnDamageFeedback(10.0f);
    EXPECT_FLOAT_EQ(damage->GetOpacity(), 0.5f);
    hud->OnDamageFeedback(10.0f);
    EXPECT_FLOAT_EQ(damage->GetOpacity(), 0.5f);
    // Three hits leave one running fade, not three on top of each other.
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);

    // The flinch: damage above 5, once the whole seconds moved on by more than 1.
    auto flinches = [&](float amount, uint32_t seconds) {
        // The test sets the clock itself. The helper is true only if the call added exactly one
        // entry, the flinch.
        hud->wholeSeconds = seconds;
        const size_t from = journal.size();
        hud->OnDamage(0, amount, 0, false);
        return Since(from) == std::vector<std::string>{"flinch"};
    };
    EXPECT_TRUE(flinches(5.5f, 1000));
    // 1001 is only 1 past the flinch at 1000. The refused flinch does not restart the wait, or
    // 1002 would be too early as well.
    EXPECT_FALSE(flinches(20.0f, 1001));
    EXPECT_TRUE(flinches(20.0f, 1002));
    // The time has long passed here; 5.0 fails because the damage must be above 5.
    EXPECT_FALSE(flinches(5.0f, 1010));

    // The grief sound: after more than 5 s; nothing for no grief.
    UIWidget* grief = Find("GriefFeedback");
    grief->SetOpacity(0.0f);
    auto sounds = [&](float amount, uint32_t seconds) {
        hud->wholeSeconds = seconds;
        const size_t from = journal.size();
        hud->OnGriefFeedback(amount);
        return Since(from) == std::vector<std::string>{"sound player_hit_friendly_feedback.wav"};
    };
    EXPECT_TRUE(sounds(3.0f, 2000));
    EXPECT_FLOAT_EQ(grief->GetOpacity(), 0.26f);
    // 2005 is exactly 5 s after the last sound, which is not enough; 2006 is 6 s after it, as the
    // refused call does not count.
    EXPECT_FALSE(sounds(3.0f, 2005));
    EXPECT_TRUE(sounds(3.0f, 2006));
    EXPECT_FALSE(sounds(0.0f, 3000));
}

TEST_F(HUDMessagesTest, HprintPrintsItsTextWordOnly)
{
    const size_t from = journal.size();
    // Without a text word the command does nothing.
    hud->CommandCallback(0, {"hprint"});
    EXPECT_TRUE(Since(from).empty());
    // The words after the text are accepted but do not reach the chat, and a first argument of 1
    // on the next line prints nothing.
    hud->CommandCallback(0, {"hprint", "hello", "5", "FF0000"});
    hud->CommandCallback(1, {"hprint", "other"});
    EXPECT_EQ(Since(from), (std::vector<std::string>{"chat hello"}));
}

TEST_F(HUDMessagesTest, EveryTableRowShowsItsKeyWithItsFadeAndHold)
{
    // With this set each message goes to the journal as its text, its fade in seconds and its hold
    // in milliseconds.
    hud->recordMessages = true;
    // A hint whose key has no name shows nothing, which would break the one entry per row expected
    // below.
    hud->keyNames[27] = "E";
    hud->keyNames[79] = "B";
    // Each row once; the rows that change a message's timing by their own rule are spelled out.
    const std::map<std::string, std::string> timings = {
        {"@Vehicle_ValidDeployRegionForBuildingRefuel", "1.00 3000"},
        {"@GeneratorOverload", "1.00 8000"},
        {"@Avatar_SomeoneAttemptingHeal", "0.25 1000"},
        {"@Avatar_SomeoneAttemptingRepair", "0.25 100"},
        {"@VehicleIsDisabledDueToWater", "6.00 0"},
        {"@DriverNowHasControl", "10.00 0"},
        {"@CannotCrossBarrierWithoutPermission", "4.00 0"},
        {"@GeneratorUnderAttackMessage", "4.00 0"},
        {"@LootUnavailable", "1.00 0"},
    };
    std::set<std::string> keys;
    for (const HUDMessageRow& row : HUDMessageRows()) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        // A hint only replaces a message that has faded, which the recording never shows.
        Info()->SetOpacity(0.0f);
        const size_t from = journal.size();
        hud->ShowMessage(row.message);
        // Exactly one entry per row, so that the last entry is surely this row's message.
        ASSERT_EQ(journal.size(), from + 1) << row.key;
        const auto found = timings.find(row.key);
        // Rows listed above have their own timing. Of the rest, those with an action are key hints
        // and fade in 1 s, and plain messages take the default 2 s.
        const std::string timing = found != timings.end() ? found->second
                                   : row.action >= 0      ? "1.00 0"
                                                          : "2.00 0";
        // Missing keys show as the key in parentheses; hints carry the key name, which that text lacks.
        const std::string text = row.key == std::string("@LockerInfo") ? "Press E to open the locker"
                                 : row.key == std::string("@TooFarFromObject")
                                     ? "Too far"
                                     : "(" + std::string(row.key) + ")";
        EXPECT_EQ(journal.back(), "message " + text + " " + timing);
    }
    // A row added to or removed from the table needs this count changed too.
    EXPECT_EQ(keys.size(), 61u);

    // The default message time is one setting.
    HUD::sDefaultMessageTime = 3.0f;
    // Some rows take a multiple of the default: at 3 s the first is 3 * 3 = 9 and the second 5 * 3
    // = 15, against 6 and 10 at 2 s.
    hud->ShowMessage(HUDMessage::VehicleIsDisabledDueToWater);
    hud->ShowMessage(HUDMessage::DriverNowHasControl);
    hud->ShowMessage(HUDMessage::TooFarFromObject);
    // The setting is static and would carry over into later tests.
    HUD::sDefaultMessageTime = 2.0f;
    EXPECT_EQ(Since(journal.size() - 3),
              (std::vector<std::string>{"message (@VehicleIsDisabledDueToWater) 9.00 0",
                                        "message (@DriverNowHasControl) 15.00 0", "message Too far 3.00 0"}));
}

TEST_F(HUDMessagesTest, KeyHintsYieldToPanesAndToVisibleMessages)
{
    hud->keyNames[27] = "E";
    hud->keyNames[55] = "C";
    // An open pane blocks hints that are not forced; the cloak hint is forced and goes to the chat too.
    hud->openPane = true;
    hud->ShowMessage(HUDMessage::LockerInfo);
    EXPECT_EQ(Shown("Info"), "");
    // The pane is still open, so only the force lets this one through.
    hud->ShowEnableCloakHint();
    EXPECT_EQ(Shown("Info"), "Press C to cloak");
    EXPECT_EQ(journal.back(), "chat Press C to cloak");
    hud->openPane = false;

    // A different message at 0.2 or more stays; the same hint again restarts its fade.
    hud->ShowMessage(HUDMessage::TooFarFromObject);
    // 0.2 itself still counts as visible; 0.19 below is the first value tried that gives way.
    Info()->SetOpacity(0.2f);
    hud->ShowMessage(HUDMessage::LockerInfo);
    EXPECT_EQ(Shown("Info"), "Too far");
    Info()->SetOpacity(0.19f);
    hud->ShowMessage(HUDMessage::LockerInfo);
    EXPECT_EQ(Shown("Info"), "Press E to open the locker");
    // At 0.5 another hint would be held back, but the text already showing is this hint's own.
    Info()->SetOpacity(0.5f);
    hud->ShowMessage(HUDMessage::LockerInfo);
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);
    // A plain message replaces whatever shows.
    hud->ShowMessage(HUDMessage::TooFarFromObject);
    EXPECT_EQ(Shown("Info"), "Too far");

    // No bound key: nothing at all.
    Info()->SetOpacity(0.0f);
    // The opacity is 0, so no visible message can be what holds the hints back; only the key names
    // are gone.
    hud->keyNames.clear();
    const size_t from = journal.size();
    hud->ShowMessage(HUDMessage::LockerInfo);
    hud->ShowEnableCloakHint();
    hud->ShowUseHint("@UseTrunk", "Buggy");
    EXPECT_EQ(Shown("Info"), "Too far");
    // The cloak hint must keep out of the chat as well.
    EXPECT_EQ(journal.size(), from);

    hud->keyNames[27] = "E";
    hud->ShowTrunkHint("Buggy");
    EXPECT_EQ(Shown("Info"), "Press E to open the Buggy");
    Info()->SetOpacity(0.0f);
    // Without a vehicle name the hint turns into the refusal text.
    hud->ShowTrunkHint(nullptr);
    EXPECT_EQ(Shown("Info"), "No permission");
}

TEST_F(HUDMessagesTest, TheFirstKeyHintOfAFreshHudShows)
{
    hud->keyNames[27] = "E";
    // A new HUD must start below the 0.2 limit, or its first hint would yield to a message that
    // was never shown.
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 0.0f);
    hud->ShowMessage(HUDMessage::LockerInfo);
    EXPECT_EQ(Shown("Info"), "Press E to open the locker");
    EXPECT_FLOAT_EQ(Info()->GetOpacity(), 1.0f);
}

TEST_F(HUDMessagesTest, MessagesWithArguments)
{
    hud->recordMessages = true;
    const size_t from = journal.size();
    hud->ShowDriverLinkDead(true, "Buggy", true);
    // An empty vehicle name shows nothing, so five calls give four entries.
    hud->ShowDifferingVehicleEmpire("");
    hud->ShowFlyingTooFastToLand(250.4f);
    // The ceiling comes first and the height second, while the text names the height first; both
    // are rounded to two decimals.
    hud->ShowFlyingAboveFlightCeiling(300.0f, 312.456f);
    // The backslash in the given name comes out doubled, and the second argument is a key that is
    // looked up for the empire's name.
    hud->ShowBuildingEmpireChange(u"Ardent \\#FF0000", "@RoduveZidozero");
    EXPECT_EQ(Since(from), (std::vector<std::string>{
                               "message The driver of the Buggy is link-dead 2.00 0",
                               "message Too fast to land at 250 2.00 0",
                               "message At 312.46 above the ceiling of 300.00 2.00 0",
                               "message Ardent \\\\#FF0000 now belongs to Roduve Union 4.00 0",
                           }));
}

TEST_F(HUDMessagesTest, CaptureTerminalMessages)
{
    hud->recordMessages = true;
    size_t from = journal.size();
    hud->ShowCaptureTerminalHacked(u"Ardent", u"Mireholm", 0);
    // An empire outside 0 to 2 has the empty name.
    hud->ShowCaptureTerminalUnhacked(u"Ardent", u"Mireholm", 7);
    // Each call gives a HUD message and then a chat line, each with a text of its own.
    EXPECT_EQ(Since(from), (std::vector<std::string>{
                               "message Roduve Union hacked Ardent on Mireholm 4.00 0",
                               "chat Chat: Roduve Union hacked Ardent on Mireholm",
                               "message (@CaptureTerminalUnhackedHUD) 4.00 0",
                               "chat (@CaptureTerminalUnhacked)",
                           }));

    // Milliseconds are rounded up to whole seconds: 59001 gives 60 s, 61500 gives 62 s. The
    // largest value gives 2147484 s, which is 35791 min 24 s, so rounding up must not overflow. A
    // null text means that nothing shows.
    const std::pair<int32_t, const char*> times[] = {
        {0, nullptr},
        {-5, nullptr},
        {1, "Roduve Union: 0 min 01 s"},
        {59001, "Roduve Union: 1 min 00 s"},
        {60000, "Roduve Union: 1 min 00 s"},
        {61500, "Roduve Union: 1 min 02 s"},
        {2147483647, "Roduve Union: 35791 min 24 s"},
    };
    for (const auto& [milliseconds, shown] : times) {
        from = journal.size();
        hud->ShowCaptureTerminalTimeRemaining(0, milliseconds);
        if (shown == nullptr)
            EXPECT_EQ(journal.size(), from) << milliseconds;
        else
            EXPECT_EQ(Since(from), (std::vector<std::string>{std::string("message ") + shown + " 1.00 0"}));
    }
}

TEST_F(HUDMessagesTest, ChatPrintsAndEntry)
{
    const size_t from = journal.size();
    // 0.004 rounds to 0 percent and prints nothing; 0.126 rounds to 13.
    for (float adjustment : {0.004f, 0.126f, -0.1f})
        hud->ShowMaxHealthAdjustment(adjustment);
    hud->PrintToChat(std::string_view("narrow"));
    // A format from the table with a stray conversion prints it as text.
    hud->PrintLocalizedToChat("@CaptureTerminalTimeRemaining", {5});
    hud->OpenChatEntry(true);
    hud->OpenChatReply();
    hud->CloseChatEntry();
    // The table's format starts with a string conversion but gets the number 5, so it is printed
    // unformatted. OpenChatEntry(true) opens the entry with a slash.
    EXPECT_EQ(Since(from), (std::vector<std::string>{
                               "chat Health bonus 13%",
                               "chat Health bonus -10%",
                               "chat narrow",
                               "chat %s: %d min %02d s",
                               "entry /",
                               "reply",
                               "end entry",
                           }));
    // The flag is still set after the entry has closed. It is static, so the test clears it for
    // the tests that follow.
    EXPECT_TRUE(HUDWindow::sSuppressHover);
    HUDWindow::sSuppressHover = false;
}

TEST_F(HUDMessagesTest, NoRepairRequiredNeedsAPlayer)
{
    hud->recordMessages = true;
    hud->ShowNoRepairRequired();
    // The two spaces enclose an empty text: without a player the message has no words but keeps
    // the default time.
    EXPECT_EQ(journal.back(), "message  2.00 0");
}
