// Tests of camera jolts through the renderer: a source animation saved and read back as ".anm", the jolts of
// its tracks started with distance falloff, scaled, and ended by their duration or by stillness.
#include "game_engine/anim/JoltCamera.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/render/RenderCore.h"

#include "AnimationDataFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace animdata;

// A rotation about z by that many engine angle units.
std::vector<float> TurnAboutZ(float units)
{
    const float half = units * 3.14159265f / 16384.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

class JoltCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "shake": a lasting push with a small turn, "rest": nothing moves, over one second.
        Animation* built = factory.CreateAnimation(InternedName("shake"));
        built->SetTiming(1.0f, 0.1f);
        built->AddTrack(Track("boom", Curve(kCurvePosition, {4.0f, -2.0f, 8.0f}),
                              Curve(kCurveRotation, TurnAboutZ(-3.0f))));
        built->AddTrack(Track("rest", Curve(kCurvePosition, {0, 0, 0}), Curve(kCurveRotation, {0, 0, 0, 1})));
        ASSERT_TRUE(built->Save());
        factory.ReleaseAnimation(built);
        Animation* empty = factory.CreateAnimation(InternedName("hollow"));
        empty->SetTiming(1.0f, 0.1f);
        ASSERT_TRUE(empty->Save());
        factory.ReleaseAnimation(empty);

        core = std::make_unique<RenderCore>();
        core->SetCamera(0, 0, 0, 0, 1, 0, 0, 0, 1);
        ASSERT_TRUE(core->SetJoltCameraSource(InternedName("shake")));
    }

    // Updates until the jolt ends (at most 100 steps); the number of updates that gave a jolt.
    int RunOut(float dt)
    {
        Vector3d offset;
        int32_t angles[3];
        int updates = 0;
        while (updates < 100 && core->UpdateJolt(dt, {}, offset, angles))
            ++updates;
        return updates;
    }

    AnimationFolder folder;
    MyMem memory{1 << 22, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    AnimationFactory factory;
    std::unique_ptr<RenderCore> core;
};

TEST_F(JoltCameraTest, TheSourceNamesItsTracksAndIsKeptOnlyWithTracks)
{
    int32_t count = -1;
    const InternedName* names = core->GetJoltNames(count);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], InternedName("boom"));
    EXPECT_EQ(names[1], InternedName("rest"));
    EXPECT_EQ(names[2], InternedName(""));

    EXPECT_FALSE(core->SetJoltCameraSource(InternedName("hollow"))) << "an animation without tracks";
    EXPECT_EQ(core->GetJoltCameraSource(), nullptr);
    count = -1;
    EXPECT_EQ(core->GetJoltNames(count), nullptr);
    EXPECT_EQ(count, -1) << "the count is untouched";
    EXPECT_FALSE(core->StartJolt(InternedName("boom"), {}, 10.0f, 1.0f, 1.0f));
    EXPECT_FALSE(core->SetJoltCameraSource(InternedName("missing")));
}

TEST_F(JoltCameraTest, StrengthFallsOffWithDistanceAndScalesOffsetAndAngles)
{
    Vector3d offset;
    int32_t full[3] = {0, 0, 0};
    ASSERT_TRUE(core->StartJolt(InternedName("boom"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));
    ASSERT_TRUE(core->UpdateJolt(0.1f, {}, offset, full));
    EXPECT_FLOAT_EQ(offset.x, 4.0f);
    EXPECT_FLOAT_EQ(offset.z, 8.0f);
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(full[1], 0);
    EXPECT_EQ(full[2], -3) << "strength 1 leaves the angles as evaluated";

    const struct {
        Vector3d point;
        float strength;
        float scale;    // of the offset
        int32_t angleZ; // -3 x round(strength x 256) / 256, truncated
    } cases[] = {
        {{0, 7.5f, 0}, 1.0f, 0.25f, 0}, // a quarter at 0.75 R
        {{0, 0, 0}, 0.5f, 0.5f, -1},    // -1.5 truncates to -1
        {{0, 0, 5}, 2.0f, 1.0f, -3},    // half the falloff, twice the strength: exactly 1
        {{3, 0, 4}, 4.0f, 2.0f, -6},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(core->StartJolt(InternedName("boom"), c.point, 10.0f, c.strength, 1.0f));
        int32_t angles[3] = {9, 9, 9};
        ASSERT_TRUE(core->UpdateJolt(0.1f, {}, offset, angles));
        EXPECT_FLOAT_EQ(offset.x, 4.0f * c.scale) << c.strength;
        EXPECT_FLOAT_EQ(offset.y, -2.0f * c.scale) << c.strength;
        EXPECT_EQ(angles[2], c.angleZ) << c.strength;
    }

    // At the range the jolt does not start, and the one running is gone; an unknown key leaves it running.
    ASSERT_TRUE(core->StartJolt(InternedName("boom"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));
    EXPECT_FALSE(core->StartJolt(InternedName("thud"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));
    EXPECT_NE(core->GetJoltCameraSource()->GetCurrent(), nullptr);
    EXPECT_FALSE(core->StartJolt(InternedName("boom"), {0, 10.0f, 0}, 10.0f, 1.0f, 1.0f));
    EXPECT_EQ(core->GetJoltCameraSource()->GetCurrent(), nullptr);
    int32_t untouched[3] = {7, 7, 7};
    offset = {5, 5, 5};
    EXPECT_FALSE(core->UpdateJolt(0.1f, {}, offset, untouched));
    EXPECT_EQ(untouched[0], 7);
    EXPECT_FLOAT_EQ(offset.x, 5.0f);
}

TEST_F(JoltCameraTest, AJoltEndsAfterItsDurationAtItsSpeedOrAfterFourStillFrames)
{
    const struct {
        const char* key;
        float speed;
        int updates;
    } cases[] = {
        {"boom", 1.0f, 10}, // times 0.0001 .. 0.9001 play; 1.0001 is past the second
        {"boom", 2.0f, 5},
        {"rest", 1.0f, 3}, // the fourth still frame ends it
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(core->StartJolt(InternedName(c.key), {0, 0, 0}, 10.0f, 1.0f, c.speed));
        EXPECT_EQ(RunOut(0.1f), c.updates) << c.key << " " << c.speed;
        EXPECT_EQ(core->GetJoltCameraSource()->GetCurrent(), nullptr);
    }
}

} // namespace
