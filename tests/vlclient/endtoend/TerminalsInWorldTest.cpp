// The certification and vehicle terminals in the running program: the world server makes the soldier and a
// terminal beside it and has the soldier use it; the terminal's pane shows, Buy (confirmed in the dialog at
// the certification terminal) reaches the world server as an item transaction of the row's name, and at the
// vehicle terminal the server's success closes every pane.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/ItemUseMessages.h"
#include "messages/MessageTypes.h"
#include "messages/InventoryMessages.h"
#include "messages/TerminalMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIListbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Drives the client's terminal panes from a callback that RunInWorld calls frame by frame, and
// judges the outcome by what the loopback world server received. Each test first calls StartWith,
// which fills the entry and sets up the world from one set of definitions, then lets the callback
// work through numbered steps. Nothing in the callback blocks: when a pane, row or packet is not
// there yet, it returns and looks again on a later frame.
constexpr uint16_t kTerminalsSoldierGuid = 300;
constexpr uint16_t kTerminalsTerminalGuid = 350;
constexpr uint32_t kTerminalsFrameMs = 50;
constexpr int kTerminalsMaxFrames = 600;

testkit::AdbWriter PaneTerminalDefinitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("certs").Line("add_resource certs").Line("add_property certs type cert_terminal");
    adb.Section("vehicles")
        .Line("add_resource vehicles")
        .Line("add_property vehicles type vehicle_terminal")
        .Line("add_property vehicles forsale1_flash ordertype_vehicle");
    adb.Section("flash")
        .Line("add_resource flash")
        .Line("add_property flash type vehicle")
        .Line("add_property flash certification quad_assault");
    return adb;
}

// The soldier, and the terminal of the class 2 units off.
std::vector<uint8_t> PaneTerminalRecords(const char* terminalClass)
{
    // Points to learn with.
    const auto withPoints = [](GameObject& soldier) {
        if (!soldier.IsKindOf(kGameObjectTypeAvatar))
            return false;
        static_cast<Avatar&>(soldier).SetCertificationPoints(10);
        return true;
    };
    return endtoend::CreateRecords(PaneTerminalDefinitions(),
                                   {{"soldier", kTerminalsSoldierGuid, {40.0f, 40.0f, 2.0f}, withPoints},
                                    {terminalClass, kTerminalsTerminalGuid, {42.0f, 40.0f, 2.0f}}});
}

// A widget that does not exist counts as not shown, so a false result alone does not tell a closed
// pane from one never made.
bool PaneShown(const char* path)
{
    const UIWidget* widget = testkit::HeadlessClient::Widget(path);
    return widget != nullptr && widget->IsVisible();
}

class TerminalsInWorldTest : public endtoend::WorldServerTest {
protected:
    // Called at the head of each test instead of from SetUp, because the terminal's class differs;
    // the class must be one that PaneTerminalDefinitions adds.
    void StartWith(const char* terminalClass, const std::string& token)
    {
        entry.playerGuid = kTerminalsSoldierGuid;
        entry.createRecords = PaneTerminalRecords(terminalClass);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(token, PaneTerminalDefinitions());
    }

    // The item transactions the world server received, as "terminal type slot name".
    std::vector<std::string> Transactions() const
    {
        std::vector<std::string> received;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            ItemTransactionMessage message;
            // The first byte is the message type, so an empty packet is ruled out before it is
            // read; a packet that fails to unpack is left out. A purchase of the flash at terminal
            // 350 becomes "350 1 0 flash".
            if (!packet.empty() && packet[0] == PPT_ITEMTRANSACTION &&
                message.UnpackFrom(packet.data(), packet.size()))
                received.push_back(std::to_string(message.GetTerminalGuid()) + " " +
                                   std::to_string(message.GetTransactionType()) + " " +
                                   std::to_string(message.GetTransactionSlotIndex()) + " " +
                                   message.GetItemName());
        }
        return received;
    }
    // The world server has the soldier use the terminal, once.
    void UseTerminal()
    {
        if (used)
            return;
        UseItemMessage use(kTerminalsSoldierGuid, 0, kTerminalsTerminalGuid, 0, -1, false);
        // The flag is set only by a successful send, so callers may call this every frame: a
        // failed send is tried again and a successful one is not repeated.
        used = client.world.SendRecords({&use});
    }

    Entry entry;
    bool used = false;
};

