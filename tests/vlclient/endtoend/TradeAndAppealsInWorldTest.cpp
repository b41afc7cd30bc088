// Trading and customer-service appeals in the running program: the loopback world server's trade invitation
// from another soldier opens the trade question, "Yes" reaches the server as the acceptance and opens the
// player's inventory; the appeals window asks for the categories and the appeal list, and an appeal the
// server sends is listed.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/MessageTypes.h"
#include "messages/ServiceMessages.h"
#include "messages/TradeMessage.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/HUDTrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lets the loopback world server play the other trader and the service desk, and checks both what
// the client shows and what it sends back. SetUp builds the records and the world from the same
// definitions; a callback then runs frame by frame, finds the panes through VorlaneUI and the HUD,
// and returns early while something is not there yet. Flags such as invited and appealSent keep a
// message that was sent from being sent again on the next frame. EachReceived goes over the
// server's packets so that steps can judge the answers.
const std::string kToken = "e2e-token-trade-123456789abcdefg";
constexpr uint16_t kPlayerGuid = 300;
constexpr uint16_t kOtherGuid = 301;
constexpr uint16_t kBoxGuid = 400;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

testkit::AdbWriter TradeDefinitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    // The name is the class that TradeRecords creates the container from, and must stay the same
    // in both places.
    adb.Section("trade_box")
        .Line("add_resource trade_box")
        .Line("add_property trade_box type trade_container");
    return adb;
}

// The player's soldier in standard armour, another one named "Bravo" beside it, and a trade container.
std::vector<uint8_t> TradeRecords()
{
    const auto named = [](GameObject& other) {
        if (!other.IsKindOf(kGameObjectTypeAvatar))
            return false;
        static_cast<Avatar&>(other).SetName(u"Bravo");
        return true;
    };
    // The player wears standard armour, whose inventory page the trade opens.
    const auto armored = [](GameObject& player) {
        if (!player.IsKindOf(kGameObjectTypeAvatar))
            return false;
        static_cast<Avatar&>(player).SetArmorType(Avatar::kArmorStandardIssue, 0);
        return true;
    };
    return endtoend::CreateRecords(TradeDefinitions(),
                                   {{"soldier", kPlayerGuid, {40.0f, 40.0f, 2.0f}, armored},
                                    {"soldier", kOtherGuid, {42.0f, 40.0f, 2.0f}, named},
                                    {"trade_box", kBoxGuid, {}}});
}

std::string NarrowText(const UIString& text)
{
    std::string out;
    // One character per UTF-16 unit, so the length is kept: ASCII passes through, any other unit
    // becomes a question mark, and a surrogate pair becomes two.
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

HUD* Hud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    // Null while the UI or its HUD does not exist; the tests' callbacks return on it and try
    // again.
    return ui != nullptr ? ui->GetHud() : nullptr;
}

// A click on the widget's centre through the UI manager.
void ClickWidget(const UIWidget& widget)
{
    const UIRect rect = widget.GetWorldRect();
    UIMessage message;
    message.x = (rect.left + rect.right) / 2;
    message.y = (rect.top + rect.bottom) / 2;
    // All three messages carry the same point: the pointer arrives, then presses, then lets go,
    // and the order makes them one click.
    for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp}) {
        message.type = type;
        UIManager::Instance().ProcessMessage(message);
    }
}

class TradeAndAppealsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kPlayerGuid;
        entry.createRecords = TradeRecords();
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, TradeDefinitions());
    }

    // Each message of the type the world server received, unpacked.
    template <class M> void EachReceived(int type, const std::function<void(const M&)>& visit) const
    {
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            M message;
            // The type is the packet's first byte, so emptiness is tested before it; a packet that
            // does not unpack is passed over. Packets stay in the server's list, so each call
            // visits the old ones again.
            if (!packet.empty() && packet[0] == type && message.UnpackFrom(packet.data(), packet.size()))
                visit(message);
        }
    }

    Entry entry;
};

