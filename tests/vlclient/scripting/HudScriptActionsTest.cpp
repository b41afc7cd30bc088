// The mission script's actions on the HUD's shipped markup, run from script lines through the console: the
// typed help popup, pages shown and winked on, watched widgets and the click wait, a flashing button, and the
// waits for a page to show or close.
#include "../hud/HUDHarness.h"

#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "ui/core/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "utils/CommandParser.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDFriends.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/TextEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hudtest {
namespace {

// 26 letters, 10 digits and 4 capitals make exactly 40 characters. The typing times below are
// worked out from that length, so a different text needs new numbers there.
constexpr const char* kForty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// The popup on the HUD's scheduler without an object model.
class ScriptPopup final : public HUDExclamation {
protected:
    GameObjectManager* GetObjectManager() override { return nullptr; }
    GameObject* GetControlledObject() override { return nullptr; }
};

// The map window in the view the test sets.
class ViewedMap final : public HUDOverheadMap {
public:
    bool IsGlobalView() override { return global; }
    bool global = false;
};

// Joins the HUD of the harness to a mission engine on a fake host, with scripts read from memory.
// StartScript only loads the lines; their effects appear as Step runs the engine's frames, and the
// tests then read them from the widgets and the engine's lists.
class HudScriptActionsTest : public HUDHarness {
protected:
    // The class hook and the string table are filled in here because the base SetUp builds the
    // HUD, and SetUp checks for the popup straight after it. For the same reason, changing withMap
    // in a test body comes too late.
    HudScriptActionsTest()
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.exclamation = [this](HUD&) {
                auto made = std::make_unique<ScriptPopup>();
                // The HUD takes ownership of the popup; the fixture keeps a plain pointer that is
                // good only while the HUD lives. The map is handled the same way.
                popup = made.get();
                return made;
            };
            classes.friends = [](HUD&) { return std::make_unique<HUDFriends>(); };
            if (withMap)
                classes.overheadMap = [this](HUD&) {
                    auto made = std::make_unique<ViewedMap>();
                    map = made.get();
                    return made;
                };
        };
        table += std::string("@Lesson40=") + kForty + "\n@Short=Hello\n";
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(popup, nullptr);
        host.hud = hud;
        host.uiManager = &UIManager::Instance();
        // The engine's keywords join the console, which the program always has.
        if (CommandParser::Global() == nullptr)
            console = std::make_unique<CommandParser>();
        // The order matters: an engine left from earlier is dropped, then the host is set, and
        // only then is the new engine made, so that it starts out with this host.
        MissionScript::Destroy();
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
        // The console may be one that existed before this fixture, while scripts is a member of
        // it, so the earlier source is remembered and put back in TearDown.
        previousSource = CommandParser::Global()->GetFileSource();
        CommandParser::Global()->SetFileSource(&scripts);
    }
    void TearDown() override
    {
        // As the program ends a script: reset while its pages are there, then destroyed.
        if (engine != nullptr)
            engine->Reset();
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        // The source is put back before console.reset(), since a parser made by this fixture is
        // gone after that.
        CommandParser::Global()->SetFileSource(previousSource);
        console.reset();
        HUDHarness::TearDown();
    }
    // The lines are placed directly before "$end", so the last one must bring its own newline:
    // "$sync\n" becomes "$begin lesson\n$sync\n$end\n".
    void StartScript(const std::string& lines)
    {
        scripts.Add("lesson.txt", "$begin lesson\n" + lines + "$end\n");
        engine->Start("lesson.txt");
    }
    // Each step gives the engine 50 ms. It calls neither the HUD's scheduler nor the UI frames;
    // tests that need typing or pulsing drive those themselves.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine->Update(0.05f);
    }
    UIWidget* Widget(const std::string& path) const { return Find<UIWidget>(path); }
    // A path that finds no widget counts as hidden, so a false result alone does not show that the
    // widget exists.
    bool Visible(const std::string& path) const
    {
        return Widget(path) != nullptr && Widget(path)->IsVisible();
    }

    ScriptPopup* popup = nullptr;
    bool withMap = true;
    ViewedMap* map = nullptr;
    testkit::FakeMissionScriptHost host;
    testkit::MemoryFileSource scripts;
    std::unique_ptr<CommandParser> console;
    FileSource* previousSource = nullptr;
    MissionScript* engine = nullptr;
};

