// The trade pane on the shipped "TradeView" markup, clicked and dragged on through the UI manager, with the
// trade steps it sends read back with the message classes.
#include "ItemPaneHarness.h"

#include "game_engine/render/RenderCore.h"
#include "game_objects/model/TradeContainer.h"
#include "messages/TradeMessage.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UIData.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/terminals/HUDTrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hudtest::Narrow;

// The player (guid 20, "Alpha") trades with another soldier (21, "Bravo") over the trade container 40.
class HUDTradeTest : public terminalstest::ItemPaneHarness {
protected:
    static constexpr uint16_t kPlayer = 20;
    static constexpr uint16_t kOther = 21;
    static constexpr uint16_t kBox = 40;

    void SetUp() override
    {
        table += "@TradeWaitingForOther=Waiting\n"
                 "@TradeInviteQuestion=%s asks to trade\n"
                 "@TradeCancelled=Cancelled\n"
                 "@TradeCompleted=Completed\n";
        definitions.Define("trade_box").Set("type", "trade_container");
        definitions.Define("knife")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "1");
        definitions.Define("flare").Set("type", "inventoryobject");
        paneClasses = [this](HUDClasses& classes) {
            classes.trade = [this](HUD&, GameObject* self, GameObject* with) {
                return std::make_unique<HUDTrade>(self, with, std::make_unique<PaneServices>(*this));
            };
        };
        ItemPaneHarness::SetUp();
        hud->SetPlayerObject(player);
        player->SetName(u"Alpha");
        other = Soldier(kStandard, kOther);
        other->SetName(u"Bravo");
        box = static_cast<TradeContainer*>(manager->Create("trade_box", kBox));
        ASSERT_NE(box, nullptr);
    }

    // The pane as the invited side sees it, the container bound as the world client binds it.
    HUDTrade* Invited()
    {
        hud->OpenTrade(player, other, false);
        HUDTrade* pane = hud->GetTradePane();
        if (pane != nullptr)
            pane->BindContainer(kBox);
        return pane;
    }
    // The invitation accepted with a click on "Yes"; nothing sent is kept.
    HUDTrade* Trading()
    {
        HUDTrade* pane = Invited();
        if (pane == nullptr)
            return nullptr;
        ClickMiddle(Widget<UIButton>(pane, "InvitePage.Yes"));
        comm.sent.clear();
        // In front of the inventory that opened beside it, for the clicks that follow.
        pane->BringToFront();
        return pane;
    }
    template <class T> T* Widget(HUDTrade* pane, const char* path) { return Child<T>(pane->GetCopy(), path); }

    // A step from the server.
    static void Receive(HUDTrade* pane, int32_t action, uint16_t from = kOther, uint16_t item = 0,
                        uint16_t container = kBox)
    {
        TradeMessage message;
        message.SetAction(action);
        message.SetContainer(container);
        message.SetFromUser(from);
        message.SetToUser(kPlayer);
        message.SetItem(item);
        pane->HandleTradeMessage(message);
    }

    // The trade steps sent, one line each with the fields the action carries; forgotten. Other messages
    // show as their type.
    std::vector<std::string> Steps()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            std::unique_ptr<TradeMessage> step =
                comm.sent[i].bytes[0] == 121 ? comm.Unpacked<TradeMessage>(i) : nullptr;
            if (step == nullptr) {
                lines.push_back("type " + std::to_string(comm.sent[i].bytes[0]));
                continue;
            }
            const int32_t action = step->GetAction();
            std::string line = std::to_string(action);
            if (action >= 1 && action <= 3)
                line += " c" + std::to_string(step->GetContainer()) + " " +
                        std::to_string(step->GetFromUser()) + ">" + std::to_string(step->GetToUser());
            else if (action == 4 || action == 5 || action == 7)
                line += " " + std::to_string(step->GetFromUser()) + " i" + std::to_string(step->GetItem());
            else if (action == 6 || action == 8)
                line += " " + std::to_string(step->GetFromUser());
            else if (action == 9)
                line += " e" + std::to_string(step->GetError());
            EXPECT_TRUE(comm.sent[i].reliable);
            lines.push_back(line);
        }
        comm.sent.clear();
        return lines;
    }

    // The rows a grid of the pane shows, by id.
    static std::string Row(HUDTrade* pane, const char* grid, int32_t id, const char* property)
    {
        auto* widget = static_cast<UIGrid*>(pane->GetCopy()->GetObjectFromPath(grid, UITypeGrid));
        const UIData* row = widget != nullptr && widget->GetDataSource() != nullptr
                                ? widget->GetDataSource()->FindDataById(id)
                                : nullptr;
        UIString value;
        if (row == nullptr || !row->GetProperty(property, value))
            return "-";
        return Narrow(value);
    }

    // Closes every pane and lets the HUD delete them.
    void CloseAll()
    {
        hud->CloseAllPanes();
        hud->UpdateFrame(0.016f);
        comm.sent.clear();
    }

    Avatar* other = nullptr;
    TradeContainer* box = nullptr;
};

