// Boundary polygon hit tests and point editing.
#include "ui/widgets/UIBoundary.h"

#include <gtest/gtest.h>

namespace {

// An index beyond the last point appends, so 1000 keeps the points in the order listed, as long as
// there are fewer than that.
UIBoundaryPolygon Polygon(std::initializer_list<UIFloatPoint> points)
{
    UIBoundaryPolygon polygon;
    for (const UIFloatPoint& p : points)
        polygon.InsertPoint(1000, p.x, p.y);
    return polygon;
}

} // namespace

// The left and lower edges count as inside, the right and upper ones do not. For the triangle, (6,
// 6) is within the box but past the slanted edge, as 6 + 6 exceeds 10.
TEST(UIBoundaryPolygon, HitTest)
{
    UIBoundaryPolygon square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    UIBoundaryPolygon triangle = Polygon({{0, 0}, {10, 0}, {0, 10}});
    const struct {
        UIBoundaryPolygon* polygon;
        float x, y;
        bool inside;
    } cases[] = {
        {&square, 5, 5, true},    {&square, 10, 5, false}, // inside the box, outside by the crossing test
        {&square, 0, 5, true},    {&square, 5, 10, false},
        {&square, 11, 5, false},  {&square, 5, 0, true}, // the lower end of an edge counts
        {&triangle, 6, 6, false}, {&triangle, 2, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.polygon->HitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// Two points enclose no area, so they set no limit instead of excluding everything.
TEST(UIBoundaryPolygon, FewerThanThreePointsContainEverything)
{
    UIBoundaryPolygon two = Polygon({{0, 0}, {1, 1}});
    EXPECT_TRUE(two.HitTest(500, -500));
    UIBoundaryPolygon none;
    EXPECT_TRUE(none.HitTest(0, 0));
}

TEST(UIBoundaryPolygon, EditingPointsRefreshesTheBounds)
{
    UIBoundaryPolygon polygon = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FALSE(polygon.HitTest(15, 5));
    polygon.SetPoint(1, 20, 0);
    polygon.SetPoint(2, 20, 10);
    EXPECT_TRUE(polygon.HitTest(15, 5)); // the cached box was recomputed

    // Inserting at 0 shifts the others up and adds a spike to the left that holds (-2, 5);
    // removing it restores the box as well.
    polygon.InsertPoint(0, -5, 5); // before the first corner
    float x = 0;
    float y = 0;
    ASSERT_TRUE(polygon.GetPoint(0, x, y));
    EXPECT_EQ(x, -5);
    EXPECT_TRUE(polygon.HitTest(-2, 5));
    polygon.RemovePoint(0);
    EXPECT_FALSE(polygon.HitTest(-2, 5));

    // Out of range: ignored or refused.
    polygon.SetPoint(4, 99, 99);
    polygon.RemovePoint(-1);
    EXPECT_EQ(polygon.GetPointCount(), 4);
    EXPECT_FALSE(polygon.GetPoint(4, x, y));
}

TEST(UIBoundaryList, WidgetSizeZeroHitsNothing)
{
    UIBoundaryList list;
    auto polygon = std::make_unique<UIBoundaryPolygon>(Polygon({{0, 0}, {10, 0}, {0, 10}}));
    // The list takes the polygon over; the raw pointer only serves to name it for Remove and must
    // not be used afterwards.
    const UIBoundary* first = polygon.get();
    list.Add(std::move(polygon));
    list.Add(std::make_unique<UIBoundaryPolygon>(Polygon({{10, 10}, {20, 10}, {20, 20}})));
    EXPECT_TRUE(list.HitTest({2, 2}));
    EXPECT_TRUE(list.HitTest({19, 12})); // the second polygon
    // (9, 9) is past the first triangle's slanted edge and outside the second, which starts at 10.
    EXPECT_FALSE(list.HitTest({9, 9}));
    EXPECT_FALSE(list.HitTestBoundaries({2, 2}, {0, 50}));
    EXPECT_TRUE(list.HitTestBoundaries({2, 2}, {50, 50}));
    list.Remove(first);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.HitTest({2, 2}));
}
