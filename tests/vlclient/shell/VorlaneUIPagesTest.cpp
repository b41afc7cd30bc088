// The UI controller's page flow and the connection and game callbacks that move the front end, on the
// root page's markup with recording page controllers.
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIText.h"
#include "utils/VorlaneStringMap.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Drives the UI controller through page names, pushes and pops of page sets and connection
// callbacks, then checks which pages are open, what their properties hold and what the fake page
// controllers wrote to a shared journal. Construction writes to that journal too, so tests that
// compare its lines take its size as a mark first and look only at what follows. A freshly built
// controller shows SplashScreen with one saved set, the hud's, beneath it, and the expected stack
// depths build on that.
class VorlaneUIPagesTest : public testkit::VorlaneUIFixture {};

// Chat is added to the open set and leaves SplashScreen visible, while Login replaces the whole
// set and hides both.
TEST_F(VorlaneUIPagesTest, APopupKeepsThePagesUnderItAndAnyOtherPageHidesThem)
{
    Make();
    UIPage* splash = Page("SplashScreen");
    ASSERT_NE(ui->FindPopup("chat"), nullptr); // names match in any case
    EXPECT_THAT(OpenPages(), ElementsAre("SplashScreen", "Chat"));
    EXPECT_TRUE(splash->IsVisible() && Page("Chat")->IsVisible());

    UIPage* login = ui->FindPopup("LOGIN");
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    EXPECT_FALSE(splash->IsVisible() || Page("Chat")->IsVisible());
    EXPECT_TRUE(login->IsVisible());
    // Showing a page also moves the root's keyboard focus to it.
    EXPECT_EQ(ui->GetRootPage()->GetFocusChild(), login);
    // An unknown name yields null before anything is hidden, so the open set stays as it was.
    EXPECT_EQ(ui->FindPopup("NoSuchPage"), nullptr);
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
}

// Three shows give a single Attach line: SplashScreen was attached during construction, before the
// mark, and the second show of Login finds its controller already attached.
TEST_F(VorlaneUIPagesTest, APageControllerIsAttachedTheFirstTimeItsPageIsShown)
{
    Make();
    const size_t mark = parts.journal.size();
    ui->FindPopup("login");
    ui->FindPopup("SplashScreen");
    ui->FindPopup("Login");
    EXPECT_THAT(JournalSince(mark), ElementsAre("login Attach Login"));
    EXPECT_TRUE(ui->IsPageAttached("LOGIN"));
    EXPECT_EQ(ui->GetPageHandler("login"), parts.login);
    ui->Update();
    EXPECT_EQ(parts.login->updates, 1);
    EXPECT_EQ(parts.credits->updates, 0); // never shown, never attached
}

TEST_F(VorlaneUIPagesTest, PagesAreLocalisedWhenShownAndTheirChildPagesOnce)
{
    // The strings must be parsed before Make(), because construction already shows SplashScreen
    // and its texts are localised at that moment.
    VorlaneStringMap::Instance()->Parse("@legal=Legal text\n@status=Connecting\n");
    Make();
    EXPECT_EQ(Property("SplashScreen.Legal.Text"), "Legal text");
    UIPage* root = ui->GetRootPage();
    // Login_Progress is a child page of Login, so this text goes through the once-only path,
    // unlike Legal, which sits directly on SplashScreen.
    root->SetProperty("Login.Login_Progress.Status_Message.Text", u"@status");
    ui->FindPopup("Login");
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Connecting");

    // The child page was marked the first time: its texts are left as they are now.
    root->SetProperty("Login.Login_Progress.Status_Message.Text", u"@status");
    ui->FindPopup("Login");
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "@status");

    // A key the string map does not hold is not dropped; it comes out in parentheses.
    root->SetProperty("SplashScreen.Legal.Text", u"@unknown");
    ui->FindPopup("SplashScreen"); // a page's own children are localised each time it is shown
    EXPECT_EQ(Property("SplashScreen.Legal.Text"), "(@unknown)");

    // SetProperty expands the keys of its text itself.
    ASSERT_TRUE(ui->SetProperty("Login.Login_Progress.Status_Message.Text", "@status now"));
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Connecting now");
}

