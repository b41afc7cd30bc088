// The markers the overhead map window owns: respawn markers of each kind, the sanctuary marker of the
// player's empire, the player's own marker alive and dead, and the drop-pod marker.
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/MapWindowFixture.h"
#include "vlclient/map/OHI_UIOverlayImage.h"

#include <vector>

namespace {

using maptest::MapWindowTest;
namespace names = MapLayerNames;

int32_t CountTree(const OHI_UIOverlayObject* item)
{
    int32_t count = 1;
    for (const OHI_UIOverlayObject* child = item->GetFirstChild(); child; child = child->GetNextSibling())
        count += CountTree(child);
    return count;
}

TEST_F(MapWindowTest, RespawnMarkersHaveBracketsAndMobileSpawnsTheirOwnPicture)
{
    OHI_UIOverlayLayer* respawn = window.GetOverlayLayer(1, names::kRespawn);
    struct Case {
        int32_t kind;
        int32_t items;
        float extent, bounds;
    };
    for (const Case& c :
         {Case{0, 2, 256, 4}, Case{1, 3, 40, 6}, Case{2, 3, 40, 6}, Case{3, 2, 80, 6}, Case{5, 2, 80, 6}}) {
        respawn->DeleteChildren();
        window.AddRespawnMarker(1, {300.0f, 400.0f, 0.0f}, c.kind);
        ASSERT_EQ(respawn->GetChildCount(), 1) << c.kind;
        auto* marker = static_cast<OHI_UIOverlayImage*>(respawn->GetFirstChild());
        EXPECT_EQ(CountTree(marker), c.items) << c.kind;
        for (OHI_UIOverlayObject* item = marker; item;
             item = item == marker ? marker->GetFirstChild() : item->GetNextSibling()) {
            auto* image = static_cast<OHI_UIOverlayImage*>(item);
            EXPECT_EQ(image->id, c.kind);
            EXPECT_EQ(image->name, names::RespawnMarker());
            EXPECT_EQ(image->extentX1, c.extent) << c.kind;
            EXPECT_EQ(image->boundsY0, -c.bounds) << c.kind;
            EXPECT_TRUE(image->roundHitArea && image->hasShadow && image->IsEnabled());
            EXPECT_EQ(image->position.x, 300.0f);
        }
        EXPECT_EQ(marker->styleImage, window.GetTemplates().respawn);
        // The brackets are invisible until the marker is selected.
        auto* brackets = static_cast<OHI_UIOverlayImage*>(marker->GetLastChild());
        EXPECT_EQ(brackets->styleImage, window.GetTemplates().selectionBrackets);
        EXPECT_EQ(brackets->GetColor() >> 24, 0u);
    }
    // A continent without a map of its own puts it on the default map, which an offline lesson's map shows.
    window.AddRespawnMarker(5, {0, 0, 0}, 3);
    OHI_UIOverlayLayer* fallback = window.GetOverlayLayer(5, names::kRespawn);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, respawn);
    EXPECT_EQ(fallback->GetChildCount(), 1);
}

TEST_F(MapWindowTest, TheSanctuaryMarkerIsThePlayersEmpiresAndNoneWithoutAnEmpire)
{
    OHI_UIOverlayLayer* nc = window.GetOverlayLayer(11, names::kRespawn);
    window.mStoredEmpire = -1;
    window.RefreshRespawnPoints();
    EXPECT_EQ(nc->GetChildCount(), 0);
    window.mStoredEmpire = 1;
    window.RefreshRespawnPoints();
    ASSERT_EQ(nc->GetChildCount(), 1);
    auto* marker = static_cast<OHI_UIOverlayImage*>(nc->GetFirstChild());
    EXPECT_EQ(marker->id, 0);
    EXPECT_EQ(marker->position.x, 3500.0f);
    EXPECT_EQ(marker->position.y, 5000.0f);
    // Rebuilt, not added to, on every refresh.
    window.RefreshRespawnPoints();
    EXPECT_EQ(nc->GetChildCount(), 1);
    // An empire beyond 0..2 has no sanctuary.
    window.mStoredEmpire = 3;
    window.RefreshRespawnPoints();
    EXPECT_EQ(nc->GetChildCount(), 0);
}

TEST_F(MapWindowTest, WithoutALivingPlayerTheMarkerIsTheDeadBlipUnrotatedAtScaleOne)
{
    window.playerZone = 1;
    window.mStoredPosition = {700.0f, 800.0f, 0.0f};
    window.UpdatePlayerMarker();
    OHI_UIOverlayImage* marker = window.mPlayerMarker;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetParent(), window.GetOverlayLayer(1, names::kSquad));
    EXPECT_EQ(marker->styleImage, window.GetTemplates().deadAvatarBlip);
    EXPECT_EQ(marker->spinAngle, 0.0f);
    EXPECT_FLOAT_EQ(marker->GetScale(), 1.0f);
    EXPECT_EQ(marker->boundsX1, 10.0f); // the dead picture's bounds (20 x 10)
    EXPECT_EQ(marker->position.x, 700.0f);
    EXPECT_TRUE(marker->IsShown());
    // Moved, not remade, when the player's zone changes; on top of the new layer.
    window.playerZone = 11;
    window.UpdatePlayerMarker();
    EXPECT_EQ(window.mPlayerMarker, marker);
    EXPECT_EQ(window.GetOverlayLayer(11, names::kSquad)->GetFirstChild(), marker);
    // A zone whose map has no squad layer of its own takes the default map's.
    window.playerZone = 5;
    window.UpdatePlayerMarker();
    EXPECT_EQ(marker->GetParent(), window.GetOverlayLayer(5, names::kSquad));
}

TEST_F(MapWindowTest, TheDropPodMarkerIsMadeOnceAndFollowsTheDropPoint)
{
    window.mDropContinent = 1;
    window.UpdateDropPodMarker();
    EXPECT_EQ(window.GetOverlayLayer(1, names::kDropPod)->GetChildCount(), 0); // no point chosen
    window.mDropPointChosen = true;
    window.mDropPoint = {123.0f, 456.0f};
    window.UpdateDropPodMarker();
    OHI_UIOverlayLayer* layer = window.GetOverlayLayer(1, names::kDropPod);
    ASSERT_EQ(layer->GetChildCount(), 1);
    auto* marker = static_cast<OHI_UIOverlayImage*>(layer->GetFirstChild());
    EXPECT_EQ(marker->position.y, 456.0f);
    EXPECT_EQ(marker->extentX1, 64.0f);
    EXPECT_EQ(marker->boundsX1, 16.0f);
    window.mDropPointChosen = false;
    window.UpdateDropPodMarker();
    EXPECT_FALSE(marker->IsShown());
    EXPECT_EQ(layer->GetChildCount(), 1);
}

} // namespace