TEST_F(TradeAndAppealsInWorldTest, AnInvitationAsksThePlayerAndYesReachesTheServer)
{
    bool invited = false;
    std::string question;
    UIPoint inventoryAt;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the other soldier's invitation shows the trade question", "Yes reaches the world server",
         "the player's inventory opens in its armour's page, whole on the screen"},
        [&](testkit::StepTrace& steps) {
            HUD* hud = Hud();
            if (hud == nullptr)
                return;
            // The invitation waits for the HUD and is sent once; the flag stays false if the send
            // fails, and the next frame tries again.
            if (!invited) {
                TradeMessage invitation;
                invitation.SetAction(HUDTrade::kActionInvite);
                invitation.SetContainer(kBoxGuid);
                invitation.SetFromUser(kOtherGuid);
                invitation.SetToUser(kPlayerGuid);
                invited = client.world.SendRecords({&invitation});
                return;
            }
            HUDTrade* pane = hud->GetTradePane();
            UIPage* copy = pane != nullptr ? pane->GetCopy() : nullptr;
            if (copy == nullptr)
                return;
            if (steps.Next() == 4) {
                auto* text =
                    copy != nullptr
                        ? static_cast<UIText*>(copy->GetObjectFromPath("InvitePage.Text", UITypeText))
                        : nullptr;
                if (text != nullptr)
                    question = NarrowText(text->GetLocalText());
                // The check here looks only for the name; the full sentence is compared after the
                // run, where a mismatch prints the text that was shown.
                steps.Check(pane->GetState() == HUDTrade::kInvitation && copy->IsVisible() &&
                            copy->GetName() == "TradeView" && question.find("Bravo") != std::string::npos);
                return;
            }
            // Tried on every frame after the first step, also while the answer is awaited; once
            // the button is hidden or gone nothing is clicked.
            if (auto* yes = static_cast<UIWidget*>(copy->GetObjectFromPath("InvitePage.Yes", UITypeWidget));
                yes != nullptr && yes->IsVisible())
                ClickWidget(*yes);
            if (steps.Next() == 5) {
                EachReceived<TradeMessage>(PPT_TRADEMESSAGE, [&](const TradeMessage& answer) {
                    // The answer runs the other way: the invitation went from 301 to 300, the
                    // acceptance goes from 300 to 301, both for container 400.
                    steps.Check(answer.GetAction() == HUDTrade::kActionAccept &&
                                answer.GetContainer() == kBoxGuid && answer.GetFromUser() == kPlayerGuid &&
                                answer.GetToUser() == kOtherGuid);
                });
                return;
            }
            // The inventory opens at x 600 where the screen has room for it, else as far right as it lies
            // whole on the screen.
            HUDObjectPane* inventory = hud->FindPane(VorlaneGame::Get()->GetPlayerObject());
            UIPage* page = inventory != nullptr ? inventory->GetPage() : nullptr;
            if (page == nullptr)
                return;
            const auto* armor =
                static_cast<UIWidget*>(page->GetObjectFromPath("SoldierStandardArmor", UITypePage));
            const HUDWindow::Area area = HUDWindow::GetArea();
            inventoryAt = page->GetLocation();
            // With a page 300 wide, an area 1024 wide leaves 724, so the pane stands at 600; an
            // area 800 wide leaves 500, so it stands at 500. Vertically the page must start at or
            // below the area's top and end within its height.
            steps.Check(inventory->kind == HUDObjectPane::kInventory && inventory->IsVisible() &&
                        armor != nullptr && armor->IsVisible() &&
                        inventoryAt.x == std::min(600, area.width - page->GetWidth()) &&
                        inventoryAt.y >= area.y && inventoryAt.y + page->GetHeight() <= area.height);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(question, "Bravo wants to trade with you. Do you accept?");
    RecordProperty("inventory", std::to_string(inventoryAt.x) + "," + std::to_string(inventoryAt.y));
}

TEST_F(TradeAndAppealsInWorldTest, TheAppealsWindowAsksForItsListsAndShowsAnAppeal)
{
    bool shown = false;
    bool appealSent = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"showing the appeals window asks for the categories and the appeals",
         "the world server's appeal is listed"},
        [&](testkit::StepTrace& steps) {
            HUD* hud = Hud();
            if (hud == nullptr)
                return;
            // The window is shown once, so the requests counted below come from a single opening.
            if (!shown) {
                hud->ShowCSManagement();
                shown = true;
            }
            if (steps.Next() == 4) {
                std::vector<int32_t> kinds;
                EachReceived<CSAssistMessage>(PPT_CSASSIST, [&](const CSAssistMessage& request) {
                    kinds.push_back(request.GetRequestType());
                });
                // The list is gathered anew on each frame and must match in order and number:
                // request 1, then request 2. With only the first in, {1} differs and the step
                // waits.
                steps.Check(kinds == std::vector<int32_t>{1, 2});
                return;
            }
            // Reached only after both requests were seen; 77 is the appeal's id, by which the row
            // is looked up below.
            if (!appealSent) {
                CSAssistMessage appeal(3, 77, u"Stuck in a wall", 0, 0);
                appealSent = client.world.SendRecords({&appeal});
            }
            auto* rows = static_cast<UIDataSource*>(
                VorlaneUI::Get()->FindObject("hud.CSManagement.AppealsData", UITypeDataSource));
            // One row exactly, found under id 77: the count rules out a second listing of the
            // appeal.
            steps.Check(rows != nullptr && rows->GetChildCount() == 1 && rows->FindDataById(77) != nullptr);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
