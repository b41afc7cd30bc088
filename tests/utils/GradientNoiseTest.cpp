// Gradient noise: determinism by seed, zeros on the lattice, the rounding split and the fractal sum.
#include "utils/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GradientNoise, SameSeedSameValuesOtherSeedOtherValues)
{
    GradientNoise a(6, 12, 1, 0), b(6, 12, 1, 0), other(6, 8, 1, 43);
    int differing = 0;
    for (int i = 0; i < 50; ++i) {
        const float p2[2] = {i * 0.37f - 5.0f, i * 0.19f + 1.3f};
        const float p3[3] = {p2[0], p2[1], i * 0.11f};
        EXPECT_EQ(a.Noise1(p2[0]), b.Noise1(p2[0]));
        EXPECT_EQ(a.Noise2(p2), b.Noise2(p2));
        EXPECT_EQ(a.Noise3(p3), b.Noise3(p3));
        differing += a.Noise2(p2) != other.Noise2(p2);
    }
    EXPECT_GT(differing, 40);
}

TEST(GradientNoise, ZeroOnTheLatticeAndBoundedBetween)
{
    GradientNoise noise(1, 1, 1, 43);
    for (int i = -3000; i <= 3000; i += 7) {
        const float x = static_cast<float>(i);
        const float p2[2] = {x, -x * 0.5f - 0.5f * (i & 1)};
        const float p3[3] = {x, static_cast<float>(i % 11), -x};
        EXPECT_EQ(noise.Noise1(x), 0.0f) << i;
        EXPECT_EQ(noise.Noise2(p2), 0.0f) << i;
        EXPECT_EQ(noise.Noise3(p3), 0.0f) << i;
    }
    // Offsets reach 1.5 from a lattice point, so with unit gradients the values stay within 1.5 times the
    // square root of the dimension.
    for (int i = 0; i < 4000; ++i) {
        const float p3[3] = {i * 0.731f - 1500.0f, i * 0.377f, i * -0.913f};
        const float p2[2] = {p3[0], p3[2]};
        ASSERT_LE(std::fabs(noise.Noise1(p3[0])), 1.5f);
        ASSERT_LE(std::fabs(noise.Noise2(p2)), 2.2f);
        ASSERT_LE(std::fabs(noise.Noise3(p3)), 2.6f);
    }
}

TEST(GradientNoise, CoordinatesRoundToTheNearestLatticePoint)
{
    GradientNoise noise(1, 1, 1, 0);
    // Within a cell centred on an integer the value is continuous; it jumps where the rounding changes.
    const float atHalf = noise.Noise1(0.5f);
    EXPECT_NEAR(noise.Noise1(0.499999f), atHalf, 1e-4f);
    EXPECT_GT(std::fabs(noise.Noise1(0.500001f) - atHalf), 1e-3f);
    EXPECT_NEAR(noise.Noise1(0.500001f), noise.Noise1(0.5001f), 1e-3f);
    // Ties go to the even lattice point: 1.5 belongs to the cell of 2, as 1.500001 does.
    EXPECT_NEAR(noise.Noise1(1.5f), noise.Noise1(1.500001f), 1e-4f);
    EXPECT_GT(std::fabs(noise.Noise1(1.5f) - noise.Noise1(1.499999f)), 1e-3f);
}

TEST(GradientNoise, FractalSumScalesThePointAndWeighsTheOctaves)
{
    GradientNoise fractal(6, 12, 1, 0);
    GradientNoise plain(6, 12, 1, 0);
    const float start[2] = {0.1f, -0.35f};
    float point[2] = {start[0], start[1]};
    const float sum = fractal.FractalNoise2(point);
    EXPECT_EQ(point[0], start[0] * 12.0f * 64.0f);
    EXPECT_EQ(point[1], start[1] * 12.0f * 64.0f);

    float expected = 0;
    float octave[2] = {start[0] * 12.0f, start[1] * 12.0f};
    float weight = 1;
    for (int i = 0; i < 6; ++i) {
        expected += plain.Noise2(octave) * weight;
        octave[0] *= 2;
        octave[1] *= 2;
        weight *= 0.5f;
    }
    EXPECT_EQ(sum, expected);

    GradientNoise none(0, 12, 1, 0);
    float untouchedOctaves[2] = {1, 2};
    EXPECT_EQ(none.FractalNoise2(untouchedOctaves), 0.0f);
    EXPECT_EQ(untouchedOctaves[0], 12.0f);
}

TEST(GradientNoise, NormalizeLeavesZeroVectorsAlone)
{
    float v2[2] = {3, 4};
    Normalize2(v2);
    EXPECT_FLOAT_EQ(v2[0], 0.6f);
    EXPECT_FLOAT_EQ(v2[1], 0.8f);
    float v3[3] = {0, 0, 0};
    Normalize3(v3);
    EXPECT_EQ(v3[0], 0.0f);
    EXPECT_FALSE(std::isnan(v3[1]));
}