TEST_F(HUDTradeTest, TheInvitedPlayerIsAskedAndAnswersYesOrNo)
{
    // Yes: accepted, the trade page and the player's inventory beside it.
    HUDTrade* pane = Invited();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetState(), HUDTrade::kInvitation);
    EXPECT_EQ(box->GetParty(true), player);
    EXPECT_EQ(box->GetParty(false), other);
    EXPECT_TRUE(pane->GetCopy()->IsVisible());
    EXPECT_TRUE(Widget<UIPage>(pane, "InvitePage")->IsVisible());
    EXPECT_FALSE(Widget<UIPage>(pane, "MainPage")->IsVisible());
    EXPECT_EQ(Narrow(Widget<UIText>(pane, "InvitePage.Text")->GetLocalText()), "Bravo asks to trade");
    EXPECT_EQ(pane->GetCopy()->GetSize(), Widget<UIPage>(pane, "InvitePage")->GetSize());
    // At (50, 100), moved left as far as the full page needs to lie within the HUD page.
    const int32_t fullWidth = Widget<UIPage>(pane, "MainPage")->GetWidth();
    EXPECT_EQ(pane->GetCopy()->GetLocation(),
              (UIPoint{std::min(50, hud->GetPage()->GetWidth() - fullWidth), 100}));
    EXPECT_TRUE(Steps().empty());

    ClickMiddle(Widget<UIButton>(pane, "InvitePage.Yes"));
    EXPECT_EQ(Steps(), std::vector<std::string>{"2 c40 20>21"});
    EXPECT_EQ(pane->GetState(), HUDTrade::kTrading);
    EXPECT_FALSE(Widget<UIPage>(pane, "InvitePage")->IsVisible());
    EXPECT_TRUE(Widget<UIPage>(pane, "MainPage")->IsVisible());
    EXPECT_TRUE(Widget<UIButton>(pane, "MainPage.TradeButton")->IsEnabled());
    EXPECT_FALSE(Widget<UIImage>(pane, "MainPage.MyReadyImage")->IsVisible());
    EXPECT_EQ(Narrow(Widget<UIText>(pane, "MainPage.MyName")->GetLocalText()), "Alpha");
    EXPECT_EQ(Narrow(Widget<UIText>(pane, "MainPage.OtherName")->GetLocalText()), "Bravo");
    HUDObjectPane* inventory = hud->FindPane(player);
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->kind, HUDObjectPane::kInventory);
    CloseAll();
    EXPECT_EQ(hud->GetTradePane(), nullptr);

    // No: declined and closed; the HUD forgets the pane.
    pane = Invited();
    ASSERT_NE(pane, nullptr);
    ClickMiddle(Widget<UIButton>(pane, "InvitePage.No"));
    EXPECT_EQ(Steps(), std::vector<std::string>{"3 c40 20>21"});
    EXPECT_FALSE(pane->IsVisible());
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(hud->GetTradePane(), nullptr);
}

