// The whole way in, as a player with a login token takes it: the program headless in this process on a
// copy of the shipped data, a token login against the loopback login server, the world list with its
// pings, the world chosen with the mouse, the world server's connection and the first zoning messages.
#include "messages/CharacterMessages.h"
#include "platform/net/IPv4Address.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListbox.h"
#include "utils/CommandParser.h"
#include "utils/InternedName.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// 32 characters: the whole token.
const std::string kToken = "e2e-token-4f1c9a7b2d6e8f30c5a1b9";
constexpr const char* kList = "SelectServer.ServerListPage.ServerList";
constexpr const char* kNext = "SelectServer.FrontendBasic.NextButton";
// Frames of 48 ms: the world list pings every 5 s, so the round trip shows after about 110 frames.
constexpr int kMaxFrames = 200;
constexpr uint32_t kFrameMs = 48;

const std::vector<std::string> kSteps = {
    "the login page shows and connects at once",
    "the token login is accepted and the world list arrives",
    "the world list page shows the world's row with its ping",
    "Next asks the login server for the world",
    "the world server is asked for the world with the token",
    "zoning is answered and the map reaches the game controller",
};

// A key's text in the shipped string table.
std::string Text(const char* key)
{
    const UIString* text = VorlaneStringMap::Instance()->Find(key);
    return text != nullptr ? UIWideToNarrow(*text) : std::string();
}

class LoginToWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        LoginComm::ResetFailedLogins();
        WorldStatusMessage::World world;
        world.name = "alpha";
        world.status = 0;
        world.need = 1;
        world.addressCount = 1;
        world.addresses[0] = {ntohl(platform::LoopbackIPv4()), client.echo.Port()};
        client.login.behaviour.worlds = {world};
        client.login.behaviour.name = "tester";
    }

    LoginComm* Comm() const
    {
        VorlaneUI* ui = VorlaneUI::Get();
        LoginUI* login = ui != nullptr ? ui->GetLoginUI() : nullptr;
        return login != nullptr ? login->GetLoginComm() : nullptr;
    }
    UIListbox* List() const
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? static_cast<UIListbox*>(ui->FindObject(kList, UITypeListbox)) : nullptr;
    }
    // A property of the list's first row, "" without one.
    std::string FirstRow(const char* property) const
    {
        std::string value;
        UIDataSource* rows = List() != nullptr ? List()->GetDataSource() : nullptr;
        if (UIData* row = rows != nullptr && rows->GetChildCount() > 0 ? rows->GetDataAt(0) : nullptr)
            row->GetPropertyNarrow(property, value);
        return value;
    }
    std::string DialogText() const
    {
        std::string text;
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->GetRootPage()->GetPropertyNarrow("Dialogs.FrontendOKDialog.Text.Text", text);
        return text;
    }

    // One frame of the path: moves the trace on as far as the run has got, and plays the player's and the
    // world server's part.
    bool PathFrame(bool pingExpected)
    {
        if (VorlaneUI::Get() == nullptr)
            return false;
        if (!checkedPath) {
            checkedPath = true;
            CommandParser* console = CommandParser::Global();
            pathBuilt = console != nullptr && console->HasToken(InternedName("ui_showpage")) &&
                        VorlaneUI::Get()->GetLoginUI() != nullptr;
        }
        // The player clicks through the splash page's logos to the login page.
        if (client.ActivePage() == "SplashScreen")
            client.Click("SplashScreen");
        const UIWidget* form = client.Widget("Login.username");
        formShown = formShown || (client.ActivePage() == "Login" && form != nullptr && form->IsVisible());
        LoginComm* comm = Comm();
        testkit::LoopbackWorldServer& world = client.world;

        trace.Check(trace.Next() == 1 && client.ActivePage() == "Login" && comm != nullptr);
        trace.Check(trace.Next() == 2 && !client.login.Logins().empty() && comm != nullptr &&
                    comm->IsListReceived());
        pingUnknown = Text("@PingUnknown");
        const bool pinged = pingExpected ? client.echo.Echoed() > 0 && !FirstRow("ping").empty() &&
                                               FirstRow("ping") != Text("@PingUnknown")
                                         : FirstRow("ping") == Text("@PingUnknown");
        if (trace.Check(trace.Next() == 3 && client.ActivePage() == "SelectServer" &&
                        FirstRow("world_name") == "alpha" && pinged)) {
            shownPing = FirstRow("ping");
            List()->SetSelectedIndex(0);
            client.Click(kNext);
        }
        if (trace.Check(trace.Next() == 4 && !client.login.WorldRequests().empty()))
            worldRequested = client.login.WorldRequests();
        if (trace.Check(trace.Next() == 5 && !world.WorldRequests().empty())) {
            BeginZoningMessage zoning;
            world.SendRecords({&zoning});
        }
        if (trace.Next() == 6 && !loadMapSent &&
            std::count(world.ReceivedTypes().begin(), world.ReceivedTypes().end(), PPT_BEGINZONING) > 0) {
            LoadMapMessage load("map01", "home1", 1, 2, false, 0, 0);
            loadMapSent = world.SendRecords({&load});
        }
        trace.Check(trace.Next() == 6 && !client.game.maps.empty());
        return trace.IsDone();
    }

    // The token is nowhere once the run is over: not in the environment, nor in a file the run left.
    void ExpectTokenNowhere() const
    {
        EXPECT_EQ(std::getenv("VORLANE_LOGIN_TOKEN"), nullptr);
        for (char** entry = environ; *entry != nullptr; ++entry)
            EXPECT_EQ(std::strstr(*entry, kToken.c_str()), nullptr) << *entry;
        EXPECT_EQ(client.FileHolding(kToken), "") << "holds the token";
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{kSteps};
    // The program reaches the login page only through the UI's page command and the login page's controller;
    // a run without them ends at once, and fails.
    bool PathMissing() const { return checkedPath && !pathBuilt; }
    bool checkedPath = false;
    bool pathBuilt = false;
    bool formShown = false;
    // The shipped text of "@PingUnknown", read while the string table exists.
    std::string pingUnknown;
    bool loadMapSent = false;
    std::string shownPing;
    std::vector<std::string> worldRequested;
};