TEST_F(TerminalsInWorldTest, TheCertificationPaneShowsAndALearntRowReachesTheServer)
{
    StartWith("certs", "e2e-token-certs-0123456789abcdef");
    std::string chosen;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's use of the terminal shows the certification pane, a learnable row selected",
         "Buy and the dialog's OK reach the world server as the learning of that row"},
        [&](testkit::StepTrace& steps) {
            // The steps named above count from 4 here, so the first is 4 and the second 5.
            if (steps.Next() == 4) {
                UseTerminal();
                auto* list = static_cast<UIListbox*>(
                    testkit::HeadlessClient::Widget("hud.CertificationTerminal.UnacquiredListbox"));
                // The selected row is read below, so the frame is given up until the pane, the
                // list and a selection are all there.
                if (!PaneShown("hud.CertificationTerminal") || list == nullptr || list->GetSelectedData() == nullptr)
                    return;
                std::string heading;
                list->GetSelectedData()->GetPropertyNarrow("IsHeading", heading);
                chosen = list->GetSelectedData()->GetName();
                // Index 1 means the selection has passed over row 0, and the property must say
                // that the selected row is not itself a heading.
                steps.Check(heading == "false" && list->GetSelectedIndex() == 1);
                return;
            }
            if (Transactions().empty()) {
                // Buy opens the dialog and its OK sends the learning, so the dialog is looked for
                // first; each frame makes one click until a transaction arrives.
                if (PaneShown("Dialogs.DefaultOKCancelDialog"))
                    testkit::HeadlessClient::Click("Dialogs.DefaultOKCancelDialog.OK");
                else
                    testkit::HeadlessClient::Click("hud.CertificationTerminal.BuyButton");
                return;
            }
            steps.Check(Transactions() ==
                        std::vector<std::string>{std::to_string(kTerminalsTerminalGuid) + " 1 0 " + chosen});
        },
        kTerminalsMaxFrames, kTerminalsFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // With an empty name the expected text would be "350 1 0 ", which a transaction without a name
    // would match too.
    EXPECT_FALSE(chosen.empty());
}

TEST_F(TerminalsInWorldTest, AVehicleBoughtReachesTheServerAndItsSuccessClosesThePane)
{
    StartWith("vehicles", "e2e-token-vehicles-0123456789abc");
    bool answered = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's use of the terminal shows the vehicle pane",
         "Buy reaches the world server as the purchase of the vehicle's class",
         "the server's success closes the pane"},
        [&](testkit::StepTrace& steps) {
            if (steps.Next() == 4) {
                UseTerminal();
                steps.Check(PaneShown("hud.VehicleTerminal"));
                return;
            }
            if (steps.Next() == 5) {
                if (Transactions().empty())
                    testkit::HeadlessClient::Click("hud.VehicleTerminal.BuyButton");
                // With no transaction yet the loop makes no check, and the step stays open for the
                // next frame.
                for (const std::string& deal : Transactions())
                    steps.Check(deal == std::to_string(kTerminalsTerminalGuid) + " 1 0 flash");
                return;
            }
            if (!answered) {
                ItemTransactionResponseMessage success(kTerminalsTerminalGuid, 1, true, 0);
                answered = client.world.SendRecords({&success});
            }
            // The pane was seen shown in step 4, so its absence now means it was closed; until the
            // client has handled the answer the check fails and is tried again.
            steps.Check(!PaneShown("hud.VehicleTerminal"));
        },
        kTerminalsMaxFrames, kTerminalsFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
