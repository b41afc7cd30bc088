// Tests of the engine's vectors, matrices, angle tables, Euler-angle conversions and clip codes.
#include "game_engine/core/Matrix.h"
#include "game_engine/core/ClipVolume.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/EulerAngles.h"

#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the engine's maths from the bottom up: first the sine and cosine tables, then the
// rotation matrices built from them, then the ways back from a matrix or quaternion to angles. One
// turn is 16384 angle units, and points are row vectors, so the rows of a matrix are the images of
// the axes and row 3 holds the translation. The fixture fills the tables once, and tests that
// build from integer angles have to run under it. Many expectations compare two independent routes
// to the same matrix instead of fixed numbers.
constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance is absolute and applies to each of the 16 elements; passing 0 asks for equal
// values.
void ExpectNear(const Matrix& a, const Matrix& b, float tolerance, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " at [" << r << "][" << c << "]";
}

// Suits matrices without translation: the 3x3 part is compared with a tolerance, while the last
// row and column must be exactly 0, 0, 0, 1. The caller has to supply at least three rows.
void ExpectRows(const Matrix& m, const std::vector<Vector3d>& rows, const std::string& what)
{
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(m.m[r][0], rows[r].x, 1e-6f) << what << " row " << r;
        EXPECT_NEAR(m.m[r][1], rows[r].y, 1e-6f) << what << " row " << r;
        EXPECT_NEAR(m.m[r][2], rows[r].z, 1e-6f) << what << " row " << r;
        EXPECT_EQ(m.m[r][3], 0.0f) << what;
    }
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    EXPECT_EQ(m.m[3][2], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

// Reads the angle tables through the builder, so they must have been filled before the call.
Matrix FromAngles(EngineAngle x, EngineAngle y, EngineAngle z)
{
    Matrix m;
    m.SetRotationFromAngles({x, y, z});
    return m;
}

// The tables are static, so filling them once per suite is enough for the tests that use this
// fixture.
class EngineMathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EngineSinTable::Build(); }
};

TEST_F(EngineMathTest, TablesHoldOneTurnAndWrapAtTheLastEntry)
{
    EXPECT_EQ(EngineSinTable::sine[0], 0.0f);
    EXPECT_EQ(EngineSinTable::cosine[0], 1.0f);
    // A quarter turn is 4096 units, a half 8192 and three quarters 12288. The extremes are
    // compared exactly because quarter-turn rotations rely on them.
    EXPECT_EQ(EngineSinTable::sine[4096], 1.0f);
    EXPECT_EQ(EngineSinTable::cosine[8192], -1.0f);
    EXPECT_EQ(EngineSinTable::sine[12288], -1.0f);
    EXPECT_FLOAT_EQ(EngineSinTable::radians[8192], kPi);
    // The last entry sits one unit before a full turn.
    EXPECT_NEAR(EngineSinTable::sine[16383], -kEngineAngleToRadians, 1e-6f);
    // One unit is about 0.00038 radians, so the cosine here falls short of 1 by roughly 7e-8, just
    // inside the tolerance.
    EXPECT_NEAR(EngineSinTable::cosine[16383], 1.0f, 1e-7f);
    // The samples lie away from the exact quarter points, with 4095 right next to one. The
    // reference is computed in double and narrowed last, so that its own rounding stays small.
    for (int i : {1, 777, 4095, 5000, 9999, 16000, 16383}) {
        const double angle = static_cast<double>(i) * kEngineAngleToRadians;
        EXPECT_FLOAT_EQ(EngineSinTable::sine[i], static_cast<float>(std::sin(angle))) << i;
        EXPECT_FLOAT_EQ(EngineSinTable::cosine[i], static_cast<float>(std::cos(angle))) << i;
    }
}

