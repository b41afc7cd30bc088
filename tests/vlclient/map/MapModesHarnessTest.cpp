// The overhead map's interaction modes and tool pages on the shipped HUD markup, as the player meets them
// with the mouse: the drop-pod target and the server's launch answers, the respawn choice (and the offline
// game's own respawn), the folding tool pages and what their controls change on the map.
#include "../hud/HUDHarness.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "utils/IniFile.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/map/HUDMapPage.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <unistd.h>

namespace hudtest {
namespace {

constexpr int32_t kOpenMapKey = 74;
constexpr int32_t kOwnSanctuary = 11;   // NC
constexpr int32_t kEnemySanctuary = 12; // TR

class ModesMap final : public HUDOverheadMap {
public:
    int32_t playerZone = 3;
    int32_t awaitedKind = 7;
    int launches = 0;
    // The landing point the game controller finds: the picked point moved by (1, 2).
    bool landingFound = true;

    using HUDOverheadMap::GetActiveLayerMask;
    void SetModes(int32_t modes) { mModes = modes; }
    int32_t GetAwaitedRespawnKind() override { return awaitedKind; }
    void SetAwaitedRespawnKind(int32_t kind) override { awaitedKind = kind; }
    void LaunchDropPod() override { ++launches; }
    OverlayPoint StoredPosition() const { return {mStoredPosition.x, mStoredPosition.y}; }

protected:
    int32_t GetPlayerZone() override { return playerZone; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
    bool FindDropLanding(int32_t, const OverlayPoint& picked, OverlayPoint& out) override
    {
        out = {picked.x + 1.0f, picked.y + 2.0f};
        return landingFound;
    }
};

class MapModesHarnessTest : public HUDHarness {
protected:
    MapModesHarnessTest()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*objects);
        moreClasses = [this](HUDClasses& classes) {
            classes.overheadMap = [this](HUD&) {
                auto made = std::make_unique<ModesMap>();
                map = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(map, nullptr);
        player = build->MakeAvatar("soldier");
        ASSERT_NE(player, nullptr);
        player->mPosition = {3000.0f, 2000.0f, 0.0f};
        player->mEmpire = 1;
        player->SetHealth(100.0f);
        game = frontEndParts.game;
        ASSERT_NE(game, nullptr);
        game->player = player;
        ui->HandleKeyAction(kOpenMapKey);
        ASSERT_TRUE(map->IsVisible());
    }
    bool Visible(const char* path)
    {
        UIWidget* widget = Widget(path);
        return widget != nullptr && widget->IsVisible();
    }
    bool Enabled(const char* path)
    {
        UIWidget* widget = Widget(path);
        EXPECT_NE(widget, nullptr) << path;
        return widget != nullptr && widget->IsEnabled();
    }
    UICheckbox* Box(const char* path) { return static_cast<UICheckbox*>(Widget(path)); }
    // A left click at a world point of the continent map widget.
    void ClickMapAt(const OverlayPoint& world)
    {
        OverheadMap* widget = OverheadMap::FromWidget(Widget(kMapWidget));
        ASSERT_NE(widget, nullptr);
        OverlayPoint screen;
        widget->MapToScreen(world, screen);
        const UIPoint origin = widget->GetWorldLocation();
        ClickAt(kMapWidget, int32_t(std::lround(screen.x)) - origin.x,
                int32_t(std::lround(screen.y)) - origin.y);
    }

    static constexpr const char* kMapWidget = "hud.OverheadMap.MapWindow.OverheadMap";
    testkit::CapturingUILog log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::optional<testkit::ObjectBuilder> build;
    ModesMap* map = nullptr;
    testkit::FakeGame* game = nullptr;
    Avatar* player = nullptr;
};

TEST_F(MapModesHarnessTest, DropPodTargetIsChosenOnTheOwnSanctuaryAndForgottenByTheServersAnswers)
{
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    map->EnterDropPodMode();
    ASSERT_TRUE(map->IsGlobalView());
    EXPECT_TRUE(Visible("hud.OverheadMap.DroppodToolbar"));
    EXPECT_FALSE(Enabled("hud.OverheadMap.DroppodToolbar.DroppodLaunchButton"));

    // Another empire's sanctuary neither selects nor opens.
    ASSERT_TRUE(DoubleClick("hud.OverheadMap.GlobalMap.home2"));
    EXPECT_TRUE(map->IsGlobalView());
    EXPECT_EQ(map->GetContinent(), 0);
    // The chat window, moved over the map, covers the own sanctuary on the test's small screen.
    Widget("hud.OverheadMap.Chat")->SetVisible(false);
    ASSERT_TRUE(DoubleClick("hud.OverheadMap.GlobalMap.home1"));
    EXPECT_FALSE(map->IsGlobalView());
    ASSERT_EQ(map->GetContinent(), kOwnSanctuary);

    const auto choose = [this] {
        ClickMapAt({4000.0f, 3000.0f});
        ASSERT_TRUE(map->IsDropPointChosen());
    };
    choose();
    int32_t zone = 0;
    std::string shortName, mapName;
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(hud->GetDropPodSelection(zone, shortName, mapName, x, y));
    EXPECT_EQ(zone, kOwnSanctuary);
    float dropX = 0.0f, dropY = 0.0f;
    map->GetDropLocation(dropX, dropY);
    EXPECT_EQ(x, uint32_t(dropX));
    EXPECT_EQ(y, uint32_t(dropY));
    EXPECT_NEAR(dropX, 4001.0f, 20.0f);
    EXPECT_NEAR(dropY, 3002.0f, 20.0f);
    EXPECT_TRUE(Enabled("hud.OverheadMap.DroppodToolbar.DroppodLaunchButton"));
    ASSERT_TRUE(Click("hud.OverheadMap.DroppodToolbar.DroppodLaunchButton"));
    EXPECT_EQ(map->launches, 1);

    // Answer 2 forgets only the point.
    map->OnDropPodLaunchResponse(2);
    EXPECT_FALSE(map->IsDropPointChosen());
    EXPECT_FALSE(hud->GetDropPodSelection(zone, shortName, mapName, x, y));
    EXPECT_EQ(map->GetContinent(), kOwnSanctuary);
    EXPECT_FALSE(Enabled("hud.OverheadMap.DroppodToolbar.DroppodLaunchButton"));

    // Answer 8 forgets the continent and closes it for picking; 7 and unknown codes change nothing.
    choose();
    map->OnDropPodLaunchResponse(7);
    map->OnDropPodLaunchResponse(42);
    EXPECT_TRUE(map->IsDropPointChosen());
    map->OnDropPodLaunchResponse(8);
    EXPECT_FALSE(map->IsDropPointChosen());
    EXPECT_TRUE(map->IsGlobalView());
    EXPECT_EQ(map->GetContinent(), 0);
    EXPECT_FALSE(Enabled("hud.OverheadMap.GlobalMap.home1"));
    EXPECT_TRUE(Enabled("hud.OverheadMap.GlobalMap.home2"));
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(MapModesHarnessTest, RespawnMarkerClickChoosesItsKindAndOfflinePlacesTheAvatarAtTheAwaitedOne)
{
    game->SetBindPoint(1, 3, {2500.0f, 2500.0f, 10.0f});
    game->SetBindPoint(3, 3, {3500.0f, 1500.0f, 20.0f});
    game->SetSpawnOption(1, true);
    game->SetSpawnOption(3, true);
    game->SetSpawnOption(5, true);
    map->EnterRespawnSelection({3000.0f, 2000.0f, 0.0f}, 1);
    ASSERT_EQ(map->GetModes(), HUDOverheadMap::kModeRespawnSelection);
    EXPECT_FALSE(map->IsGlobalView());
    EXPECT_EQ(map->GetZoomLevel(), 0);
    EXPECT_TRUE(Visible("hud.OverheadMap.MapWindow.RespawnProgress"));
    // The respawn selection shows and changes the respawn mask.
    EXPECT_EQ(map->GetActiveLayerMask(), HUDOverheadMap::kFilterSquad | HUDOverheadMap::kFilterNames);

    // A click beside every marker chooses nothing.
    game->SetChosenRespawnKind(-1);
    ClickMapAt({500.0f, 7000.0f});
    EXPECT_EQ(game->GetChosenRespawnKind(), -1);

    // Online (the game is not offline): the kind is chosen, 5, 4 and 2 go, the avatar stays.
    map->awaitedKind = 1;
    ClickMapAt({2500.0f, 2500.0f});
    EXPECT_EQ(game->GetChosenRespawnKind(), 1);
    EXPECT_FALSE(game->IsSpawnOptionAvailable(5));
    EXPECT_EQ(player->mPosition.x, 3000.0f);
    EXPECT_EQ(map->awaitedKind, 1);

    // Offline, a marker of another kind than the awaited one leaves the avatar; the awaited one moves it,
    // brings it back to life, closes the map and ends the wait.
    game->offline = true;
    player->SetHealth(0.0f);
    ClickMapAt({3500.0f, 1500.0f});
    EXPECT_EQ(game->GetChosenRespawnKind(), 3);
    EXPECT_EQ(player->mPosition.x, 3000.0f);
    ClickMapAt({2500.0f, 2500.0f});
    EXPECT_EQ(player->mPosition.x, 2500.0f);
    EXPECT_EQ(player->mPosition.y, 2500.0f);
    EXPECT_EQ(player->mHealth, 100.0f);
    EXPECT_EQ(map->awaitedKind, 7);
    EXPECT_EQ(map->GetModes() & HUDOverheadMap::kModeRespawnSelection, 0);
    EXPECT_FALSE(VorlaneUI::Get()->IsMapViewShown());
}

TEST_F(MapModesHarnessTest, TrainingChoosesTheTrainingKind)
{
    game->trainingMode = true;
    game->SetSpawnOption(2, true);
    game->SetSpawnOption(4, true);
    game->SetSpawnOption(5, true);
    map->EnterRespawnSelection({3000.0f, 2000.0f, 0.0f}, 1);
    EXPECT_EQ(game->GetChosenRespawnKind(), 6);
    for (int32_t kind : {2, 4, 5})
        EXPECT_FALSE(game->IsSpawnOptionAvailable(kind)) << kind;
}

TEST_F(MapModesHarnessTest, NavigationButtonsFollowTheViewAndZoom)
{
    constexpr const char* kZoomIn = "hud.OverheadMap.MainToolbar.MainPage.ZoomInButton";
    constexpr const char* kZoomOut = "hud.OverheadMap.MainToolbar.MainPage.ZoomOutButton";
    ASSERT_FALSE(map->IsGlobalView());
    // A layout without the bar's pinned state opens it folded; its pin unfolds it.
    EXPECT_FALSE(Visible("hud.OverheadMap.MainToolbar.MainPage"));
    ASSERT_TRUE(Click("hud.OverheadMap.MainToolbar.Title.ToggleSize"));
    EXPECT_TRUE(Enabled(kZoomIn));
    EXPECT_FALSE(Enabled(kZoomOut));
    ASSERT_TRUE(Click(kZoomIn));
    EXPECT_EQ(map->GetZoomLevel(), 1);
    map->SetZoomLevel(7);
    EXPECT_FALSE(Enabled(kZoomIn));
    EXPECT_TRUE(Enabled(kZoomOut));
    // In the global view neither zoom button works.
    ASSERT_TRUE(Click("hud.OverheadMap.MainToolbar.MainPage.GlobalViewButton"));
    ASSERT_TRUE(map->IsGlobalView());
    EXPECT_FALSE(Enabled(kZoomIn));
    EXPECT_FALSE(Enabled(kZoomOut));
    EXPECT_TRUE(Visible("hud.OverheadMap.MainToolbar.MainPage.ContinentViewButton"));
    EXPECT_FALSE(Visible("hud.OverheadMap.MainToolbar.MainPage.GlobalViewButton"));
    static_cast<UIButton*>(Widget(kZoomOut))->Press();
    EXPECT_EQ(map->GetZoomLevel(), 7);
}

TEST_F(MapModesHarnessTest, FilterTogglesShowAndChangeTheActiveMask)
{
    constexpr const char* kSquad = "hud.OverheadMap.ToggleToolbar.MainPage.SquadToggle";
    constexpr const char* kPlans = "hud.OverheadMap.ToggleToolbar.MainPage.BattleplanToggle";
    // The filters start folded; the pin in their title unfolds them.
    EXPECT_FALSE(Visible("hud.OverheadMap.ToggleToolbar.MainPage"));
    ASSERT_TRUE(Click("hud.OverheadMap.ToggleToolbar.Title.ToggleSize"));
    ASSERT_TRUE(Visible("hud.OverheadMap.ToggleToolbar.MainPage"));
    EXPECT_TRUE(Box(kSquad)->IsChecked());
    ASSERT_TRUE(Click(kSquad));
    EXPECT_EQ(map->GetActiveLayerMask() & HUDOverheadMap::kFilterSquad, 0);
    // Both copies of the toggle follow.
    EXPECT_FALSE(Box("hud.OverheadMap.ToggleToolbar.FlippedPage.SquadToggle")->IsChecked());
    // Without plans to show the plans' toggle is disabled; its unchecking hides the plans through the
    // window.
    EXPECT_FALSE(Enabled(kPlans));
    Box(kPlans)->SetChecked(false);
    EXPECT_EQ(map->GetActiveLayerMask() & HUDOverheadMap::kFilterBattlePlans, 0);
    Box(kPlans)->SetChecked(true);
    EXPECT_NE(map->GetActiveLayerMask() & HUDOverheadMap::kFilterBattlePlans, 0);
    // While respawning, the respawn mask (squad and names only) shows.
    map->EnterRespawnSelection({3000.0f, 2000.0f, 0.0f}, 1);
    EXPECT_TRUE(Box(kSquad)->IsChecked());
    EXPECT_FALSE(Box("hud.OverheadMap.ToggleToolbar.MainPage.HotSpotToggle")->IsChecked());
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(MapModesHarnessTest, AToolPageLowOnTheScreenUnfoldsUpwards)
{
    UIPage* page = static_cast<UIPage*>(Widget("hud.OverheadMap.ToggleToolbar"));
    ASSERT_NE(page, nullptr);
    HUDMapPage* window = nullptr;
    for (HUDWindow* each : HUDWindow::Windows())
        if (each->GetPage() == page)
            window = dynamic_cast<HUDMapPage*>(each);
    ASSERT_NE(window, nullptr);
    // Folded, its title 50 pixels above the bottom of the screen.
    const int32_t bottom = UIManager::Instance().GetRootPage()->GetWorldRect().bottom;
    window->SetPinned(false);
    window->SetExpanded(false);
    page->SetLocation(8, bottom - 50);
    const int32_t mainHeight = Widget("hud.OverheadMap.ToggleToolbar.MainPage")->GetSize().y;
    ASSERT_GT(mainHeight, 50);
    window->SetExpanded(true);
    EXPECT_TRUE(Visible("hud.OverheadMap.ToggleToolbar.FlippedPage"));
    EXPECT_FALSE(Visible("hud.OverheadMap.ToggleToolbar.MainPage"));
    EXPECT_EQ(page->GetSize().y, mainHeight);
    EXPECT_EQ(page->GetWorldRect().bottom, bottom);
    EXPECT_EQ(Widget("hud.OverheadMap.ToggleToolbar.Title")->GetLocation().y, mainHeight - 20);
    // Folding keeps the title strip where it is.
    const int32_t titleTop = Widget("hud.OverheadMap.ToggleToolbar.Title")->GetWorldLocation().y;
    window->SetExpanded(false);
    EXPECT_EQ(Widget("hud.OverheadMap.ToggleToolbar.Title")->GetWorldLocation().y, titleTop);
}

// A tool page whose markup has no pin box.
class BareToolPage final : public HUDMapPage {
public:
    void Update(uint32_t) override {}
};

TEST_F(MapModesHarnessTest, ToolPagesKeepTheirPinnedStateUnderModeInTheLayoutFile)
{
    const std::string path = ::testing::TempDir() + "/map_tool_pages_ui_" + std::to_string(getpid()) + ".lst";
    std::remove(path.c_str());
    IniFile file(path);
    HUDMapPage* window = nullptr;
    for (HUDWindow* each : HUDWindow::Windows())
        if (each->GetPage() == Widget("hud.OverheadMap.MainToolbar"))
            window = dynamic_cast<HUDMapPage*>(each);
    ASSERT_NE(window, nullptr);
    file.WriteString("Other", "x", "1");
    // A page that pins itself loads folded from a section without "mode".
    window->SetPinned(true);
    window->LoadSettings("MainToolbar", file);
    EXPECT_FALSE(window->IsPinned());
    EXPECT_FALSE(window->IsExpanded());
    file.WriteBool("MainToolbar", "mode", true);
    window->LoadSettings("MainToolbar", file);
    EXPECT_TRUE(window->IsPinned());
    EXPECT_TRUE(window->IsExpanded());

    // Without the box the page saves "false" and still takes the stored state.
    // UI objects are counted by their holders: the test holds the page as a holder would.
    auto* bare = new UIPage;
    bare->Attach(nullptr);
    bare->SetName("BarePage");
    auto* title = new UIPage;
    title->SetName("Title");
    bare->AddChild(title);
    BareToolPage page;
    page.Attach(bare);
    page.SaveSettings("BarePage", file);
    EXPECT_EQ(file.ReadString("BarePage", "mode", ""), "false");
    file.WriteBool("BarePage", "mode", true);
    page.LoadSettings("BarePage", file);
    EXPECT_TRUE(page.IsExpanded());
    page.Detach();
    bare->Detach(nullptr);
    std::remove(path.c_str());
}

TEST_F(MapModesHarnessTest, TheShippedOverlayTakesTheWeatherTheWindowForwards)
{
    WeatherOverlay* overlay = WeatherOverlay::FromWidget(Widget("hud.OverheadMap.WeatherOverlay"));
    ASSERT_NE(overlay, nullptr);
    map->ClearStorms();
    map->SetCloudLocation(0.0f, 0.0f);
    map->SetCloudVelocity(1.0f, 0.0f);
    map->AddStorm(0.5f, 0.5f, 0.2f, 0.1f);
    // 1024 x 744 pixels: tiles of 512 x 496 in two rows of three.
    EXPECT_EQ(overlay->cloudTiles.size(), 6u);
    EXPECT_EQ(overlay->stormQuads.size(), 2u);
    // The continent view puts the storms on the map; the global view has the overlay draw them.
    EXPECT_EQ(overlay->mapMode, 1);
    EXPECT_EQ(overlay->zone, 3);
    map->ShowGlobalView(true);
    EXPECT_EQ(overlay->mapMode, 0);
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

} // namespace
} // namespace hudtest
