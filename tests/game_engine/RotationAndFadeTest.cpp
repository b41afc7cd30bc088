// Tests of engine angles from directions and to quaternions, the loaders' character helpers, the step towards
// a target, and the alpha fade and custom-alpha settings of a mesh sequence.
#include "game_engine/anim/AlphaFade.h"
#include "game_engine/anim/DirectionAngles.h"
#include "game_engine/anim/LoaderText.h"
#include "game_engine/anim/Matrix3.h"
#include "game_engine/anim/StepTowards.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "AnimationFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Angles count 16384 units to a full turn, so 4096 is 90 degrees. Heading is measured from +x
// towards +y, and pointing up is a negative y angle: (0, 0, 1) gives y = -4096.
TEST(DirectionAnglesTest, HeadingAndElevation)
{
    struct Case {
        Vector3d direction;
        EngineAngles expected;
    };
    // The vectors of length 2 and 3 show that only the direction matters, not the length. The
    // angle about x is expected to be 0 in each case, since a direction alone says nothing about
    // roll.
    for (const Case& c :
         {Case{{0, 1, 0}, {0, 0, 4096}},
          {{0, 0, 1}, {0, -4096, 0}},
          {{1, 0, 0}, {0, 0, 0}},
          {{-3, 0, 0}, {0, 0, 8192}},
          {{0, -1, 0}, {0, 0, 12288}},
          {{1, 1, 0}, {0, 0, 2048}},
          {{0, 0, -2}, {0, 4096, 0}},
          // A zero direction counts as (1, 1, 1) as it stands: straight up, heading 45 degrees.
          {{0, 0, 0}, {0, -4096, 2048}}}) {
        const EngineAngles angles = DirectionToAngles(c.direction);
        EXPECT_EQ(angles.x, c.expected.x);
        EXPECT_EQ(angles.y, c.expected.y) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_EQ(angles.z, c.expected.z) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

// The rotation about x, then y, then z, as column-vector matrices in double precision.
std::array<double, 9> ReferenceRotation(int a0, int a1, int a2)
{
    const double unit = 2.0 * 3.141592653589793 / 16384.0;
    const double x = a0 * unit, y = a1 * unit, z = a2 * unit;
    const std::array<double, 9> rx = {1, 0, 0, 0, std::cos(x), -std::sin(x), 0, std::sin(x), std::cos(x)};
    // With this sign a positive angle turns the x axis towards -z. An angle of -4096 therefore
    // takes (1, 0, 0) to (0, 0, 1), which agrees with the elevation sign of DirectionToAngles.
    const std::array<double, 9> ry = {std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y)};
    const std::array<double, 9> rz = {std::cos(z), -std::sin(z), 0, std::sin(z), std::cos(z), 0, 0, 0, 1};
    auto multiply = [](const std::array<double, 9>& a, const std::array<double, 9>& b) {
        // The braces zero the sums; the loop only adds to them.
        std::array<double, 9> out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    out[3 * r + c] += a[3 * r + k] * b[3 * k + c];
        return out;
    };
    // With column vectors the rightmost factor acts first, so this product turns about x, then y,
    // then z.
    return multiply(rz, multiply(ry, rx));
}

TEST(QuaternionFromAnglesTest, HalfAngleTablesGiveTheRotationXThenYThenZ)
{
    // The tables must be filled before the first conversion that reads them.
    EngineSinTable::Build();
    struct Case {
        int a0, a1, a2;
        Quaternion expected;
    };
    // A half turn has a half angle of 90 degrees, so its sine 1 lands on the axis and w is 0;
    // -8192 keeps the minus sign although it is the same rotation. The last case shows the table's
    // step: an exact half of one unit would give z of about 0.00019, far outside the tolerance, so
    // that half unit is lost.
    for (const Case& c : {Case{0, 0, 0, {0, 0, 0, 1}},
                          {0, 0, 8192, {0, 0, 1, 0}},
                          {8192, 0, 0, {1, 0, 0, 0}},
                          {0, 0, -8192, {0, 0, -1, 0}},
                          {0, 0, 1, {0, 0, 0, 1}}}) {
        const Quaternion q = Quaternion::FromAngles16(c.a0, c.a1, c.a2);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f) << c.a0 << " " << c.a1 << " " << c.a2;
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
    }
    // These angles are all even, so halving them loses nothing and the result can match the
    // reference to 1e-5. An odd angle would be off by half a unit, about 0.0002 radians.
    for (auto [a0, a1, a2] : {std::array{1000, 2000, 3000}, {-5000, 700, 12000}, {16000, -16000, 40}}) {
        Matrix3 m;
        Matrix3FromQuaternion(m, Quaternion::FromAngles16(a0, a1, a2));
        const std::array<double, 9> expected = ReferenceRotation(a0, a1, a2);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m.m[i], expected[i], 1e-5) << a0 << " " << a1 << " " << a2 << " element " << i;
    }
}