TEST_F(EngineMathTest, RotationsFromAnglesTurnCounterClockwiseAboutFixedAxes)
{
    // Row 0 of the expected matrix is where the x axis ends up, row 1 the y axis and row 2 the z
    // axis.
    struct Case {
        EngineAngles angles;
        std::vector<Vector3d> rows;
    };
    // The last case fixes the order of the turns. The turn about x sends y to z and z to -y; the
    // turn about z then sends x to y and -y to x. The rows therefore read y, z, x, and the
    // opposite order would give a different matrix.
    const Case cases[] = {
        {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 0, 4096}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   // x towards y
        {{4096, 0, 0}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},   // y towards z
        {{0, 4096, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},   // z towards x
        {{0, 0, 8192}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},  // half turn
        {{0, 0, -4096}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},  // negative angles turn back
        {{4096, 0, 4096}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, // x first, then z
    };
    for (const Case& c : cases) {
        Matrix m;
        m.SetRotationFromAngles(c.angles);
        const std::string what =
            std::to_string(c.angles.x) + "," + std::to_string(c.angles.y) + "," + std::to_string(c.angles.z);
        ExpectRows(m, c.rows, what);
    }
}

TEST_F(EngineMathTest, RotationComposesXThenYThenZ)
{
    const EngineAngles cases[] = {{100, -200, 3000}, {4096, 2048, -6000}, {-8000, 1234, 9000}};
    for (const EngineAngles& a : cases) {
        Matrix combined = FromAngles(a.x, 0, 0);
        // The left factor acts first, so y is multiplied on after x and z after both. The output
        // is also the left input, so Multiply has to cope with that overlap.
        Matrix::Multiply(combined, FromAngles(0, a.y, 0), combined);
        Matrix::Multiply(combined, FromAngles(0, 0, a.z), combined);
        ExpectNear(FromAngles(a.x, a.y, a.z), combined, 2e-6f, std::to_string(a.x));
    }
}

TEST_F(EngineMathTest, IntegerAnglesHaveTwoUnitResolutionAndWrapEveryTwoTurns)
{
    // The builder works with half angles, so an odd unit is lost towards zero: 5 acts as 4 and -3
    // as -2. For the same reason the table index repeats after 32768 units, two full turns, and
    // not after one.
    const std::pair<EngineAngles, EngineAngles> same[] = {
        {{1, 1, 1}, {0, 0, 0}},         {{-1, -1, -1}, {0, 0, 0}},
        {{-3, 5, 7}, {-2, 4, 6}},       {{100, 200, 300}, {100 + 32768, 200 - 32768, 300 + 65536}},
        {{-8191, 0, 0}, {-8190, 0, 0}}, {{16383, 0, 16384}, {16382, 0, 16384}},
    };
    for (const auto& [a, b] : same) {
        const Matrix ma = FromAngles(a.x, a.y, a.z);
        const Matrix mb = FromAngles(b.x, b.y, b.z);
        // Comparing bytes is stricter than comparing values: even a zero with the other sign would
        // fail.
        EXPECT_EQ(0, std::memcmp(&ma, &mb, sizeof(Matrix))) << a.x << "," << a.y << "," << a.z;
    }
    // One turn (16384) halves to a half turn of the half angle: the same rotation, each half-angle sign
    // flipped with it, so the matrix is the same.
    ExpectNear(FromAngles(16384 + 600, 0, 0), FromAngles(600, 0, 0), 1e-6f, "one turn");
    Matrix values;
    values.SetRotationFromAngleValues(100, -200, 3000);
    // Passing the angles as three separate values must take the same path, hence no tolerance.
    ExpectNear(values, FromAngles(100, -200, 3000), 0.0f, "angle values");
}

TEST_F(EngineMathTest, FloatAndAxisBuildersAgreeWithTheTables)
{
    // The angles are even, so the integer builder loses nothing by halving them and the radian
    // version can be held to a tight tolerance.
    const EngineAngles cases[] = {{0, 0, 0}, {100, -200, 3000}, {8192, 0, -4096}, {-6000, 4000, 12000}};
    for (const EngineAngles& a : cases) {
        Matrix radians;
        radians.SetRotationFromRadians(a.x * kEngineAngleToRadians, a.y * kEngineAngleToRadians,
                                       a.z * kEngineAngleToRadians);
        ExpectNear(radians, FromAngles(a.x, a.y, a.z), 2e-6f, "radians " + std::to_string(a.x));
    }
    Matrix axis;
    // The angle comes first, then the axis. A quarter turn about +z has to match 4096 units about
    // z, which also fixes the direction of positive angles.
    axis.SetRotationFromAxisAngle(kPi / 2, 0, 0, 1);
    ExpectNear(axis, FromAngles(0, 0, 4096), 1e-6f, "axis z");
    // A negative angle about another axis catches a sign error that the z case alone could miss.
    axis.SetRotationFromAxisAngle(-kPi / 3, 1, 0, 0);
    Matrix expected;
    expected.SetRotationFromRadians(-kPi / 3, 0, 0);
    ExpectNear(axis, expected, 1e-6f, "axis x");
}

TEST_F(EngineMathTest, AnglesComeBackFromTheirMatrix)
{
    // Input and result are kept apart because several angle triples describe the same rotation,
    // and the conversion must settle on one of them.
    struct Case {
        EngineAngles in;
        EngineAngles out;
    };
    // With y at +4096 the matrix depends just on x minus z, so 0 and 500 come back as x = -500 and
    // z = 0. The case at -4096 has z = 0 from the start and returns unchanged. The inputs are
    // even, so exact results can be asked for.
    const Case cases[] = {
        {{100, -200, 3000}, {100, -200, 3000}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-8190, 4094, 8190}, {-8190, 4094, 8190}},
        {{0, 4096, 500}, {-500, 4096, 0}}, // at a quarter turn about y, z folds into x
        {{300, -4096, 0}, {300, -4096, 0}},
    };
    for (const Case& c : cases) {
        int32_t x, y, z;
        FromAngles(c.in.x, c.in.y, c.in.z).GetAngles(x, y, z);
        EXPECT_EQ(x, c.out.x) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(y, c.out.y) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(z, c.out.z) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    // Any angles, half turns included, give back angles of the same rotation inside the principal ranges.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> angle(-40000, 40000);
    for (int i = 0; i < 200; ++i) {
        // Clearing the lowest bit makes the angles even, for example -7 becomes -8, so the builder
        // does not round them.
        const Matrix m = FromAngles(angle(random) & ~1, angle(random) & ~1, angle(random) & ~1);
        int32_t x, y, z;
        m.GetAngles(x, y, z);
        // x and z must lie within half a turn either way and y within a quarter; outside these
        // ranges the answer would not be the principal one.
        ASSERT_LE(std::abs(x), 8192);
        ASSERT_LE(std::abs(y), 4096);
        ASSERT_LE(std::abs(z), 8192);
        // The angles may differ from the random ones, so the rotations are compared. The tolerance
        // is wider because the angles come back in whole units and odd ones lose another unit when
        // the matrix is built again.
        ExpectNear(FromAngles(x, y, z), m, 2e-3f, "random " + std::to_string(i));
    }
}

TEST_F(EngineMathTest, PointsNormalsAndInversePoints)
{
    Matrix m = FromAngles(0, 0, 4096);
    Vector3d out;
    m.TransformPoint({1, 0, 0}, out);
    EXPECT_NEAR(out.x, 0, 1e-6f);
    EXPECT_NEAR(out.y, 1, 1e-6f);
    EXPECT_NEAR(out.z, 0, 1e-6f);

    // Row 3 is the translation. The turn takes {1, 2, 3} to {-2, 1, 3}, and adding {10, 20, 30}
    // gives the expected {8, 21, 33}.
    m.m[3][0] = 10;
    m.m[3][1] = 20;
    m.m[3][2] = 30;
    m.TransformPoint({1, 2, 3}, out);
    EXPECT_NEAR(out.x, 8, 1e-5f);
    EXPECT_NEAR(out.y, 21, 1e-5f);
    EXPECT_NEAR(out.z, 33, 1e-5f);

    Vector3d normal;
    // A normal is a direction, so it is turned but not moved: the same input stops at {-2, 1, 3}.
    m.TransformNormal({1, 2, 3}, normal);
    EXPECT_NEAR(normal.x, -2, 1e-5f);
    EXPECT_NEAR(normal.y, 1, 1e-5f);
    EXPECT_NEAR(normal.z, 3, 1e-5f);

    Vector3d back;
    // The variable out still holds the transformed point, because the normal went into its own
    // variable, so the inverse has to return {1, 2, 3}.
    m.InverseTransformPoint(out, back);
    EXPECT_NEAR(back.x, 1, 1e-5f);
    EXPECT_NEAR(back.y, 2, 1e-5f);
    EXPECT_NEAR(back.z, 3, 1e-5f);
    // The translation itself maps back to the origin exactly, as the difference is zero before any
    // rotation is applied.
    m.InverseTransformPoint({10, 20, 30}, back);
    EXPECT_EQ(back.Length(), 0.0f);

    Matrix identity;
    identity.SetIdentity();
    identity.TransformPoint({4, -5, 6}, out);
    // Multiplying by ones and zeros rounds nothing, so exact equality is right here.
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(out.y, -5);
    EXPECT_EQ(out.z, 6);
}

// The turned point {0, 1, 0} moves to {5, 1, 0}; moving first gives {6, 0, 0}, which turns to {0,
// 6, 0}. The two results differ clearly, so swapped operands cannot pass.
TEST_F(EngineMathTest, ProductAppliesTheLeftMatrixFirst)
{
    Matrix turn = FromAngles(0, 0, 4096);
    Matrix move;
    move.SetIdentity();
    move.m[3][0] = 5;
    Matrix turnThenMove, moveThenTurn;
    Matrix::Multiply(turn, move, turnThenMove);
    Matrix::Multiply(move, turn, moveThenTurn);
    Vector3d a, b;
    turnThenMove.TransformPoint({1, 0, 0}, a);
    moveThenTurn.TransformPoint({1, 0, 0}, b);
    EXPECT_NEAR(a.x, 5, 1e-6f);
    EXPECT_NEAR(a.y, 1, 1e-6f);
    EXPECT_NEAR(b.x, 0, 1e-5f);
    EXPECT_NEAR(b.y, 6, 1e-5f);
}

TEST_F(EngineMathTest, BasisKeepsUpAsZAndFallsBackWhenDirectionIsUp)
{
    // This vector has unit length, as 0.36 + 0.64 = 1, and is perpendicular to the direction used
    // next. The middle row is up cross direction, {0, 0.8, -0.6}.
    const Vector3d up = Vector3d{0.0f, 0.6f, 0.8f};
    Matrix m;
    m.SetFromBasis({1, 0, 0}, up);
    ExpectRows(m, {{1, 0, 0}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}}, "tilted ground");

    // A direction along up leaves no side vector: the fallback rows keep every element finite.
    m.SetFromBasis({0, 0, 2}, {0, 0, 1});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(m.m[r][c]));
    // Up still fills row 2. Row 0 of the fallback has a length of about 1.41, so this result is
    // not a pure rotation, and callers that depend on these values would notice a change.
    ExpectRows(m, {{-1, 1, 0}, {-std::sqrt(0.5f), -std::sqrt(0.5f), 0}, {0, 0, 1}}, "parallel");
}

