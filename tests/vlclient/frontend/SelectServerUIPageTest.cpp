// The world list page from the shipped markup, and the whole way in: a token login against the loopback
// login server, the world list with its pings, and the request for a world.
#include "platform/net/IPv4Address.h"
#include "testkit/net/LoopbackLoginServer.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/PingEcho.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIListbox.h"
#include "utils/LogDeviceManager.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/NetConnection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

using testkit::FrontEndHarness;

namespace {

constexpr const char* kList = "SelectServer.ServerListPage.ServerList";
constexpr const char* kNext = "SelectServer.FrontendBasic.NextButton";

// The world gets no address here. A test that wants it pinged fills in addressCount and addresses
// itself, as the token login test does for alpha.
WorldStatusMessage::World MakeWorld(const std::string& name, uint8_t status)
{
    WorldStatusMessage::World world;
    world.name = name;
    world.status = status;
    world.need = 1;
    return world;
}

// Tests fill the world list in one of two ways. LogInWithToken runs the real login over loopback
// sockets, so rows arrive through the login client; ShowListOf and AddRow put rows straight into
// the list's data source, with no login client behind the page. Both end in the same rows, which
// the tests read back through Rows, Row and RowOf.
class SelectServerUIPageTest : public FrontEndHarness {
protected:
    // The login server list is global, so it is saved here and put back in TearDown; in between,
    // the client can only dial the loopback server on the port it was given.
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        LoginComm::ResetFailedLogins();
        savedServers = ClientOptions::Global().loginServers;
        ClientOptions::Global().loginServers = {{"127.0.0.1", login.Port()}};
        clock.ticks = 100000;
    }
    void TearDown() override
    {
        // The interface goes first, while the options, the loopback server and the echo it may
        // still be using exist.
        ui.reset();
        ClientOptions::Global().loginServers = savedServers;
        FrontEndHarness::TearDown();
    }

    UIListbox* List() const { return static_cast<UIListbox*>(ui->FindObject(kList, UITypeListbox)); }
    UIDataSource* Rows() const { return List() != nullptr ? List()->GetDataSource() : nullptr; }
    // A missing list or row gives "", so a wrong index shows up as a failed comparison instead of
    // a null dereference.
    std::string Row(int index, const char* property) const
    {
        std::string value;
        if (UIData* row = Rows() != nullptr ? Rows()->GetDataAt(index) : nullptr)
            row->GetPropertyNarrow(property, value);
        return value;
    }
    // Sorting can move rows, so tests find a world by its name rather than by the order in which
    // it was added. The result is -1 when the world is not listed.
    int RowOf(const std::string& worldName) const
    {
        for (int i = 0; Rows() != nullptr && i < Rows()->GetChildCount(); ++i)
            if (Row(i, "world_name") == worldName)
                return i;
        return -1;
    }
    bool NextEnabled() const
    {
        const UIWidget* next = Widget(kNext);
        return next != nullptr && next->IsEnabled();
    }