TEST_F(HUDTradeTest, TheInventoryOpensAtTheTradesPlaceUnlessThatCoversTheTradeOrLeavesTheScreen)
{
    const HUDWindow::Area harnessArea = HUDWindow::GetArea();
    // Out of the way: the radar stands where the harness's smaller screen puts it, at x 600.
    ASSERT_NE(radar, nullptr);
    radar->SetVisible(false);
    constexpr HUDWindow::Area kWide{0, 0, 1600, 1200};
    const struct {
        const char* what;
        HUDWindow::Area area;
        // Where the trade page is moved before the answer; none: where it opened.
        std::optional<UIPoint> tradeAt;
    } cases[] = {{"room beside the trade page", kWide, UIPoint{50, 700}},
                 {"the trade page in the way", kWide, std::nullopt},
                 {"a narrow screen", harnessArea, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HUDWindow::SetArea(c.area);
        HUDTrade* pane = Invited();
        ASSERT_NE(pane, nullptr);
        // Pressed without the mouse, which reaches only the harness's screen.
        if (c.tradeAt)
            Place(*pane, *c.tradeAt);
        Widget<UIButton>(pane, "InvitePage.Yes")->Press();
        HUDObjectPane* inventory = hud->FindPane(player);
        ASSERT_NE(inventory, nullptr);
        const UIPage& page = *inventory->GetPage();
        const UIPoint at = page.GetLocation();
        const UIPoint tradeAt = pane->GetCopy()->GetLocation();
        const UIPoint tradeSize = pane->GetCopy()->GetSize();
        if (c.tradeAt) {
            EXPECT_EQ(at, (UIPoint{600, 200}));
        } else if (c.area.width == kWide.width) {
            // Moved off the trade page, just below it.
            EXPECT_EQ(at, (UIPoint{600, tradeAt.y + tradeSize.y + 1}));
        } else {
            // Kept whole on the screen.
            EXPECT_EQ(at.x, c.area.width - page.GetWidth());
            EXPECT_GE(at.y, c.area.y);
            EXPECT_LE(at.y + page.GetHeight(), c.area.height);
        }
        CloseAll();
    }
    HUDWindow::SetArea(harnessArea);
}

TEST_F(HUDTradeTest, TheInvitingPlayerWaitsForTheAnswerThenTrades)
{
    hud->OpenTrade(player, other, true);
    HUDTrade* pane = hud->GetTradePane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Steps(), std::vector<std::string>{"1 c0 20>21"});
    EXPECT_EQ(pane->GetState(), HUDTrade::kInvitation);
    EXPECT_TRUE(Widget<UIPage>(pane, "MainPage")->IsVisible());
    EXPECT_EQ(Narrow(Widget<UIText>(pane, "MainPage.MessageText")->GetLocalText()), "Waiting");
    EXPECT_FALSE(Widget<UIButton>(pane, "MainPage.TradeButton")->IsEnabled());

    // The server names the container with the acceptance.
    Receive(pane, HUDTrade::kActionAccept);
    EXPECT_EQ(pane->GetState(), HUDTrade::kTrading);
    EXPECT_EQ(pane->GetContainer(), box);
    EXPECT_TRUE(Widget<UIButton>(pane, "MainPage.TradeButton")->IsEnabled());
    EXPECT_NE(hud->FindPane(player), nullptr);
    EXPECT_TRUE(Steps().empty());
}