// The depth runs 1 after construction, 2 after the push, 1 after the first pop and 0 after the
// second. Showing a page by name changes the open set but not the depth.
TEST_F(VorlaneUIPagesTest, PoppingRestoresTheSavedSetAndAnEmptyStackChangesNothing)
{
    Make();
    ui->FindPopup("Chat");
    ui->PushPageSet();
    ui->FindPopup("Login");
    ui->PopPageSet();
    EXPECT_THAT(OpenPages(), ElementsAre("SplashScreen", "Chat"));
    EXPECT_FALSE(Page("Login")->IsVisible());
    ui->PopPageSet(); // the set under the splash screen
    // The stack is already empty here, so this pop must keep the hud set open instead of clearing
    // it.
    ui->PopPageSet();
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
    EXPECT_EQ(ui->GetPageStackDepth(), 0u);
    ui->PopPageSet();
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
}

// Without a world name the server page opens and the login progress is hidden. With one, Login
// stays open and the server controller is told to connect straight away.
TEST_F(VorlaneUIPagesTest, AWorldNamedOnTheCommandLineSkipsTheServerList)
{
    Make();
    ui->FindPopup("Login");
    ui->ShowSelectServer();
    EXPECT_THAT(OpenPages(), ElementsAre("SelectServer"));
    EXPECT_EQ(Property("Login.Login_Progress.visible"), "false");

    ClientOptions::Global().CommandLineWorldName = "Eden";
    ui->FindPopup("Login");
    // Login was attached by the earlier show, so no Attach line can slip in between this mark and
    // the expected three.
    const size_t mark = parts.journal.size();
    ui->ShowSelectServer();
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    EXPECT_THAT(JournalSince(mark), ElementsAre("login ShowTransferring", "selectserver SetLoginComm",
                                                "selectserver ConnectToWorld Eden"));
}

// The argument tells whether the disconnect was expected: false raises a dialog over the current
// page, true closes the dialog and goes back to Login.
TEST_F(VorlaneUIPagesTest, AnUnexpectedWorldDisconnectAsksAndAnExpectedOneReturnsToLogin)
{
    Make();
    ClientOptions& options = ClientOptions::Global();
    ui->FindPopup("WorldCharacterManagement");
    options.CommandLineWorldName = "Eden";
    options.CommandLineCharacterName = "Ada";
    ui->OnWorldDisconnected(false);
    // Both names must be cleared, since a world name left behind would make the next
    // ShowSelectServer() connect to it without asking.
    EXPECT_TRUE(options.CommandLineWorldName.empty() && options.CommandLineCharacterName.empty());
    EXPECT_THAT(OpenPages(), ElementsAre("WorldCharacterManagement", "Dialogs"));
    std::string top;
    ASSERT_NE(ui->GetTopDialog(&top), nullptr);
    EXPECT_EQ(top, "FrontendOKDialog");
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.Text.Text"), "(@WorldConnectionLost)"); // shown localised
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.OK.OnPress"), "ui_wasworlddisconnect");

    const size_t mark = parts.journal.size();
    ui->OnWorldDisconnected(true);
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    // One saved set lies under Login, the hud's, so the single pop below leads back to it.
    ASSERT_EQ(ui->GetPageStackDepth(), 1u);
    ui->PopPageSet();
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
    // Only the last line is compared, because showing Login for the first time also writes its
    // Attach line.
    EXPECT_EQ(JournalSince(mark).back(), "login RequestConnect");
}