    // Logs in with a token through the login page and waits for the world list (and its first row, when the
    // list has any).
    void LogInWithToken()
    {
        // The token is set before the login page opens. No button is pressed after that: opening
        // the page and running frames is enough for the login to go ahead.
        ClientOptions::Global().CommandLineLoginToken = "token-of-the-test";
        Start();
        // Each participant is a pump and a way to ask for its socket. The client's socket is
        // looked up anew on every call because the connection only comes into being during the
        // login; -1 stands for no socket yet.
        net.Add([this] { Frame(20); },
                [this] {
                    LoginComm* comm = frontEndParts.loginPage->GetLoginComm();
                    NetConnection* connection = comm != nullptr ? comm->GetConnection() : nullptr;
                    return connection && connection->Manager() ? connection->Manager()->SocketHandle() : -1;
                });
        net.Add([this] { login.Pump(); }, [this] { return login.Socket(); });
        net.Add([this] { echo.Pump(); }, [this] { return echo.Socket(); });
        ui->FindPopup("Login");
        // The received flag alone is not enough when worlds are configured, since the rows must be
        // in the list too; with none configured no row will come, so the flag decides. A failed
        // ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(net.RunUntil([this] {
            LoginComm* comm = frontEndParts.loginPage->GetLoginComm();
            return comm != nullptr && comm->IsListReceived() && Rows() != nullptr &&
                   (Rows()->GetChildCount() > 0 || login.behaviour.worlds.empty());
        }));
    }
    // The text a text widget displays while it shows, else "".
    std::string ShownText(const char* path) const
    {
        std::string text;
        const UIWidget* widget = Widget(path);
        // A widget that does not exist reads as "", the same as a hidden one.
        if (widget != nullptr && widget->IsVisible())
            ui->GetRootPage()->GetPropertyNarrow(std::string(path) + ".LocalText", text);
        return text;
    }

    // Rows as the login client builds them, for the page's own rules.
    void AddRow(const char* worldName, int status, int id)
    {
        auto* row = new UIData;
        row->SetProperty("name", UINarrowToWide(worldName));
        row->SetProperty("world_name", UINarrowToWide(worldName));
        row->SetProperty("status_num", UINarrowToWide(std::to_string(status)));
        // Ids 0, 1 and 2 give 0, 10 and 20 players, so the player order follows the order of
        // adding and differs from the order by name.
        row->SetProperty("num", UINarrowToWide(std::to_string(10 * id)));
        // "0" is what the tests take as no reply yet.
        row->SetProperty("ping", u"0");
        row->SetProperty("ID", UINarrowToWide(std::to_string(id)));
        Rows()->AddChild(row);
    }
    // The page is opened before the rows are added, because AddRow needs the list's data source.
    // Ids count up from 0 in argument order, whatever order the list then shows.
    void ShowListOf(std::initializer_list<std::pair<const char*, int>> worlds)
    {
        Start();
        ui->FindPopup("SelectServer");
        int id = 0;
        for (const auto& [name, status] : worlds)
            AddRow(name, status, id++);
        Frame();
    }

    testkit::LoopbackNet net;
    testkit::LoopbackLoginServer login;
    testkit::PingEcho echo;
    std::vector<LoginServer> savedServers;
};

TEST_F(SelectServerUIPageTest, TokenLoginShowsTheWorldListWithPingsAndRequestsTheChosenWorld)
{
    WorldStatusMessage::World alpha = MakeWorld("alpha", 0);
    alpha.addressCount = 1;
    // The row's address is kept in host byte order, hence the ntohl; the port is the echo's, so
    // the page's ping comes back to this test.
    alpha.addresses[0] = {ntohl(platform::LoopbackIPv4()), echo.Port()};
    login.behaviour.worlds = {alpha, MakeWorld("beta", 2)};
    LogInWithToken();

    ASSERT_EQ(login.Logins().size(), 1u);
    EXPECT_TRUE(login.Logins()[0]->HasToken());
    EXPECT_EQ(OpenPages().back(), "SelectServer");
    EXPECT_FALSE(Widget("Login.username")->IsVisible()) << "a token login never shows the form";
    ASSERT_EQ(Rows()->GetChildCount(), 2);

    // The page pings while it shows; the echo's reply lands in alpha's row.
    const int alphaRow = RowOf("alpha");
    ASSERT_TRUE(net.RunUntil([&] { return echo.Echoed() > 0 && Row(alphaRow, "ping") != "0"; }));
    EXPECT_EQ(echo.Echoed(), 1) << "one ping per 5 s";

    // Alpha is up: choosing it asks the login server for it, and the connecting dialog opens.
    List()->SetSelectedIndex(alphaRow);
    ASSERT_TRUE(NextEnabled());
    ASSERT_TRUE(Click(kNext));
    // The login server is pumped only inside RunUntil, so these two checks see the page before the
    // server has read the request.
    EXPECT_FALSE(NextEnabled());
    EXPECT_TRUE(Widget("Dialogs.ConnectingToWorldServer")->IsVisible());
    ASSERT_TRUE(net.RunUntil([&] { return !login.WorldRequests().empty(); }));
    EXPECT_EQ(login.WorldRequests(), std::vector<std::string>{"alpha"});
    // Type 3, the name as a length-prefixed string ("alpha"), and no token: 32 zero bytes.
    std::vector<uint8_t> expected = {0x03, 0x85, 'a', 'l', 'p', 'h', 'a'};
    // The whole message is compared, 7 + 32 = 39 bytes, so a missing or extra byte fails as well.
    expected.resize(expected.size() + 32, 0);
    EXPECT_EQ(login.WorldRequestBytes().front(), expected);
    EXPECT_EQ(UserOptions::Instance()->GetLastServer(), u"alpha");
}