// Every received action in every state: the state after it, whether the pane is still open, whether it
// opened the player's inventory; nothing is ever sent in answer.
TEST_F(HUDTradeTest, ReceivedActionsMoveTheStateOnlyWhereTheyBelong)
{
    constexpr int32_t kClosed = -1;
    const auto expected = [](int32_t state, int32_t action) {
        switch (action) {
        case HUDTrade::kActionCompleted:
            return state == HUDTrade::kTrading ? HUDTrade::kCompleted : state;
        case HUDTrade::kActionAccept:
            return state == HUDTrade::kInvitation ? HUDTrade::kTrading : state;
        case HUDTrade::kActionDecline:
        case HUDTrade::kActionError:
            return state == HUDTrade::kInvitation ? kClosed : HUDTrade::kCancelled;
        default:
            return state;
        }
    };
    for (int32_t state : {HUDTrade::kOpened, HUDTrade::kInvitation, HUDTrade::kTrading, HUDTrade::kCompleted,
                          HUDTrade::kCancelled}) {
        for (int32_t action = 0; action <= 10; ++action) {
            SCOPED_TRACE("state " + std::to_string(state) + " action " + std::to_string(action));
            HUDTrade* pane = nullptr;
            if (state == HUDTrade::kOpened) {
                const UIPoint at{50, 100};
                ASSERT_TRUE(hud->OpenPane(other, HUDObjectPane::kTrade, &at));
                pane = hud->GetTradePane();
                pane->BindContainer(kBox);
            } else {
                pane = state == HUDTrade::kInvitation ? Invited() : Trading();
            }
            ASSERT_NE(pane, nullptr);
            if (state == HUDTrade::kCompleted)
                Receive(pane, HUDTrade::kActionCompleted);
            if (state == HUDTrade::kCancelled)
                Receive(pane, HUDTrade::kActionDecline);
            ASSERT_EQ(pane->GetState(), state);
            const bool inventoryBefore = hud->IsInventoryOpen();
            comm.sent.clear();

            Receive(pane, action);
            const int32_t after = expected(state, action);
            if (after == kClosed) {
                EXPECT_FALSE(pane->IsVisible());
            } else {
                EXPECT_TRUE(pane->IsVisible());
                EXPECT_EQ(pane->GetState(), after);
                EXPECT_EQ(pane->IsTradeActive(),
                          after != HUDTrade::kCompleted && after != HUDTrade::kCancelled);
            }
            EXPECT_EQ(hud->IsInventoryOpen(),
                      inventoryBefore || (after == HUDTrade::kTrading && state != after));
            if (after == HUDTrade::kCancelled) {
                EXPECT_EQ(Narrow(Widget<UIText>(pane, "MainPage.MessageText")->GetLocalText()), "Cancelled");
            }
            EXPECT_TRUE(Steps().empty());
            CloseAll();
            ASSERT_EQ(hud->GetTradePane(), nullptr);
        }
    }
}

TEST_F(HUDTradeTest, OfferedItemsShowWhereTheContainerPutsThem)
{
    HUDTrade* pane = Trading();
    ASSERT_NE(pane, nullptr);
    // Twenty-six single cells fill the first two rows of twelve and two cells of the third; then an item two
    // wide and three high.
    std::vector<InventoryObject*> flares;
    for (uint32_t i = 0; i < 26; ++i)
        flares.push_back(Carry(other, "flare", kFirst + i));
    InventoryObject* crate = Carry(other, "case", kFirst + 30);
    ASSERT_NE(crate, nullptr);
    for (InventoryObject* flare : flares)
        Receive(pane, HUDTrade::kActionOffer, kOther, flare->GetGuid());
    Receive(pane, HUDTrade::kActionOffer, kOther, crate->GetGuid());

    const uint16_t last = flares.back()->GetGuid();
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", last, "L"), "1,2");
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", last, "E"), "1,1");
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", crate->GetGuid(), "E"), "2,3");
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", crate->GetGuid(), "T"), "/Icons.3x2");
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", crate->GetGuid(), "guid"), std::to_string(crate->GetGuid()));
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", crate->GetGuid(), "handvisible"), "false");
    EXPECT_TRUE(crate->IsInTrade());

    // The other player's ready mark shows, and goes with a withdrawal, which takes the row away.
    Receive(pane, HUDTrade::kActionReady);
    EXPECT_TRUE(Widget<UIImage>(pane, "MainPage.OtherReadyImage")->IsVisible());
    Receive(pane, HUDTrade::kActionWithdraw, kOther, crate->GetGuid());
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", crate->GetGuid(), "L"), "-");
    EXPECT_FALSE(Widget<UIImage>(pane, "MainPage.OtherReadyImage")->IsVisible());
    EXPECT_FALSE(crate->IsInTrade());

    // An item the other player does not hold, or one offered twice, is neither offered nor shown.
    InventoryObject* mine = Carry(player, "flare", kFirst);
    Receive(pane, HUDTrade::kActionOffer, kOther, mine->GetGuid());
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", mine->GetGuid(), "L"), "-");
    EXPECT_TRUE(Steps().empty());
}

