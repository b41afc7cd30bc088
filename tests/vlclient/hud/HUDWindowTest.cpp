// The HUD window base: the help window moved and resized by the player on the shipped markup, the zone and
// anchor rules, placement off other windows, the HUD page's input mode, Escape and the mouse-look key, and
// the layout file.
#include "vlclient/hud/HUDWindow.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UICursor.h"
#include "utils/IniFile.h"
#include "utils/StartupDirectory.h"
#include "vlclient/hud/HUDMinimizeBar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using testkit::FrontEndHarness;

namespace {

// A window whose behaviour members the test sets.
class TestWindow : public HUDWindow {
public:
    using HUDWindow::mAlignment;
    using HUDWindow::mInputFlags;
    using HUDWindow::mLayoutDirty;
    using HUDWindow::mMovable;
    using HUDWindow::mNoAutoPlace;
    using HUDWindow::mOffsetX;
    using HUDWindow::mOffsetY;
    using HUDWindow::mResizable;
    using HUDWindow::mShowsCursor;
    using HUDWindow::mUseFullScreen;
    void OnWindowRectChanged(UIWidget*, const UIRect& rect) override { lastRect = rect; }
    UIRect lastRect;
};

class HUDWindowTest : public FrontEndHarness {
protected:
    void TearDown() override
    {
        windows.clear();
        ui.reset();
        FrontEndHarness::TearDown();
    }

    UIPage* Root() const { return ui->GetRootPage(); }
    // A page under the root from markup-like properties.
    UIPage* AddPage(const char* name, UIRect rect, bool visible = true)
    {
        auto* page = new UIPage;
        page->SetName(name);
        Root()->AddChild(page);
        page->SetLocation(rect.left, rect.top);
        page->SetSize({rect.Width(), rect.Height()});
        page->SetVisible(visible);
        return page;
    }
    TestWindow& AddWindow(const char* name, UIRect rect, bool visible = true)
    {
        windows.push_back(std::make_unique<TestWindow>());
        windows.back()->Attach(AddPage(name, rect, visible));
        return *windows.back();
    }
    UIPage* Help() const { return static_cast<UIPage*>(ui->FindObject("Help", UITypePage)); }
    // A mouse message at a point of the screen.
    void SendScreen(int32_t type, int32_t x, int32_t y)
    {
        UIMessage message;
        message.type = type;
        message.x = x;
        message.y = y;
        message.leftButton = type == UIMessageLeftUp ? 0 : 1;
        UIManager::Instance().ProcessMessage(message);
    }
    // Presses at a point of the page, moves the pointer by the distance and lets go.
    void DragBy(UIPage* page, UIPoint at, UIPoint by)
    {
        const UIPoint origin = page->GetWorldLocation();
        SendScreen(UIMessageMouseMove, origin.x + at.x, origin.y + at.y);
        SendScreen(UIMessageLeftDown, origin.x + at.x, origin.y + at.y);
        SendScreen(UIMessageMouseMove, origin.x + at.x + by.x, origin.y + at.y + by.y);
        SendScreen(UIMessageLeftUp, origin.x + at.x + by.x, origin.y + at.y + by.y);
    }
    UIRect RectOf(const UIPage* page) const
    {
        const UIPoint at = page->GetLocation();
        return {at.x, at.y, at.x + page->GetWidth(), at.y + page->GetHeight()};
    }
    std::string HudProperty(const char* name) const
    {
        std::string value;
        frontEndParts.hud->page->GetPropertyNarrow(name, value);
        return value;
    }

