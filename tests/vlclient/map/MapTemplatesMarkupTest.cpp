// The overhead map window of the HUD on the shipped markup: every template, vehicle blip and building
// picture binds, and every continent widget of the global page gets its map.
#include "testkit/ui/CapturingUILog.h"
#include "vlclient/hud/HUDHarness.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/MapTemplates.h"

namespace {

// Builds the HUD from the shipped markup with a real HUDOverheadMap and checks what the window
// resolved from its page. The constructor stores a factory, googletest then runs SetUp, and only
// after that does the test reach the window through the HUD. Names that did not resolve show up as
// null pointers, wrong picture counts or lines in the captured log.
class ShippedMapTest : public hudtest::HUDHarness {
protected:
    // The program's window, attached by the HUD to its page.
    ShippedMapTest()
    {
        // Set in the constructor because the harness has to find the factory when it sets up the
        // HUD; in the test body it would come too late.
        moreClasses = [](HUDClasses& classes) {
            classes.overheadMap = [](HUD&) { return std::make_unique<HUDOverheadMap>(); };
        };
    }
    testkit::CapturingUILog log;
};

TEST_F(ShippedMapTest, TheShippedTemplatesAndBuildingPicturesAllBind)
{
    HUDOverheadMap* map = hud->GetOverheadMap();
    ASSERT_NE(map, nullptr);
    const MapTemplates& t = map->GetTemplates();
    // The templates are separate fields, so a new one is checked only once it is added to this
    // list.
    UIImageStyle* const images[] = {t.avatarBlip,
                                    t.deadAvatarBlip,
                                    t.soldierBlip,
                                    t.soldierBlip2,
                                    t.soi,
                                    t.soiTR,
                                    t.soiNC,
                                    t.soiVS,
                                    t.hack,
                                    t.generator,
                                    t.spawnTube,
                                    t.boomer,
                                    t.heMine,
                                    t.motionSensor,
                                    t.motionSensorRange,
                                    t.spitfire,
                                    t.spitfireRange,
                                    t.dropPod,
                                    t.circle,
                                    t.square,
                                    t.triangle,
                                    t.hotSpot,
                                    t.respawn,
                                    t.respawnAms,
                                    t.weatherDirection,
                                    t.weatherRange,
                                    t.weatherRange2,
                                    t.selectionBrackets,
                                    t.warpLine,
                                    t.warpDots,
                                    t.warpgateSelection,
                                    t.warpgateSelectionEffect};
    // EXPECT lets the loop run on after a null, so one run reports each missing picture.
    for (UIImageStyle* image : images)
        EXPECT_NE(image, nullptr);
    for (UIImageStyle* squad : t.squadBlips)
        EXPECT_NE(squad, nullptr);
    for (const MapTemplates::Text* text : {&t.textSmall, &t.textMedium, &t.textLarge})
        EXPECT_NE(text->style, nullptr);
    // Exact counts: adding or removing a vehicle blip in the markup means changing this number
    // too.
    EXPECT_EQ(t.vehicleBlips.size(), 17u);
    // The pointers are compared, so both names must lead to the same style object, not to two
    // equal pictures.
    EXPECT_EQ(t.GetVehicleBlip(InternedName("quadstealth")), t.GetVehicleBlip(InternedName("quadassault")));
    EXPECT_EQ(t.buildingImages.size(), 22u);
    EXPECT_NE(map->GetWarpgateLayer(1, MapLayerNames::kSelectionNC), nullptr);
    // Checked last, so that messages logged by the lookups above count as well.
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

} // namespace