TEST_F(HudScriptActionsTest, TextDialogTypesTheKeysTextAtItsSpeedAndHoldsTheCountdownForIt)
{
    StartScript("$text_dlg @Lesson40 20\n$sync\n");
    Step();
    // 40 characters at 20 a second: two seconds of typing and one more.
    EXPECT_GE(engine->countdownMs, 3000);
    // Together with the line above this demands exactly 3000: the 50 ms of the frame that starts
    // the dialog are not taken off the countdown it sets.
    EXPECT_LE(engine->countdownMs, 3000);
    ASSERT_TRUE(Visible("ExclamationHelp"));
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "");
    // 12,000,000 ms is 3 hours and 20 minutes, far beyond the time this test plays through, so the
    // popup closes at the end through the reset and not by running out.
    EXPECT_EQ(popup->GetHoldMs(), 12000000);
    // Twenty characters a second is one every 50 ms. Forty characters have 39 gaps, 1950 ms, so
    // counted from 1000 the last is due by 2950, and the extra 1 steps past it.
    hud->scheduler.RunUntil(1000 + 39 * 50 + 1);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), kForty);
    // In front of the HUD's other pages.
    UIObjectList children;
    hud->GetPage()->GetChildren(children);
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front(), Widget("ExclamationHelp"));
    // The script still waits at its sync; tearing it down closes the popup.
    EXPECT_TRUE(engine->IsRunning());
    engine->Reset();
    EXPECT_FALSE(Visible("ExclamationHelp"));
}

TEST_F(HudScriptActionsTest, TextDialogWithoutASpeedShowsTheWholeTextAndLeavesTheCountdown)
{
    for (const char* speed : {"0", "-5"}) {
        SCOPED_TRACE(speed);
        StartScript(std::string("$text_dlg @Short ") + speed + "\n$sync\n");
        // A recognisable value is set before the single step. One frame may take 50 ms off it,
        // which leaves 650 and fits the range of 600 to 700; a dialog that set its own time would
        // add a whole second and fall outside.
        engine->countdownMs = 700;
        Step();
        EXPECT_LE(engine->countdownMs, 700);
        EXPECT_GE(engine->countdownMs, 600);
        EXPECT_TRUE(Visible("ExclamationHelp"));
        EXPECT_EQ(Shown("ExclamationHelp.Text"), "Hello");
        if (engine != nullptr)
            engine->Reset();
    }
}

TEST_F(HudScriptActionsTest, ShowWinksAPageOnWhenTheFlagHoldsOnAndIgnoresWhatIsNoPage)
{
    // "onscreen" counts as on because it contains "on", while "off" does not. The closing
    // $wait_click keeps the script running, so the pages are checked before any teardown.
    StartScript("$show FriendsList onscreen\n$show ExclamationHelp.Text on\n$show OKDialog off\n$wait_click\n");
    // Shown by hand first, so that finding it hidden afterwards proves the "off" line did
    // something.
    Widget("OKDialog")->SetVisible(true);
    Step(4);
    EXPECT_TRUE(Visible("FriendsList"));
    EXPECT_EQ(engine->winks.size(), 1u);
    // A text is no page: not shown, not hidden, not winked.
    EXPECT_FALSE(Visible("ExclamationHelp"));
    EXPECT_FALSE(Visible("OKDialog"));
}

