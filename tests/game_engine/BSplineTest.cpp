// Tests of animation spline evaluation against hand-computed values: degree 1 and 2 with and without the
// loop, the first keys of the next cycle just past the last knot, the restart of the span search when time
// goes back, and quaternion windows turned into one hemisphere.
#include "game_engine/anim/BSpline.h"
#include "game_engine/anim/CurveType.h"
#include "game_engine/anim/UberAnimSpline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Degree 2, three floats: knots 0 .. 4, points P_k = (k, k^2, 1).
BSpline Quadratic()
{
    BSpline spline(kCurvePosition);
    std::vector<float> points;
    for (int k = 0; k < 5; ++k)
        points.insert(points.end(), {float(k), float(k * k), 1.0f});
    spline.SetKeys(5, {0, 1, 2, 3, 4}, points);
    return spline;
}

// Degree 1, nine floats: knots 0, 1, 2 with every float of the points 0, 1 and 3.
BSpline Linear()
{
    BSpline spline(kCurveScale);
    std::vector<float> points;
    for (const float v : {0.0f, 1.0f, 3.0f})
        points.insert(points.end(), 9, v);
    spline.SetKeys(3, {0, 1, 2}, points);
    return spline;
}

TEST(BSplineTest, DegreeOneInterpolatesBetweenTheKeysOfTheSpan)
{
    const struct {
        float t;
        bool loop;
        float expected;
    } cases[] = {
        {0.5f, false, 0.5f},
        {1.5f, false, 2.0f},
        {2.0f, false, 3.0f},
        // Looping, the last key is the next cycle's first: at its knot the curve is back at 0.
        {1.5f, true, 0.5f},
        {2.5f, true, 0.5f},
    };
    for (const auto& c : cases) {
        BSpline spline = Linear();
        std::array<float, 9> out{};
        spline.Evaluate(c.t, out.data(), c.loop);
        for (const float v : out)
            EXPECT_NEAR(v, c.expected, 1e-6f) << "t " << c.t << " loop " << c.loop;
    }
}

TEST(BSplineTest, DegreeTwoWeighsThreeKeys)
{
    // Uniform knots give 1/8, 3/4, 1/8 at the middle of a span; at the start without the loop the first key
    // repeats (weights 1/4 + 5/8 on it, 1/8 on the next).
    const struct {
        float t;
        bool loop;
        std::array<float, 3> expected;
    } cases[] = {
        {2.5f, false, {2.0f, 4.25f, 1.0f}},
        {2.5f, true, {2.0f, 4.25f, 1.0f}},
        {0.5f, false, {0.125f, 0.125f, 1.0f}},
        {0.5f, true, {0.5f, 1.25f, 1.0f}},
        // Just past the last knot the loop reads keys 3, 0 and 1, the last two a period later.
        {4.5f, true, {0.5f, 1.25f, 1.0f}},
    };
    for (const auto& c : cases) {
        BSpline spline = Quadratic();
        std::array<float, 3> out{};
        spline.Evaluate(c.t, out.data(), c.loop);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[size_t(i)], c.expected[size_t(i)], 1e-5f) << "t " << c.t << " loop " << c.loop;
    }
}

TEST(BSplineTest, TimeGoingBackRestartsTheSpanSearch)
{
    BSpline walked = Quadratic();
    std::array<float, 3> out{};
    for (const float t : {0.5f, 1.5f, 3.5f})
        walked.Evaluate(t, out.data(), false);
    EXPECT_EQ(walked.cursor.span, 4);
    walked.Evaluate(0.5f, out.data(), false);
    EXPECT_EQ(walked.cursor.span, 1);
    EXPECT_NEAR(out[0], 0.125f, 1e-6f);
}

TEST(BSplineTest, IncompleteSplineWritesNothing)
{
    BSpline spline(kCurvePosition);
    EXPECT_FALSE(spline.SetKeys(3, {0, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2})) << "two knots for three keys";
    EXPECT_FALSE(spline.IsComplete());
    std::array<float, 3> out{7, 7, 7};
    spline.Evaluate(0.5f, out.data(), true);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(BSplineTest, QuaternionWindowsAreTurnedIntoOneHemisphere)
{
    // One rotation stored with alternating signs: where the window is copied (near the ends) the keys are
    // made to agree, and the result is that rotation at unit length.
    const float q[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    std::vector<float> points;
    for (int k = 0; k < 6; ++k)
        for (const float c : q)
            points.push_back(k % 2 ? -c : c);
    const std::vector<float> knots = {0, 1, 2, 3, 4, 5};
    for (const float t : {0.5f, 4.5f, 5.5f}) {
        BSpline spline(kCurveRotation);
        spline.SetKeys(6, knots, points);
        UberAnimSpline uber(6, knots.data(), points.data());
        std::array<float, 4> out{};
        std::array<float, 4> uberOut{};
        spline.Evaluate(t, out.data(), true);
        uber.Evaluate(1, t, uberOut.data(), true);
        const float sign = out[3] < 0.0f ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[size_t(i)], sign * q[i], 1e-5f) << "t " << t;
            EXPECT_EQ(uberOut[size_t(i)], out[size_t(i)]) << "t " << t;
        }
    }
}

} // namespace
