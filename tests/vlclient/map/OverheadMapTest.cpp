// The map widget loaded from markup: steering an overlay map's view (centre, wrap, zoom, level) and the
// conversions between root screen pixels and world positions, with and without a map bound.
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

#include "testkit/MemoryFileSource.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIUnknown.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// On a root page, a page at (20, 10) holding the map widget at (80, 40), 400 x 200: the widget's root
// rectangle is (100, 50) to (500, 250).
class OverheadMapTest : public ::testing::Test {
protected:
    OverheadMapTest()
    {
        loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
        EXPECT_TRUE(
            loader.LoadFromBuffer("<Page name='Root' Size='1024,768'>"
                                  "<Page name='P' Location='20,10' Size='800,600'>"
                                  "<OverheadMap name='M' Location='80,40' Size='400,200'/></Page></Page>",
                                  tops, false));
        root = static_cast<UIPage*>(tops.at(0));
        auto* child = root->GetObjectFromPath("P.M", UITypeWidget);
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
    UIPage* root = nullptr;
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

// Markup read without the map's loader extension keeps the element as a placeholder that answers the tag as
// its type name; it is no map.
TEST_F(OverheadMapTest, APlaceholderUnderTheTagIsNoMap)
{
    UIUnknown placeholder;
    placeholder.SetTypeName(OverheadMap::kTag);
    ASSERT_STREQ(placeholder.GetTypeName(), "OverheadMap");
    EXPECT_EQ(OverheadMap::FromWidget(&placeholder), nullptr);
    EXPECT_EQ(OverheadMap::FromWidget(widget), widget);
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

// Where a widget is pressed, in its own pixels.
class PressRecorder final : public UIEventCallback {
public:
    bool OnMessage(UIWidget*, const UIMessage& message) override
    {
        if (message.type == UIMessageLeftDown)
            presses.push_back({float(message.x), float(message.y)});
        return true;
    }
    std::vector<OverlayPoint> presses;
};

// The player clicks the map through the UI manager: the point the widget is pressed at, taken back to the
// root, gives the world position under the pointer, which maps back onto the click within half a pixel.
TEST_F(OverheadMapTest, APlayersClickFindsTheWorldPositionUnderThePointer)
{
    ASSERT_NE(widget, nullptr);
    // Held by the test too: the manager's release must leave the tree to the fixture.
    root->Attach(nullptr);
    UIManager::Instance().SetRootPage(root);
    widget->SetOverlayMap(&map);
    widget->SetZoom(4.0f);
    widget->SetCenter({1000, 2000});
    PressRecorder recorder;
    widget->AddCallback(&recorder);
    const UIPoint clicks[] = {{300, 150}, {137, 61}, {499, 249}, {600, 150}};
    for (const UIPoint& click : clicks) {
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp}) {
            UIMessage message;
            message.type = type;
            message.x = click.x;
            message.y = click.y;
            UIManager::Instance().ProcessMessage(message);
        }
    }
    widget->RemoveCallback(&recorder);
    UIManager::Instance().SetRootPage(nullptr);
    root->ReleaseHold();

    // The last click is beside the map and never reaches it.
    ASSERT_EQ(recorder.presses.size(), 3u);
    const UIPoint origin = widget->GetWorldLocation();
    for (size_t i = 0; i < recorder.presses.size(); ++i) {
        const OverlayPoint pointer{origin.x + recorder.presses[i].x, origin.y + recorder.presses[i].y};
        EXPECT_EQ(pointer.x, float(clicks[i].x));
        EXPECT_EQ(pointer.y, float(clicks[i].y));
        OverlayPoint world;
        widget->ScreenToMap(pointer, world);
        if (i == 0) {
            EXPECT_NEAR(world.x, 1000.0f, 2.0f);
            EXPECT_NEAR(world.y, 2000.0f, 2.0f);
        }
        OverlayPoint back;
        widget->MapToScreen(world, back);
        EXPECT_NEAR(back.x, pointer.x, 0.5f);
        EXPECT_NEAR(back.y, pointer.y, 0.5f);
    }
}

} // namespace
