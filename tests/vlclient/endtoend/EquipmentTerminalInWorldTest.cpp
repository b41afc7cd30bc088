// The equipment terminal in the running program: the world server makes the soldier and an order terminal
// beside it and has the soldier use it; the terminal's pane shows beside the inventory, a row clicked and Buy
// pressed reach the world server as an item transaction, and its refusal shows its text in the OK dialog. In
// the program's window, the pane and each of its tabs are drawn as a player must see them.
#include "support/DrawnControls.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/MessageTypes.h"
#include "messages/TerminalMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/HUDEquipment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-order-0123456789abcdef";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kTerminalGuid = 340;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr const char* kOrderList = "hud.EquipmentTerminal.OrderPage.ListPage.OrderTerminalListbox";
constexpr const char* kBuy = "hud.EquipmentTerminal.OrderPage.BuyButton";
// The code of a refusal for a purchase timer still running.
constexpr int32_t kPurchaseTimerRunning = 19;

testkit::AdbWriter OrderDefinitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("order")
        .Line("add_resource order")
        .Line("add_property order type order_terminal")
        .Line("add_property order forsale1_pistol ordertype_weapon");
    adb.Section("pistol")
        .Line("add_resource pistol")
        .Line("add_property pistol type weapon")
        .Line("add_property pistol certification standard_assault");
    return adb;
}

// The soldier, and the order terminal 2 units off.
std::vector<uint8_t> OrderRecords()
{
    return endtoend::CreateRecords(OrderDefinitions(), {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
                                                        {"order", kTerminalGuid, {42.0f, 40.0f, 2.0f}}});
}

bool Shown(const char* path)
{
    const UIWidget* widget = testkit::HeadlessClient::Widget(path);
    return widget != nullptr && widget->IsVisible();
}

class EquipmentTerminalInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = OrderRecords();
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, OrderDefinitions());
    }

    // The item transactions the world server received, as "terminal type tab name".
    std::vector<std::string> Transactions() const
    {
        std::vector<std::string> received;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            ItemTransactionMessage message;
            if (!packet.empty() && packet[0] == PPT_ITEMTRANSACTION &&
                message.UnpackFrom(packet.data(), packet.size()))
                received.push_back(std::to_string(message.GetTerminalGuid()) + " " +
                                   std::to_string(message.GetTransactionType()) + " " +
                                   std::to_string(message.GetTransactionSlotIndex()) + " " +
                                   message.GetItemName());
        }
        return received;
    }

    Entry entry;
};

TEST_F(EquipmentTerminalInWorldTest, TheUsedTerminalShowsItsPaneABuyReachesTheServerAndItsRefusalShows)
{
    bool used = false;
    bool refused = false;
    std::string dialogText;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's use of the terminal shows its pane beside the inventory",
         "a row clicked and Buy pressed reach the world server as a purchase of that class",
         "the server's refusal shows its text in the OK dialog"},
        [&](testkit::StepTrace& steps) {
            if (steps.Next() == 4) {
                if (!used) {
                    UseItemMessage use(kSoldierGuid, 0, kTerminalGuid, 0, -1, false);
                    used = client.world.SendRecords({&use});
                }
                steps.Check(Shown("hud.EquipmentTerminal") && Shown("hud.Inventory"));
                return;
            }
            if (steps.Next() == 5) {
                auto* list = static_cast<UIListbox*>(testkit::HeadlessClient::Widget(kOrderList));
                if (list == nullptr || list->GetDataSource() == nullptr)
                    return;
                // The pistol's row, under the weapons' heading, chosen as the world list's row is (the
                // inventory opened beside the pane covers the list in this screen's layout), then Buy
                // pressed.
                const UIData* chosen = list->GetSelectedData();
                if (chosen == nullptr || chosen->GetName() != "pistol") {
                    const auto& rows = list->GetDataSource()->GetItems();
                    for (size_t row = 0; row < rows.size(); ++row)
                        if (rows[row]->GetName() == "pistol")
                            list->SetSelectedIndex(static_cast<int32_t>(row));
                    return;
                }
                if (Transactions().empty())
                    testkit::HeadlessClient::Click(kBuy);
                // A purchase (type 2) on the weapons tab (0).
                for (const std::string& deal : Transactions())
                    steps.Check(deal == std::to_string(kTerminalGuid) + " 2 0 pistol");
                return;
            }
            if (!refused) {
                ItemTransactionResponseMessage refusal(kTerminalGuid, HUDEquipment::kBuy, false,
                                                       kPurchaseTimerRunning);
                refused = client.world.SendRecords({&refusal});
            }
            if (Shown("Dialogs.DefaultOKDialog"))
                VorlaneUI::Get()->GetRootPage()->GetPropertyNarrow("Dialogs.DefaultOKDialog.Text.Text",
                                                                   dialogText);
            steps.Check(!dialogText.empty());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The shipped text of the code.
    EXPECT_EQ(dialogText, "You cannot take another vehicle yet.");
}

// The program with its window (SDL's offscreen driver over Mesa): the pane drawn again alone on the GL device
// and read back, on each tab a player clicks.
class EquipmentTerminalDrawnGlTest : public EquipmentTerminalInWorldTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        EquipmentTerminalInWorldTest::SetUp();
        client.headless = false;
    }
};

TEST_F(EquipmentTerminalDrawnGlTest, EachTabOfThePaneDrawsEveryControlOverABackdrop)
{
    constexpr int kSettleFrames = 3;
    const char* const tabs[] = {"WeaponTab", "ArmorTab", "EquipmentTab", "VehicleAmmoTab", "FavoritesTab"};
    endtoend::DrawnControls controls;
    std::vector<std::string> faults;
    bool used = false;
    size_t tab = 0;
    int settled = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the world server's use of the terminal shows its pane", "each tab clicked is drawn in turn"},
        [&](testkit::StepTrace& steps) {
            if (steps.Next() == 4) {
                if (!used) {
                    UseItemMessage use(kSoldierGuid, 0, kTerminalGuid, 0, -1, false);
                    used = client.world.SendRecords({&use});
                }
                steps.Check(Shown("hud.EquipmentTerminal"));
                return;
            }
            if (++settled < kSettleFrames)
                return;
            settled = 0;
            UIWidget* pane = testkit::HeadlessClient::Widget("hud.EquipmentTerminal");
            for (const std::string& fault : controls.Check(*pane))
                faults.push_back(std::string(tabs[tab]) + ": " + fault);
            // The middle of the pane hides the screen behind it.
            const UIRect r = pane->GetWorldRect();
            const UIRect middle{r.left + 100, r.top + 100, r.right - 100, r.bottom - 100};
            if (controls.Picture().Matching(middle, endtoend::DrawnControls::kClearColour, 6) > 0)
                faults.push_back(std::string(tabs[tab]) + ": the screen behind shows through the pane");
            if (++tab == std::size(tabs)) {
                steps.Check(true);
                return;
            }
            testkit::HeadlessClient::Click((std::string("hud.EquipmentTerminal.") + tabs[tab]).c_str());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    std::string told;
    for (const std::string& fault : faults)
        told += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << told;
    // The pane was open as the program ended: its closing left no mission engine for a next run.
    EXPECT_EQ(MissionScript::Get(), nullptr);
}

} // namespace