TEST_F(LoginToWorldTest, TokenLoginReachesTheWorldServerAndItsFirstZoningMessages)
{
    std::copy(kToken.begin(), kToken.end(), client.login.behaviour.token.begin());
    const int code = client.Run(
        kToken, [this] { return PathFrame(true) || PathMissing(); }, kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    EXPECT_LE(client.frames, kMaxFrames);
    ExpectTokenNowhere();
    ASSERT_TRUE(pathBuilt) << "the program has lost its page command or login page: " << trace.Describe();
    // Without the login page's controller the page shows its form whatever the login.
    EXPECT_FALSE(formShown) << "a token login never shows the form";
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();

    ASSERT_EQ(client.login.Logins().size(), 1u);
    const LoginMessage& login = *client.login.Logins()[0];
    EXPECT_TRUE(login.HasToken());
    EXPECT_EQ(std::string(login.GetToken().begin(), login.GetToken().end()), kToken);
    EXPECT_EQ(login.GetUserName(), "");
    EXPECT_EQ(login.GetPassword(), "");
    EXPECT_GT(std::atoi(shownPing.c_str()), 0) << "the round trip in milliseconds: " << shownPing;
    EXPECT_EQ(worldRequested, std::vector<std::string>{"alpha"});
    ASSERT_EQ(client.world.WorldRequests().size(), 1u);
    const testkit::LoopbackWorldServer::WorldRequest& request = client.world.WorldRequests()[0];
    EXPECT_EQ(request.worldName, "alpha");
    EXPECT_EQ(std::string(request.token.begin(), request.token.end()), kToken);
    EXPECT_EQ(client.game.zoningBegun, 1);
    EXPECT_EQ(client.game.maps, std::vector<std::string>{"map01 home1"});
    EXPECT_NE(client.Log("client_net_toserver.log").find("Completed Zone Transfer.  Upstream resumed."),
              std::string::npos);
}

TEST_F(LoginToWorldTest, RefusedLoginStopsAtTheLoginWithTheErrorShown)
{
    client.login.behaviour.errorCode = LoginRespMessage::kErrorBadNameOrPassword;
    std::string shown;
    std::string expected;
    const int code = client.Run(
        kToken,
        [&] {
            PathFrame(true);
            expected = Text("@BadUsernameOrPassword");
            const UIWidget* dialog = client.Widget("Dialogs.FrontendOKDialog");
            if (dialog != nullptr && dialog->IsVisible())
                shown = DialogText();
            return !shown.empty() || PathMissing();
        },
        kMaxFrames, kFrameMs);

    EXPECT_EQ(code, 0);
    ExpectTokenNowhere();
    ASSERT_TRUE(pathBuilt) << "the program has lost its page command or login page";
    EXPECT_EQ(trace.Next(), 2) << trace.Describe();
    EXPECT_EQ(client.login.Logins().size(), 1u);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(client.world.ConnectionCount(), 0u) << "no world connection is made";
}

TEST_F(LoginToWorldTest, SilentPingEchoStillReachesTheWorldWithThePingUnknown)
{
    client.echo.SetHeld(true);
    const int code = client.Run(
        kToken, [this] { return PathFrame(false) || PathMissing(); }, kMaxFrames, kFrameMs);

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(pathBuilt) << "the program has lost its page command or login page";
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(client.echo.Echoed(), 0);
    EXPECT_EQ(shownPing, pingUnknown);
    EXPECT_EQ(client.game.maps, std::vector<std::string>{"map01 home1"});
}

TEST_F(LoginToWorldTest, TwoHundredThirtyTwoWorldsOfOnePingServiceShowTheirLoopbackRoundTrips)
{
    // Every world answered by the same ping service on 127.0.0.1, at the headless frame rate of 10 a second:
    // all replies of a round come back within the frame they were sent in and are read in the next.
    constexpr size_t kWorlds = 232;
    constexpr uint32_t kHeadlessFrameMs = 100;
    std::vector<WorldStatusMessage::World> worlds;
    for (size_t i = 0; i < kWorlds; ++i) {
        WorldStatusMessage::World world = client.login.behaviour.worlds[0];
        world.name = "world" + std::to_string(i);
        worlds.push_back(world);
    }
    client.login.behaviour.worlds = worlds;
    std::copy(kToken.begin(), kToken.end(), client.login.behaviour.token.begin());

    std::vector<std::string> pings;
    const auto shownPings = [&] {
        pings.clear();
        UIDataSource* rows = List() != nullptr ? List()->GetDataSource() : nullptr;
        for (int row = 0; rows != nullptr && row < rows->GetChildCount(); ++row) {
            std::string ping;
            rows->GetDataAt(row)->GetPropertyNarrow("ping", ping);
            pings.push_back(ping);
        }
        return pings.size() == kWorlds &&
               std::none_of(pings.begin(), pings.end(),
                            [&](const std::string& ping) { return ping == pingUnknown; });
    };
    const int code = client.Run(
        kToken,
        [&] {
            if (client.ActivePage() == "SplashScreen")
                client.Click("SplashScreen");
            pingUnknown = Text("@PingUnknown");
            return client.ActivePage() == "SelectServer" && shownPings();
        },
        kMaxFrames, kHeadlessFrameMs);

    EXPECT_EQ(code, 0);
    ASSERT_EQ(pings.size(), kWorlds);
    EXPECT_EQ(client.echo.Echoed(), int(kWorlds)) << "one round of pings";
    for (size_t i = 0; i < kWorlds; ++i) {
        const int roundTrip = std::atoi(pings[i].c_str());
        // A round trip in milliseconds, not a clock's reading: loopback is quick, but how quick depends on the
        // machine's load (a loaded sanitizer build took 53 ms), so the bound only tells the unit.
        EXPECT_TRUE(roundTrip >= 1 && roundTrip < 1000) << "row " << i << " shows " << pings[i];
    }
}

} // namespace
