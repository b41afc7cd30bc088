// The active items bar on the shipped markup: its layout modes and slots by the player's situation, the
// spreading and shrinking across the screen, the vehicle gauges and the buttons and settings a player uses.
#include "ActiveItemsHarness.h"

#include "game_objects/model/Weapon.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/IniFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace hudtest {
namespace {

class ActiveItemsTest : public ActiveItemsHarness {
protected:
    UIPage* Page(const std::string& path) const { return Find<UIPage>(path); }
    UIPoint At(const std::string& path) const { return Find(path)->GetLocation(); }
    float Bar(const std::string& path) const { return Find<UIProgressbar>(path)->GetProgress(); }
};

struct ModeCase {
    const char* name;
    // Makes the player and places it; returns it.
    std::function<GameObject*(ActiveItemsTest&)> place;
    int32_t mode;
    std::vector<std::string> slots;
    bool heavyPage;
};

GameObject* Seated(ActiveItemsTest& t, const char* vehicle, uint32_t seat)
{
    Avatar* soldier = t.MakeSoldier();
    EXPECT_TRUE(t.MakeVehicle(vehicle)->AddChild(soldier, seat));
    return soldier;
}

TEST_F(ActiveItemsTest, ModesAndSlotsFollowThePlayersSituation)
{
    const std::vector<ModeCase> cases = {
        {"light armour on foot",
         [](ActiveItemsTest& t) { return t.MakeSoldier(0, Avatar::kArmorLite); },
         1,
         {"Slot1", "Slot2", "Slot3", "Slot5"},
         false},
        {"medium armour on foot",
         [](ActiveItemsTest& t) { return t.MakeSoldier(1, Avatar::kArmorMedium); },
         1,
         {"Slot1", "Slot2", "Slot3", "Slot4", "Slot5"},
         false},
        {"standard issue",
         [](ActiveItemsTest& t) { return t.MakeSoldier(1, Avatar::kArmorStandardIssue); },
         1,
         {"Slot1", "Slot2", "Slot5"},
         false},
        {"stealth armour",
         [](ActiveItemsTest& t) { return t.MakeSoldier(2, Avatar::kArmorStealth); },
         1,
         {"Slot1", "Slot5"},
         false},
        {"heavy armour TR",
         [](ActiveItemsTest& t) { return t.MakeSoldier(0, Avatar::kArmorHeavy); },
         2,
         {"Slot1"},
         false},
        {"heavy armour NC",
         [](ActiveItemsTest& t) { return t.MakeSoldier(1, Avatar::kArmorHeavy); },
         2,
         {"Slot1"},
         true},
        {"buggy driver", [](ActiveItemsTest& t) { return Seated(t, "buggy", 0); }, 3, {"SlotVehicle"}, false},
        {"buggy gunner", [](ActiveItemsTest& t) { return Seated(t, "buggy", 1); }, 4, {"SlotVehicle"}, false},
        {"buggy passenger", [](ActiveItemsTest& t) { return Seated(t, "buggy", 2); }, 5, {}, false},
        {"drop pod pilot",
         [](ActiveItemsTest& t) { return Seated(t, "droppod", 0); },
         4,
         {"SlotVehicle"},
         false},
        {"drop pod rider", [](ActiveItemsTest& t) { return Seated(t, "droppod", 1); }, 5, {}, false},
        {"orbital shuttle", [](ActiveItemsTest& t) { return Seated(t, "orbital_shuttle", 0); }, 0, {}, false},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Control(c.place(*this));
        EXPECT_EQ(bar->GetLayoutMode(), c.mode);
        EXPECT_EQ(ShownSlots(), c.slots);
        EXPECT_EQ(Visible("ActiveItems.HeavyPage"), c.heavyPage);
        EXPECT_EQ(Visible("ActiveItems.Vehicle"), c.mode == 3);
    }
}

TEST_F(ActiveItemsTest, SlotsAreLaidOutSideBySideInTheirOrder)
{
    Control(MakeSoldier(1, Avatar::kArmorMedium));
    EXPECT_EQ(At("ActiveItems.InventoryPage.Slot1").x, 0);
    EXPECT_EQ(At("ActiveItems.InventoryPage.Slot2").x, 70);
    EXPECT_EQ(At("ActiveItems.InventoryPage.Slot3").x, 140);
    EXPECT_EQ(At("ActiveItems.InventoryPage.Slot4").x, 210);
    EXPECT_EQ(At("ActiveItems.InventoryPage.Slot5").x, 280);
    // The page's minimum width (4) plus the five slots.
    EXPECT_EQ(Page("ActiveItems.InventoryPage")->GetWidth(), 354);
}

TEST_F(ActiveItemsTest, TheHeldItemsHolsterIsHighlighted)
{
    Avatar* soldier = MakeSoldier(0, Avatar::kArmorLite);
    GameObject* pistol = Make("pistol");
    GameObject* medkit = Make("medkit");
    ASSERT_TRUE(soldier->AddChild(pistol, 1));
    ASSERT_TRUE(soldier->AddChild(medkit, 4));
    soldier->SetHeldObject(pistol);
    Control(soldier);
    // Holster 1 is shown by Slot3.
    EXPECT_EQ(bar->GetHeldSlot(), bar->GetSlot(2));
    EXPECT_TRUE(Visible("ActiveItems.InventoryPage.Slot3.Highlight"));
    EXPECT_FLOAT_EQ(Page("ActiveItems.InventoryPage.Slot3")->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(Page("ActiveItems.InventoryPage.Slot1")->GetOpacity(), 0.5f);

    // Holster 4 belongs to Slot5, which is never highlighted.
    soldier->SetHeldObject(medkit);
    Control(soldier);
    ASSERT_EQ(hud->GetHeldObject(), medkit);
    EXPECT_EQ(bar->GetHeldSlot(), nullptr);
    EXPECT_FALSE(Visible("ActiveItems.InventoryPage.Slot3.Highlight"));
    EXPECT_FALSE(Visible("ActiveItems.InventoryPage.Slot5.Highlight"));
}

TEST_F(ActiveItemsTest, ACarriedVehicleShowsTheOuterOnesHeightAndHealth)
{
    Vehicle* buggy = MakeVehicle("buggy");
    Vehicle* carrier = MakeVehicle("mosquito");
    GaugeClient& carrierClient = Client(carrier);
    carrierClient.flightMaxHeight = 200.0f;
    Client(buggy);
    Avatar* soldier = MakeSoldier();
    ASSERT_TRUE(buggy->AddChild(soldier, 0));
    ASSERT_TRUE(carrier->AddChild(buggy, 1));
    carrier->SetHealth(25.0f);
    buggy->SetHealth(150.0f);
    carrier->SetPosition({0.0f, 0.0f, 100.0f});
    ASSERT_NE(carrier->mMaxHealth, 0.0f);

    Control(soldier);
    EXPECT_EQ(bar->GetPlayerVehicle(), carrier);
    // The vehicle icons window is shown (the box starts checked): the health goes to its bar.
    ASSERT_TRUE(icons->GetPage()->IsVisible());
    ASSERT_NE(icons->GetIconPage(), nullptr);
    EXPECT_EQ(icons->GetIconPage()->GetName(), "mosquito");
    bar->UpdateVehicleHealth();
    EXPECT_FLOAT_EQ(Bar("VehicleIcons.mosquito.progress"), 25.0f / carrier->mMaxHealth);
    // The altimeter is shown only to the pilot of a flight vehicle; shown by hand, it reads the carrier.
    Page("Altimeter")->SetVisible(true);
    bar->UpdateAltimeter();
    EXPECT_EQ(Narrow(Page("Altimeter")->GetLocalTooltip()), "100.0 m");
}

TEST_F(ActiveItemsTest, SpeedometerShowsPercentKphAndDirection)
{
    Vehicle* buggy = MakeVehicle("buggy");
    GaugeClient& client = Client(buggy);
    Avatar* soldier = MakeSoldier();
    ASSERT_TRUE(buggy->AddChild(soldier, 0));
    Control(soldier);
    ASSERT_EQ(bar->GetLayoutMode(), 3);
    const float top = buggy->GetMaxForwardSpeed();
    ASSERT_GT(top, 0.0f);

    client.velocity = {0.0f, top * 0.5f, 0.0f};
    client.forwardSpeed = top * 0.5f;
    client.driveFlags = 0x80;
    bar->UpdateSpeedometer();
    EXPECT_EQ(Narrow(Page("ActiveItems.Vehicle.Speedometer")->GetLocalTooltip()), " 50%");
    EXPECT_EQ(Shown("ActiveItems.Vehicle.Speedometer.Speed"),
              std::to_string(static_cast<int>(std::lround(top * 0.5f * 3.6f))) + " KPH");
    EXPECT_TRUE(Visible("ActiveItems.Vehicle.Speedometer.ForwardIndicator"));
    EXPECT_TRUE(Visible("ActiveItems.Vehicle.Speedometer.CruiseMarker"));
    EXPECT_FALSE(Visible("ActiveItems.Vehicle.Speedometer.ReverseIndicator"));

    // Reversing: the percent turns negative, the speed text stays positive.
    client.velocity = {0.0f, -top * 0.25f, 0.0f};
    client.forwardSpeed = -top * 0.25f;
    bar->UpdateSpeedometer();
    EXPECT_EQ(Narrow(Page("ActiveItems.Vehicle.Speedometer")->GetLocalTooltip()), "-25%");
    EXPECT_TRUE(Visible("ActiveItems.Vehicle.Speedometer.ReverseIndicator"));
    EXPECT_FALSE(Visible("ActiveItems.Vehicle.Speedometer.ForwardIndicator"));
    EXPECT_FALSE(Visible("ActiveItems.Vehicle.Speedometer.CruiseMarker"));

    // The tooltip is written only when the speed changed.
    Page("ActiveItems.Vehicle.Speedometer")->SetLocalTooltip(u"kept");
    bar->UpdateSpeedometer();
    EXPECT_EQ(Narrow(Page("ActiveItems.Vehicle.Speedometer")->GetLocalTooltip()), "kept");
}

TEST_F(ActiveItemsTest, AltimeterMarkerFollowsTheHeight)
{
    Vehicle* mosquito = MakeVehicle("mosquito");
    GaugeClient& client = Client(mosquito);
    Avatar* soldier = MakeSoldier();
    ASSERT_TRUE(mosquito->AddChild(soldier, 0));
    Control(soldier);
    ASSERT_TRUE(Visible("Altimeter"));
    // The page is 200 high and the marker 10: the range is 190, the marker centred on the height.
    struct Case {
        float ceiling;
        float height;
        int32_t y;
    };
    for (const Case& c : {Case{200.0f, 0.0f, 185}, Case{200.0f, 100.0f, 90}, Case{200.0f, 200.0f, 0},
                          Case{0.0f, 50.0f, 185}}) {
        client.flightMaxHeight = c.ceiling;
        mosquito->SetPosition({0.0f, 0.0f, c.height});
        bar->UpdateAltimeter();
        EXPECT_EQ(At("Altimeter.Marker").y, c.y) << c.ceiling << " " << c.height;
    }
}

// The bar's elements on an 800-wide screen: each case names the visible elements' left edges.
TEST_F(ActiveItemsTest, ArrangeSpreadsTheFreeWidthAndCompressShrinksInOrder)
{
    // The screen is the root page: 800 x 600 here.
    ASSERT_EQ(ui->GetRootPage()->GetWidth(), 800);
    Control(MakeSoldier(0, Avatar::kArmorLite));
    // Mode 1: ControlMap 48, soldier status 160, shortcuts 240, inventory 4 + 4 x 70, Control 56: 788 wide,
    // 12 left over 4 gaps of 3.
    EXPECT_EQ(At("ActiveItems.ControlMap").x, 2);
    EXPECT_EQ(At("ActiveItems.SoldierStatus").x, 53);
    EXPECT_EQ(At("ActiveItems.ShortcutPage").x, 216);
    EXPECT_EQ(At("ActiveItems.InventoryPage").x, 459);

    // Driving a buggy with the health bar inside the vehicle page: ControlMap 48, check box 16, vehicle 200,
    // soldier status 160, shortcuts 240, inventory 74, Control 56 = 794; the vehicle page shrinks first.
    Find<UICheckbox>("ActiveItems.Main.ToggleVehicleIcon")->SetChecked(false);
    Vehicle* buggy = MakeVehicle("buggy");
    Avatar* driver = MakeSoldier();
    ASSERT_TRUE(buggy->AddChild(driver, 0));
    Control(driver);
    ASSERT_EQ(bar->GetLayoutMode(), 3);
    EXPECT_EQ(Page("ActiveItems.Vehicle")->GetWidth(), 200);
    const int32_t total = bar->ApplyMode(3);
    EXPECT_EQ(total, 794);
    // 60 too wide for 734: the vehicle page gives up 60 and is enough.
    EXPECT_EQ(bar->Compress(total, 734), 734);
    EXPECT_EQ(Page("ActiveItems.Vehicle")->GetWidth(), 140);
    EXPECT_EQ(Page("ActiveItems.SoldierStatus")->GetWidth(), 160);
    // Still too wide after it: the soldier status goes to its minimum too.
    EXPECT_EQ(bar->Compress(bar->ApplyMode(3), 724), 674);
    EXPECT_EQ(Page("ActiveItems.Vehicle")->GetWidth(), 140);
    EXPECT_EQ(Page("ActiveItems.SoldierStatus")->GetWidth(), 100);

    // Less than 4 pixels to spare: nothing moves.
    const UIPoint before = At("ActiveItems.InventoryPage");
    bar->Arrange(797, 800);
    EXPECT_EQ(At("ActiveItems.InventoryPage"), before);
}

TEST_F(ActiveItemsTest, TheBarDocksAtTheEdgeItWasMovedToBesideTheSquadList)
{
    UIPage* page = Page("ActiveItems");
    squadList->GetPage()->SetVisible(true);
    const int32_t listHeight = squadList->GetPage()->GetHeight();
    const int32_t screen = ui->GetRootPage()->GetHeight();
    struct Case {
        bool barAtTop;
        bool listAtTop;
        int32_t y;
    };
    for (const Case& c : {Case{true, true, listHeight}, Case{true, false, 0}, Case{false, true, screen - 60},
                          Case{false, false, screen - 60 - listHeight}}) {
        // The squad list is docked as a drag leaves it.
        squadList->GetPage()->SetLocation(0, c.listAtTop ? 10 : 600);
        squadList->OnWindowRectChanged(squadList->GetPage(), UIRect{});
        // A move into the upper or lower half docks the bar there.
        page->SetLocation(0, c.barAtTop ? 10 : 600);
        bar->OnWindowRectChanged(page, UIRect{});
        EXPECT_EQ(bar->IsDockedTop(), c.barAtTop);
        EXPECT_EQ(page->GetLocation().y, c.y) << c.barAtTop << c.listAtTop;
        // The HUD placed its windows again in the area the bar leaves.
        const HUDWindow::Area area = HUDWindow::GetArea();
        if (c.barAtTop) {
            EXPECT_GE(area.y, 60);
        } else {
            EXPECT_LE(area.height, screen - 60);
        }
    }
}

// Clicked by the player through the UI manager on the 800-wide screen, where the bar is narrower than its
// markup: the management button follows the bar's right edge.
TEST_F(ActiveItemsTest, ControlButtonsMinimiseAndRestoreTheirWindows)
{
    for (const char* name : {"Management", "Radar", "Chat"}) {
        SCOPED_TRACE(name);
        const std::string button = std::string("hud.ActiveItems.") +
                                   (std::string(name) == "Management" ? "Control." : "ControlMap.") + name;
        const std::string page =
            std::string("hud.") + (std::string(name) == "Management" ? "SoldierManagement" : name);
        ASSERT_TRUE(Widget(page)->IsVisible());
        const UIRect rect = Widget(button)->GetWorldRect();
        EXPECT_LE(rect.right, 800);
        ASSERT_TRUE(Click(button));
        EXPECT_FALSE(Widget(page)->IsVisible());
        ASSERT_TRUE(Click(button));
        EXPECT_TRUE(Widget(page)->IsVisible());
    }
}

// The player grabs the bar by its frame and drags it to the top of the screen, then back down: it docks at
// the edge of the half it was let go in, and the HUD places its windows again in the area the bar leaves.
TEST_F(ActiveItemsTest, DraggingTheBarDocksItAndMovesTheWindows)
{
    UIPage* page = Page("ActiveItems");
    UIPage* radarPage = radar->GetPage();
    ASSERT_FALSE(bar->IsDockedTop());
    ASSERT_EQ(page->GetLocation().y, 540);
    ASSERT_EQ(radarPage->GetLocation().y, 0);
    auto pointer = [](int32_t type, int32_t x, int32_t y) {
        UIMessage message;
        message.type = type;
        message.x = x;
        message.y = y;
        message.leftButton = type == UIMessageLeftUp ? 0 : 1;
        UIManager::Instance().ProcessMessage(message);
    };
    // Above the bar's elements only its frame is under the pointer.
    auto drag = [&](int32_t fromY, int32_t toY) {
        pointer(UIMessageMouseMove, 400, fromY);
        pointer(UIMessageLeftDown, 400, fromY);
        for (int step = 1; step <= 4; ++step)
            pointer(UIMessageMouseMove, 400, fromY + (toY - fromY) * step / 4);
        pointer(UIMessageLeftUp, 400, toY);
    };

    drag(542, 100);
    EXPECT_TRUE(bar->IsDockedTop());
    EXPECT_EQ(page->GetLocation().y, 0);
    EXPECT_EQ(HUDWindow::GetArea().y, 60);
    EXPECT_EQ(radarPage->GetLocation().y, 60);

    drag(2, 400);
    EXPECT_FALSE(bar->IsDockedTop());
    EXPECT_EQ(page->GetLocation().y, 540);
    EXPECT_EQ(radarPage->GetLocation().y, 0);
}

TEST_F(ActiveItemsTest, TheVehicleIconsBoxMovesTheHealthBars)
{
    Vehicle* buggy = MakeVehicle("buggy");
    Avatar* gunner = MakeSoldier();
    ASSERT_TRUE(buggy->AddChild(gunner, 1));
    Control(gunner);
    ASSERT_EQ(bar->GetLayoutMode(), 4);
    auto* box = Find<UICheckbox>("ActiveItems.Main.ToggleVehicleIcon");
    ASSERT_TRUE(box->IsVisible());
    EXPECT_TRUE(icons->GetPage()->IsVisible());
    EXPECT_FALSE(Visible("ActiveItems.VehicleStatus"));

    // Unchecked by the player's click: the icons hide and the riders' health page shows.
    ASSERT_TRUE(Click("hud.ActiveItems.Main.ToggleVehicleIcon"));
    ASSERT_FALSE(box->IsChecked());
    EXPECT_FALSE(icons->GetPage()->IsVisible());
    EXPECT_TRUE(Visible("ActiveItems.VehicleStatus"));
    buggy->SetHealth(buggy->mMaxHealth / 2);
    bar->UpdateVehicleHealth();
    EXPECT_FLOAT_EQ(Bar("ActiveItems.VehicleStatus.Status"), 0.5f);

    // The driver sees the health inside the vehicle page instead.
    Avatar* driver = MakeSoldier();
    ASSERT_TRUE(buggy->AddChild(driver, 0));
    Control(driver);
    EXPECT_TRUE(Visible("ActiveItems.Vehicle.StatusPage.Status"));
    EXPECT_FALSE(Visible("ActiveItems.VehicleStatus"));
}

TEST_F(ActiveItemsTest, BarTopAndVehicleIconSurviveALayoutRoundTrip)
{
    UIPage* page = Page("ActiveItems");
    page->SetLocation(0, 10);
    bar->OnWindowRectChanged(page, UIRect{});
    ASSERT_TRUE(bar->IsDockedTop());
    Find<UICheckbox>("ActiveItems.Main.ToggleVehicleIcon")->Toggle(true);
    bar->SaveLayout();

    HUDActiveItems second(hud);
    second.Attach(page);
    EXPECT_TRUE(second.IsDockedTop());
    EXPECT_FALSE(Find<UICheckbox>("ActiveItems.Main.ToggleVehicleIcon")->IsChecked());
    second.Detach();
}

} // namespace
} // namespace hudtest