TEST_F(SelectServerUIPageTest, AnEmptyListSaysThereIsNoWorldAndAWorldWithoutATextShowsItsName)
{
    constexpr const char* kNoWorlds = "SelectServer.ServerListPage.NoWorlds";
    LogInWithToken();
    Frame();
    EXPECT_EQ(OpenPages().back(), "SelectServer");
    EXPECT_EQ(Rows()->GetChildCount(), 0);
    EXPECT_EQ(ShownText(kNoWorlds), "There is no world to enter at the moment.");

    // The string table has no "@peerworld": the row shows the name as the server sent it.
    login.behaviour.worlds = {MakeWorld("peerworld", 0)};
    // The second list comes over the connection already open, without another login.
    login.SendWorldList();
    ASSERT_TRUE(net.RunUntil([&] { return Rows()->GetChildCount() > 0; }));
    Frame();
    EXPECT_EQ(Row(0, "name"), "peerworld");
    EXPECT_EQ(ShownText(kNoWorlds), "") << "hidden while a world is listed";
}

TEST_F(SelectServerUIPageTest, HeadingsSortAscendingThenReverse)
{
    ShowListOf({{"beta", 0}, {"alpha", 0}, {"gamma", 0}});
    EXPECT_EQ(Rows()->GetSortProperty(), "name");
    EXPECT_EQ(Rows()->GetSortOrder(), 1);
    struct Case {
        const char* heading;
        const char* property;
        int order;
    };
    // The cases are one sequence, each starting from the sort the previous one left. The list
    // opens on name ascending (1), so the first click on that heading reverses it to 2 and the
    // second returns it to 1; a heading not yet in use starts at 1.
    const Case cases[] = {{"ServerNameHeading", "name", 2}, {"ServerNameHeading", "name", 1},
                          {"PlayerCountHeading", "num", 1}, {"PlayerCountHeading", "num", 2},
                          {"ServerPingHeading", "ping", 1}, {"ServerStatusHeading", "status", 1},
                          {"ServerTypeHeading", "type", 1}, {"ServerNeedHeading", "need", 1}};
    // Only the sort property and order are checked here, so it does not matter that AddRow sets no
    // "type" or "need".
    for (const Case& c : cases) {
        ASSERT_TRUE(Click(std::string("SelectServer.ServerListPage.") + c.heading)) << c.heading;
        EXPECT_EQ(Rows()->GetSortProperty(), c.property) << c.heading;
        EXPECT_EQ(Rows()->GetSortOrder(), c.order) << c.heading;
    }
    // The loop ended on "need", so this click starts the player count at ascending again: beta has
    // 0 players, gamma 20.
    ASSERT_TRUE(Click("SelectServer.ServerListPage.PlayerCountHeading"));
    EXPECT_EQ(Row(0, "world_name"), "beta") << "players 0, 10, 20 ascending";
    ASSERT_TRUE(Click("SelectServer.ServerListPage.PlayerCountHeading"));
    EXPECT_EQ(Row(0, "world_name"), "gamma");
}