TEST_F(HUDTradeTest, ReadyAndOfferingThroughTheMouse)
{
    HUDTrade* pane = Trading();
    ASSERT_NE(pane, nullptr);
    auto* ready = Widget<UIButton>(pane, "MainPage.TradeButton");
    auto* myMark = Widget<UIImage>(pane, "MainPage.MyReadyImage");
    auto* myGrid = Widget<UIGrid>(pane, "MainPage.MyGrid");
    Place(*pane, {0, 0});

    ClickMiddle(ready);
    EXPECT_EQ(Steps(), std::vector<std::string>{"6 20"});
    EXPECT_TRUE(myMark->IsVisible());
    EXPECT_FALSE(ready->IsEnabled());

    // Offering after Ready: the mark goes and Ready can be pressed again; the item goes back to its cell.
    InventoryObject* knife = Carry(player, "knife", kFirst);
    drag->StartDrag(knife);
    comm.sent.clear();
    ClickCell(myGrid, 0, 0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"4 20 i" + std::to_string(knife->GetGuid()), "type 17"}));
    EXPECT_FALSE(myMark->IsVisible());
    EXPECT_TRUE(ready->IsEnabled());
    EXPECT_EQ(drag->GetDraggedObject(), nullptr);
    EXPECT_EQ(Row(pane, "MainPage.MyGrid", knife->GetGuid(), "L"), "0,0");

    // A click on an offered item takes it back.
    ClickCell(myGrid, 0, 0);
    EXPECT_EQ(Steps(), std::vector<std::string>{"5 20 i" + std::to_string(knife->GetGuid())});
    EXPECT_EQ(Row(pane, "MainPage.MyGrid", knife->GetGuid(), "L"), "-");
    EXPECT_FALSE(knife->IsInTrade());

    // Dropping the player's own item on the other side is refused by the container: nothing is sent.
    drag->StartDrag(knife);
    comm.sent.clear();
    ClickCell(Widget<UIGrid>(pane, "MainPage.OtherGrid"), 0, 0);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(drag->GetDraggedObject(), knife);
    drag->ForgetDrag();
}

TEST_F(HUDTradeTest, TheDropHighlightStaysWithinTheTwelveByTenGrid)
{
    HUDTrade* pane = Trading();
    ASSERT_NE(pane, nullptr);
    Place(*pane, {0, 0});
    auto* myGrid = Widget<UIGrid>(pane, "MainPage.MyGrid");
    InventoryObject* knife = Carry(player, "knife", kFirst);
    drag->StartDrag(knife);
    // Two wide and one high over the bottom-right cell: column 10 of row 9.
    PointAtCell(myGrid, 11, 9);
    EXPECT_EQ(drag->GetDrag().targetSlot, 118);
    EXPECT_EQ(drag->GetDrag().target, nullptr);
    EXPECT_EQ(drag->GetDrag().targetGridData, box->GetGrid(true));
    PointAtCell(myGrid, 3, 1);
    EXPECT_EQ(drag->GetDrag().targetSlot, 15);
    // Over the other side there is no slot.
    PointAtCell(Widget<UIGrid>(pane, "MainPage.OtherGrid"), 2, 2);
    EXPECT_EQ(drag->GetDrag().targetSlot, 0);
    // The highlight only shows: dropped in the tenth row, the item lies where the container puts it.
    ClickCell(myGrid, 11, 9);
    EXPECT_EQ(Row(pane, "MainPage.MyGrid", knife->GetGuid(), "L"), "0,0");
}