    std::vector<std::unique_ptr<TestWindow>> windows;
};

// The shipped help window is 600 by 500; the points pressed lie on no child widget.
TEST_F(HUDWindowTest, ThePlayerMovesAndResizesTheHelpWindow)
{
    Start();
    ui->FindPopup("hud"); // in the game: the splash page takes every click
    ui->ShowHelpTopic("HelpItem", false);
    UIPage* help = Help();
    ASSERT_TRUE(help->IsVisible());
    help->SetLocation(100, 50);

    // 5 px below the top and 10 px right of the left edge: the top-left corner.
    DragBy(help, {10, 5}, {-20, -10});
    EXPECT_EQ(RectOf(help), (UIRect{80, 40, 700, 550}));
    EXPECT_EQ(frontEndParts.helpWindow->GetAlignment(), 8) << "the centre is in the middle third";

    // Without a horizontal resize the same press takes the top edge.
    help->SetProperty("NoResizeX", u"true");
    DragBy(help, {10, 5}, {-20, -10});
    EXPECT_EQ(RectOf(help), (UIRect{80, 30, 700, 550}));
    help->SetProperty("NoResizeX", u"false");

    // Keeping the aspect ratio, the middle of the top edge moves the window.
    help->SetProperty("PreserveAspectRatio", u"true");
    DragBy(help, {300, 3}, {5, 7});
    EXPECT_EQ(RectOf(help), (UIRect{85, 37, 705, 557}));
    help->SetProperty("PreserveAspectRatio", u"false");

    // Shrunk from the bottom-left corner far past nothing: 10 by 10 without "minsize".
    DragBy(help, {5, help->GetHeight() - 5}, {1000, -1000});
    EXPECT_EQ(help->GetSize(), (UIPoint{10, 10}));
    help->SetSize({600, 500});
    help->SetLocation(100, 50);

    // Dragged by the middle past the right edge: flush with it; past the left: at 0.
    DragBy(help, {100, 465}, {5000, 0});
    EXPECT_EQ(help->GetLocation().x, Root()->GetWidth() - 600);
    DragBy(help, {100, 465}, {-5000, 0});
    EXPECT_EQ(help->GetLocation().x, 0);
}

TEST_F(HUDWindowTest, TheHoverCursorFollowsTheZone)
{
    Start();
    ui->ShowHelpTopic("HelpItem", false);
    UIPage* help = Help();
    help->SetLocation(100, 50);
    const struct {
        UIPoint at;
        const char* cursor;
    } cases[] = {{{10, 5}, "ResizeSE"},  {{300, 3}, "ResizeNS"},   {{595, 3}, "ResizeSW"},
                 {{5, 480}, "ResizeEW"}, {{300, 496}, "ResizeNS"}, {{205, 200}, "Pan"}};
    for (const auto& c : cases) {
        SendScreen(UIMessageMouseMove, 100 + c.at.x, 50 + c.at.y);
        ASSERT_NE(help->GetOwnCursor(), nullptr) << c.cursor;
        EXPECT_EQ(help->GetOwnCursor()->GetName(), c.cursor);
    }
}

TEST_F(HUDWindowTest, ResizeZonesFollowTheThreeProperties)
{
    Start();
    TestWindow& window = AddWindow("Zones", {0, 0, 100, 60});
    window.mResizable = true;
    UIPage& page = *window.GetPage();
    // The nine zones of a 100 by 60 window, then with each property: NoResizeX, NoResizeY, aspect ratio.
    const struct {
        UIPoint at;
        int plain, noX, noY, aspect;
    } cases[] = {
        {{5, 2}, 0, 1, 7, 0},   {{50, 2}, 1, 1, 8, 8},  {{95, 2}, 2, 1, 3, 2},
        {{95, 30}, 3, 8, 3, 8}, {{95, 55}, 4, 5, 3, 4}, {{50, 55}, 5, 5, 8, 8},
        {{5, 55}, 6, 5, 7, 6},  {{5, 30}, 7, 8, 7, 8},  {{50, 30}, 8, 8, 8, 8},
    };
    const UIRect rect{0, 0, 100, 60};
    for (const auto& c : cases) {
        EXPECT_EQ(window.GetResizeZone(page, rect, c.at), c.plain) << c.at.x << "," << c.at.y;
        page.SetProperty("NoResizeX", u"true");
        EXPECT_EQ(window.GetResizeZone(page, rect, c.at), c.noX) << c.at.x << "," << c.at.y;
        page.SetProperty("NoResizeX", u"false");
        page.SetProperty("NoResizeY", u"true");
        EXPECT_EQ(window.GetResizeZone(page, rect, c.at), c.noY) << c.at.x << "," << c.at.y;
        page.SetProperty("NoResizeY", u"false");
        page.SetProperty("PreserveAspectRatio", u"true");
        EXPECT_EQ(window.GetResizeZone(page, rect, c.at), c.aspect) << c.at.x << "," << c.at.y;
        page.SetProperty("PreserveAspectRatio", u"false");
    }
    window.mResizable = false;
    EXPECT_EQ(window.GetResizeZone(page, rect, {5, 2}), 8) << "not resizable";
}

TEST_F(HUDWindowTest, AnchorsPlaceTheWindowAndFollowItsCentre)
{
    Start();
    HUDWindow::SetArea({0, 0, 900, 600});
    TestWindow& window = AddWindow("Anchored", {0, 0, 100, 60});
    window.mOffsetX = 10;
    window.mOffsetY = 20;
    const struct {
        int alignment;
        UIPoint at;
    } placed[] = {{0, {10, 20}},   {1, {410, 20}}, {2, {800, 20}}, {3, {800, 290}}, {4, {800, 540}},
                  {5, {410, 540}}, {6, {10, 540}}, {7, {10, 290}}, {8, {410, 290}}};
    for (const auto& c : placed) {
        window.mAlignment = c.alignment;
        ASSERT_TRUE(window.ApplyLayoutPosition());
        EXPECT_EQ(window.GetPage()->GetLocation(), c.at) << "anchor " << c.alignment;
    }
    // Where the centre lies picks the anchor: the middle third gives 8, else the quarter's corner.
    const struct {
        UIPoint at;
        int anchor;
    } followed[] = {{{400, 270}, 8}, {{10, 10}, 0}, {{10, 500}, 6}, {{790, 10}, 2}, {{790, 500}, 4}};
    for (const auto& c : followed) {
        window.GetPage()->SetLocation(c.at.x, c.at.y);
        window.UpdateAlignment();
        EXPECT_EQ(window.GetAlignment(), c.anchor) << c.at.x << "," << c.at.y;
        ASSERT_TRUE(window.ApplyLayoutPosition());
        EXPECT_EQ(window.GetPage()->GetLocation(), c.at) << "the offsets keep it where it is";
    }
    // A centred window stays centred on a larger screen.
    window.GetPage()->SetLocation(400, 270);
    window.UpdateAlignment();
    HUDWindow::SetArea({0, 0, 1200, 800});
    HUDWindow::RepositionAll();
    EXPECT_EQ(window.GetPage()->GetLocation(), (UIPoint{550, 370}));
}

TEST_F(HUDWindowTest, AShownWindowMovesOffTheOthersAboveBelowRightLeft)
{
    Start();
    HUDWindow::SetArea({0, 0, 800, 600});
    TestWindow& first = AddWindow("First", {300, 200, 400, 300});
    const struct {
        UIRect firstAt;
        UIPoint expected;
    } cases[] = {
        {{300, 200, 400, 300}, {300, 99}}, // room above
        {{300, 50, 400, 150}, {300, 151}}, // no room above: below
        {{300, 0, 400, 560}, {401, 0}},    // tall: to the right
        {{700, 0, 800, 560}, {599, 0}},    // at the right edge: to the left
    };
    for (const auto& c : cases) {
        first.GetPage()->SetLocation(c.firstAt.left, c.firstAt.top);
        first.GetPage()->SetSize({c.firstAt.Width(), c.firstAt.Height()});
        TestWindow& second = AddWindow("Second", c.firstAt, false);
        second.SetVisible(true);
        EXPECT_EQ(second.GetPage()->GetLocation(), c.expected) << c.firstAt.left << "," << c.firstAt.top;
        windows.pop_back();
    }
}

TEST_F(HUDWindowTest, ThreeObstaclesEndThePlacementAfterThreePasses)
{
    Start();
    HUDWindow::SetArea({0, 0, 800, 600});
    // A stack of obstacles, each where the previous move puts the window: one move per pass, and after the
    // third the window stays on the fourth obstacle.
    AddWindow("A", {300, 400, 400, 500});
    AddWindow("B", {300, 299, 400, 399});
    AddWindow("C", {300, 198, 400, 298});
    AddWindow("D", {300, 97, 400, 197});
    TestWindow& shown = AddWindow("Shown", {300, 400, 400, 500}, false);
    shown.SetVisible(true);
    EXPECT_EQ(shown.GetPage()->GetLocation(), (UIPoint{300, 97}));
}

TEST_F(HUDWindowTest, TheHudPageTakesWhatTheVisibleWindowsWant)
{
    Start();
    UIPage* hud = static_cast<UIPage*>(ui->FindObject("hud", UITypePage));
    frontEndParts.hud->page = hud;
    TestWindow& keyboard = AddWindow("Keys", {0, 0, 50, 50}, false);
    TestWindow& pointer = AddWindow("Pointer", {100, 0, 150, 50}, false);
    TestWindow& idle = AddWindow("Idle", {200, 0, 250, 50});
    keyboard.mInputFlags = HUDWindow::kInputWhileVisible;
    pointer.mShowsCursor = true;

    keyboard.SetVisible(true);
    EXPECT_EQ(HudProperty("WantsInput"), "Keyboard");
    EXPECT_EQ(HudProperty("ShowCursor"), "False");
    EXPECT_TRUE(ui->IsKeyboardCaptureRequested());
    pointer.SetVisible(true);
    EXPECT_EQ(HudProperty("WantsInput"), "True");
    EXPECT_EQ(HudProperty("ShowCursor"), "True");
    // The window losing the focus gave it back to the one that wants the keyboard, from inside the focus
    // change: the page is held once each by its parent, its window and the focus, and no more.
    EXPECT_EQ(Root()->GetFocusChild(), keyboard.GetPage());
    EXPECT_EQ(keyboard.GetPage()->GetReferenceCount(), 3);
    keyboard.SetVisible(false);
    EXPECT_EQ(HudProperty("WantsInput"), "Mouse");
    EXPECT_FALSE(ui->IsKeyboardCaptureRequested());
    pointer.SetVisible(false);
    idle.RefreshInputMode();
    EXPECT_EQ(HudProperty("WantsInput"), "False");
    EXPECT_EQ(HudProperty("ShowCursor"), "False");
}

TEST_F(HUDWindowTest, EscapeHidesAWindowThatWantsInputAndPassesOtherwise)
{
    Start();
    TestWindow& window = AddWindow("Focused", {0, 0, 100, 100});
    window.mInputFlags = HUDWindow::kInputWhileFocused;
    window.SetFocused(true, false);
    ASSERT_TRUE(window.WantsInput());
    UIMessage escape;
    escape.type = UIMessageKeyDown;
    escape.key = UIMessage::Escape;
    EXPECT_FALSE(window.OnMessage(window.GetPage(), escape)) << "consumed";
    EXPECT_FALSE(window.IsVisible());

    TestWindow& idle = AddWindow("Idle", {0, 0, 100, 100});
    EXPECT_TRUE(idle.OnMessage(idle.GetPage(), escape)) << "passed on";
    EXPECT_TRUE(idle.IsVisible());
}

class HUDWindowLayoutTest : public HUDWindowTest {
protected:
    std::string LayoutFile() const { return engine.directory.File("user_ui.lst"); }
};

TEST_F(HUDWindowLayoutTest, LayoutsRoundTripClampedWithNegativeOffsets)
{
    Start();
    HUDWindow::SetArea({0, 0, 800, 600});
    {
        TestWindow& untouched = AddWindow("Untouched", {0, 0, 100, 100});
        untouched.SaveLayout();
        EXPECT_FALSE(std::ifstream(LayoutFile()).good()) << "nothing changed, nothing written";
    }
    std::ofstream(LayoutFile()) << "[Loaded]\nalignment=4\nx=-20\ny=-30\nw=120\nh=80\nnormal_opacity=1.0\n"
                                   "hover_opacity=0.05\n";
    TestWindow& loaded = AddWindow("Loaded", {0, 0, 100, 100});
    loaded.mMovable = loaded.mResizable = true;
    loaded.LoadLayout();
    EXPECT_EQ(loaded.GetPage()->GetSize(), (UIPoint{120, 80}));
    EXPECT_EQ(loaded.GetPage()->GetLocation(), (UIPoint{800 - 120 - 20, 600 - 80 - 30}));
    EXPECT_FLOAT_EQ(loaded.GetNormalOpacity(), 0.8f);
    EXPECT_FLOAT_EQ(loaded.GetHoverOpacity(), 0.2f);

    loaded.mLayoutDirty = true;
    ASSERT_TRUE(loaded.SaveLayout());
    IniFile file(LayoutFile());
    EXPECT_EQ(file.ReadInt("Loaded", "x", 0), -20);
    EXPECT_EQ(file.ReadInt("Loaded", "y", 0), -30);
    EXPECT_EQ(file.ReadInt("Loaded", "alignment", -1), 4);
    EXPECT_EQ(file.ReadString("Loaded", "minimized", ""), "false");

    // A batch of writes is one write of the file.
    {
        IniFile::Batch batch(file);
        for (int i = 0; i < 10; ++i)
            file.WriteInt("Batch", "key" + std::to_string(i), i);
    }
    EXPECT_EQ(file.StoreCount(), 1u);
    EXPECT_EQ(IniFile(LayoutFile()).ReadInt("Batch", "key9", 0), 9);
}

TEST_F(HUDWindowLayoutTest, WithoutASavedPlaceAWindowKeepsItsOwnAndIsOnlyBroughtBackOntoTheArea)
{
    Start();
    HUDWindow::SetArea({0, 0, 800, 600});
    const struct {
        const char* what;
        UIRect rect;
        UIPoint expected;
    } cases[] = {{"within the area", {600, 200, 700, 300}, {600, 200}},
                 // Its centre lies outside the area, where no anchor is chosen.
                 {"past the right edge", {600, 200, 1261, 522}, {139, 200}},
                 {"past the bottom edge", {100, 500, 200, 700}, {100, 400}}};
    for (const bool fileWithOtherWindows : {false, true}) {
        if (fileWithOtherWindows)
            std::ofstream(LayoutFile()) << "[Other]\nalignment=4\nx=-20\ny=-30\n";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (fileWithOtherWindows ? ", a file without the window" : ", no file"));
            const std::string name = std::string("Window ") + c.what;
            TestWindow& window = AddWindow(name.c_str(), c.rect);
            window.mMovable = true;
            window.LoadLayout();
            EXPECT_EQ(window.GetPage()->GetLocation(), c.expected);
            EXPECT_EQ(window.GetPage()->GetSize(), (UIPoint{c.rect.Width(), c.rect.Height()}));
            windows.pop_back();
        }
    }
}

TEST_F(HUDWindowLayoutTest, AConfigurationNameThatIsNoFileNameWritesNothingOutside)
{
    std::ofstream(engine.directory.File("machine.ini")) << "[user]\nconfiguration=../x\n";
    Start();
    TestWindow& window = AddWindow("Moved", {0, 0, 100, 100});
    window.mMovable = true;
    window.mLayoutDirty = true;
    window.SaveLayout();
    EXPECT_FALSE(std::ifstream(engine.directory.File("../x_ui.lst")).good());
}

} // namespace