TEST_F(EngineMathTest, ClipCodesAgainstTheViewVolume)
{
    Matrix view;
    view.SetIdentity();
    const ClipVolume volume{1.0f, 100.0f};
    struct Case {
        Vector3d p;
        int code;
    };
    // The codes add up: 1 and 2 for x beyond +z and -z, 4 and 8 for the same in y, 32 for depth
    // past 100. A point on a side plane counts as outside, as {0, 50, 50} with code 4 shows. At
    // the origin the four side planes meet and the depth adds 16, which makes 31.
    const Case cases[] = {
        {{0, 0, 0}, 31},   {{0, 0, 50}, 0},  {{0, 0, 200}, 32}, {{60, 0, 50}, 1},
        {{-60, 0, 50}, 2}, {{0, 50, 50}, 4}, {{0, -60, 50}, 8}, {{300, -300, 200}, 32 + 8 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume.ClipCode(view, c.p), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
    // The view's translation moves the point before it is classified.
    view.m[3][2] = 50;
    // The same point gave 31 under the identity view; moved to depth 50 it lies inside.
    EXPECT_EQ(volume.ClipCode(view, {0, 0, 0}), 0);
}

TEST_F(EngineMathTest, VectorDistancesAndArithmetic)
{
    const Vector3d a{0, 0, 0};
    const Vector3d b{3, 4, 100};
    // The XY form leaves out the height: 9 + 16 = 25, while the full form adds 100 squared to
    // reach 10025.
    EXPECT_EQ(a.DistanceSquaredXY(b), 25.0f);
    EXPECT_EQ(a.DistanceSquared(b), 10025.0f);
    const Vector3d sum = b + Vector3d{1, 1, 1};
    EXPECT_EQ(sum.z, 101.0f);
    EXPECT_EQ((b - a).Length(), std::sqrt(10025.0f));
    // A zero vector has no direction; normalizing must return zero again and not divide by its
    // length.
    EXPECT_EQ(Vector3d{}.Normalized().Length(), 0.0f);
    EXPECT_NEAR(b.Normalized().Length(), 1.0f, 1e-6f);
}

TEST_F(EngineMathTest, EulerConversionsRoundTripForEveryOrder)
{
    // The list mixes parity, repetition and frame, since each of them takes a different branch or
    // sign in the conversions.
    const int orders[] = {EulOrdXYZs, EulerOrder(0, 1, 0, 0), EulerOrder(2, 0, 1, 0), EulerOrder(1, 1, 0, 1),
                          EulerOrder(2, 1, 1, 1)};
    for (int order : orders) {
        // The order is a packed number: bit 1 tells whether the first axis is used again as the
        // last, and bit 2 whether the parity is odd.
        const bool repeated = (order >> 1) & 1;
        const bool odd = (order >> 2) & 1;
        // Inside the principal ranges the angles are unique: the middle angle in 0..pi with a repeated axis
        // (0..-pi with odd parity), -pi/2..pi/2 without.
        const float middle = repeated ? (odd ? -1.1f : 1.1f) : -0.7f;
        // The order travels with the angles as a float in w, so converting to a quaternion needs
        // no second argument, while converting back is told the order explicitly.
        EulerAngles in{0.3f, middle, -2.0f, static_cast<float>(order)};
        const EulerAngles out = Eul_FromQuat(Eul_ToQuat(in), order);
        EXPECT_NEAR(out.x, in.x, 1e-5f) << order;
        EXPECT_NEAR(out.y, in.y, 1e-5f) << order;
        EXPECT_NEAR(out.z, in.z, 1e-5f) << order;
        EXPECT_EQ(out.w, static_cast<float>(order));
    }
    // A quaternion of zeros describes no rotation. It must yield zero angles, not undefined ones,
    // and still report the requested order.
    const EulerAngles zero = Eul_FromQuat({0, 0, 0, 0}, 13);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_EQ(zero.w, 13.0f);

    // Order 0 follows the same convention as the matrix builders.
    Matrix fromQuaternion, fromRadians;
    fromQuaternion.SetRotationFromQuaternion(Eul_ToQuat({0.4f, -0.9f, 2.5f, 0}));
    fromRadians.SetRotationFromRadians(0.4f, -0.9f, 2.5f);
    ExpectNear(fromQuaternion, fromRadians, 1e-6f, "order 0");
}

TEST_F(EngineMathTest, ReportWritesColumnsToTheEngineLog)
{
    // The sink is created before the log so that it catches the report from its first line.
    testkit::CapturingLogSink sink;
    EngineLog log("engine3d.txt");
    Matrix m = FromAngles(0, 0, 0);
    // The two changed elements sit at mirrored positions with different values, so a report that
    // swapped row and column would show 1.50 and 0.25 in the wrong places.
    m.m[3][0] = 1.5f;
    m.m[0][3] = 0.25f;
    m.Report();
    std::vector<std::string> lines;
    for (const auto& line : sink.Lines())
        lines.push_back(line.text);
    const std::string rule(47, '=');
    const std::vector<std::string> expected = {
        rule,
        "Matrix Report",
        rule,
        "[0][0]1.00 [1][0]0.00 [2][0]0.00 [3][0]1.50",
        "[0][1]0.00 [1][1]1.00 [2][1]0.00 [3][1]0.00",
        "[0][2]0.00 [1][2]0.00 [2][2]1.00 [3][2]0.00",
        "[0][3]0.25 [1][3]0.00 [2][3]0.00 [3][3]1.00",
        rule,
    };
    // Comparing the complete list also fails on additional lines or a different order, not just on
    // wrong text.
    EXPECT_EQ(lines, expected);
}

TEST(MatrixLookAtTest, PointsLandAlongRightUpAndForwardFromTheEye)
{
    // Right is up cross forward. Looking along +y with z up makes it -x, so the point {2, 10, 3}
    // lies at -2 along right, 3 along up and 10 ahead. In the second case the eye is subtracted
    // first: {0, 5, 2} becomes {0, 2, 5}. The tilted up must still measure 4 for a point 4 units
    // along z, which holds only once its forward part has been removed and its length restored.
    struct Case {
        const char* what;
        Vector3d eye, target, up;
        Vector3d point, expected; // the point's distances along right, up and forward
    } cases[] = {
        {"along +y, z up", {0, 0, 0}, {0, 10, 0}, {0, 0, 1}, {2, 10, 3}, {-2, 3, 10}},
        {"moved eye", {100, 200, 10}, {100, 210, 10}, {0, 0, 1}, {100, 205, 12}, {0, 2, 5}},
        // Up along forward falls back on the y axis, then on z.
        {"looking down z", {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 5}},
        {"looking along y with y up", {0, 0, 0}, {0, 3, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
        // An up that is not perpendicular is straightened.
        {"tilted up", {0, 0, 0}, {0, 10, 0}, {0, 1, 1}, {0, 0, 4}, {0, 4, 0}},
    };
    for (const Case& c : cases) {
        Matrix view;
        view.LookAt(c.eye, c.target, c.up);
        Vector3d out;
        // The eye is the origin of view space, which checks the translation row separately from
        // the three axes.
        view.TransformPoint(c.eye, out);
        EXPECT_NEAR(out.Length(), 0.0f, 1e-4f) << c.what;
        view.TransformPoint(c.point, out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(out.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(out.z, c.expected.z, 1e-4f) << c.what;
        // The last column has to remain 0 and 1, or the matrix would no longer be a plain rotation
        // with a translation.
        EXPECT_EQ(view.m[0][3], 0.0f);
        EXPECT_EQ(view.m[3][3], 1.0f);
    }
    // The eye on the target: forward becomes ones and nothing is undefined.
    Matrix view;
    view.LookAt({1, 1, 1}, {1, 1, 1}, {0, 0, 1});
    // Both the direction and its length are zero here, so a division without a guard would spread
    // through the matrix; that is why each element is looked at.
    for (const auto& row : view.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
}

} // namespace
