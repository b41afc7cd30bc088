// The login page from the shipped markup: the form's enable rule, the token's direct connect, the error
// dialogs, the tick timing and the fades.
#include "platform/input/FakeInputEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/window/EventPump.h"
#include "platform/window/VideoSession.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/net/LoopbackLoginServer.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "udp/TransportClock.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UITextbox.h"
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"
#include "utils/InputQueue.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/shell/InputDevices.h"

#include <gtest/gtest.h>

using testkit::FrontEndHarness;

namespace {

// Counts the "quit" lines the page runs.
class QuitCounter final : public CommandHandler {
public:
    // The handler registers a single token, so CommandCallback can ignore the id and count the
    // call.
    QuitCounter() { AddToken(InternedName("quit"), 1); }
    void CommandCallback(int, const std::vector<std::string>&) override { ++quits; }
    int quits = 0;
};

// The captureless lambda installed as the transport's tick source reads this, which is why it
// stands at namespace scope. Transport time moves when a test adds to it, separately from the
// harness clock that drives the frames.
uint32_t g_transportTicks = 0;

// The fixture points the global login server list at a loopback server on this machine and leaves
// starting the UI to the test, so that options or a log capture can be put in place first.
// ShowLogin then brings up the page, and the path helpers read widget state out of the shipped
// markup.
class LoginUIPageTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // The failed login count is static and outlives a test, so it is cleared before the page
        // can read it.
        LoginComm::ResetFailedLogins();
        savedServers = ClientOptions::Global().loginServers;
        // With a single entry there is no second server to fall back on, which the unanswered
        // login test relies on.
        ClientOptions::Global().loginServers = {{"127.0.0.1", login.Port()}};
        clock.ticks = 1000;
    }
    void TearDown() override
    {
        // The UI goes first, while the server list and the harness parts it was started with are
        // still in place.
        ui.reset();
        ClientOptions::Global().loginServers = savedServers;
        FrontEndHarness::TearDown();
    }
    LoginUIPage& ShowLogin()
    {
        // Starting is skipped when the UI already runs, so a test may call Start itself, or reset
        // the UI and call this again for a fresh page.
        if (!ui)
            Start();
        ui->FindPopup("Login");
        Frame();
        return *frontEndParts.loginPage;
    }
    bool Enabled(const char* path) const
    {
        // A path that finds no widget reads as disabled, so a false result does not by itself
        // prove that the widget exists.
        const UIWidget* widget = Widget(path);
        return widget != nullptr && widget->IsEnabled();
    }
    float Opacity(const char* path) const
    {
        const UIWidget* widget = Widget(path);
        // The -1 lies outside the opacity range, so a missing widget cannot pass for one that is
        // fully transparent at 0.
        return widget != nullptr ? widget->GetOpacity() : -1.0f;
    }
    bool Visible(const char* path) const
    {
        const UIWidget* widget = Widget(path);
        return widget != nullptr && widget->IsVisible();
    }
    // Fills the form and presses Enter.
    void LogIn()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so callers check
        // Connecting() afterwards.
        ASSERT_TRUE(Type("Login.username", "tester"));
        ASSERT_TRUE(Type("Login.password", "secret"));
        ASSERT_TRUE(Click("Login.enterbutton"));
    }
    bool Connecting() const
    {
        LoginComm* comm = frontEndParts.loginPage->GetLoginComm();
        // Both parts are needed: the client can be there without a connection, and it is gone
        // altogether once an error dialog has been closed.
        return comm != nullptr && comm->GetConnection() != nullptr;
    }

    CommandParser parser;
    QuitCounter quit;
    testkit::LoopbackLoginServer login;
    std::vector<LoginServer> savedServers;
};

