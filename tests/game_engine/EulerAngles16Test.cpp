// Tests of the application's angle tables and rotation helpers.
#include "game_engine/core/EulerAngles16.h"
#include "utils/SinCosTables.h"

#include "game_engine/core/EngineSinTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One turn is 16384 units here, so 4096 is a quarter turn and 8192 a half.
Matrix FromAngles16(int32_t x, int32_t y, int32_t z)
{
    Matrix m;
    MatrixFromAngles16(m, {x, y, z});
    return m;
}

// Compares all sixteen elements, so translation and the last column count too. A tolerance of 0
// asks for equal values, though it still takes -0 for 0.
void ExpectNear(const Matrix& a, const Matrix& b, float tolerance, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " at [" << r << "][" << c << "]";
}

void ExpectAngles(const EulerAngles16& actual, const EulerAngles16& expected, const std::string& what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// The signs must agree as well: q and -q describe one rotation but fail here, which the slerp and
// wrap checks depend on.
void ExpectQuaternion(const Quaternion& a, const Quaternion& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

class RotationHelpersTest : public ::testing::Test {
protected:
    // The tables are static and shared, so one build before the first test of the suite serves
    // them all.
    static void SetUpTestSuite() { BuildSinCosTables(); }
};

TEST_F(RotationHelpersTest, TablesFollowTheFloatStep)
{
    for (int i : {0, 1, 4096, 8192, 12345, 16383}) {
        // The product is taken in float because the comparisons below are exact; a double product
        // or a running sum could differ in the last bit.
        const float angle = static_cast<float>(i) * 0.0003834952f;
        EXPECT_EQ(SinCosTables::radians[i], angle) << i;
        // The cosine is evaluated in double from the already rounded float angle and only then
        // narrowed, and the table must match that bit for bit.
        EXPECT_EQ(SinCosTables::cosine[i], static_cast<float>(std::cos(static_cast<double>(angle)))) << i;
        EXPECT_EQ(SinCosTables::sine[i], static_cast<float>(std::sin(static_cast<double>(angle)))) << i;
    }
    EXPECT_EQ(SinCosTables::sine[4096], 1.0f);
    EXPECT_EQ(SinCosTables::cosine[8192], -1.0f);
}

TEST_F(RotationHelpersTest, MatricesFromIntegerAngles)
{
    Matrix identity;
    identity.SetIdentity();
    ExpectNear(FromAngles16(0, 0, 0), identity, 0.0f, "zero");
    Matrix quarter;
    quarter.SetIdentity();
    // Row 0 is where the x axis goes: a quarter turn about z sends it to +y, and row 1 sends y to
    // -x.
    quarter.m[0][0] = 0, quarter.m[0][1] = 1, quarter.m[1][0] = -1, quarter.m[1][1] = 0;
    ExpectNear(FromAngles16(0, 0, 4096), quarter, 1e-6f, "quarter turn about z");

    // Each pair must give one matrix. Odd angles drop to the even one nearer zero, 3 to 2 and -3
    // to -2, and whole turns vanish, as 32768 is two turns and 65536 four.
    const std::pair<EulerAngles16, EulerAngles16> same[] = {
        {{1, 1, 1}, {0, 0, 0}},
        {{3, 3, 3}, {2, 2, 2}},
        {{-3, -3, -3}, {-2, -2, -2}},
        {{100, -200, 3000}, {100 + 32768, -200 - 32768, 3000 + 65536}},
        {{-8000, 4000, 16000}, {-8000 + 32768, 4000, 16000 - 32768}},
    };
    for (const auto& [a, b] : same) {
        const Matrix ma = FromAngles16(a.x, a.y, a.z);
        const Matrix mb = FromAngles16(b.x, b.y, b.z);
        // Comparing bytes is stricter than ExpectNear: even the sign of a zero has to match.
        EXPECT_EQ(0, std::memcmp(&ma, &mb, sizeof(Matrix))) << a.x << "," << a.y << "," << a.z;
    }

    // The same arithmetic as the engine's builder, over the application's own tables.
    EngineSinTable::Build();
    // The angles are all even, so the rounding of odd ones plays no part. The two builders read
    // separate tables, hence a tolerance instead of equal bytes.
    for (const EulerAngles16& a : {EulerAngles16{100, -200, 3000}, EulerAngles16{-7000, 4096, 9000}}) {
        Matrix engine;
        engine.SetRotationFromAngles({a.x, a.y, a.z});
        ExpectNear(FromAngles16(a.x, a.y, a.z), engine, 1e-6f, "engine " + std::to_string(a.x));
    }
}

TEST_F(RotationHelpersTest, FloatAxisAndBasisBuilders)
{
    Matrix euler;
    MatrixFromEuler(euler, 0, 0, kPi / 2);
    ExpectNear(euler, FromAngles16(0, 0, 4096), 1e-6f, "euler");
    Matrix axis;
    MatrixFromAxisAngle(axis, kPi / 2, 0, 0, 1);
    ExpectNear(axis, euler, 1e-6f, "axis");
    // An axis of length 2 is used as given: the quaternion is no longer a unit one.
    MatrixFromAxisAngle(axis, kPi, 2, 0, 0);
    // With the axis (2, 0, 0) and a half turn the quaternion is (2, 0, 0, 0), so the element is 1
    // - 2 * (2 * 2) = -7. A normalised axis would give -1.
    EXPECT_NEAR(axis.m[1][1], 1 - 2 * 4.0f, 1e-5f);

    Matrix basis;
    MatrixFromBasis(basis, {1, 0, 0}, {0, 0.6f, 0.8f});
    // Row 0 is the direction, row 2 is up, and row 1 is up cross direction: (0, 0.6, 0.8) x (1, 0,
    // 0) = (0, 0.8, -0.6).
    const float tilted[3][3] = {{1, 0, 0}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(basis.m[r][c], tilted[r][c], 1e-6f) << r << c;
    // A direction along up: rows 0 and 1 are zero, row 2 is up, nothing fails.
    MatrixFromBasis(basis, {0, 0, 3}, {0, 0, 1});
    // Up cross a parallel direction is zero, and row 0 is zero too instead of the direction. The
    // exact comparison also rules out a NaN from normalising a zero vector.
    const float parallel[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(basis.m[r][c], parallel[r][c]) << r << c;
}

TEST_F(RotationHelpersTest, AnglesFromMatricesAndQuaternions)
{
    // The angles expected back differ from those put in where another triple describes the same
    // rotation.
    struct Case {
        EulerAngles16 in;
        EulerAngles16 out;
    };
    // With y at a quarter turn, x and z turn about one axis and only their difference counts: 0 -
    // 500 comes back as x = -500, z = 0. An extra whole turn in x is dropped, 16404 giving 20.
    const Case fromMatrix[] = {
        {{100, -200, 3000}, {100, -200, 3000}},
        {{0, 4096, 500}, {-500, 4096, 0}},
        {{8190, 0, -8190}, {8190, 0, -8190}},
        {{16384 + 20, 0, 0}, {20, 0, 0}},
    };
    for (const Case& c : fromMatrix) {
        const Matrix m = FromAngles16(c.in.x, c.in.y, c.in.z);
        ExpectAngles(EulerAngles16FromMatrix(m), c.out, "matrix " + std::to_string(c.in.x));
        int32_t x, y, z;
        MatrixToAngles16(m, x, y, z);
        ExpectAngles({x, y, z}, c.out, "ToAngles16 " + std::to_string(c.in.x));
    }
    float rx, ry, rz;
    MatrixToAngles(FromAngles16(0, 0, 4096), rx, ry, rz);
    EXPECT_NEAR(rz, kPi / 2, 1e-6f);

    // Quaternions keep full resolution: odd angles come back, and a turn more is the same quaternion.
    const Case fromQuaternion[] = {
        {{5, 0, 0}, {5, 0, 0}},
        {{16384 + 5, 0, 0}, {5, 0, 0}},
        {{101, -201, 3001}, {101, -201, 3001}},
        {{8191, 4095, -8191}, {8191, 4095, -8191}},
        {{0, 0, 8191}, {0, 0, 8191}},
    };
    for (const Case& c : fromQuaternion) {
        const Quaternion q = QuaternionFromEulerAngles16(c.in);
        ExpectAngles(EulerAngles16FromQuaternion(q), c.out, "quaternion " + std::to_string(c.in.x));
        int32_t x, y, z;
        // The z angle is both returned and stored through the reference, so the two are checked
        // separately.
        EXPECT_EQ(QuaternionToAngles16(q, x, y, z), c.out.z);
        ExpectAngles({x, y, z}, c.out, "QuaternionToAngles16 " + std::to_string(c.in.x));
    }
    // A quaternion holds half angles, so a whole turn more would flip every sign unless the angle
    // is first reduced to one turn. The zero tolerance catches such a flip.
    ExpectQuaternion(QuaternionFromEulerAngles16({16384 + 5, 0, 0}), QuaternionFromEulerAngles16({5, 0, 0}),
                     0.0f, "wrap");
    // A half turn about z: the quaternion and the matrix builder describe the same rotation.
    Matrix halfTurn;
    halfTurn.SetRotationFromQuaternion(QuaternionFromEulerAngles16({0, 0, 8192}));
    ExpectNear(halfTurn, FromAngles16(0, 0, 8192), 1e-6f, "half turn");
}

TEST_F(RotationHelpersTest, SlerpTakesTheShorterArc)
{
    const Quaternion q0 = QuaternionFromEulerAngles16({0, 0, 0});
    const Quaternion q1 = QuaternionFromEulerAngles16({0, 0, 4096});
    Quaternion result;
    QuaternionSlerp(result, q0, q1, 0.5f);
    ExpectQuaternion(result, QuaternionFromEulerAngles16({0, 0, 2048}), 1e-6f, "halfway");
    QuaternionSlerp(result, q0, q1, 0.0f);
    ExpectQuaternion(result, q0, 1e-6f, "t = 0");
    QuaternionSlerp(result, q0, q1, 1.0f);
    ExpectQuaternion(result, q1, 1e-6f, "t = 1");

    const Quaternion q = QuaternionFromEulerAngles16({1000, -2000, 3000});
    // The negated quaternion is the same rotation, with a dot product of -1. Slerp has to flip the
    // second operand, after which the two coincide and dividing by the sine of the angle between
    // them would fail; q must come out for every t.
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    for (float t : {0.0f, 0.3f, 1.0f}) {
        QuaternionSlerp(result, q, negated, t);
        ExpectQuaternion(result, q, 1e-6f, "negated " + std::to_string(t));
        QuaternionSlerp(result, q, q, t);
        ExpectQuaternion(result, q, 1e-6f, "same " + std::to_string(t));
    }
    // The shorter arc from 0 to three quarters of a turn goes backwards through -45 degrees.
    QuaternionSlerp(result, q0, QuaternionFromEulerAngles16({0, 0, 12288}), 0.5f);
    // 12288 is 270 degrees, the same rotation as -4096, so halfway from 0 is -2048. The long way
    // round would give 6144.
    EXPECT_EQ(EulerAngles16FromQuaternion(result).z, -2048);
}

} // namespace
