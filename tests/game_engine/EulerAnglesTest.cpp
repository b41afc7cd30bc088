// Tests of the Euler-angle matrix conversions over every axis order.
#include "game_engine/core/EulerAngles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTolerance = 1e-5f;

// The rotation of angles applied to v, with the column-form matrix.
void Rotate(const HMatrix& m, const float v[3], float out[3])
{
    // Each output is a row times the vector, so the columns of the matrix are the images of the
    // axes.
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r][0] * v[0] + m.m[r][1] * v[1] + m.m[r][2] * v[2];
}

TEST(EulerAnglesTest, IdentityGivesZeroAnglesForEveryOrder)
{
    HMatrix identity = {};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // An order is a number from 0 to 23, and the result carries it in w as a float, which is exact
    // for such small values.
    for (int order = 0; order < 24; ++order) {
        const EulerAngles a = EulerAnglesFromMatrix(identity, order);
        EXPECT_NEAR(a.x, 0.0f, kTolerance) << order;
        EXPECT_NEAR(a.y, 0.0f, kTolerance) << order;
        EXPECT_NEAR(a.z, 0.0f, kTolerance) << order;
        EXPECT_EQ(a.w, static_cast<float>(order));
    }
}

void ExpectSameMatrix(const HMatrix& a, const HMatrix& b, int order)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], kTolerance) << "order " << order << " element " << r << c;
}

TEST(EulerAnglesTest, EveryOrderRoundTripsThroughMatrixAndQuaternion)
{
    // Angles may come back as another triple for the same rotation, so the rotations are compared.
    for (int order = 0; order < 24; ++order) {
        const EulerAngles in = MakeEulerAngles(0.1f, 0.7f, 0.3f, order);
        HMatrix m;
        EulerAnglesToMatrix(in, m);
        // The fourth row and column must be those of the identity, so that the matrix rotates
        // without translating or projecting.
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_EQ(m.m[0][3], 0.0f);
        EXPECT_EQ(m.m[3][0], 0.0f);

        const EulerAngles fromMatrix = EulerAnglesFromMatrix(m, order);
        EXPECT_EQ(fromMatrix.w, static_cast<float>(order));
        HMatrix again;
        EulerAnglesToMatrix(fromMatrix, again);
        ExpectSameMatrix(again, m, order);

        // The chain goes from angles to quaternion, back to angles and then to a matrix, and must
        // land on the matrix built directly from the same angles.
        EulerAnglesToMatrix(EulerAnglesFromQuaternion(EulerAnglesToQuaternion(in), order), again);
        ExpectSameMatrix(again, m, order);
    }
}

TEST(EulerAnglesTest, OrderZeroGivesItsAnglesBack)
{
    HMatrix m;
    // The angles are small and far from a quarter turn, so extraction has one nearby answer and
    // the triple itself can be compared, not just the rotation.
    EulerAnglesToMatrix(MakeEulerAngles(0.1f, 0.2f, 0.3f, 0), m);
    const EulerAngles out = EulerAnglesFromMatrix(m, 0);
    EXPECT_NEAR(out.x, 0.1f, kTolerance);
    EXPECT_NEAR(out.y, 0.2f, kTolerance);
    EXPECT_NEAR(out.z, 0.3f, kTolerance);
}

TEST(EulerAnglesTest, OrderZeroRotatesAboutXThenYThenZ)
{
    HMatrix m;
    // Only z is set, to a quarter turn, so the x axis must land on +y. A transposed matrix or a
    // reversed sign would give -1 in out[1].
    EulerAnglesToMatrix(MakeEulerAngles(0.0f, 0.0f, static_cast<float>(M_PI / 2), 0), m);
    const float x[3] = {1, 0, 0};
    float out[3];
    Rotate(m, x, out);
    EXPECT_NEAR(out[0], 0.0f, kTolerance);
    EXPECT_NEAR(out[1], 1.0f, kTolerance);
    EXPECT_NEAR(out[2], 0.0f, kTolerance);
}

} // namespace