TEST_F(LoginUIPageTest, ShippedMarkupLoadsWithoutComplaintAndEveryShownKeyIsInTheTable)
{
    // The capture has to exist before Start, because the markup is loaded there and complaints
    // made earlier would be missed.
    testkit::CapturingUILog log;
    Start();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    for (const char* path :
         {"Login.username", "Login.password", "Login.enterbutton", "Login.exitbutton", "Login.G1", "Login.G4",
          "Login.Login_Progress.Login_Progress_bar", "SelectServer.ServerListPage.ServerList",
          "SelectServer.ScrollingTextPage.Text", "SelectServer.ArchivePage.NewsSelection",
          "SelectServer.NewsPage.NewsText", "Dialogs.ConnectingToWorldServer.Progress.Progress"})
        EXPECT_NE(Widget(path), nullptr) << path;
    // EXPECT rather than ASSERT lets one run name all the missing keys instead of stopping at the
    // first.
    for (const char* key : {"@Connecting",
                            "@Authenticating",
                            "@TransferingToWorld",
                            "@EnteringWorld",
                            "@BadUsernameOrPassword",
                            "@LoginErrorUnknown",
                            "@LoginDisconnected",
                            "@loginconnectionfailed",
                            "@toomanyfailedlogins",
                            "@CheckQuit",
                            "@PingUnknown",
                            "@ServerStatus_Up",
                            "@ServerStatus_Locked",
                            "@ServerStatus_Down",
                            "@servertype_development",
                            "@servertype_beta",
                            "@servertype_release",
                            "@TransferToWorldFailed",
                            "@TransferToWorldFailed_Timeout",
                            "@TransferToWorldFailed_Full",
                            "@TransferToWorldFailed_Offline",
                            "@TransferToWorldFailed_InWorld",
                            "@NewsArchive",
                            "@ConnectingToWorld"})
        EXPECT_NE(VorlaneStringMap::Instance()->Find(key), nullptr) << key;
}

TEST_F(LoginUIPageTest, EnterIsEnabledOnlyOnceBothBoxesHoldText)
{
    ShowLogin();
    EXPECT_FALSE(Enabled("Login.enterbutton"));
    ASSERT_TRUE(Type("Login.username", "tester"));
    EXPECT_FALSE(Enabled("Login.enterbutton"));
    ASSERT_TRUE(Type("Login.password", "secret"));
    EXPECT_TRUE(Enabled("Login.enterbutton"));
}

TEST_F(LoginUIPageTest, ATokenNeverShowsTheFormAndConnectsOnTheFirstTick)
{
    // The token is set before Start so that it is already there when the page is created and
    // shown.
    ClientOptions::Global().CommandLineLoginToken = "token";
    Start();
    ui->FindPopup("Login");
    EXPECT_FALSE(Visible("Login.username"));
    EXPECT_FALSE(Visible("Login.enterbutton"));
    EXPECT_TRUE(Visible("Login.Login_Progress"));
    Frame(); // attaches and records the time
    EXPECT_FALSE(Connecting());
    // A tick is owed once more than 16 ms have passed, so 17 ms is the shortest frame that runs
    // one.
    Frame(17);
    EXPECT_TRUE(Connecting());
    // These frames give a fade time to show itself. The opacity must still be exactly 0
    // afterwards, since the token leaves no form to bring in.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Opacity("Login.username"), 0.0f);
    // Any error dialog then quits.
    frontEndParts.loginPage->ShowError("@LoginDisconnected");
    ASSERT_TRUE(Click("Dialogs.FrontendOKDialog.OK"));
    EXPECT_EQ(quit.quits, 1);
}

