// The network clients' outcomes as the UI controller shows them: the game controller's connection events and
// the login and world clients' own front-end steps reach the login page, the dialogs and the character page.
#include "messages/ActionMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/vlclient/StubVorlaneGame.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/VlComm.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class CommUIControllerTest : public testkit::VorlaneUIFixture {
protected:
    // Frames the one message as a server would and calls the receive entry point directly, so the
    // outcome is there when Feed returns, with no socket or pump involved.
    void Feed(LoginComm& client, GameMessage& message)
    {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        client.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    void Feed(VlComm& world, GameMessage& message)
    {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        world.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // Asks the UI for the name of the topmost dialog and reads its text through the property path;
    // with no dialog open it gives an empty string.
    std::string TopDialogText()
    {
        std::string name;
        if (ui->GetTopDialog(&name) == nullptr)
            return "";
        return Property(("Dialogs." + name + ".Text.Text").c_str());
    }
};

TEST_F(CommUIControllerTest, TheGamesConnectionEventsReachTheLoginPage)
{
    VorlaneStringMap::Instance()->Parse("@Connecting=Connecting\n");
    Make();
    testkit::StubVorlaneGame game;
    struct Row {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> journal;
    };
    // The rows run in this order on the same game and pages. Each names the journal entries that
    // its own event must add, in order.
    const Row rows[] = {
        {"opened", [&] { game.OnLoginConnectionOpened(); }, {"login ShowAuthenticating"}},
        {"failed", [&] { game.OnLoginConnectFailed(); }, {"login ShowError @loginconnectionfailed"}},
        {"lost", [&] { game.OnLoginConnectionClosed(false); }, {"login ShowError @LoginDisconnected"}},
        {"world opened",
         [&] { game.OnWorldConnectionOpened(); },
         {"login CloseLoginConnection", "characters ClearAllSlots"}},
    };
    for (const Row& row : rows) {
        // The journal grows through the whole test, so the mark cuts off what earlier rows wrote.
        const size_t mark = parts.journal.size();
        row.call();
        EXPECT_THAT(JournalSince(mark), ElementsAreArray(row.journal)) << row.name;
    }
    // The number becomes the count of dots after the localized word: 2 gives "Connecting..".
    game.OnLoginConnecting(2);
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Connecting..");
    // Choosing a server replaces the progress display, which has to be hidden again after the step
    // above made it show its status.
    game.ShowServerSelection();
    EXPECT_EQ(Property("Login.Login_Progress.visible"), "false");
    EXPECT_THAT(OpenPages(), ElementsAre("SelectServer"));
}

// The login client on an offline world client, told its outcomes by a game controller whose connection
// events go to the UI controller.
struct OfflineLogin {
    // The count of failed logins belongs to the class and outlives each client, so it is cleared
    // here and again in the destructor; otherwise failures would add up across tests and bring the
    // quit dialog too early.
    OfflineLogin()
    {
        world.Init(true);
        client.SetGame(&game);
        LoginComm::ResetFailedLogins();
    }
    ~OfflineLogin() { LoginComm::ResetFailedLogins(); }
    // The client is constructed with a reference to the world and is given a pointer to the game,
    // so both are declared before it and are destroyed after it.
    testkit::StubVorlaneGame game;
    VlComm world;
    LoginComm client{world};
};

TEST_F(CommUIControllerTest, FailedLoginsShowOnTheLoginPageThenOfferOnlyToQuit)
{
    VorlaneStringMap::Instance()->Parse("@toomanyfailedlogins=Too many\n");
    Make();
    OfflineLogin login;
    const size_t mark = parts.journal.size();
    // Code 1000 has a text of its own, while 7 falls back to the unknown-error text. Both count as
    // failures.
    LoginRespMessage refused(nullptr, "", 1000, 0, 0, 0);
    LoginRespMessage failed(nullptr, "", 7, 0, 0, 0);
    Feed(login.client, refused);
    Feed(login.client, failed);
    EXPECT_THAT(JournalSince(mark),
                ElementsAre("login ShowError @BadUsernameOrPassword", "login ShowError @LoginErrorUnknown"));
    // The third failure in all, after one of each code: it opens a dialog in place of another
    // error on the login page.
    Feed(login.client, refused);
    std::string top;
    ASSERT_NE(ui->GetTopDialog(&top), nullptr);
    // The dialog's only checked way on is its OK button, which runs the quit command.
    EXPECT_EQ(Property(("Dialogs." + top + ".OK.OnPress").c_str()), "quit");
    EXPECT_EQ(TopDialogText(), "Too many");
}

TEST_F(CommUIControllerTest, ARefusedTransferShowsOnTheServerSelectionPage)
{
    VorlaneStringMap::Instance()->Parse("@TransferToWorldFailed_Full=World full\n");
    Make();
    OfflineLogin login;
    // Code 2 selects the text key ending in _Full, which the map parsed above turns into "World
    // full".
    ActionResultMessage full(false, 2);
    Feed(login.client, full);
    // The refusal opens the selection page as well as the dialog over it, though no page was open
    // before.
    EXPECT_THAT(OpenPages(), ElementsAre("SelectServer", "Dialogs"));
    EXPECT_EQ(TopDialogText(), "World full");
}

TEST_F(CommUIControllerTest, TheWorldsCharacterMessagesOpenTheCharacterPages)
{
    Make();
    VlComm world;
    world.Init(true);
    // A record without an avatar (guid 0) ends the list.
    CharacterInfoMessage end(1, 6, 77, nullptr, false);
    // The end record alone is enough to mark the list as received; no character has to come first.
    Feed(world, end);
    EXPECT_TRUE(ui->IsCharacterListReceived());
    CharacterNoRecordMessage none(0);
    // An account without characters goes straight to the choice of empire.
    Feed(world, none);
    EXPECT_THAT(OpenPages(), ElementsAre("SelectEmpire"));
}

} // namespace
