// The overhead map window on the shipped HUD markup, opened and driven by the player's keys, clicks and wheel
// through the UI controller: opening, zoom, edge scrolling, the player coming back to life, the continent
// locks and the global map's continents.
#include "../hud/HUDHarness.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/SquadWaypoint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hudtest {
namespace {

// The UI controller's key actions of the map.
constexpr int32_t kToggleMap = 74;
constexpr int32_t kZoomIn = 107;
constexpr int32_t kZoomOut = 108;
// This action toggles: the first press enters the global view and the next one leaves it, so the
// tests send it twice to get back to the continent.
constexpr int32_t kGlobalView = 110;

// Keeps the names of the triggered events in call order, so a test can ask which came first. It is
// separate from the fixture's player, which carries position, health and empire.
class RecordingAvatar final : public ClientAvatar {
public:
    int32_t TriggerXpEvent(const char* name) override
    {
        events.emplace_back(name);
        return 1;
    }
    std::vector<std::string> events;
};

// A squad manager that only has the waypoints the test places.
class WaypointSquads final : public SquadManager {
public:
    // The base class gets a host that answers null, zero or empty to every question, so the
    // waypoints below are the only squad data that the map can find.
    WaypointSquads() : SquadManager(std::make_unique<Host>()) {}
    // Looks the slot up with find, because operator[] would add an empty entry for each slot that
    // is merely asked about. The waypoint stays owned by this object, and an empty slot gives
    // null.
    const SquadWaypoint* GetWaypoint(int32_t slot) override
    {
        const auto found = waypoints.find(slot);
        return found != waypoints.end() ? found->second.get() : nullptr;
    }
    // Fills a slot or replaces what it held. Replacing destroys the former waypoint, so a pointer
    // got earlier from GetWaypoint for that slot must not be used afterwards.
    void Place(int32_t slot, int32_t zone, float x, float y)
    {
        auto& waypoint = waypoints[slot];
        waypoint = std::make_unique<SquadWaypoint>();
        waypoint->SetZone(zone);
        waypoint->SetPosition({x, y, 0.0f});
    }
    std::map<int32_t, std::unique_ptr<SquadWaypoint>> waypoints;

private:
    struct Host final : SquadManagerHost {
        int32_t GetPlayerCharacterId() override { return 0; }
        void SetLookingForSquad(bool) override {}
        void TriggerXpEvent(const char*) override {}
        void RefreshOutfitButton() override {}
        HUD* GetHud() override { return nullptr; }
        VlComm* GetComm() override { return nullptr; }
        UIDataSource* FindSquadList() override { return nullptr; }
        VoiceClient* GetVoiceClient() override { return nullptr; }
        UIString Localize(std::string_view) override { return {}; }
    };
};

// The window with the player's zone and avatar given by the test, and its modes and drop point set directly
// (their own operations belong to the interaction modes).
class TestMap final : public HUDOverheadMap {
public:
    // Replaces the whole set of mode bits instead of adding to it. Opening the map works out the
    // modes anew, so a test that needs a mode while the map is open must call this after OpenMap.
    void SetModes(int32_t modes) { mModes = modes; }
    void ChooseDropPoint(int32_t continent)
    {
        mDropPointChosen = true;
        mDropContinent = continent;
    }
    int32_t GetDropContinent() const { return mDropContinent; }