TEST_F(LoginUIPageTest, ThreeClosedErrorDialogsLeaveTheFormUsableAndTheFourthQuits)
{
    ShowLogin();
    // Rounds 1 to 3 must return to a usable form with no quit, and closing the dialog in round 4
    // must run the quit line once. The dismiss count therefore ends at 4 while the quit count ends
    // at 1.
    for (int round = 1; round <= 4; ++round) {
        LogIn();
        EXPECT_FALSE(Visible("Login.enterbutton")) << round;
        EXPECT_FALSE(Enabled("Login.username")) << round;
        ASSERT_TRUE(Connecting()) << round;
        // The error is raised directly on the page while the connection is up, so no server reply
        // is needed to reach the dialog.
        frontEndParts.loginPage->ShowError("@BadUsernameOrPassword");
        EXPECT_TRUE(Visible("Dialogs.FrontendOKDialog")) << round;
        ASSERT_TRUE(Click("Dialogs.FrontendOKDialog.OK")) << round;
        if (round < 4) {
            EXPECT_EQ(quit.quits, 0) << round;
            EXPECT_TRUE(Visible("Login.enterbutton")) << round;
            EXPECT_TRUE(Enabled("Login.username")) << round;
            EXPECT_TRUE(Enabled("Login.password")) << round;
            // Closing the dialog drops the client, so the next round's LogIn has to create a new
            // one.
            EXPECT_EQ(frontEndParts.loginPage->GetLoginComm(), nullptr) << round;
            // The typed texts stay for the next try.
            EXPECT_TRUE(Enabled("Login.enterbutton")) << round;
            auto* name = static_cast<UITextbox*>(Widget("Login.username"));
            // The name box is emptied here because LogIn types the name again in the next round.
            name->SetLocalText(u"");
            // In the program the OK button's script hides the dialog. Here the test does it, so
            // the next round starts without one.
            ui->HideDialog();
        }
    }
    EXPECT_EQ(quit.quits, 1);
    EXPECT_EQ(frontEndParts.loginPage->GetErrorDismissCount(), 4);
}

