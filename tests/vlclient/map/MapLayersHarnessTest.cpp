// The overhead map's layers on the shipped HUD markup, as the player opens the map and zooms with the wheel:
// towers from level 5, equipment on the player's own continent from level 6, weather only at level 0, and
// in warp-gate selection only the player's empire's gate icons.
#include "../hud/HUDHarness.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hudtest {
namespace {

// Key action that SetUp passes to the UI to open the map, so each test starts with the map
// visible.
constexpr int32_t kToggleMap = 74;

// Fixes the player's zone at 3 and reports no avatar object, so the equipment rule has a known
// home continent whatever world the test builds. SetModes writes the mode bits and refreshes
// nothing.
class LayerMap final : public HUDOverheadMap {
public:
    void SetModes(int32_t modes) { mModes = modes; }

protected:
    int32_t GetPlayerZone() override { return 3; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

class MapLayersHarnessTest : public HUDHarness {
protected:
    MapLayersHarnessTest()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*objects);
        // This hook must be set before HUDHarness::SetUp runs, because the HUD gets its map window
        // through it. The HUD receives ownership and the fixture keeps a plain pointer, valid only
        // while that window lives.
        moreClasses = [this](HUDClasses& classes) {
            classes.overheadMap = [this](HUD&) {
                auto made = std::make_unique<LayerMap>();
                map = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        ASSERT_NE(map, nullptr);
        Avatar* player = build->MakeAvatar("soldier");
        ASSERT_NE(player, nullptr);
        player->mPosition = {3000.0f, 2000.0f, 0.0f};
        // Empire 1 is NC, which is why the warp-gate test expects the sub-layer ending in _nc.
        player->mEmpire = 1;
        player->SetHealth(100.0f);
        frontEndParts.game->player = player;
        ui->HandleKeyAction(kToggleMap);
        ASSERT_TRUE(map->IsVisible());
    }
    // Sends the message to the centre of the map window through UIManager, so its routing to the
    // map is tested too. A negative count zooms in: Wheel(-1) takes level 0 to level 1.
    void Wheel(int16_t notches)
    {
        const UIRect rect = Widget("hud.OverheadMap.MapWindow")->GetWorldRect();
        UIMessage message;
        message.type = UIMessageWheel;
        message.wheel = notches;
        message.x = (rect.left + rect.right) / 2;
        message.y = (rect.top + rect.bottom) / 2;
        UIManager::Instance().ProcessMessage(message);
    }
    // A layer that is not found fails the test as well as returning false; otherwise a misspelt
    // name would satisfy every EXPECT_FALSE. The sub-layer is searched for inside the top layer.
    bool Shown(int32_t continent, const char* top, const char* sub = nullptr)
    {
        OHI_UIOverlayLayer* layer = map->GetContinentMap(continent)->FindSubLayer(InternedName(top));
        if (layer != nullptr && sub != nullptr)
            layer = layer->FindSubLayer(InternedName(sub));
        EXPECT_NE(layer, nullptr) << top;
        return layer != nullptr && layer->IsShown();
    }

    testkit::CapturingUILog log;
    // The manager is built on these definitions and the builder on the manager. Members are
    // destroyed in reverse order, so each goes before what it was built on.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::optional<testkit::ObjectBuilder> build;
    LayerMap* map = nullptr;
};

TEST_F(MapLayersHarnessTest, ZoomingShowsTowersEquipmentAndWeatherAtTheirLevels)
{
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    ASSERT_EQ(map->GetContinent(), 3);
    EXPECT_TRUE(Shown(3, "top_weather"));
    EXPECT_FALSE(Shown(3, "top_tower"));
    struct Step {
        int32_t level;
        bool towers, ownEquipment, weather;
    };
    // The rows depend on their order, since one notch per row takes the level from 0 to 7. At 6
    // equipment joins the towers because the map shows continent 3, the player's zone.
    for (const Step& s :
         {Step{1, false, false, false}, Step{2, false, false, false}, Step{3, false, false, false},
          Step{4, false, false, false}, Step{5, true, false, false}, Step{6, true, true, false},
          Step{7, true, true, false}}) {
        Wheel(-1);
        SCOPED_TRACE("level " + std::to_string(s.level));
        // Stops at a lost or doubled step, since later rows would be compared at the wrong level.
        ASSERT_EQ(map->GetZoomLevel(), s.level);
        EXPECT_EQ(Shown(3, "top_tower"), s.towers);
        EXPECT_EQ(Shown(3, "top_tower_text"), s.towers);
        EXPECT_EQ(Shown(3, "top_equipment"), s.ownEquipment);
        EXPECT_EQ(Shown(3, "top_weather"), s.weather);
    }
    // Another continent shown: no equipment, even at the closest level.
    map->SelectContinent(1);
    // Selecting a continent keeps the zoom, so the equipment is hidden by the continent and not by
    // a lower level.
    EXPECT_EQ(map->GetZoomLevel(), 7);
    EXPECT_FALSE(Shown(1, "top_equipment"));
    EXPECT_TRUE(Shown(1, "top_tower"));
}

TEST_F(MapLayersHarnessTest, AnNcPlayerSelectingAWarpgateSeesOnlyTheNcIcons)
{
    map->SetModes(HUDOverheadMap::kModeWarpgate);
    map->RefreshLayers();
    // The window shows continent 3, yet the rule must reach the maps of 1 and 11 too.
    for (int32_t continent : {1, 3, 11}) {
        EXPECT_FALSE(Shown(continent, "top_warpgate", "warpgate_structure"));
        EXPECT_TRUE(Shown(continent, "top_warpgate", "warpgate_selection"));
        EXPECT_TRUE(Shown(continent, "top_warpgate", "warpgate_selection_nc"));
        EXPECT_FALSE(Shown(continent, "top_warpgate", "warpgate_selection_tr"));
        EXPECT_FALSE(Shown(continent, "top_warpgate", "warpgate_selection_vs"));
    }
}

} // namespace
} // namespace hudtest