    // The continent that opening the map must show. It is a plain member, so a test can move the
    // player to another zone before opening.
    int32_t zone = 3;
    RecordingAvatar avatar;
    WaypointSquads squads;

protected:
    int32_t GetPlayerZone() override { return zone; }
    SquadManager* GetSquads() override { return &squads; }
    ClientAvatar* GetPlayerAvatar() override { return &avatar; }
};

// Each test gets a HUD whose overhead map is a TestMap, and a living soldier as the game's player.
// Tests act through the controller or UI messages and then read the map, its widgets and the
// overlay map.
class OverheadMapWindowTest : public HUDHarness {
protected:
    OverheadMapWindowTest()
    {
        // Built as a chain: the definitions are filled, the object manager takes their database,
        // and the builder takes the manager. The builder sits in an optional because the manager
        // it refers to does not exist before this body runs.
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*objects);
        // Has to be in place before the harness sets up, because SetUp expects the map to have
        // been made by then. The HUD receives ownership of the window, and the fixture keeps only
        // a plain pointer to it.
        moreClasses = [this](HUDClasses& classes) {
            classes.overheadMap = [this](HUD&) {
                auto made = std::make_unique<TestMap>();
                map = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        // The harness goes first, since the map pointer is filled by the class factory and the
        // widgets are looked up by path afterwards.
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(map, nullptr);
        player = build->MakeAvatar("soldier");
        ASSERT_NE(player, nullptr);
        // The x and y differ, so a map centred with its axes swapped would fail the checks for
        // 3000 and 2000.
        player->mPosition = {3000.0f, 2000.0f, 0.0f};
        player->SetHealth(100.0f);
        frontEndParts.game->player = player;
        widget = OverheadMap::FromWidget(Widget("hud.OverheadMap.MapWindow.OverheadMap"));
        ASSERT_NE(widget, nullptr);
    }

    void ToggleMap() { ui->HandleKeyAction(kToggleMap); }
    // Expects a closed map, because the key toggles and would close an open one. A failed ASSERT
    // here leaves only this helper, so the calling test still runs on.
    void OpenMap()
    {
        ToggleMap();
        ASSERT_TRUE(map->IsVisible());
    }
    // The pointer moved to a point of the map window (its own coordinates).
    void PointAt(int32_t x, int32_t y) { SendAt(UIMessageMouseMove, "hud.OverheadMap.MapWindow", x, y); }
    // Sends the wheel message to the middle of the map window through the UI manager. Negative
    // notches zoom in and raise the zoom level, positive ones zoom out.
    void Wheel(int16_t notches)
    {
        UIWidget* window = Widget("hud.OverheadMap.MapWindow");
        const UIRect rect = window->GetWorldRect();
        UIMessage message;
        message.type = UIMessageWheel;
        message.wheel = notches;
        message.x = (rect.left + rect.right) / 2;
        message.y = (rect.top + rect.bottom) / 2;
        UIManager::Instance().ProcessMessage(message);
    }
    // An arrow's opacity tells its state: 0.5 when lit, 0 when dark.
    float ArrowOpacity(const char* name) const
    {
        return Widget(std::string("hud.OverheadMap.MapWindow.MapScrollPage.") + name)->GetOpacity();
    }
    bool Shown(const char* path) const { return Widget(std::string("hud.OverheadMap.") + path)->IsVisible(); }
    // The overlay map the continent view shows: the shown continent's own.
    OHI_UIOverlayMap& Shown() const { return *widget->GetOverlayMap(); }

    testkit::CapturingUILog log;
    // The order of these three matters: members are destroyed in reverse, so the builder goes
    // before the object manager it uses, and the manager before the definitions whose database it
    // was given.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::optional<testkit::ObjectBuilder> build;
    // These three pointers own nothing. They are set during SetUp, and the map and its widget
    // belong to the HUD.
    TestMap* map = nullptr;
    Avatar* player = nullptr;
    OverheadMap* widget = nullptr;
};

TEST_F(OverheadMapWindowTest, OpeningShowsThePlayersContinentCentredOnThePlayer)
{
    // Exactly the threshold of the first command rank, so the check also covers the boundary:
    // reaching the value is enough.
    player->SetCommandExperience(GetCommandRankThreshold(1));
    // Set before opening to show that old modes do not survive it: both bits must be gone
    // afterwards and only the commander mode left.
    map->SetModes(HUDOverheadMap::kModeWarpgate | HUDOverheadMap::kModeDropPod);
    OpenMap();

    EXPECT_EQ(map->GetModes(), HUDOverheadMap::kModeCommander);
    EXPECT_EQ(map->GetContinent(), 3);
    EXPECT_FALSE(map->IsGlobalView());
    EXPECT_TRUE(Shown("MapWindow"));
    EXPECT_EQ(Shown().centerX, 3000.0f);
    EXPECT_EQ(Shown().centerY, 2000.0f);
    EXPECT_EQ(Shown().currentLevel, 1);
    EXPECT_FALSE(map->avatar.events.empty());
    EXPECT_EQ(map->avatar.events.front(), "xpe_overhead_map");
    // The pointer waits in the middle of the map, and the chat shows over it.
    const UIPage& page = *map->GetPage();
    EXPECT_EQ(UIManager::Instance().GetMouseLocation(), (UIPoint{page.GetWidth() / 2, page.GetHeight() / 2}));
    // The same chat page is found under the map's path while the map is open and under the HUD's
    // path once it is closed, so the page moves and is not copied.
    EXPECT_EQ(Widget("hud.OverheadMap.Chat"), chat->GetPage());

    // Closing ends every mode and gives the chat back to the HUD.
    ToggleMap();
    EXPECT_FALSE(map->IsVisible());
    EXPECT_EQ(map->GetModes(), 0);
    EXPECT_EQ(Widget("hud.Chat"), chat->GetPage());

    // Without command rank the commander mode stays off.
    player->SetCommandExperience(0);
    OpenMap();
    EXPECT_EQ(map->GetModes(), 0);
}

TEST_F(OverheadMapWindowTest, ZoomStepsFromTheWholeContinentToATwentyFourthOfIt)
{
    OpenMap();
    // Read at level 0, where the whole continent fits, and used as the base of every later zoom
    // value. The tolerances scale with it too.
    const float fit = Shown().fitZoom;
    ASSERT_GT(fit, 1.0f);
    EXPECT_EQ(map->GetZoomLevel(), 0);
    EXPECT_FLOAT_EQ(Shown().zoom, fit);

    // One notch more than the seven steps there are, so the last one must be held at level 7.
    for (int i = 0; i < 8; ++i)
        Wheel(-1);
    EXPECT_EQ(map->GetZoomLevel(), 7);
    EXPECT_NEAR(Shown().zoom, fit / 24.0f, fit * 1e-6f);
    Wheel(1);
    EXPECT_EQ(map->GetZoomLevel(), 6);
    // The zoom falls in equal steps from the full fit at level 0 to 1/24 of it at level 7. Level 6
    // is one step above the end: 1/24 + 23/168 = 30/168, about 0.179 of the fit.
    EXPECT_NEAR(Shown().zoom, fit * (1.0f / 24.0f + 23.0f / 24.0f / 7.0f), fit * 1e-6f);
    // From level 6 six presses reach level 0, and the remaining two must change nothing.
    for (int i = 0; i < 8; ++i)
        ui->HandleKeyAction(kZoomOut);
    EXPECT_EQ(map->GetZoomLevel(), 0);
    EXPECT_FLOAT_EQ(Shown().zoom, fit);
    ui->HandleKeyAction(kZoomIn);
    EXPECT_EQ(map->GetZoomLevel(), 1);

    // The global view has no zoom: neither the wheel nor the keys change it.
    ui->HandleKeyAction(kGlobalView);
    ASSERT_TRUE(map->IsGlobalView());
    EXPECT_TRUE(Shown("GlobalMap"));
    EXPECT_FALSE(Shown("MapWindow"));
    Wheel(-1);
    ui->HandleKeyAction(kZoomIn);
    // The level from before the global view is kept, neither changed by the input nor reset.
    EXPECT_EQ(map->GetZoomLevel(), 1);
    ui->HandleKeyAction(kGlobalView);
    EXPECT_FALSE(map->IsGlobalView());
}

TEST_F(OverheadMapWindowTest, ThePointerNearAnEdgeLightsItsArrowsAndScrolls)
{
    OpenMap();
    Frame();
    const float zoom = Shown().zoom;
    // Expected movement of the centre in one frame, with e the pointer's distance in pixels from
    // the nearest edge. The factor runs linearly from 4.266667 at the edge down to 0.06666667 at
    // 64 pixels, times the zoom. For e = 10 it is (54 * 4.266667 + 10 * 0.06666667) / 64, about
    // 3.61; for e = 20 about 2.95.
    const auto step = [zoom](float e) { return ((64.0f - e) * 4.266667f + e * 0.06666667f) / 64.0f * zoom; };
    struct Case {
        const char* where;
        int32_t x, y;
        std::vector<const char*> lit;
        float dx, dy;
    };
    // The map window fills the screen under the title bar.
    const int32_t w = Widget("hud.OverheadMap.MapWindow")->GetWidth();
    const int32_t h = Widget("hud.OverheadMap.MapWindow")->GetHeight();
    // Above 400 pixels the middle lies more than 200 from each side, well outside the 64-pixel
    // bands, so the cases for one edge cannot touch the opposite one.
    ASSERT_GT(w, 400);
    ASSERT_GT(h, 400);
    // A corner lights five arrows: its own, the two edges that meet there and the corners at the
    // far ends of those edges.
    const std::vector<const char*> northEast = {"NorthEast", "North", "East", "NorthWest", "SouthEast"};
    const std::vector<const char*> southEast = {"SouthEast", "East", "South", "NorthEast", "SouthWest"};
    // In a corner the smaller of the two distances sets the speed on both axes: 24 from the right
    // and 10 from the top gives step(10) twice, and 30 and 20 gives step(20). North raises the
    // centre's y and south lowers it.
    const Case cases[] = {
        {"north-east", w - 24, 10, northEast, step(10), step(10)},
        {"north", w / 2, 10, {"North", "NorthWest", "NorthEast"}, 0.0f, step(10)},
        {"west", 10, h / 2, {"West", "SouthWest", "NorthWest"}, -step(10), 0.0f},
        // (The chat covers the south-west corner.)
        {"south-east", w - 30, h - 20, southEast, step(20), -step(20)},
    };
    const char* const arrows[] = {"North", "NorthEast", "East", "SouthEast",
                                  "South", "SouthWest", "West", "NorthWest"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PointAt(c.x, c.y);
        // Each case starts where the previous one left the map, so the centre is read after the
        // pointer move and before the frame, and only the difference is compared.
        const float x = Shown().centerX;
        const float y = Shown().centerY;
        Frame(17);
        for (const char* arrow : arrows) {
            // Compared as strings, since comparing the char pointers would test addresses and not
            // names.
            const bool lit = std::find_if(c.lit.begin(), c.lit.end(), [arrow](const char* name) {
                                 return std::string(name) == arrow;
                             }) != c.lit.end();
            // All eight arrows are checked in each case, so one left lit from the case before is
            // caught as well.
            EXPECT_EQ(ArrowOpacity(arrow), lit ? 0.5f : 0.0f) << arrow;
        }
        EXPECT_NEAR(Shown().centerX - x, c.dx, 1e-3f);
        EXPECT_NEAR(Shown().centerY - y, c.dy, 1e-3f);
    }

    // Off the arrows nothing lights and nothing moves.
    PointAt(w / 2, h / 2);
    const float x = Shown().centerX;
    Frame(17);
    EXPECT_EQ(ArrowOpacity("West"), 0.0f);
    EXPECT_EQ(Shown().centerX, x);
}

TEST_F(OverheadMapWindowTest, ReopeningAfterTenSecondsScrollsOneStepNotAllTheTimeClosed)
{
    OpenMap();
    Frame();
    ToggleMap();
    // The time passes while the map is closed. If it were counted on reopening, the first scroll
    // would jump much further than the single step expected below.
    Frame(10000);
    OpenMap();
    PointAt(10, Widget("hud.OverheadMap.MapWindow")->GetHeight() / 2);
    Frame(16);
    // The edge scrolling formula for a pointer 10 pixels from the west edge, where 54 is 64 - 10.
    // Reopening centres on the player again, so the step is taken off 3000.
    const float step = (54.0f * 4.266667f + 10.0f * 0.06666667f) / 64.0f * Shown().zoom;
    EXPECT_NEAR(Shown().centerX, 3000.0f - step, 1e-2f);
    EXPECT_EQ(Shown().centerY, 2000.0f);
}

TEST_F(OverheadMapWindowTest, ComingBackToLifeClearsTheNearbySpawnOptionsAndClosesTheRespawnMap)
{
    VorlaneGame& game = *frontEndParts.game;
    OpenMap();
    // All five kinds are switched on, so the check can tell the cleared ones from those that must
    // stay.
    for (int32_t kind = 1; kind <= 5; ++kind)
        game.SetSpawnOption(kind, true);
    const uint32_t all = game.GetSpawnOptions();

    // Healing a living player and dying change nothing.
    player->SetHealth(50.0f);
    // Leaves the player dead, which the rest of the test needs: the later rise from 0 to 100 is
    // the return to life.
    player->SetHealth(0.0f);
    EXPECT_EQ(game.GetSpawnOptions(), all);

    map->SetModes(HUDOverheadMap::kModeRespawnSelection);
    player->SetHealth(100.0f);
    // Bits 2, 4 and 5 go and the others stay. With bits 1 to 5 set, 62, the mask of 52 leaves 10,
    // which is kinds 1 and 3.
    EXPECT_EQ(game.GetSpawnOptions(), all & ~((1u << 5) | (1u << 4) | (1u << 2)));
    EXPECT_EQ(map->GetModes(), 0);
    EXPECT_FALSE(ui->IsMapViewShown());
    EXPECT_FALSE(map->IsVisible());
}

TEST_F(OverheadMapWindowTest, AContinentalLockTintsTheContinentsWholeMapPicture)
{
    // The global map's continent 4 has its own overlay map.
    OHI_UIOverlayMap* locked = map->GetContinentMap(4);
    ASSERT_NE(locked, nullptr);
    // Compares with the result for a number that is no continent of the map, so continent 4 is
    // known to have a map of its own and not a shared answer.
    ASSERT_NE(locked, map->GetContinentMap(99));
    struct Case {
        int32_t empire;
        uint32_t color;
    };
    // Empires 0 to 2 have their own colours and an unknown one, 7, gets the neutral colour. The -1
    // for no empire comes last, so it has to take an existing tint back to white.
    for (const Case& c : {Case{0, 0xFFFF3030u}, Case{1, 0xFF3030FFu}, Case{2, 0xFFFF00FFu},
                          Case{7, HUDOverheadMap::kNeutralColor}, Case{-1, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.empire);
        map->OnContinentLockChanged(4, c.empire);
        EXPECT_EQ(locked->GetLevel(0)->GetColor(), c.color);
        // Only level 0 carries the tint; the next level stays white whichever empire holds the
        // lock.
        EXPECT_EQ(locked->GetLevel(1)->GetColor(), 0xFFFFFFFFu);
    }
}

TEST_F(OverheadMapWindowTest, AnEnemyLockInDropPodModeClosesTheContinent)
{
    // With the player in empire 1, a lock by 0 or 2 is an enemy's, 1 is the player's own and -1
    // means none.
    player->mEmpire = 1;
    OpenMap();
    UIWidget* z3 = Widget("hud.OverheadMap.GlobalMap.z3");
    ASSERT_NE(z3, nullptr);
    // Set after opening, because opening would have dropped the drop-pod mode.
    map->SetModes(HUDOverheadMap::kModeDropPod);
    map->ChooseDropPoint(3);

    // The player's own empire and no empire keep it open.
    map->OnContinentLockChanged(3, 1);
    map->OnContinentLockChanged(3, -1);
    EXPECT_TRUE(z3->IsEnabled());
    EXPECT_TRUE(map->IsDropPointChosen());

    // An enemy lock disables the continent's widget, sends the player back to the global view with
    // no continent selected, and drops the chosen drop point, both its flag and its continent.
    map->OnContinentLockChanged(3, 0);
    EXPECT_FALSE(z3->IsEnabled());
    EXPECT_TRUE(map->IsGlobalView());
    EXPECT_EQ(map->GetContinent(), 0);
    EXPECT_FALSE(map->IsDropPointChosen());
    EXPECT_EQ(map->GetDropContinent(), 0);

    // Outside drop-pod mode a lock never closes a continent.
    map->SetModes(0);
    // Empire 2 is an enemy too, and the widget is still disabled from the lock before. Outside the
    // mode the call must therefore enable it again, not just leave it alone.
    map->OnContinentLockChanged(3, 2);
    EXPECT_TRUE(z3->IsEnabled());
}

TEST_F(OverheadMapWindowTest, ClickingAContinentSelectsItAndADoubleClickOpensIt)
{
    OpenMap();
    ui->HandleKeyAction(kGlobalView);
    ASSERT_TRUE(map->IsGlobalView());
    // A single click changes the selection but stays in the global view. The selected continent
    // becomes fully opaque, while continent 3, selected since opening, falls back to half.
    ASSERT_TRUE(Click("hud.OverheadMap.GlobalMap.z5"));
    EXPECT_EQ(map->GetContinent(), 5);
    EXPECT_TRUE(map->IsGlobalView());
    EXPECT_EQ(Widget("hud.OverheadMap.GlobalMap.z5")->GetOpacity(), 1.0f);
    EXPECT_EQ(Widget("hud.OverheadMap.GlobalMap.z3")->GetOpacity(), 0.5f);

    // Double-clicking a continent other than the selected one shows that no separate click is
    // needed first: it selects and opens in one go.
    ASSERT_TRUE(DoubleClick("hud.OverheadMap.GlobalMap.z8"));
    EXPECT_EQ(map->GetContinent(), 8);
    EXPECT_FALSE(map->IsGlobalView());
    EXPECT_TRUE(Shown("MapWindow"));

    // The title bar's close button closes the map.
    ASSERT_TRUE(Click("hud.OverheadMap.TitleBar.CloseButton"));
    EXPECT_FALSE(ui->IsMapViewShown());
    EXPECT_FALSE(map->IsVisible());
}

TEST_F(OverheadMapWindowTest, FindingWaypointsVisitsThePersonalOneFirstThenTheSquadsInTurn)
{
    OpenMap();
    // Nothing placed: nothing changes.
    map->CenterOnNextWaypoint();
    EXPECT_EQ(map->GetContinent(), 3);
    EXPECT_EQ(Shown().centerX, 3000.0f);

    // Slot 4 is the personal waypoint, visited first although slot 0 is lower. Slots 0 and 7 share
    // continent 5, so going from one to the other changes the centre only.
    map->squads.Place(0, 5, 1000.0f, 1100.0f);
    map->squads.Place(4, 6, 2000.0f, 2100.0f);
    map->squads.Place(7, 5, 4000.0f, 4100.0f);
    struct Visit {
        int32_t continent;
        float x, y;
    };
    // The expected order is slot 4, then 0, then 7, passing over the empty slots, and the fourth
    // visit wraps round to slot 4.
    for (const Visit& v : {Visit{6, 2000.0f, 2100.0f}, Visit{5, 1000.0f, 1100.0f}, Visit{5, 4000.0f, 4100.0f},
                           Visit{6, 2000.0f, 2100.0f}}) {
        SCOPED_TRACE(v.x);
        map->CenterOnNextWaypoint();
        EXPECT_EQ(map->GetContinent(), v.continent);
        EXPECT_FALSE(map->IsGlobalView());
        EXPECT_EQ(Shown().centerX, v.x);
        EXPECT_EQ(Shown().centerY, v.y);
    }

    // Opening the map again starts the cycle at the personal waypoint.
    map->CenterOnNextWaypoint();
    // The call above moved on to slot 0, so a cycle that survived closing would go to slot 7 at x
    // = 4000 next. Landing on 2000 proves that it began again.
    ToggleMap();
    OpenMap();
    map->CenterOnNextWaypoint();
    EXPECT_EQ(Shown().centerX, 2000.0f);
}

} // namespace
} // namespace hudtest
