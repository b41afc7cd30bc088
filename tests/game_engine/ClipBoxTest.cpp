// Tests of outcodes and of segment and polygon clipping against a box.
#include "game_engine/mesh/ClipBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const ClipBox kBox({0, 0, 0}, {10, 10, 10});

void ExpectPoint(const Vector3d& actual, const Vector3d& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(ClipBoxTest, OutcodesAreStrictAndZIsOptional)
{
    struct Case {
        Vector3d p;
        bool testZ;
        int32_t code;
    } cases[] = {
        {{5, 5, 5}, true, 0},    {{-1, 5, 5}, true, 4}, {{5, 11, 20}, true, 2 + 32},
        {{5, 11, 20}, false, 2}, {{0, 10, 0}, true, 0}, {{11, -1, -1}, true, 8 + 1 + 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kBox.Outcode(c.p, c.testZ), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;

    int32_t orCode = 0, andCode = 0xFFFF;
    kBox.AccumulateOutcode({-1, 5, 5}, orCode, andCode, true);
    kBox.AccumulateOutcode({-1, 11, 5}, orCode, andCode, true);
    EXPECT_EQ(orCode, 4 + 2);
    EXPECT_EQ(andCode, 4);
}

TEST(ClipBoxTest, SegmentsAreKeptRejectedOrCut)
{
    Vector3d p, q;
    EXPECT_EQ(kBox.ClipSegment({-5, 5, 5}, {5, 5, 5}, p, q, true), ClipBox::kClipped);
    ExpectPoint(p, {0, 5, 5});
    ExpectPoint(q, {5, 5, 5});

    EXPECT_EQ(kBox.ClipSegment({-5, 5, 5}, {-1, 8, 5}, p, q, true), ClipBox::kRejected);

    EXPECT_EQ(kBox.ClipSegment({1, 2, 3}, {4, 5, 6}, p, q, true), ClipBox::kInside);
    ExpectPoint(p, {1, 2, 3});
    ExpectPoint(q, {4, 5, 6});

    // Cut at both ends, the far end first in plane order.
    EXPECT_EQ(kBox.ClipSegment({5, -10, 5}, {5, 20, 5}, p, q, true), ClipBox::kClipped);
    ExpectPoint(p, {5, 0, 5});
    ExpectPoint(q, {5, 10, 5});

    // Outside two planes but missing the box: cutting one plane leaves both ends beyond the other.
    EXPECT_EQ(kBox.ClipSegment({-1, 0.5f, 5}, {0.5f, -1, 5}, p, q, true), ClipBox::kRejected);

    // Without z the box is an infinite column.
    EXPECT_EQ(kBox.ClipSegment({5, 5, -50}, {5, 5, 50}, p, q, false), ClipBox::kInside);
}

TEST(ClipBoxTest, PolygonsAreKeptRejectedOrCut)
{
    std::vector<Vector3d> out;
    EXPECT_EQ(kBox.ClipPolygon({{1, 1, 1}, {9, 1, 1}, {5, 9, 1}}, out, true), ClipBox::kInside);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(kBox.ClipPolygon({{11, 1, 1}, {19, 1, 1}, {15, 9, 1}}, out, true), ClipBox::kRejected);
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(kBox.ClipPolygon({{-1, 5, 5}, {5, 2, 5}, {5, 8, 5}}, out, true), ClipBox::kClipped);
    ASSERT_EQ(out.size(), 4u);
    ExpectPoint(out[0], {0, 4.5f, 5});
    ExpectPoint(out[1], {5, 2, 5});
    ExpectPoint(out[2], {5, 8, 5});
    ExpectPoint(out[3], {0, 5.5f, 5});

    // A triangle that passes the corner outside the box: no single plane rejects it, but after the first
    // cut every corner left lies beyond the second.
    out.clear();
    EXPECT_EQ(kBox.ClipPolygon({{-1, 0.5f, 5}, {0.5f, -1, 5}, {-3, -3, 5}}, out, true), ClipBox::kRejected);
    EXPECT_TRUE(out.empty());
}

TEST(ClipBoxTest, ClipVertexLandsOnThePlane)
{
    const ClipVertex a{0, 0, 0, 0};
    const ClipVertex b{0, 10, 20, 30};
    ClipVertex v;
    v.outcode = 77;
    v.IntersectPlane(a, b, 5, 15); // z = 15
    EXPECT_FLOAT_EQ(v.x, 5);
    EXPECT_FLOAT_EQ(v.y, 10);
    EXPECT_FLOAT_EQ(v.z, 15);
    EXPECT_EQ(v.outcode, 77);
}

} // namespace