// Each row makes one call and lists the exact lines it must produce. No Attach line appears among
// them, so the callbacks reach controllers whose pages have not been shown yet.
TEST_F(VorlaneUIPagesTest, CallbacksReachThePageControllers)
{
    Make();
    struct Row {
        const char* name;
        std::function<void(VorlaneUI&)> call;
        std::vector<std::string> journal;
    };
    const Row rows[] = {
        {"connected", [](VorlaneUI& c) { c.OnLoginConnected(); }, {"login ShowAuthenticating"}},
        {"connect failed",
         [](VorlaneUI& c) { c.OnLoginConnectFailed(); },
         {"login ShowError @loginconnectionfailed"}},
        {"login error",
         [](VorlaneUI& c) { c.ShowLoginError("@BadUsernameOrPassword"); },
         {"login ShowError @BadUsernameOrPassword"}},
        {"login lost",
         [](VorlaneUI& c) { c.OnLoginDisconnected(false); },
         {"login ShowError @LoginDisconnected"}},
        {"world connecting",
         [](VorlaneUI& c) { c.OnWorldConnecting(); },
         {"login CloseLoginConnection", "characters ClearAllSlots"}},
        {"action result",
         [](VorlaneUI& c) { c.OnActionResult(true, 7); },
         {"hud OnActionResult 1 7", "createcharacter OnActionResult 1 7", "characters OnActionResult 1 7"}},
        {"help",
         [](VorlaneUI& c) { c.ShowHelpTopic("HUDTrade", true); },
         {"help ShowTopic HUDTrade 1", "hud ShowMouseCursor"}},
    };
    for (const Row& row : rows) {
        // The rows share one controller and one journal, so each takes its own mark.
        const size_t mark = parts.journal.size();
        row.call(*ui);
        EXPECT_THAT(JournalSince(mark), ElementsAreArray(row.journal)) << row.name;
    }
    EXPECT_EQ(Property("Login.Login_Progress.visible"), "false");
    EXPECT_EQ(ui->MapHudKey(5), 1005);
}

// Attempt 3 gives three dots. The dots stop at 32, so attempt 1000000 gives 10 letters plus 32
// dots, 42 characters, and not a text of a million.
TEST_F(VorlaneUIPagesTest, ConnectProgressShowsOneDotPerAttempt)
{
    VorlaneStringMap::Instance()->Parse("@Connecting=Connecting\n");
    Make();
    ui->ShowConnectProgress(3);
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Connecting...");
    ui->ShowConnectProgress(1000000);
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text").size(),
              std::string("Connecting").size() + 32);
}

TEST_F(VorlaneUIPagesTest, WithoutALoginPageALostLoginConnectionIsADialog)
{
    // Returning null from this factory gives a controller without a login page controller, so the
    // error cannot be shown there and has to take the dialog path.
    struct NoLogin : testkit::FakeVorlaneUIParts {
        std::unique_ptr<LoginUI> CreateLogin() override { return nullptr; }
    } noLogin;
    // The fixture holds the controller while its parts are a local of this test, so the reset at
    // the end is needed to keep the controller from outliving them.
    ui = std::make_unique<VorlaneUI>(false, noLogin);
    ui->OnLoginDisconnected(false);
    std::string top;
    ASSERT_NE(ui->GetTopDialog(&top), nullptr);
    EXPECT_EQ(top, "FrontendOKDialog");
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.OK.OnPress"),
              "Enabled = false\nui_waslogindisconnect\nui_hidedialog");
    ui.reset(); // before its parts
}