TEST_F(SelectServerUIPageTest, NextWorksOnlyForAWorldThatIsUpAlsoByDoubleClick)
{
    ShowListOf({{"alpha", 0}, {"locked", 1}, {"down", 7}});
    EXPECT_FALSE(NextEnabled()) << "no selection";
    // Alpha comes last so that a world that is up stays selected for the double-click below.
    for (const auto& [world, up] :
         std::vector<std::pair<std::string, bool>>{{"locked", false}, {"down", false}, {"alpha", true}}) {
        List()->SetSelectedIndex(RowOf(world));
        EXPECT_EQ(NextEnabled(), up) << world;
    }
    // Without a login client the transfer fails at once, with no connecting dialog left open.
    ASSERT_TRUE(Send(UIMessageLeftDoubleClick, kList));
    EXPECT_FALSE(Widget("Dialogs.ConnectingToWorldServer")->IsVisible());
    std::string text;
    ui->GetRootPage()->GetPropertyNarrow("Dialogs.FrontendOKDialog.Text.Text", text);
    EXPECT_NE(text.find("could not be reached"), std::string::npos) << text;
}

TEST_F(SelectServerUIPageTest, TheRememberedWorldIsSelectedAgainAfterARebuild)
{
    Start();
    UserOptions::Instance()->SetLastServer(u"gamma");
    ui->FindPopup("SelectServer");
    AddRow("alpha", 0, 0);
    AddRow("gamma", 0, 1);
    // Clearing the selection stands in for a rebuild. The next row added, delta, must bring gamma
    // back rather than become the selection itself.
    List()->SetSelectedIndex(-1);
    AddRow("delta", 0, 2);
    ASSERT_NE(List()->GetSelectedData(), nullptr);
    EXPECT_EQ(Row(List()->GetSelectedIndex(), "world_name"), "gamma");
    EXPECT_TRUE(NextEnabled());
}

TEST_F(SelectServerUIPageTest, PingRepliesUpdateOnlyTheirRowWhateverTheOrder)
{
    // Beta has id 0 but sorts after alpha, so a ping applied by row position instead of by id
    // would land in the wrong row.
    ShowListOf({{"beta", 0}, {"alpha", 0}});
    frontEndParts.selectServerPage->UpdatePing(0, 42);
    // No row has id 5, so this reply must change nothing.
    frontEndParts.selectServerPage->UpdatePing(5, 99);
    EXPECT_EQ(Row(RowOf("beta"), "ping"), "42");
    EXPECT_EQ(Row(RowOf("alpha"), "ping"), "0");
}

TEST_F(SelectServerUIPageTest, TheBannerRestartsAtMinusItsWidth)
{
    ShowListOf({});
    frontEndParts.selectServerPage->SetBannerText(u"news");
    auto* banner = static_cast<UIText*>(Widget("SelectServer.ScrollingTextPage.Text"));
    ASSERT_NE(banner, nullptr);
    const float extent = static_cast<float>(banner->GetTextExtent().x);
    const float speed = UserOptions::Instance()->Current().bannerScrollSpeed;
    ASSERT_GT(speed, 0.0f);
    UIWidget* page = Widget("SelectServer");
    const float start = frontEndParts.selectServerPage->GetBannerPosition();
    Frame(1000);
    // The speed is per second, so a frame of 1000 ms moves the banner by exactly one speed.
    EXPECT_FLOAT_EQ(frontEndParts.selectServerPage->GetBannerPosition(), start + speed);
    // Hidden, the banner stands; the first visible frame moves it by the whole time, past the text's end.
    page->SetVisible(false);
    // The time to go from start to the text's extent, in milliseconds, plus two seconds to be
    // clearly past it. With extent 100, start -400 and speed 50 that is 500 / 50 = 10 s, so 12000
    // ms.
    Frame(static_cast<int64_t>((extent - start) / speed * 1000.0f) + 2000);
    EXPECT_FLOAT_EQ(frontEndParts.selectServerPage->GetBannerPosition(), start + speed);
    page->SetVisible(true);
    // This frame adds no time of its own, so the movement comes wholly from the time spent hidden.
    // The position restarts at minus the width and does not carry the overshoot along.
    Frame(0);
    EXPECT_FLOAT_EQ(frontEndParts.selectServerPage->GetBannerPosition(),
                    -static_cast<float>(banner->GetWidth()));
    EXPECT_EQ(banner->GetScrollLocation().x, -banner->GetWidth());
}

} // namespace
