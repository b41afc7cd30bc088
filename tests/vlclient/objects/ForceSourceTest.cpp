// The force source: its goals as the setters store them, and the velocity change of one step on a surface,
// in free motion and toward a point it has to brake for (golden floats: the step is built without fused
// multiply-adds).
#include "vlclient/objects/ForceSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const Vector3d kGravity{0.0f, 0.0f, -9.81f};
constexpr float kStep = 1.0f / 60.0f;

ForceSource Goal(float acceleration, float braking = 0.0f, float strength = 1.0f)
{
    ForceSource force;
    force.SetAcceleration(acceleration);
    force.SetBraking(braking);
    force.SetStrength(strength);
    return force;
}

} // namespace

TEST(ForceSource, StartsWithoutAGoalAndTheSettersKeepTheirLimits)
{
    ForceSource force;
    EXPECT_EQ(force.GetKind(), ForceSource::kNone);
    EXPECT_EQ(force.GetStrength(), 0.0f);
    EXPECT_EQ(force.GetAcceleration(), 1.0f);
    EXPECT_EQ(force.GetBraking(), 0.0f);

    // The final speed is never above the speed; negative values are 0.
    force.SetPoint({1, 2, 3}, 0.5f, 4.0f, 9.0f);
    EXPECT_EQ(force.GetKind(), ForceSource::kPoint);
    EXPECT_EQ(force.GetFinalSpeed(), 4.0f);
    force.SetPoint({1, 2, 3}, -1.0f, -4.0f, -2.0f);
    EXPECT_EQ(force.GetRadius(), 0.0f);
    EXPECT_EQ(force.GetMagnitude(), 0.0f);
    EXPECT_EQ(force.GetFinalSpeed(), 0.0f);
    // A point at the origin and a direction of no length ask for no motion.
    force.SetPoint({0, 0, 1e-16f}, 1.0f, 4.0f, 2.0f);
    EXPECT_EQ(force.GetMagnitude(), 0.0f);
    force.SetDirection({1e-16f, 0, 0}, 5.0f);
    EXPECT_EQ(force.GetKind(), ForceSource::kDirection);
    EXPECT_EQ(force.GetMagnitude(), 0.0f);
    EXPECT_EQ(force.GetVector().x, 0.0f);
    force.SetDirection({0, 2, 0}, 5.0f);
    EXPECT_EQ(force.GetMagnitude(), 5.0f);
    EXPECT_EQ(force.GetFinalSpeed(), 5.0f);

    force.SetStrength(-1.0f);
    force.SetAcceleration(-1.0f);
    force.SetBraking(-1.0f);
    EXPECT_EQ(force.GetStrength(), 0.0f);
    EXPECT_EQ(force.GetAcceleration(), 0.0f);
    EXPECT_EQ(force.GetBraking(), 0.0f);
    force.Clear();
    EXPECT_EQ(force.GetKind(), ForceSource::kNone);
    force.Reset();
    EXPECT_EQ(force.GetKind(), ForceSource::kDirection);
    EXPECT_EQ(force.GetMagnitude(), 0.0f);
}

TEST(ForceSource, NoModeOrNoGoalChangesNothing)
{
    ForceSource force = Goal(45.0f);
    force.SetDirection({1, 0, 0}, 10.0f);
    Vector3d dv{9, 9, 9};
    Vector3d applied{9, 9, 9};
    EXPECT_FALSE(force.Step({kStep}, ForceSource::kModeNone, kGravity, kGravity, {}, {}, 0.2f, dv, &applied));
    EXPECT_EQ(dv.x + dv.y + dv.z, 0.0f);
    EXPECT_EQ(applied.x, 0.0f);
    force.Clear();
    EXPECT_FALSE(force.Step({kStep}, ForceSource::kModeFree, kGravity, kGravity, {}, {}, 0.2f, dv, nullptr));
    EXPECT_EQ(dv.x, 0.0f);
}

struct StepCase {
    const char* name;
    ForceSource::Kind kind;
    Vector3d goal;
    float speed;
    float finalSpeed;
    float radius;
    int32_t mode;
    Vector3d normal;
    Vector3d velocity;
    Vector3d position;
    // What the step gives.
    Vector3d dv;
    Vector3d applied;
    bool reached;
};

class ForceSourceStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ForceSourceStep, GivesTheGoldenChange)
{
    const StepCase& c = GetParam();
    ForceSource force = Goal(45.0f, 100.0f);
    if (c.kind == ForceSource::kPoint)
        force.SetPoint(c.goal, c.radius, c.speed, c.finalSpeed);
    else
        force.SetDirection(c.goal, c.speed);
    Vector3d dv;
    Vector3d applied;
    const bool reached =
        force.Step({kStep}, c.mode, kGravity, c.normal, c.velocity, c.position, 0.2f, dv, &applied);
    EXPECT_EQ(reached, c.reached);
    EXPECT_NEAR(dv.x, c.dv.x, 1e-5f);
    EXPECT_NEAR(dv.y, c.dv.y, 1e-5f);
    EXPECT_NEAR(dv.z, c.dv.z, 1e-5f);
    EXPECT_NEAR(applied.x, c.applied.x, 1e-5f);
    EXPECT_NEAR(applied.y, c.applied.y, 1e-5f);
    EXPECT_NEAR(applied.z, c.applied.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForceSourceStep,
    ::testing::Values(
        // From rest on flat ground the change is the acceleration's share of the step: 45 / 60 = 0.75 long.
        StepCase{"DirectionFromRest",
                 ForceSource::kDirection,
                 {3, 4, 0},
                 10,
                 10,
                 0,
                 ForceSource::kModeSurface,
                 kGravity,
                 {},
                 {},
                 {0.45f, 0.6f, 0},
                 {6, 8, 0},
                 false},
        // On a surface the goal's upward part goes and the falling velocity is left to gravity.
        StepCase{"SurfaceKeepsTheFall",
                 ForceSource::kDirection,
                 {0, 1, 1},
                 2,
                 2,
                 0,
                 ForceSource::kModeSurface,
                 kGravity,
                 {0, 1.9f, -5},
                 {},
                 {0, 0.1f, 0},
                 {0, 2, 0},
                 false},
        // Moving freely the whole velocity is steered, the vertical part too.
        StepCase{"FreeSteersEverything",
                 ForceSource::kDirection,
                 {0, 1, 0},
                 2,
                 2,
                 0,
                 ForceSource::kModeFree,
                 kGravity,
                 {0, 2, -0.5f},
                 {},
                 {0, 0, 0.5f},
                 {0, 2, 0},
                 false},
        // A standing goal is reached once the object is slow enough.
        StepCase{"StandingStill",
                 ForceSource::kDirection,
                 {1, 0, 0},
                 0,
                 0,
                 0,
                 ForceSource::kModeFree,
                 kGravity,
                 {0.005f, 0, 0},
                 {},
                 {-0.005f, 0, 0},
                 {},
                 true},
        StepCase{"StandingButTooFast",
                 ForceSource::kDirection,
                 {1, 0, 0},
                 0,
                 0,
                 0,
                 ForceSource::kModeFree,
                 kGravity,
                 {2, 0, 0},
                 {},
                 {-0.75f, 0, 0},
                 {},
                 false},
        // Within radius + 0.2 the point is reached and the final speed is the goal.
        StepCase{"PointReached",
                 ForceSource::kPoint,
                 {10, 0, 0},
                 5,
                 1,
                 1,
                 ForceSource::kModeFree,
                 kGravity,
                 {3, 0, 0},
                 {8.85f, 0, 0},
                 {-0.75f, 0, 0},
                 {1, 0, 0},
                 true},
        // Far from the point: full speed toward it.
        StepCase{"PointFar",
                 ForceSource::kPoint,
                 {100, 0, 0},
                 5,
                 1,
                 1,
                 ForceSource::kModeFree,
                 kGravity,
                 {},
                 {},
                 {0.75f, 0, 0},
                 {5, 0, 0},
                 false},
        // Close enough that braking at the limit would overshoot: harder braking, toward the final speed.
        // (12.5 / 0.1 = 125 needed, held to 1.2 times the braking limit of 100: 2 a step.)
        StepCase{"PointBrakesHarder",
                 ForceSource::kPoint,
                 {10, 0, 0},
                 5,
                 0,
                 0,
                 ForceSource::kModeFree,
                 kGravity,
                 {5, 0, 0},
                 {9.7f, 0, 0},
                 {-2, 0, 0},
                 {0, 0, 0},
                 false}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(ForceSource, DrivesAnObjectToAPointAndStopsItThere)
{
    ForceSource force = Goal(45.0f, 100.0f);
    force.SetPoint({20, 5, 0}, 0.5f, 6.0f, 0.0f);
    Vector3d position;
    Vector3d velocity;
    bool reached = false;
    int steps = 0;
    for (; steps < 600 && !(reached && velocity.Length() == 0.0f); ++steps) {
        Vector3d dv;
        reached = force.Step({kStep}, ForceSource::kModeFree, kGravity, kGravity, velocity, position, 0.2f,
                             dv, nullptr);
        velocity = velocity + dv;
        position = position + velocity.Scaled(kStep);
    }
    EXPECT_TRUE(reached);
    EXPECT_LE(std::sqrt(position.DistanceSquared({20, 5, 0})), 0.5f + 0.2f);
    // Golden: the same floats on every machine.
    EXPECT_EQ(steps, 209);
    EXPECT_EQ(position.x, 0x1.35a584p+4f); // 19.3529091
    EXPECT_EQ(position.y, 0x1.35a584p+2f); // 4.83822727
}