TEST_F(HudScriptActionsTest, AClickOnEitherWatchedButtonEndsTheClickWaitAndOthersDoNot)
{
    // The item names are looked up below the page bound by $set_page, so "Shooting" means
    // TrainingZone.Select.Shooting. The popup of $text_dlg marks that the first click wait has
    // ended, and the second wait keeps the script alive for the checks.
    StartScript("$show TrainingZone on\n$set_page TrainingZone.Select\n$click_item Shooting\n"
                "$click_item Driving\n$flash Shooting\n$wait_click\n$text_dlg @Short 0\n$wait_click\n");
    Step(8);
    ASSERT_TRUE(engine->IsRunning());
    EXPECT_EQ(engine->watchedWidgets.size(), 2u);
    EXPECT_EQ(engine->flashingWidgets.count(Widget("TrainingZone.Select.Shooting")), 1u);
    Find<UIButton>("TrainingZone.Select.Home")->Press();
    Step(3);
    EXPECT_FALSE(Visible("ExclamationHelp")) << "a button nobody watches ends nothing";
    // Driving is the second item on the watch list and Shooting is never pressed, so one click on
    // one watched widget is enough.
    Find<UIButton>("TrainingZone.Select.Driving")->Press();
    Step(3);
    EXPECT_TRUE(Visible("ExclamationHelp"));
    // The wait's end cleared the watch list and ended the page's wink: only the popup's own is left.
    EXPECT_TRUE(engine->watchedWidgets.empty());
    ASSERT_EQ(engine->winks.size(), 1u);
    EXPECT_EQ(engine->winks[0].second, Widget("ExclamationHelp"));
}

TEST_F(HudScriptActionsTest, AFlashedButtonPulsesItsBackgroundFifteenTimesThroughTheUiFrames)
{
    Widget("TrainingZone")->SetVisible(true);
    UIWidget* button = Widget("TrainingZone.Select.Cancel");
    // Hidden beforehand, so the visibility check after the steps shows that $flash itself brings
    // the button up.
    button->SetVisible(false);
    StartScript("$set_page TrainingZone\n$flash Select.Cancel\n$wait 20000\n$sync\n");
    Step(2);
    ASSERT_TRUE(button->IsVisible());
    const int start = button->GetBackgroundOpacityByte();
    ASSERT_GT(start, 0);
    int dips = 0;
    bool low = false;
    // 600 frames of 17 make 10,200 ms, in which every pulse has to finish. The loop runs frames of
    // the UI and never steps the engine.
    for (int frame = 0; frame < 600; ++frame) {
        Frame(17);
        const int now = button->GetBackgroundOpacityByte();
        // A dip counts once the opacity falls below a quarter of its start, and the next can count
        // only after it has climbed above three quarters. With a start of 200 that means under 50,
        // then over 150, so a flicker around one threshold is not counted twice.
        if (!low && now < start / 4) {
            low = true;
            ++dips;
        } else if (low && now > start * 3 / 4) {
            low = false;
        }
    }
    EXPECT_EQ(dips, 15);
    EXPECT_EQ(button->GetBackgroundOpacityByte(), start);
}

TEST_F(HudScriptActionsTest, CloseWaitEndsWhenTheBoundPageIsClosedByItsPathAsRecorded)
{
    StartScript("$show FriendsList on\n$set_page FriendsList\n$wait_close FriendsList\n$text_dlg @Short 0\n"
                "$wait_click\n");
    // Four steps bring the script to its $wait_close with the page still open. The popup that
    // follows the wait is the sign that it has ended.
    Step(4);
    ASSERT_TRUE(Visible("FriendsList"));
    EXPECT_FALSE(Visible("ExclamationHelp"));
    Find<UIButton>("FriendsList.CancelButton")->Press();
    Step(3);
    EXPECT_FALSE(Visible("FriendsList"));
    EXPECT_TRUE(Visible("ExclamationHelp"));
}

