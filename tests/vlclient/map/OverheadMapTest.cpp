// The map widget loaded from markup: steering an overlay map's view (centre, wrap, zoom, level) and the
// conversions between root screen pixels and world positions, with and without a map bound.
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

#include "testkit/MemoryFileSource.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"

#include <gtest/gtest.h>

namespace {

// A page at (20, 10) holding the map widget at (80, 40), 400 x 200: the widget's root rectangle is
// (100, 50) to (500, 250).
class OverheadMapTest : public ::testing::Test {
protected:
    OverheadMapTest()
    {
        loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
        EXPECT_TRUE(loader.LoadFromBuffer("<Page name='P' Location='20,10' Size='800,600'>"
                                          "<OverheadMap name='M' Location='80,40' Size='400,200'/></Page>",
                                          tops, false));
        auto* page = static_cast<UIPage*>(tops.at(0));
        auto* child = page->GetChild("M");
        widget = child && child->IsA(UITypeWidget) ? OverheadMap::FromWidget(static_cast<UIWidget*>(child))
                                                   : nullptr;
        map.ApplyDefinition(nullptr);
        map.positionsWrap = true;
        map.currentLevel = 1;
    }
    ~OverheadMapTest() override
    {
        if (widget)
            widget->SetOverlayMap(nullptr);
        UILoader::ReleaseUnreferenced(tops);
    }

    testkit::FreshUIManager manager;
    testkit::CapturingUILog log;
    UILoader loader;
    UIObjectList tops;
    OverheadMap* widget = nullptr;
    OHI_UIOverlayMap map;
};

TEST_F(OverheadMapTest, TheTagMakesAPlainWidgetNamedOverheadMap)
{
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->GetTypeName(), "OverheadMap");
    EXPECT_TRUE(widget->IsA(UITypeWidget));
    EXPECT_TRUE(widget->IsA(0));
    EXPECT_FALSE(widget->IsA(UITypePage));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(OverheadMapTest, WithoutAMapNothingIsDrawnAndSteeringIsIgnored)
{
    ASSERT_NE(widget, nullptr);
    testkit::RecordingCanvas canvas;
    widget->Render(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
    widget->SetCenter({100, 100});
    widget->SetZoom(2);
    widget->Pan({5, 5});
    widget->SetLevel(0);
    OverlayPoint out{-1, -1};
    widget->ScreenToMap({300, 150}, out);
    widget->MapToScreen({300, 150}, out);
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(map.screenRect.x1, 0.0f);
}

TEST_F(OverheadMapTest, SteeringWrapsTheCentreClampsItAndNeverZoomsOutPastTheFit)
{
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->SetOverlayMap(&map), 0);
    EXPECT_EQ(map.screenRect.x0, 100.0f);
    EXPECT_EQ(map.screenRect.y1, 250.0f);
    EXPECT_FLOAT_EQ(map.fitZoom, 8192.0f / 200.0f);

    widget->SetCenter({8292, 100});
    EXPECT_EQ(map.centerX, 100.0f);
    EXPECT_EQ(map.centerY, 100.0f);
    widget->SetCenter({-50, 100});
    EXPECT_EQ(map.centerX, 0.0f);
    widget->Pan({8300, 0});
    EXPECT_EQ(map.centerX, 8192.0f);

    widget->SetZoom(100.0f);
    EXPECT_EQ(map.zoom, map.fitZoom);
    widget->SetZoom(4.0f);
    EXPECT_EQ(map.zoom, 4.0f);
    widget->SetLevel(0);
    EXPECT_EQ(map.zoom, map.fitZoom);
    EXPECT_EQ(map.context.worldCenterX, 4096.0f);

    widget->SetSize({0, 200});
    widget->SyncView();
    EXPECT_EQ(map.fitZoom, 1.0f);
}

TEST_F(OverheadMapTest, MapAndScreenPointsConvertBothWays)
{
    ASSERT_NE(widget, nullptr);
    widget->SetOverlayMap(&map);
    widget->SetZoom(4.0f);
    widget->SetCenter({1000, 2000});
    OverlayPoint screen;
    widget->MapToScreen({1000, 2000}, screen);
    EXPECT_FLOAT_EQ(screen.x, 300.0f);
    EXPECT_FLOAT_EQ(screen.y, 150.0f);
    // The visible world runs 400 units north and south of the centre: its north edge is the widget's top.
    widget->MapToScreen({1000, 2400}, screen);
    EXPECT_FLOAT_EQ(screen.y, 50.0f);

    for (const OverlayPoint click :
         {OverlayPoint{137, 61}, OverlayPoint{499, 249}, OverlayPoint{300.5f, 150.5f}}) {
        OverlayPoint world;
        widget->ScreenToMap(click, world);
        widget->MapToScreen(world, screen);
        EXPECT_NEAR(screen.x, click.x, 0.5f);
        EXPECT_NEAR(screen.y, click.y, 0.5f);
    }
    OverlayPoint world;
    widget->ScreenToMap({300, 150}, world);
    EXPECT_NEAR(world.x, 1000.0f, 2.0f);
    EXPECT_NEAR(world.y, 2000.0f, 2.0f);
}

} // namespace