TEST_F(LoginUIPageTest, TheFormFadesInOverTwentyTicksAndThePageOutOverThirty)
{
    ShowLogin();
    // The show's frame attached the page; from here each 16 ms frame is one tick.
    int ticks = 0;
    // Opacity rises by 0.05 a tick, so 20 ticks take it from 0 to 1. The limit of 100 ends the
    // loop if the fade never completes.
    while (Opacity("Login.username") < 1.0f && ticks < 100) {
        Frame(17);
        // Taking one millisecond back makes the frames 16 ms apart on average while each still
        // passes the 17 ms threshold. With the last tick at T, the frame comes at T+17 and the
        // clock returns to T+16, and the next frame comes at T+33, again 17 past the tick before
        // it.
        Advance(-1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(Opacity("Login.exitbutton"), 1.0f);
    EXPECT_EQ(Opacity("Login.G1"), 1.0f);
    EXPECT_EQ(Opacity("Login.enterbutton"), 0.0f) << "Enter does not fade in";

    frontEndParts.loginPage->BeginFadeOut();
    ticks = 0;
    // Straight to the page: the controller shows its open pages again.
    uint32_t now = Timer::Instance()->GetMilliseconds();
    while (Visible("Login") && ticks < 100) {
        now += 17;
        // The page gets the raised time and the decrement follows, so the net step is 16 ms, as in
        // the fade-in loop above.
        frontEndParts.loginPage->Update(now--);
        ++ticks;
    }
    EXPECT_EQ(ticks, 30) << "the thirtieth step would go below zero and hides the page";
    EXPECT_GE(Widget("Login")->GetOpacity(), 0.0f);
}

// A tick runs when more than 16 ms are owed, so a gap of 48 gives 2 ticks and not 3, and a gap of
// 100 gives 6. Gaps above 250 ms count as 250, which gives 15, so a gap of 5000 gives 15 as well.
// The starts at 0xFFFFFFF0 lie 16 ms below the 32-bit wrap, and a gap across it must count the
// same as anywhere else.
TEST_F(LoginUIPageTest, TickTimingCatchesUpTheTicksOwedUpToAQuarterSecondAcrossTheWrap)
{
    struct Case {
        uint32_t start;
        uint32_t gap;
        int ticks;
    };
    // Each tick raises the form's opacity by 0.05 until it is full.
    const Case cases[] = {{1000, 16, 0},    {1000, 17, 1},        {1000, 48, 2},
                          {1000, 100, 6},   {1000, 101, 6},       {1000, 250, 15},
                          {1000, 5000, 15}, {0xFFFFFFF0u, 40, 2}, {0xFFFFFFF0u, 200, 12}};
    for (const Case& c : cases) {
        // A new UI for each case resets both the opacity and the recorded tick time, so no case
        // inherits ticks from the one before.
        ui.reset();
        clock.ticks = c.start;
        ShowLogin(); // attaches: that frame records the time
        const uint32_t now = Timer::Instance()->GetMilliseconds();
        const float before = Opacity("Login.username");
        // Calling Update directly gives the page exactly this gap. The sum may wrap, as it is
        // unsigned.
        frontEndParts.loginPage->Update(now + c.gap);
        // Rounding absorbs the float error of the repeated additions. The count holds because the
        // largest case, 15 ticks, adds 0.75 and stays below full opacity, where further ticks
        // would no longer show.
        const int ticks = static_cast<int>(std::lround((Opacity("Login.username") - before) / 0.05f));
        EXPECT_EQ(ticks, c.ticks) << c.start << " + " << c.gap;
    }
}

TEST_F(LoginUIPageTest, RequestConnectLogsInAgainWithTheTextsStillInTheBoxes)
{
    ShowLogin();
    LogIn();
    ASSERT_TRUE(Connecting());
    // This closes the connection but keeps the client, unlike closing an error dialog, and the
    // pointer comparison below depends on it.
    frontEndParts.loginPage->CloseLoginConnection();
    frontEndParts.loginPage->RequestConnect();
    LoginComm* comm = frontEndParts.loginPage->GetLoginComm();
    // RequestConnect leaves the connecting to a tick, and 20 ms is enough for one.
    Frame(20);
    EXPECT_EQ(frontEndParts.loginPage->GetLoginComm(), comm) << "the same client connects again";
    EXPECT_TRUE(Connecting());
    // The client side advances through UI frames and the server side through Pump. The client's
    // socket is looked up through a lambda that answers -1 while there is no connection or
    // manager.
    testkit::LoopbackNet net;
    net.Add([this] { Frame(20); },
            [this] {
                NetConnection* connection = frontEndParts.loginPage->GetLoginComm()->GetConnection();
                return connection && connection->Manager() ? connection->Manager()->SocketHandle() : -1;
            });
    net.Add([this] { login.Pump(); }, [this] { return login.Socket(); });
    ASSERT_TRUE(net.RunUntil([this] { return !login.Logins().empty(); }));
    ASSERT_EQ(login.Logins().size(), 1u) << "the closed connection's login never left";
    EXPECT_EQ(login.Logins()[0]->GetUserName(), "tester");
    EXPECT_EQ(login.Logins()[0]->GetPassword(), "secret");
}

TEST_F(LoginUIPageTest, AnUnansweredLoginFailsWhenTheTransportGivesUpWithQuitAtHandAndEnterClosesTheDialog)
{
    // The transport's time is the test's; the loopback server is never pumped, so nothing answers.
    const TransportTickSource previous = SetTransportTickSource([] { return g_transportTicks; });
    ShowLogin();
    testkit::CapturingLogSink log; // after the UI controller's own log services
    LogIn();
    ASSERT_TRUE(Connecting());
    EXPECT_TRUE(Visible("Login.Login_Progress"));
    EXPECT_TRUE(Visible("Login.exitbutton")) << "Quit stays while connecting";
    // This stops one second short of the timeout, where no dialog may show yet. The 2000 added
    // next puts the total one second past it.
    g_transportTicks += NetConnection::kConnectTimeoutMs - 1000;
    Frame();
    EXPECT_FALSE(Visible("Dialogs.FrontendOKDialog"));
    g_transportTicks += 2000;
    Frame();
    Frame();
    ASSERT_TRUE(Visible("Dialogs.FrontendOKDialog")) << "one server: no retries after the transport gave up";
    EXPECT_FALSE(Visible("Login.Login_Progress"));
    std::string text;
    ui->GetRootPage()->GetPropertyNarrow("Dialogs.FrontendOKDialog.Text.Text", text);
    EXPECT_EQ(text, "The login server could not be reached.");
    EXPECT_TRUE(log.Contains("127.0.0.1:" + std::to_string(login.Port()) + " did not answer"));

    // Enter presses the dialog's OK (its script hides the dialog in the program): the form is back.
    EXPECT_FALSE(Visible("Login.enterbutton"));
    PressKey(UIMessage::Enter);
    EXPECT_TRUE(Visible("Login.enterbutton"));
    EXPECT_TRUE(Enabled("Login.username"));
    // One dismissed dialog is below the limit of four, so the form returns instead of the program
    // quitting.
    EXPECT_EQ(quit.quits, 0);
    // The earlier source goes back because g_transportTicks stands still unless a test moves it.
    SetTransportTickSource(previous);
}

// The system pointer as the window reports it, through the event pump and the input devices, to the program's
// UI controller on the shipped login page.
TEST_F(LoginUIPageTest, TheUIPointerIsWhereTheSystemPointerIsAndAClickOnTheNameBoxTypesThere)
{
    std::string error;
    auto session = platform::VideoSession::Start(platform::VideoSession::Kind::Events, error);
    ASSERT_NE(session, nullptr) << error;
    platform::EventPump pump;
    InputDevices& devices = InputDevices::Instance();
    pump.AddSink(&devices);
    platform::InputSystem input{nullptr};
    SetInputSystem(&input);
    ASSERT_EQ(CreateMouseInput(nullptr), 0);
    AcquireMouse();
    // One turn of the program's loop: system events are queued, the pump hands them to the
    // devices, the devices update their state, and then the UI frame reads it. In another order
    // the UI would see the input a frame late.
    const auto frame = [&](std::vector<SDL_Event> events) {
        for (SDL_Event& event : events)
            SDL_PushEvent(&event);
        platform::WindowEvent message;
        // The body is empty because polling itself delivers to the sinks. The count keeps a steady
        // stream of events from holding the test.
        for (int taken = 0; taken < 100 && pump.Poll(message); ++taken) {
        }
        devices.UpdateInputState();
        Frame();
    };
    ShowLogin();
    frame({inputtest::Focus(true)});
    Frame(1000);                          // the form has faded in
    ASSERT_TRUE(Click("Login.password")); // the focus starts in the other box
    // The target is the centre of the box as laid out, so the test does not depend on fixed
    // coordinates in the markup.
    const UIRect name = Widget("Login.username")->GetWorldRect();
    const int32_t x = (name.left + name.right) / 2, y = (name.top + name.bottom) / 2;
    // A fast move: the pointer lands where the system pointer is, with no acceleration of the motion.
    frame({inputtest::Motion(x, y, 400, 300)});
    EXPECT_EQ(UIManager::Instance().GetMouseLocation(), (UIPoint{x, y}));
    EXPECT_FALSE(input.Mouse().IsExclusive()) << "the front end leaves the pointer to the desktop";
    EXPECT_TRUE(UIManager::Instance().IsCursorVisible());
    frame({inputtest::Button(SDL_BUTTON_LEFT, true, x, y), inputtest::Button(SDL_BUTTON_LEFT, false, x, y)});
    frame({});
    // Characters go straight to the UI manager, which gives them to the widget with the focus.
    // Text in the name box and none in the password box shows that the click moved the focus.
    for (char c : std::string("pilot")) {
        UIMessage typed;
        typed.type = UIMessageCharacter;
        typed.key = static_cast<uint16_t>(c);
        UIManager::Instance().ProcessMessage(typed);
    }
    EXPECT_EQ(static_cast<UITextbox*>(Widget("Login.username"))->GetLocalText(), u"pilot");
    EXPECT_EQ(static_cast<UITextbox*>(Widget("Login.password"))->GetLocalText(), u"");

    // The input system and the pump are locals, so the singletons must let go of them before they
    // are destroyed. The two queues are shared as well and are emptied so that later tests do not
    // read these events.
    ReleaseInput();
    SetInputSystem(nullptr);
    pump.RemoveSink(&devices);
    KeyEventQueue::Instance().Clear();
    MouseStateQueue::Instance().Clear();
}

} // namespace