// Records arrive one call at a time. They are passed on to the character controller while the page
// stays hidden, and the call with guid 0 finishes the list and shows the page.
TEST_F(VorlaneUIPagesTest, TheCharacterListIsCollectedThenShownOrACommandLineCharacterEntered)
{
    Make();
    size_t mark = parts.journal.size();
    ui->ShowCharacterManagement(11, 0x10001, 4);
    EXPECT_FALSE(Page("WorldCharacterManagement")->IsVisible()); // attached, not shown
    ui->ShowCharacterManagement(12, 0x20002, 4);
    ui->ShowCharacterManagement(0, 0x30000, 0); // guid 0 ends the list
    // The journal prints the ids in decimal: 0x10001 is 65537 and 0x20002 is 131074. The closing
    // record is not passed on, so there are two info lines for three calls.
    EXPECT_THAT(JournalSince(mark), ElementsAre("characters Attach WorldCharacterManagement",
                                                "characters OnCharacterInfo 11 65537 4",
                                                "characters OnCharacterInfo 12 131074 4"));
    EXPECT_TRUE(ui->IsCharacterListReceived());
    EXPECT_THAT(OpenPages(), ElementsAre("WorldCharacterManagement"));

    // Once the list was received, each record shows the page.
    ui->FindPopup("Login");
    ui->ShowCharacterManagement(13, 3, 1);
    EXPECT_THAT(OpenPages(), ElementsAre("WorldCharacterManagement"));

    // Connecting to a world clears the received state, so the next records are collected as a new
    // list.
    ui->OnWorldConnecting();
    EXPECT_FALSE(ui->IsCharacterListReceived());
    ui->FindPopup("Login");
    ClientOptions::Global().CommandLineCharacterName = "Ada";
    // With a character name on the command line and a selection that succeeds, the end of the list
    // enters the world and Login stays open instead of the character page.
    parts.characters->selectResult = true;
    mark = parts.journal.size();
    ui->ShowCharacterManagement(0, 0, 0);
    EXPECT_THAT(JournalSince(mark),
                ElementsAre("login ShowEnteringWorld", "characters SelectCharacterByName Ada"));
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
}

// ShowLoadingScreen() saves the open set, taking the depth from 1 to 2, and OnLoadingFinished()
// returns to it only once the world connection is up.
TEST_F(VorlaneUIPagesTest, TheLoadingPageRunsTheWorldBehindItUntilLoadingHasFinished)
{
    Make();
    ui->FindPopup("hud");
    ui->ShowLoadingScreen();
    EXPECT_THAT(OpenPages(), ElementsAre("Loading"));
    EXPECT_EQ(Property("Loading.RunEngine"), "true");
    ui->Render(0.02f);
    EXPECT_TRUE(ui->Is3DViewDrawn());
    ui->ShowLoadingScreen(); // already up: only the start step again
    EXPECT_EQ(ui->GetPageStackDepth(), 2u);

    // Online and not connected: the page stays.
    size_t mark = parts.journal.size();
    ui->OnLoadingFinished();
    // The world stops running behind the page at the first call, even though the page itself stays
    // until the connection is there.
    EXPECT_EQ(Property("Loading.RunEngine"), "false");
    EXPECT_THAT(OpenPages(), ElementsAre("Loading"));
    EXPECT_THAT(JournalSince(mark), IsEmpty());

    parts.vlComm->connected = true;
    mark = parts.journal.size();
    ui->OnLoadingFinished();
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
    EXPECT_THAT(JournalSince(mark), ElementsAre("loading FinishLoad"));
    // The whole journal is counted because both BeginLoad lines were written before the marks
    // above, one for each ShowLoadingScreen() call.
    EXPECT_EQ(std::count(parts.journal.begin(), parts.journal.end(), "loading BeginLoad"), 2);
}

// Login is in the saved set when it is detached, so it has to be removed from there as well as
// from its parent.
TEST_F(VorlaneUIPagesTest, DetachingAPageLetsGoOfItEverywhere)
{
    Make();
    ui->FindPopup("Login");
    ui->PushPageSet();
    ui->FindPopup("Chat");
    EXPECT_EQ(ui->DetachPage("Login"), nullptr); // its parent held it alone: it is gone
    EXPECT_EQ(Page("Login"), nullptr);
    EXPECT_FALSE(ui->IsPageAttached("login"));
    EXPECT_THAT(OpenPages(), ElementsAre("Chat"));
    // The saved set held Login alone, so restoring it opens nothing; a stale entry would bring
    // back a page that no longer exists.
    ui->PopPageSet();
    EXPECT_THAT(OpenPages(), IsEmpty());
    EXPECT_EQ(parts.journal.back(), "login Detach");
}

} // namespace
