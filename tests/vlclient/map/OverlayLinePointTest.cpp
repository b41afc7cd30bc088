// Lines of map points: the band's corners at joins and ends, what each point draws on a recording engine,
// picking, and the editing the battle plans use (removing, thinning, erasing, reusing pooled points).
#include "vlclient/map/OHI_UIOverlayLinePoint.h"

#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class QuadThunk final : public MyThunk {
public:
    void DrawScreenQuad(EngineHandle*, const ScreenVertex& first, const ScreenVertex&, const ScreenVertex&,
                        const ScreenVertex&, bool) override
    {
        quads.push_back(first);
    }
    std::vector<ScreenVertex> quads;
};

using Point = OHI_UIOverlayLinePoint;

// A 200 x 200 map of the world (0, 0) to (200, 200), a unit a pixel: world (x, y) is pixel (x, 200 - y).
class OverlayLinePointTest : public ::testing::Test {
protected:
    OverlayLinePointTest()
    {
        map.worldCenterX = 100.0f;
        map.worldCenterY = 100.0f;
        map.SetScreenRect({0, 0, 200, 200});
        layer = new OHI_UIOverlayObject(&root);
    }

    // Points in order, each on top of the last; the first starts the line. Positions are pixels.
    std::vector<Point*> Line(std::initializer_list<OverlayPoint> pixels, float pixelWidth = 10.0f)
    {
        std::vector<Point*> points;
        for (const OverlayPoint& p : pixels) {
            auto* point = new Point(layer);
            point->position = {p.x, 200.0f - p.y};
            point->material = &material;
            point->pixelWidth = pixelWidth;
            point->lineStart = points.empty();
            points.push_back(point);
        }
        return points;
    }
    // The lines of the layer as world positions, bottom first.
    std::vector<std::vector<OverlayPoint>> Lines() const
    {
        std::vector<std::vector<OverlayPoint>> lines;
        for (Point* start = Point::FindFirstPoint(layer); start; start = start->NextLineStart()) {
            lines.emplace_back();
            for (Point* p = start; p; p = p->NextPointInLine())
                lines.back().push_back(p->position);
        }
        return lines;
    }
    size_t Draw()
    {
        thunk.quads.clear();
        canvas.Clear();
        root.Draw(canvas, map);
        return thunk.quads.size();
    }

    QuadThunk thunk;
    EngineHandle material{&material, EHT_MATERIAL};
    testkit::RecordingCanvas canvas;
    OverlayContext map;
    OHI_UIOverlayObject root;
    OHI_UIOverlayObject* layer = nullptr;
};

void ExpectAt(const OverlayPoint& actual, float x, float y, const char* name)
{
    EXPECT_NEAR(actual.x, x, 1e-3f) << name;
    EXPECT_NEAR(actual.y, y, 1e-3f) << name;
}

TEST_F(OverlayLinePointTest, ARightAngleGetsTheTwoQuadJoinAndTheEndsAreHalfOctagons)
{
    const std::vector<Point*> points = Line({{50, 50}, {100, 50}, {100, 100}});
    // Ends: two quads each; the corner: its band and two join quads; the last: its band and two.
    EXPECT_EQ(Draw(), 8u);
    const Point& corner = *points[1];
    EXPECT_EQ(corner.joinType, 1);
    // Right, then down the screen: the inner side meets at (95, 55), the outer side is mitred.
    ExpectAt(corner.corners[0], 95, 55, "A");
    ExpectAt(corner.corners[1], 100, 45, "B");
    ExpectAt(corner.corners[2], 95, 55, "C");
    ExpectAt(corner.corners[3], 100 + 3.5355339f, 50 - 3.5355339f, "D");
    ExpectAt(corner.corners[4], 95, 55, "E");
    ExpectAt(corner.corners[5], 105, 50, "F");
    const Point& last = *points[2];
    ExpectAt(last.corners[4], 100, 105, "tip");
    ExpectAt(last.corners[5], 100, 105, "tip");
    ExpectAt(last.corners[2], 100 - 3.5355339f, 100 + 3.5355339f, "C");
    ExpectAt(last.corners[3], 100 + 3.5355339f, 100 + 3.5355339f, "D");
    ExpectAt(points[0]->corners[0], 45, 50, "tail");
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::hypot(last.corners[i].x - 100.0f, last.corners[i].y - 100.0f), 5.0f, 1e-3f) << i;
}

TEST_F(OverlayLinePointTest, AGentleBendIsBridgedByOneQuad)
{
    const float c = std::cos(0.5235988f) * 50.0f, s = std::sin(0.5235988f) * 50.0f;
    Line({{50, 50}, {100, 50}, {100 + c, 50 + s}});
    EXPECT_EQ(Draw(), 7u);
}