TEST_F(HudScriptActionsTest, ShowWaitsFollowThePagesVisibilityAndTheMapsView)
{
    ASSERT_NE(map, nullptr);
    // The number after the page says whether to wait for it to be shown (1) or hidden (0). For the
    // map, Global and Tactical also demand the matching view, so a shown map in global view still
    // waits for Tactical, while another word adds no demand. A target that is no page, or is not
    // found, keeps the script waiting even with 0.
    const struct {
        const char* line;
        const char* page;
        bool visible;
        bool global;
        bool waits;
    } cases[] = {
        {"$wait_on_show OverheadMap 1 Global", "OverheadMap", true, false, true},
        {"$wait_on_show OverheadMap 1 Global", "OverheadMap", true, true, false},
        {"$wait_on_show OverheadMap 1 Tactical", "OverheadMap", true, false, false},
        {"$wait_on_show OverheadMap 1 Tactical", "OverheadMap", true, true, true},
        {"$wait_on_show OverheadMap 1 Other", "OverheadMap", true, true, false},
        {"$wait_on_show OverheadMap 1 Tactical", "OverheadMap", false, false, true},
        {"$wait_on_show FriendsList 1 Global", "FriendsList", true, true, false},
        {"$wait_on_show FriendsList 1 x", "FriendsList", false, false, true},
        {"$wait_on_show FriendsList 0 x", "FriendsList", false, false, false},
        {"$wait_on_show FriendsList 0 x", "FriendsList", true, false, true},
        {"$wait_on_show ExclamationHelp.Text 0 x", "ExclamationHelp", false, false, true},
        {"$wait_on_show NoSuchPage 0 x", "FriendsList", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.visible ? " shown" : " hidden") + (c.global ? " global" : ""));
        // The widget is used unchecked, so the page column must name one that exists; the
        // NoSuchPage row therefore borrows FriendsList. Visibility and view are set before the
        // start, so the wait sees them from its first frame.
        Widget(c.page)->SetVisible(c.visible);
        map->global = c.global;
        StartScript(std::string(c.line) + "\n");
        Step(3);
        // The wait is the script's only action, so a script still running after three frames is
        // one whose wait has not ended.
        EXPECT_EQ(engine->IsRunning(), c.waits);
        if (engine != nullptr)
            engine->Reset();
        Widget(c.page)->SetVisible(false);
    }
}

TEST_F(HudScriptActionsTest, DescribeTexts)
{
    // The engine owns every event it is handed as it is made.
    const auto made = [](auto* event, const char* name) {
        event->SetName(InternedName(name));
        return event;
    };
    auto* text = made(new TextEvent, "$text");
    text->text = "@Lesson40";
    text->charsPerSecond = 20;
    // Left without a text or a speed, so its description shows the default of 30 characters a
    // second and drops the part about the string.
    auto* dialog = made(new TextDialogEvent, "$text");
    auto* show = made(new ShowEvent, "$show");
    show->pagePath = "FriendsList";
    show->subPage = "Tab";
    show->show = true;
    auto* setPage = made(new SetPageEvent, "$set_page");
    setPage->widgetPath = "TrainingZone";
    auto* click = made(new ClickItemEvent, "$click_item");
    click->widgetPath = "Shooting";
    auto* wait = made(new WaitClickEvent, "$wait_click");
    auto* flash = made(new FlashEvent, "$flash");
    flash->widgetPath = "Cancel";
    // The texts are compared character for character. Each begins with the name given in made,
    // except the click wait, which puts its heading first; "$set_page" and "$wait_click" run
    // straight into the words after them.
    const std::pair<ScriptEvent*, const char*> cases[] = {
        {text, "$text Characters Per Second: 20 English.str:@ Lesson40"},
        {dialog, "$text Characters Per Second: 30"},
        {show, "$show Page: FriendsList SubPage: Tab Show: 1"},
        {setPage, "$set_pageWidget Name: TrainingZone"},
        {click, "$click_item Click Widget: Shooting"},
        {wait, "Waiting On: \n\t-> $wait_clickWaiting to click on the selected widget."},
        {flash, "$flash Flashed Widget: Cancel"},
    };
    for (const auto& [event, expected] : cases)
        EXPECT_EQ(event->Describe(), expected);
}

} // namespace
} // namespace hudtest
