// Tests of the B-spline basis weights and span evaluators against a Cox-de Boor reference, and of the key
// windows around a span, evaluated end to end as the animation curves use them.
#include "game_engine/anim/CurveSampling.h"
#include "game_engine/anim/SplineKnots.h"
#include "game_engine/anim/SplineSpan.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

// The degree-p basis function m of the knot vector u at t (Cox-de Boor, in double precision).
double Basis(const std::vector<double>& u, int m, int p, double t)
{
    if (p == 0)
        return u[m] <= t && t < u[m + 1] ? 1.0 : 0.0;
    double value = 0.0;
    if (u[m + p] != u[m])
        value += (t - u[m]) / (u[m + p] - u[m]) * Basis(u, m, p - 1, t);
    if (u[m + p + 1] != u[m + 1])
        value += (u[m + p + 1] - t) / (u[m + p + 1] - u[m + 1]) * Basis(u, m + 1, p - 1, t);
    return value;
}

// The curve value at t of points q (dimension floats each) over knots u: sum of q[m] N(m, p).
std::vector<double> Reference(const std::vector<double>& u, const std::vector<float>& q, int dimension, int p,
                              double t)
{
    std::vector<double> out(dimension, 0.0);
    const int points = static_cast<int>(q.size()) / dimension;
    for (int m = 0; m < points && m + p + 1 < static_cast<int>(u.size()); ++m) {
        const double n = Basis(u, m, p, t);
        for (int d = 0; d < dimension; ++d)
            out[d] += n * q[m * dimension + d];
    }
    return out;
}