TEST_F(OverlayLinePointTest, BandsOfHalfAPixelAreOnePixelLinesAndRepeatsDrawOnce)
{
    Line({{50, 50}, {100, 50}, {100, 100}}, 1.0f);
    EXPECT_EQ(Draw(), 0u);
    const std::vector<testkit::RecordedCall> lines = canvas.CallsOf(testkit::RecordedCall::Lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<float>{50, 50, 100, 50}));

    layer->DeleteChildren();
    const std::vector<Point*> points = Line({{50, 50}, {50, 50}, {100, 50}});
    EXPECT_EQ(Draw(), 5u);
    EXPECT_FALSE(points[1]->inLine);
    // A point not drawn in a line is never picked; the one drawn at the same place is.
    float distance = 0.0f;
    EXPECT_FALSE(points[1]->HitTest(map, {50, 50}, distance));
    EXPECT_TRUE(points[0]->HitTest(map, {52, 52}, distance));
    EXPECT_FALSE(points[0]->HitTest(map, {55, 55}, distance));
}

TEST_F(OverlayLinePointTest, ALineOfOnePointDrawsNothing)
{
    Line({{50, 50}});
    EXPECT_EQ(Draw(), 0u);
}

TEST_F(OverlayLinePointTest, RemovingTheFirstPointHandsOnTheLineStart)
{
    const std::vector<Point*> points = Line({{50, 50}, {100, 50}, {100, 100}});
    OHI_UIOverlayObject pool;
    Point::RemovePoint(points[0], &pool);
    EXPECT_EQ(points[0]->GetParent(), &pool);
    EXPECT_TRUE(points[1]->lineStart);
    Point::RemovePoint(points[1], nullptr);
    EXPECT_TRUE(points[2]->lineStart);
    EXPECT_EQ(Point::FindFirstPoint(layer), points[2]);
}

TEST_F(OverlayLinePointTest, ThinningRemovesRepeatsLonePointsThenTheStraightestInteriorPoints)
{
    // Two zigzags of six points, each with one straight interior point second in line.
    const std::vector<Point*> a = Line({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}});
    const std::vector<Point*> b = Line({{0, 100}, {10, 100}, {20, 100}, {20, 110}, {30, 110}, {30, 120}});
    OHI_UIOverlayObject pool;
    EXPECT_FALSE(Point::ThinPoints(layer, 12, &pool));
    EXPECT_FALSE(Point::ThinPoints(layer, 0, &pool));
    EXPECT_TRUE(Point::ThinPoints(layer, 10, &pool));
    EXPECT_EQ(a[1]->GetParent(), &pool);
    EXPECT_EQ(b[1]->GetParent(), &pool);
    EXPECT_EQ(pool.GetChildCount(), 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[1].size(), 5u);
    // Down to four: only ends are left, every line keeps both.
    EXPECT_TRUE(Point::ThinPoints(layer, 4, &pool));
    for (const auto& line : Lines()) {
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line.front().x, 0.0f);
        EXPECT_EQ(line.back().x, 30.0f);
    }

    layer->DeleteChildren();
    Line({{0, 0}, {0, 0}, {10, 0}});
    Line({{50, 50}});
    EXPECT_TRUE(Point::ThinPoints(layer, 100, nullptr));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].size(), 2u);
}

TEST_F(OverlayLinePointTest, ErasingTheMiddleOfALineCutsItInTwoAtTheCircle)
{
    Line({{0, 100}, {100, 100}});
    OHI_UIOverlayObject pool;
    EXPECT_TRUE(Point::EraseAround(layer, {50, 100}, 10, &pool));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 2u);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_EQ(lines[0][0].x, 0.0f);
    EXPECT_NEAR(lines[0][1].x, 40.0f, 1e-3f);
    EXPECT_NEAR(lines[1][0].x, 60.0f, 1e-3f);
    EXPECT_EQ(lines[1][1].x, 100.0f);

    // A circle over the start removes it and starts the line at the edge; one away changes nothing.
    EXPECT_TRUE(Point::EraseAround(layer, {0, 100}, 5, &pool));
    EXPECT_NEAR(Lines()[0][0].x, 5.0f, 1e-3f);
    EXPECT_EQ(pool.GetChildCount(), 1);
    EXPECT_FALSE(Point::EraseAround(layer, {50, 150}, 10, &pool));
}

TEST_F(OverlayLinePointTest, AWarmPoolFeedsAStrokeWithoutNewPoints)
{
    OHI_UIOverlayObject pool;
    std::vector<Point*> pooled;
    for (int i = 0; i < 3; ++i)
        pooled.push_back(new Point(&pool));
    const Point* template_ = Line({{10, 10}})[0];
    std::vector<Point*> stroke;
    for (int i = 0; i < 3; ++i) {
        Point* point = Point::GetOrCreatePoint(&pool);
        point->CopyFrom(*template_);
        point->position = {float(20 + 10 * i), 190.0f};
        point->lineStart = false;
        layer->AddChild(point);
        stroke.push_back(point);
    }
    EXPECT_EQ(pool.GetChildCount(), 0);
    for (Point* point : stroke)
        EXPECT_NE(std::find(pooled.begin(), pooled.end(), point), pooled.end());
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].size(), 4u);
    EXPECT_EQ(stroke[0]->material, &material);

    Point* fresh = Point::GetOrCreatePoint(&pool);
    EXPECT_EQ(fresh->GetParent(), nullptr);
    EXPECT_FALSE(fresh->IsEnabled());
    delete fresh;
}

} // namespace