TEST(LoaderTextTest, LowerCasesInPlaceAndMapsEscapeLetters)
{
    // An array, because the text is changed in place. The byte 0xC4 lies outside ASCII and has to
    // come through unchanged, while the Z after it is lowered.
    char name[] = "Bip01 L-Hand_\xC4Z";
    // Compares addresses: the function returns the buffer it was given.
    EXPECT_EQ(LowerCaseAscii(name), name);
    EXPECT_STREQ(name, "bip01 l-hand_\xC4z");
    EXPECT_EQ(EscapeLetterToControl('f'), 12);
    EXPECT_EQ(EscapeLetterToControl('n'), 10);
    EXPECT_EQ(EscapeLetterToControl('t'), 9);
    // A letter without a mapping comes back as itself, so 'r' does not become 13.
    EXPECT_EQ(EscapeLetterToControl('r'), 'r');
}

TEST(StepTowardsTest, MovesEachComponentByTheStepAndStopsAtTheTarget)
{
    float current[4] = {0, 1, 5, 2};
    const float target[4] = {1, 1, 4.5f, 0};
    EXPECT_FALSE(StepTowards(current, target, 0.75f));
    // The third component is only 0.5 from its target, so a step of 0.75 stops at 4.5. The extra
    // parentheses keep the commas inside the macro's arguments.
    EXPECT_EQ((std::array<float, 4>{current[0], current[1], current[2], current[3]}),
              (std::array<float, 4>{0.75f, 1, 4.5f, 1.25f}));
    // This call brings the last two moving components onto the target and still returns false,
    // because something moved; only the next call reports true.
    EXPECT_FALSE(StepTowards(current, target, 2.0f));
    EXPECT_TRUE(StepTowards(current, target, 2.0f)) << "true once nothing moves";
}

class AlphaFadeTest : public ::testing::Test {
protected:
    RenderCore core; // the renderer's clock
    animfakes::FakeMeshSequence sequence{{}};
};

TEST_F(AlphaFadeTest, FadesUpAtTheRateAndEndsOnTheTarget)
{
    // A long frame at the time of Start must not count: the fade advances only in Update, by the
    // frame time set then.
    core.SetFrameTime(10.0f);
    AlphaFade fade;
    fade.current = 0;
    EXPECT_TRUE(fade.Start(255, 1.0f, 5, 6, 1));
    core.SetFrameTime(0.5f);
    EXPECT_TRUE(fade.Update(sequence));
    // Rate 1 covers the whole range of 255 in a second, so half a second adds 127.5, stored as
    // 128. The second half second would pass 255 and is held there.
    EXPECT_EQ(fade.current, 128);
    core.SetFrameTime(0.5f);
    EXPECT_FALSE(fade.Update(sequence));
    EXPECT_EQ(fade.current, 255);
    // The update that returns false has still passed its final alpha to the sequence.
    ASSERT_EQ(sequence.alphaCalls.size(), 2u);
    EXPECT_EQ(sequence.alphaCalls[0].alpha, 128);
    EXPECT_EQ(sequence.alphaCalls[1].sourceBlend, 5);
    EXPECT_EQ(sequence.alphaCalls[1].destBlend, 6);
    EXPECT_EQ(sequence.alphaCalls[1].recurse, 1);
}

TEST_F(AlphaFadeTest, FadesDownWithoutPassingTheTarget)
{
    AlphaFade fade;
    fade.Start(100, 0.25f, 0, 0, 0);
    core.SetFrameTime(1.0f);
    EXPECT_TRUE(fade.Update(sequence));
    // A new fade starts at 255. One second at rate 0.25 takes off 63.75, which leaves 191.
    EXPECT_EQ(fade.current, 191);
    core.SetFrameTime(10.0f);
    EXPECT_FALSE(fade.Update(sequence));
    EXPECT_EQ(fade.current, 100);
}

TEST(CustomAlphaTest, OpaqueClearsTheTranslucencyStatesOnly)
{
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CustomMaterial material;
    CustomAlpha alpha;
    // With every bit set beforehand, each bit that Apply clears shows up.
    material.setMask = 0xFFFFFFFFu;
    alpha.Apply(0x1FF, 3, 4, material);
    EXPECT_EQ(material.setMask, 0xFFFFFFFFu & ~0x5C004u);
    EXPECT_EQ(material.color, nullptr) << "nothing else happens";
    // The blend modes are remembered even when the alpha is opaque.
    EXPECT_EQ(alpha.sourceBlend, 3);

    // A blend mode of 0 leaves its state bit clear. Source 5 sets RS_SOURCEBLEND here, and the
    // next call, with source 0 and destination 7, clears it again and sets RS_DESTBLEND.
    alpha.Apply(128, 5, 0, material);
    EXPECT_EQ(material.setMask & 0x5C004u,
              static_cast<uint32_t>(RS_ALPHA | RS_TFACTOR | RS_SOURCEBLEND | RS_FORCE_ALPHA_TFACTOR));
    ASSERT_NE(material.color, nullptr);
    EXPECT_EQ(material.color->srcBlend, 5);
    // The alpha fills the top byte over white: 128 is 0x80.
    EXPECT_EQ(material.color->tFactor, 0x80FFFFFFu);

    alpha.Apply(64, 0, 7, material);
    EXPECT_EQ(material.setMask & (RS_SOURCEBLEND | RS_DESTBLEND), static_cast<uint32_t>(RS_DESTBLEND));
    EXPECT_EQ(material.color->destBlend, 7);
    EXPECT_EQ(material.color->tFactor, 0x40FFFFFFu);
}

} // namespace