TEST(SplineSpanTest, UniformCubicWeightsMidSpanAndAtItsStart)
{
    // Knots -3 .. 2: the span runs from -1 to 0.
    std::array<float, 4> w{};
    CubicBSplineWeights(-3, -2, -1, 0, 1, 2, -0.5f, w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(w[i], (std::array<float, 4>{1, 23, 23, 1})[i] / 48.0f, 1e-6f) << i;
    CubicBSplineWeights(-3, -2, -1, 0, 1, 2, -1.0f, w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(w[i], (std::array<float, 4>{1.0f / 6, 2.0f / 3, 1.0f / 6, 0})[i], 1e-6f) << i;
}

TEST(SplineSpanTest, WeightsSumToOneOnUnevenKnots)
{
    const float k[] = {0.0f, 0.3f, 1.1f, 1.25f, 2.9f, 3.0f};
    for (float f : {0.0f, 0.1f, 0.5f, 0.99f, 1.0f}) {
        const float t = k[2] + f * (k[3] - k[2]);
        float a, b, c, d;
        QuadraticBSplineWeights(k[1], k[2], k[3], k[4], t, a, b, c);
        EXPECT_NEAR(a + b + c, 1.0f, 1e-5f) << f;
        CubicBSplineWeights(k[0], k[1], k[2], k[3], k[4], k[5], t, a, b, c, d);
        EXPECT_NEAR(a + b + c + d, 1.0f, 1e-5f) << f;
    }
}

// Every evaluator of dimension 3 and 9 against the reference on random uneven knots, inside the span.
TEST(SplineSpanTest, EvaluatorsMatchCoxDeBoor)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> gap(0.2f, 1.5f), value(-5.0f, 5.0f);
    std::vector<double> u{0.0};
    for (int i = 1; i < 12; ++i)
        u.push_back(u.back() + gap(random));
    std::vector<float> knots(u.begin(), u.end());
    for (int dimension : {3, 9}) {
        std::vector<float> q(12 * dimension);
        for (float& x : q)
            x = value(random);
        for (int degree = 1; degree <= 3; ++degree) {
            const int j = 6; // the span runs from knot j - 1 to knot j
            for (double f : {0.05, 0.5, 0.95}) {
                const double t = u[j - 1] + f * (u[j] - u[j - 1]);
                std::vector<float> out(dimension, -99.0f);
                EvaluateSpan(degree, dimension, knots.data() + j, q.data() + (j - 1) * dimension,
                             static_cast<float>(t), out.data());
                const std::vector<double> expected = Reference(u, q, dimension, degree, t);
                for (int d = 0; d < dimension; ++d)
                    EXPECT_NEAR(out[d], expected[d], 2e-4) << "degree " << degree << " dim " << dimension;
            }
        }
    }
}

TEST(SplineSpanTest, LinearSpanEndsAndQuaternionResults)
{
    const float knots[] = {1.0f, 3.0f};
    const float points[] = {1, 2, 3, 10, 20, 30};
    float out[3];
    EvaluateSpan(1, 3, knots + 1, points + 3, 1.0f, out);
    EXPECT_EQ((std::array<float, 3>{out[0], out[1], out[2]}), (std::array<float, 3>{1, 2, 3}));
    EvaluateSpan(1, 3, knots + 1, points + 3, 3.0f, out);
    EXPECT_EQ((std::array<float, 3>{out[0], out[1], out[2]}), (std::array<float, 3>{10, 20, 30}));

    // Halfway between (0, 0, 0, 1) and (0, 0, 1, 0): (0, 0, 0.5, 0.5) times 1.25 by the Newton step.
    const float quaternions[] = {0, 0, 0, 1, 0, 0, 1, 0};
    float q[4];
    EvaluateSpan(1, 4, knots + 1, quaternions + 4, 2.0f, q);
    EXPECT_EQ((std::array<float, 4>{q[0], q[1], q[2], q[3]}), (std::array<float, 4>{0, 0, 0.625f, 0.625f}));

    // Equal unit quaternions come back unchanged at every degree; degree 0 copies P[0] as it is.
    const float unit[] = {0.6f, 0, 0, 0.8f, 0.6f, 0, 0, 0.8f, 0.6f, 0, 0, 0.8f, 0.6f, 0, 0, 0.8f};
    const float uniform[] = {-3, -2, -1, 0, 1, 2};
    for (int degree = 1; degree <= 3; ++degree) {
        EvaluateSpan(degree, 4, uniform + 3, unit + 12, -0.3f, q);
        EXPECT_NEAR(q[0], 0.6f, 1e-6f) << degree;
        EXPECT_NEAR(q[3], 0.8f, 1e-6f) << degree;
    }
    const float loose[] = {0, 0, 0, 2};
    EvaluateSpan(0, 4, uniform + 3, loose, 0.0f, q);
    EXPECT_EQ(q[3], 2.0f);
}

TEST(SplineSpanTest, NoEvaluatorWritesNothing)
{
    const float knots[] = {0, 1};
    const float points[12] = {};
    for (auto [degree, dimension] : {std::pair{4, 3}, {-1, 3}, {1, 5}, {2, 10}, {1, -1}}) {
        float out[4] = {7, 7, 7, 7};
        EvaluateSpan(degree, dimension, knots + 1, points + 6, 0.5f, out);
        EXPECT_EQ(out[0], 7.0f) << degree << " " << dimension;
    }
    EXPECT_EQ(SplineSpanEvaluators[2][5], nullptr);
    EXPECT_NE(SplineSpanEvaluators[2][9], nullptr);
}

TEST(CurveSamplingTest, FindKeyAtOrAfter)
{
    const float knots[] = {0.0f, 0.5f, 1.0f, 1.5f};
    struct Case {
        float time;
        int32_t start;
        int32_t expected;
    };
    for (const Case& c :
         {Case{2.0f, 0, 4}, {1.0f, 0, 2}, {0.7f, 0, 2}, {-1.0f, 0, 0}, {0.2f, 3, 3}, {0.2f, -5, 1}})
        EXPECT_EQ(FindKeyAtOrAfter(4, knots, c.time, c.start), c.expected) << c.time << " from " << c.start;
}

// A degree-3 curve of ten keys: knots 0..9, each point (10 k).
struct TenKeys {
    float knots[10];
    float points[10];
    SplineKeys curve;
    TenKeys() : curve{3, 10, knots, 10, points}
    {
        for (int k = 0; k < 10; ++k) {
            knots[k] = static_cast<float>(k);
            points[k] = 10.0f * k;
        }
    }
};

TEST(CurveSamplingTest, WindowsPointIntoTheCurveOrCopyAtItsEnds)
{
    TenKeys ten;
    float knotBuffer[kMaxSpanWindowKeys];
    float pointBuffer[kMaxSpanWindowKeys];
    const float* k = nullptr;
    const float* p = nullptr;
    EXPECT_FALSE(GatherSpanKeys(1, nullptr, ten.curve, nullptr, 5, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ(k, ten.knots + 2);
    EXPECT_EQ(p, ten.points + 2);

    EXPECT_TRUE(GatherSpanKeys(1, nullptr, ten.curve, nullptr, 1, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ(k, knotBuffer);
    EXPECT_EQ((std::vector<float>(k, k + 6)), (std::vector<float>{0, 0, 0, 1, 2, 3}))
        << "first key twice more";
    EXPECT_EQ((std::vector<float>(p, p + 6)), (std::vector<float>{0, 0, 0, 10, 20, 30}));

    GatherSpanKeys(1, nullptr, ten.curve, nullptr, 9, knotBuffer, pointBuffer, k, p);
    EXPECT_EQ((std::vector<float>(k, k + 6)), (std::vector<float>{6, 7, 8, 9, 9, 9})) << "last key repeated";

    // Degree 0 reads the key that ends the span: past the last knot that is a copy of the last key.
    SplineKeys steps = ten.curve;
    steps.degree = 0;
    EXPECT_FALSE(GatherSpanKeys(1, nullptr, steps, nullptr, 9, knotBuffer, pointBuffer, k, p));
    EXPECT_TRUE(GatherSpanKeys(1, nullptr, steps, nullptr, 10, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ(k[0], 9.0f);
    EXPECT_EQ(p[0], 90.0f);
}

TEST(CurveSamplingTest, NeighboursLendTheirKeysShiftedInTime)
{
    TenKeys ten;
    const float beforeKnots[] = {0, 2, 4};
    const float beforePoints[] = {-1, -2, -3};
    const float afterKnots[] = {0, 5};
    const float afterPoints[] = {100, 200};
    const SplineKeys before{3, 3, beforeKnots, 3, beforePoints};
    const SplineKeys after{3, 2, afterKnots, 2, afterPoints};
    float knotBuffer[kMaxSpanWindowKeys];
    float pointBuffer[kMaxSpanWindowKeys];
    const float* k = nullptr;
    const float* p = nullptr;

    // Keys before 0: the previous curve ends at this one's time 0.
    EXPECT_TRUE(GatherSpanKeys(1, &before, ten.curve, &after, 1, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ((std::vector<float>(k, k + 6)), (std::vector<float>{-4, -2, 0, 1, 2, 3}));
    EXPECT_EQ((std::vector<float>(p, p + 6)), (std::vector<float>{-1, -2, 0, 10, 20, 30}));
    // With a next curve the last key is its first: keys from 9 on come from it, starting at knot 9; past its
    // end its last key repeats.
    EXPECT_TRUE(GatherSpanKeys(1, &before, ten.curve, &after, 9, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ((std::vector<float>(k, k + 6)), (std::vector<float>{6, 7, 8, 9, 14, 14}));
    EXPECT_EQ((std::vector<float>(p, p + 6)), (std::vector<float>{60, 70, 80, 100, 200, 200}));
    // Inside, the last key no longer counts: index 7 needs keys up to 9 and so copies.
    EXPECT_TRUE(GatherSpanKeys(1, nullptr, ten.curve, &after, 7, knotBuffer, pointBuffer, k, p));
    EXPECT_FALSE(GatherSpanKeys(1, nullptr, ten.curve, nullptr, 7, knotBuffer, pointBuffer, k, p));
    // A previous curve shorter than the window repeats its first key.
    EXPECT_TRUE(GatherSpanKeys(1, &after, ten.curve, nullptr, 0, knotBuffer, pointBuffer, k, p));
    EXPECT_EQ((std::vector<float>(k, k + 4)), (std::vector<float>{-5, -5, -5, 0}));
}

// A looping curve evaluated across its seam, as the animation curves do: the span search, a window that
// takes the next cycle's first keys, the evaluator on the window from its entry d. The reference is the same
// curve unrolled over three cycles.
TEST(CurveSamplingTest, GatheredWindowEvaluatesTheLoopAcrossItsSeam)
{
    // Six keys over 2.5 s; the last key closes the cycle on the first (a period of 2.5 s).
    const std::vector<float> knots = {0.0f, 0.4f, 1.1f, 1.5f, 2.0f, 2.5f};
    const std::vector<float> points = {0, 0, 3, 1, 4, -2, 5, 2, 1, 1, 0, 0}; // two floats per key, ignored z
    std::vector<float> values;                                               // dimension 3
    for (size_t i = 0; i < knots.size(); ++i)
        values.insert(values.end(), {points[2 * i], points[2 * i + 1], static_cast<float>(i % 5)});
    const SplineKeys curve{2, 6, knots.data(), 18, values.data()};
    const float period = 2.5f;

    std::vector<double> u;
    std::vector<float> q;
    for (int cycle = -1; cycle <= 1; ++cycle)
        for (int i = 0; i < 5; ++i) {
            u.push_back(knots[i] + cycle * period);
            q.insert(q.end(), values.begin() + 3 * i, values.begin() + 3 * i + 3);
        }
    u.push_back(2 * period);

    for (float t : {0.2f, 0.9f, 1.3f, 2.1f, 2.45f}) {
        const int32_t span = FindKeyAtOrAfter(6, knots.data(), t, 0);
        float knotBuffer[kMaxSpanWindowKeys];
        float pointBuffer[kMaxSpanWindowKeys * 3];
        const float* k = nullptr;
        const float* p = nullptr;
        GatherSpanKeys(3, &curve, curve, &curve, span, knotBuffer, pointBuffer, k, p);
        float out[3];
        EvaluateSpan(2, 3, k + 2, p + 2 * 3, t, out);
        // In the unrolled curve the cycle starts at key 5; the point of key m is q[m - 1] (see Reference).
        std::vector<float> shifted(q.begin() + 3, q.end());
        const std::vector<double> expected = Reference(u, shifted, 3, 2, t);
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(out[d], expected[d], 1e-4) << "t " << t << " component " << d;
    }
}

TEST(CurveSamplingTest, LoopingSpanExtendsBothWaysAroundTheCycle)
{
    const float knots[] = {0, 1, 2, 3};
    const float points[] = {10, 11, 12, 13};
    float k[4], p[4];
    // The period is the last knot plus one step; the knot before key 0 lies one step before it.
    GatherLoopingSpan(4, knots, points, 0, -1.0f, 1.0f, 2, 1, k, p);
    EXPECT_EQ((std::vector<float>(k, k + 4)), (std::vector<float>{-2, -1, 0, 1}));
    EXPECT_EQ((std::vector<float>(p, p + 4)), (std::vector<float>{12, 13, 10, 11}));
    GatherLoopingSpan(4, knots, points, 3, -1.0f, 1.0f, 2, 1, k, p);
    EXPECT_EQ((std::vector<float>(k, k + 4)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<float>(p, p + 4)), (std::vector<float>{11, 12, 13, 10}));

    float untouched[2] = {5, 5};
    GatherLoopingSpan(4, knots, points, 1, 0.0f, 1.0f, 4, 1, untouched, untouched);
    EXPECT_EQ(untouched[0], 5.0f) << "degree 4 does nothing";

    // The forward builder reports where it stopped, past the wrap.
    float outKnots[3], outPoints[3];
    EXPECT_EQ(ExtendKnotsForward(4, knots, points, knots, points, 3, 0.0f, 0.5f, 1, 3, outKnots, outPoints),
              2);
    EXPECT_EQ((std::vector<float>(outKnots, outKnots + 3)), (std::vector<float>{3, 3.5f, 4.5f}));
}

TEST(CurveSamplingTest, QuaternionRunsStayInOneHemisphere)
{
    float run[] = {0, 0, 0, 1, 0, 0, 0, -1, 0, 0.6f, 0, -0.8f, 0, -0.6f, 0, -0.8f};
    MakeQuaternionsContinuous(4, run);
    EXPECT_EQ((std::vector<float>(run, run + 16)),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, -0.6f, 0, 0.8f, 0, 0.6f, 0, 0.8f}));
}

} // namespace