TEST_F(HUDTradeTest, CloseSendsTheCancelWhileActiveAndTheEndAfterCompletion)
{
    HUDTrade* pane = Trading();
    ASSERT_NE(pane, nullptr);
    ClickMiddle(Widget<UIButton>(pane, "MainPage.CloseButton"));
    EXPECT_EQ(Steps(), std::vector<std::string>{"9 e6"});
    EXPECT_FALSE(pane->IsVisible());
    CloseAll();

    // Completion: each grid then shows what its side holds now.
    pane = Trading();
    ASSERT_NE(pane, nullptr);
    InventoryObject* given = Carry(player, "knife", kFirst);
    InventoryObject* received = Carry(other, "case", kFirst);
    ASSERT_TRUE(pane->AddTradeItem(given, true));
    Receive(pane, HUDTrade::kActionOffer, kOther, received->GetGuid());
    Receive(pane, HUDTrade::kActionCompleted);
    EXPECT_EQ(pane->GetState(), HUDTrade::kCompleted);
    EXPECT_EQ(box->GetTradeState(), TradeContainer::kStateAccepted);
    EXPECT_EQ(Row(pane, "MainPage.MyGrid", received->GetGuid(), "E"), "2,3");
    EXPECT_EQ(Row(pane, "MainPage.OtherGrid", given->GetGuid(), "E"), "2,1");
    EXPECT_EQ(Narrow(Widget<UIText>(pane, "MainPage.MessageText")->GetLocalText()), "Completed");
    // Ready does nothing once the trade is over.
    ClickMiddle(Widget<UIButton>(pane, "MainPage.TradeButton"));
    EXPECT_TRUE(Steps().empty());
    ClickMiddle(Widget<UIButton>(pane, "MainPage.CloseButton"));
    EXPECT_EQ(Steps(), std::vector<std::string>{"8 20"});
}

// The pane drawn on the OpenGL device the way the program draws the UI, and read back.
class HUDTradeGlTest : public HUDTradeTest {
protected:
    static constexpr uint32_t kWidth = 800, kHeight = 600;

    void SetUp() override
    {
        device = testkit::MakeGlScreen(kWidth, kHeight);
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        ASSERT_NO_FATAL_FAILURE(stages.emplace());
        RenderCore::Get()->SetDevice(device.get());
        HUDTradeTest::SetUp();
    }
    void TearDown() override
    {
        HUDTradeTest::TearDown();
        RenderCore::Get()->SetDevice(nullptr);
    }
    std::vector<uint32_t> Draw()
    {
        hud->UpdateFrame(0.016f);
        return testkit::DrawUIFrame(*device, kWidth, kHeight,
                                    platform::kClearTarget | platform::kClearZBuffer)
            .pixels;
    }

    std::unique_ptr<platform::GlDevice> device;
    std::optional<testkit::ShippedStageList> stages;
};

TEST_F(HUDTradeGlTest, TheOwnGridDrawsTheReceivedItemOnceTheTradeIsComplete)
{
    HUDTrade* pane = Trading();
    ASSERT_NE(pane, nullptr);
    // Below the button bar, which holds the screen's top left corner.
    Place(*pane, {0, 50});
    // The other side offers a case, two cells wide and three high; the player's side stays empty.
    InventoryObject* received = Carry(other, "case", kFirst);
    Receive(pane, HUDTrade::kActionOffer, kOther, received->GetGuid());
    const UIPoint grid = Widget<UIGrid>(pane, "MainPage.MyGrid")->GetWorldLocation();
    const std::vector<uint32_t> before = Draw();
    Receive(pane, HUDTrade::kActionCompleted);
    ASSERT_EQ(Row(pane, "MainPage.MyGrid", received->GetGuid(), "L"), "0,0");
    const std::vector<uint32_t> after = Draw();
    ASSERT_EQ(before.size(), size_t(kWidth) * kHeight);
    ASSERT_EQ(after.size(), before.size());

    // The icon's template fills its 64 x 96 pixels from the first cell with its colour (#2C4A66 at 0.8 over
    // the pane's backdrop, which is #1A2633 at 0.8 over the black screen); the backdrop alone beside it.
    constexpr uint32_t kIcon = 0x27415A, kNothing = 0x151E29;
    const struct {
        int32_t x, y;
        uint32_t colour;
    } samples[] = {{1, 1, kIcon},   {62, 1, kIcon},     {1, 94, kIcon},     {62, 94, kIcon},
                   {32, 48, kIcon}, {66, 10, kNothing}, {10, 98, kNothing}, {100, 100, kNothing}};
    for (const auto& s : samples) {
        const size_t at = size_t(grid.y + s.y) * kWidth + size_t(grid.x + s.x);
        EXPECT_TRUE(testkit::Near(before[at], kNothing))
            << s.x << "," << s.y << std::hex << " " << before[at];
        EXPECT_TRUE(testkit::Near(after[at], s.colour, 4))
            << s.x << "," << s.y << std::hex << " " << after[at];
    }
}

} // namespace
