// What the layer adds to ODE, stepped for real at 1/60 s: the relative-pose, cone-limit, car-wheel and slider
// emulations, centres of mass away from the body's origin, impulses, aggregates with their written-back
// poses, shared sphere radii and the constraint limit.
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

float Distance(const PhysVector& a, const PhysVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A universe without ground: bodies fall freely unless a joint or a model made by the test holds
// them.
struct World {
    World()
    {
        universe.SetGravity(0.0f, 0.0f, -9.81f);
        universe.SetSolverParameters(0.001f, 0.3f);
    }

    // Makes a body with the same inertia about its three axes. The universe owns the body, so the
    // pointer is good until the body or the universe is destroyed.
    PhysBody* Body(float mass, const PhysVector& at, float inertia = 1.0f)
    {
        PhysBody* body = universe.CreateBody();
        body->SetMass(mass, inertia, inertia, inertia);
        body->SetPosition(at);
        return body;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            universe.Step(kStep);
    }

    PhysUniverse universe;
};

// Collects diagnostics for as long as it lives. The installed handler captures this object's
// address, so the object must stay where it was built, and the destructor puts the previous
// handler back.
struct Capture {
    Capture()
    {
        previous = SetPhysDiagnosticHandler([this](const char* text) { lines.emplace_back(text); });
    }
    ~Capture() { SetPhysDiagnosticHandler(std::move(previous)); }
    PhysDiagnosticHandler previous;
    std::vector<std::string> lines;
};

// Gives the three linear axes one strength and the three angular axes another, as forces and
// torques the joint may use.
void SetStrengths(PhysRelativePose& joint, float linear, float angular)
{
    const float l[3] = {linear, linear, linear};
    const float a[3] = {angular, angular, angular};
    joint.SetLinearStrength(l);
    joint.SetAngularStrength(a);
}

} // namespace

// The body starts about 2.45 units from its target, so the holding rows must first pull it there
// and then carry its weight.
TEST(PhysRelativePose, StrongJointsHoldTheBodyOnTheTargetAndWeakOnesLetItGo)
{
    struct Case {
        float linear;
        float angular;
        bool holds;
    };
    // Rigid on every axis (an ODE fixed joint), rigid along the axes only (motor rows), and nothing.
    for (const Case& row : {Case{1e10f, 1e10f, true}, Case{1e10f, 0.0f, true}, Case{0.0f, 0.0f, false}}) {
        World world;
        PhysBody* body = world.Body(50.0f, {0.0f, 0.0f, 5.0f});
        // A null second body stands for the world, which makes attachment 1 below a world
        // position. Attachment 0 is left alone, so it is the body's origin that is held.
        PhysRelativePose* joint = world.universe.CreateRelativePose(body, nullptr);
        ASSERT_NE(joint, nullptr);
        joint->SetAttachment(1, {2.0f, 1.0f, 6.0f});
        SetStrengths(*joint, row.linear, row.angular);
        world.Run(60);
        const float away = Distance(body->Position(), {2.0f, 1.0f, 6.0f});
        if (row.holds) {
            EXPECT_LT(away, 1e-3f) << row.linear << " " << row.angular;
        } else {
            // Free fall over one second is 0.5 * 9.81 = 4.9 units. The factor 0.9 leaves room for
            // the step-wise integration and puts the bound at about 0.59, which a joint that still
            // pulled noticeably would miss.
            EXPECT_LT(body->Position().z, 5.0f - 0.5f * 9.81f * 0.9f);
        }
    }
}

TEST(PhysRelativePose, ASoftAxisHoldsItsTargetWithAtMostItsStrength)
{
    // A 50 kg body weighs about 490 N: 1000 N holds it where it is held, 100 N lets it sink.
    for (const float strength : {1000.0f, 100.0f}) {
        World world;
        PhysBody* body = world.Body(50.0f, {0.0f, 0.0f, 5.0f});
        PhysRelativePose* joint = world.universe.CreateRelativePose(body, nullptr);
        joint->SetAttachment(1, {0.0f, 0.0f, 5.0f});
        // With 100 N against 490 N the body still accelerates down at about 7.8, so it sinks some
        // 3.9 units in the second and ends well below 4. No angular strength is given, because
        // nothing turns the body here.
        SetStrengths(*joint, strength, 0.0f);
        world.Run(60);
        if (strength > 490.0f)
            EXPECT_NEAR(body->Position().z, 5.0f, 1e-3f);
        else
            EXPECT_LT(body->Position().z, 4.0f);
    }

    // Strong enough, the body turns to the held orientation and moves to the held point at once, and stays.
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    PhysBody* body = world.Body(10.0f, {1.0f, 0.0f, 0.0f});
    PhysRelativePose* joint = world.universe.CreateRelativePose(body, nullptr);
    // Crossing one unit in a single step takes 60 units of speed, so 10 kg needs 10 * 60 * 60 =
    // 36000 N to start and as much again to stop. The limit of 50000 N covers both, which is why
    // two steps are enough below.
    SetStrengths(*joint, 50000.0f, 50000.0f);
    const PhysQuaternion quarter{std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)}; // a quarter turn about z
    joint->SetRelativeOrientation(quarter);
    world.Run(2);
    EXPECT_LT(Distance(body->Position(), {0.0f, 0.0f, 0.0f}), 1e-2f);
    // Ten more seconds would show any drift or slowly growing oscillation that the two-step check
    // cannot.
    world.Run(600);
    EXPECT_LT(Distance(body->Position(), {0.0f, 0.0f, 0.0f}), 1e-3f);
    const PhysQuaternion q = body->Quaternion();
    // The dot product of two unit quaternions is near 1 or -1 when they are the same rotation,
    // since q and -q turn a body alike; hence fabs. The target's x and y are zero and drop out of
    // the sum.
    EXPECT_GT(std::fabs(q.w * quarter.w + q.z * quarter.z), 0.999f);
}

TEST(PhysRelativePose, ABodyHeldToAnotherFollowsIt)
{
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    PhysBody* parent = world.Body(100.0f, {0.0f, 0.0f, 0.0f}, 40.0f);
    PhysBody* child = world.Body(5.0f, {0.0f, 0.0f, 1.0f});
    PhysRelativePose* joint = world.universe.CreateRelativePose(parent, child);
    // Attachment 0 lies in the parent's frame, one unit above its origin, which is where the child
    // starts. The joint is therefore satisfied at the beginning and has nothing to correct until
    // the parent moves.
    joint->SetAttachment(0, {0.0f, 0.0f, 1.0f});
    SetStrengths(*joint, 1e10f, 1e10f);
    // Only the parent gets a speed, so the child can move only through the joint. The momentum of
    // 300 is shared by 105 kg, about 2.86 units per second, which is why the parent must be beyond
    // 2 after one second.
    parent->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    world.Run(60);
    // The pair moves (and turns) as one.
    EXPECT_LT(Distance(child->Position(), parent->Transform().TransformPoint({0.0f, 0.0f, 1.0f})), 1e-2f);
    EXPECT_GT(parent->Position().x, 2.0f);
}

TEST(PhysConeLimit, ATorquedBodyStaysWithinTheHalfAngle)
{
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    PhysBody* body = world.Body(300.0f, {0.0f, 0.0f, 0.0f}, 100.0f);
    PhysConeLimit* cone = world.universe.CreateConeLimit(body, nullptr);
    // The first axis belongs to the body and the second to the world side; both point up at the
    // start, so the angle begins at 0. The half angle of 1.047 is 60 degrees.
    cone->SetAxes({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
    cone->SetHalfAngle(1.047f);
    float widest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        // ODE clears the accumulated torque after a step, so it is added again before each one.
        // About 2062 of torque on an inertia of 100 gives 20.6 rad/s², enough to reach the limit
        // in roughly a third of a second.
        body->AddTorque({2000.0f, 500.0f, 0.0f});
        world.universe.Step(kStep);
        widest = std::max(widest, cone->Angle());
    }
    // The lower bound proves that the body really reached the cone; without it a body that hardly
    // turned would pass the check for the upper bound.
    EXPECT_GT(widest, 1.0f);
    EXPECT_LT(widest, 1.047f + 0.02f);

    // The same torque goes on without the limit. The widest angle is carried over, but it was
    // below 1.067 until now, so passing 1.2 has to happen in this second loop.
    cone->Disable();
    for (int i = 0; i < 60; ++i) {
        body->AddTorque({2000.0f, 500.0f, 0.0f});
        world.universe.Step(kStep);
        widest = std::max(widest, cone->Angle());
    }
    EXPECT_GT(widest, 1.2f);
}

TEST(PhysCarWheel, ALoadedWheelStaysWithinItsTravelAndReadsItsSuspensionBack)
{
    World world;
    PhysUniverse& universe = world.universe;
    // The box is one unit high and centred at -0.5, so its top is at z = 0 and the wheel of radius
    // 0.4, centred at 0.4, starts just touching it. The chassis has no model and cannot collide.
    PhysModel* ground =
        universe.CreateModel(universe.CreateBox(20.0f, 20.0f, 1.0f), PhysMatrix::Translation(0, 0, -0.5f));
    universe.Insert(ground);
    PhysBody* chassis = world.Body(400.0f, {0.0f, 0.0f, 1.0f}, 200.0f);
    PhysBody* wheel = world.Body(20.0f, {0.0f, 0.0f, 0.4f}, 1.0f);
    PhysModel* tyre = universe.CreateModel(universe.CreateSphere(0.4f), PhysMatrix::Identity());
    universe.SetBody(tyre, wheel);
    universe.Insert(tyre);
    PhysCarWheel* joint = universe.CreateCarWheel(chassis, wheel);
    ASSERT_NE(joint, nullptr);
    joint->SetPosition({0.0f, 0.0f, 0.4f});
    joint->SetHingeAxis({0.0f, 1.0f, 0.0f});
    joint->SetSteeringAxis({0.0f, 0.0f, 1.0f});
    // A soft spring that the chassis's weight alone would push far past the high limit.
    joint->SetSuspension(2000.0f, 50.0f, 0.25f, -0.1f, 0.15f, 0.0f);
    EXPECT_FLOAT_EQ(joint->Stiffness(), 2000.0f);
    EXPECT_FLOAT_EQ(joint->HighLimit(), 0.15f);
    for (int i = 0; i < 240; ++i) {
        // Pressed down by a load on the chassis, so the chassis sinks onto the wheel.
        chassis->AddForce({0.0f, 0.0f, -20000.0f});
        universe.Step(kStep);
        // Travel grows as the chassis sinks towards the wheel. It is checked after every step,
        // because a limit that overshoots for a few steps and then recovers would pass a check
        // made only at the end.
        const float travel = joint->SuspensionPosition();
        ASSERT_GE(travel, -0.1f - 1e-4f) << i;
        ASSERT_LE(travel, 0.15f + 1e-4f) << i;
    }
    EXPECT_NEAR(joint->SuspensionPosition(), 0.15f, 1e-3f);
    // The hinge lies along y, so a rolling wheel would carry the chassis along x; the load must
    // press straight down without starting that.
    EXPECT_NEAR(chassis->Position().x, 0.0f, 1e-2f);

    // The lock has to be released before the steering motor can turn the wheel. At 1 rad/s, 20
    // steps give at most 0.33 rad, so 0.2 allows for the start.
    joint->SetSteeringLock(false);
    joint->SetSteeringMotor(1.0f, 1e6f);
    world.Run(20);
    EXPECT_GT(joint->SteeringAngle(), 0.2f);
}

TEST(PhysSlider, AWheelSlidesBetweenItsStopsDrivenByItsMotor)
{
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    // At a million times the wheel's mass the chassis hardly reacts, so the slider's position can
    // be read as the wheel's own motion.
    PhysBody* chassis = world.Body(1e6f, {0.0f, 0.0f, 0.0f}, 1e6f);
    PhysBody* wheel = world.Body(1.0f, {0.0f, 0.0f, -0.5f});
    PhysSlider* slider = world.universe.CreateSlider(chassis, wheel);
    slider->SetAxis({0.0f, 0.0f, 1.0f});
    slider->SetAttachments({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.5f});
    // The position is measured from the chassis's attachment to the wheel's along the axis, so it
    // starts at -0.5, already between the stops set next.
    EXPECT_NEAR(slider->Position(), -0.5f, 1e-6f);
    slider->SetStops(-0.6f, -0.2f);
    slider->SetStopStiffness(-FLT_MAX, FLT_MAX);
    slider->SetStopDamping(1.0f, 1.0f);
    // Values out of range are adjusted when set: restitution is clamped to 0..1, so -0.5 becomes 0
    // and 3 becomes 1, and a stiffness of -FLT_MAX reads back as FLT_MAX. Index 0 is the low stop,
    // 1 the high one.
    slider->SetStopRestitution(-0.5f, 3.0f);
    EXPECT_EQ(slider->StopStiffness(0), FLT_MAX);
    EXPECT_EQ(slider->StopRestitution(0), 0.0f);
    EXPECT_EQ(slider->StopRestitution(1), 1.0f);
    slider->SetLimitsOn(true);
    // A force of 100 on 1 kg reaches 2 units per second within two steps. The 0.3 units to the
    // high stop then take about 0.15 s, and the motor presses against the stop for the rest of the
    // second.
    slider->SetMotor(2.0f, 100.0f);
    slider->SetMotorOn(true);
    world.Run(60);
    EXPECT_NEAR(slider->Position(), -0.2f, 0.02f);
    slider->SetMotor(-2.0f, 100.0f);
    world.Run(60);
    EXPECT_NEAR(slider->Position(), -0.6f, 0.02f);
    // The wheel keeps the chassis's orientation and only moves along the axis.
    EXPECT_NEAR(wheel->Position().x, 0.0f, 1e-3f);

    // This takes effect without a step and is not held back by the stops, whose upper end is at
    // -0.2.
    slider->SetLimitPosition(1.0f);
    EXPECT_NEAR(slider->Position(), 1.0f, 1e-6f);
}

TEST(PhysBody, AnOffsetCentreOfMassIsWhatTheBodyTurnsAbout)
{
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    PhysBody* body = world.Body(10.0f, {1.0f, 0.0f, 0.0f});
    const PhysMatrix offset = PhysMatrix::Translation(0.0f, 2.0f, 0.0f);
    // Moving the centre of mass must leave the body's frame where it is: the origin stays at (1,
    // 0, 0) and the centre lands at (1, 2, 0). The matrix is compared byte for byte, so it has to
    // be kept exactly as given.
    body->SetCentreOfMassTransform(offset);
    EXPECT_EQ(std::memcmp(&body->CentreOfMassTransform(), &offset, sizeof offset), 0);
    EXPECT_NEAR(body->Position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->CentreOfMass().y, 2.0f, 1e-6f);
    PhysModel* model = world.universe.CreateModel(world.universe.CreateSphere(0.5f), PhysMatrix::Identity());
    world.universe.SetBody(model, body);

    // Half a turn about z, about the centre of mass at (1, 2, 0): the frame's origin ends at (1, 4, 0).
    body->SetAngularVelocity({0.0f, 0.0f, 3.14159265f});
    world.Run(60);
    EXPECT_NEAR(body->CentreOfMass().x, 1.0f, 1e-3f);
    EXPECT_NEAR(body->CentreOfMass().y, 2.0f, 1e-3f);
    EXPECT_NEAR(body->Position().x, 1.0f, 1e-2f);
    EXPECT_NEAR(body->Position().y, 4.0f, 1e-2f);
    // The model is attached with an identity pose, so it follows the body's frame and not the
    // centre of mass. Its translation is in row 3 of the matrix.
    EXPECT_NEAR(model->Transform().m[3][1], 4.0f, 1e-2f);
}

TEST(PhysBody, ImpulsesForcesAndDampingChangeTheMotionAsTheyShould)
{
    World world;
    world.universe.SetGravity(0.0f, 0.0f, 0.0f);
    PhysBody* body = world.Body(2.0f, {0.0f, 0.0f, 0.0f}, 0.5f);

    body->AddImpulse({4.0f, 0.0f, 0.0f});
    // Impulses wait for the next step, so resetting them before it leaves the body at rest.
    body->ResetImpulses();
    world.Run(1);
    EXPECT_EQ(body->LinearVelocity().x, 0.0f);

    // An impulse of 4 at 1 above the centre: 2 m/s along x and -8 rad/s about y.
    body->AddImpulseAtPosition({4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    world.Run(1);
    EXPECT_NEAR(body->LinearVelocity().x, 2.0f, 1e-4f);
    // The turning part is the cross product (0, 0, 1) x (4, 0, 0) = (0, 4, 0); divided by the
    // inertia of 0.5 it gives +8 about y. The energy below is then 4 + 16 = 20.
    EXPECT_NEAR(body->AngularVelocity().y, 8.0f, 1e-3f);
    EXPECT_NEAR(body->KineticEnergy(), 0.5f * 2.0f * 4.0f + 0.5f * 0.5f * 64.0f, 1e-2f);

    // The body has moved during the step, so the centre is read again to keep the lever arm at
    // exactly 1 along x. A force of 10 along y there gives a torque of 10 about z.
    const PhysVector centre = body->CentreOfMass();
    body->AddForceAtPosition({0.0f, 10.0f, 0.0f}, {centre.x + 1.0f, centre.y, centre.z});
    EXPECT_NEAR(body->Force().y, 10.0f, 1e-6f);
    EXPECT_NEAR(body->Torque().z, 10.0f, 1e-3f);
    // Without this the pending force and torque would act in the next step and disturb the damping
    // measured below.
    body->ResetForces();
    EXPECT_EQ(body->Torque().z, 0.0f);

    // Damping 1 on an inertia of 0.5 takes the spin down by e^-2 a second, and never turns it round.
    body->SetAngularDamping(1.0f);
    // The decay rate is 1 / 0.5 = 2 per second, so 8 falls to about 1.08. The tolerance of 0.1
    // covers the difference between decay in 60 steps and the exact exponential.
    world.Run(60);
    EXPECT_NEAR(body->AngularVelocity().y, 8.0f * std::exp(-2.0f), 0.1f);
    // Damping this strong would reverse the spin many times over if one step simply subtracted
    // rate times time, so the result must be bounded at zero.
    body->SetAngularDamping(1e9f);
    world.Run(1);
    EXPECT_GE(body->AngularVelocity().y, 0.0f);
    EXPECT_LT(body->AngularVelocity().y, 1e-3f);
}

TEST(PhysAggregate, ElementsRideTheBodyWriteTheirPosesBackAndNameTheTouchedElement)
{
    World world;
    PhysUniverse& universe = world.universe;
    // The aggregate has room for two elements. Their indices count from 0 in the order added and
    // are what contacts and destinations use later; a third is refused with -1 and one diagnostic.
    PhysGeometry* aggregate = universe.CreateAggregate(2);
    PhysGeometry* ball = universe.CreateSphere(0.5f);
    PhysGeometry* can = universe.CreateCylinder(0.3f, 2.0f);
    EXPECT_EQ(universe.AddAggregateElement(aggregate, ball, PhysMatrix::Translation(-1.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(universe.AddAggregateElement(aggregate, can, PhysMatrix::Translation(1.0f, 0.0f, 0.0f)), 1);
    {
        Capture capture;
        EXPECT_EQ(universe.AddAggregateElement(aggregate, ball, PhysMatrix::Identity()), -1);
        EXPECT_EQ(capture.lines.size(), 1u);
    }
    // The bound is the largest element reach from the aggregate's origin: the cylinder gives 1 +
    // sqrt(0.3² + 1²) = 2.04, the ball just 1 + 0.5.
    EXPECT_FLOAT_EQ(aggregate->BoundingRadius(), 1.0f + std::sqrt(0.09f + 1.0f));

    PhysBody* body = world.Body(10.0f, {0.0f, 0.0f, 3.0f});
    PhysModel* model = universe.CreateModel(aggregate, PhysMatrix::Identity());
    universe.SetBody(model, body);
    universe.Insert(model);
    // The model writes its poses through these raw pointers, so the array must stay alive while
    // the universe steps.
    PhysMatrix poses[3];
    model->SetTransformDestination(&poses[0]);
    EXPECT_TRUE(model->SetElementDestination(0, &poses[1]));
    EXPECT_TRUE(model->SetElementDestination(1, &poses[2]));
    EXPECT_FALSE(model->SetElementDestination(2, &poses[0]));
    // No step has run yet: setting a destination writes the current pose at once, here the body's
    // height of 3 with the element's offset of 1 along x.
    EXPECT_FLOAT_EQ(poses[2].m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(poses[2].m[3][2], 3.0f);

    // Only the cylinder's end reaches down to a box standing under it.
    PhysModel* post =
        universe.CreateModel(universe.CreateBox(0.5f, 0.5f, 1.0f), PhysMatrix::Translation(1.0f, 0.0f, 1.0f));
    universe.Insert(post);
    std::vector<int> elements;
    // Both models have material 0, so the callback is set for the pair 0, 0. The side that has a
    // body is the aggregate, and its element index is the one recorded.
    universe.Materials().SetPairCallback(
        0, 0,
        [](void* seen, const PhysIntersectResult& result, const PhysCollisionContact& point, PhysContact&) {
            static_cast<std::vector<int>*>(seen)->push_back(result.model1->Body() ? point.element1
                                                                                  : point.element2);
            return true;
        },
        &elements);
    // The cylinder's end starts at z = 2 and the post's top is at 1.5, so contact comes after
    // about 0.32 s, some 19 steps; 60 is merely a cap in case it never comes.
    for (int i = 0; i < 60 && elements.empty(); ++i)
        universe.Step(kStep);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0], 1);
    EXPECT_NEAR(poses[0].m[3][2], body->Position().z, 1e-5f);
    EXPECT_NEAR(poses[1].m[3][0], body->Transform().TransformPoint({-1.0f, 0.0f, 0.0f}).x, 1e-5f);

    // Moving an element moves it in the model at once.
    universe.SetAggregateElementTransform(aggregate, 1, PhysMatrix::Translation(1.0f, 0.0f, 0.5f));
    universe.Step(kStep);
    const PhysVector moved = body->Transform().TransformPoint({1.0f, 0.0f, 0.5f});
    EXPECT_NEAR(poses[2].m[3][2], moved.z, 1e-4f);
    EXPECT_NEAR(poses[2].m[3][0], moved.x, 1e-4f);
}

TEST(PhysGeometry, ASphereRadiusReachesEveryModelMadeFromIt)
{
    World world;
    PhysUniverse& universe = world.universe;
    PhysGeometry* ball = universe.CreateSphere(0.5f);
    PhysModel* ground =
        universe.CreateModel(universe.CreateBox(20.0f, 20.0f, 1.0f), PhysMatrix::Translation(0, 0, -0.5f));
    universe.Insert(ground);
    std::vector<PhysBody*> bodies;
    for (float x : {-2.0f, 2.0f}) {
        PhysBody* body = world.Body(1.0f, {x, 0.0f, 1.0f}, 0.1f);
        PhysModel* model = universe.CreateModel(ball, PhysMatrix::Identity());
        universe.SetBody(model, body);
        universe.Insert(model);
        bodies.push_back(body);
    }
    // The radius is changed after both models exist and are in the space. With the old radius the
    // bodies would settle at 0.5; with the new one they already touch the ground at their starting
    // height of 1.
    universe.SetSphereRadius(ball, 1.0f);
    EXPECT_FLOAT_EQ(ball->Radius(), 1.0f);
    world.Run(60);
    for (PhysBody* body : bodies)
        EXPECT_NEAR(body->Position().z, 1.0f, 0.02f);
}

TEST(PhysJoint, JointsNeedTheirBodiesStayWithinTheLimitAndGoWithTheirBodies)
{
    // Declared before the universe, so it is destroyed after it and also catches what the universe
    // reports on its way out.
    Capture capture;
    PhysUniverseSizes sizes;
    sizes.maxConstraints = 2;
    PhysUniverse universe(sizes);
    PhysBody* a = universe.CreateBody();
    PhysBody* b = universe.CreateBody();
    // A car wheel and a slider need two bodies, and a relative pose needs two different ones.
    // These refusals use up none of the two constraints, since two more joints still fit below.
    EXPECT_EQ(universe.CreateCarWheel(a, nullptr), nullptr);
    EXPECT_EQ(universe.CreateSlider(nullptr, b), nullptr);
    EXPECT_EQ(universe.CreateRelativePose(a, a), nullptr);
    EXPECT_EQ(capture.lines.size(), 3u);
    PhysJoint* first = universe.CreateRelativePose(a, nullptr);
    ASSERT_NE(universe.CreateConeLimit(b, a), nullptr);
    EXPECT_EQ(universe.CreateRelativePose(b, nullptr), nullptr);
    EXPECT_EQ(capture.lines.back(), "PhysUniverse::CreateRelativePose: All 2 constraints are in use.\n");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEnabled());
    first->Disable();
    EXPECT_FALSE(first->IsEnabled());

    // Both joints touch this body, the cone as its second one, so both go with it and the pointer
    // to the first must not be used afterwards. Their places are free again for the joint created
    // next.
    universe.DestroyBody(a);
    EXPECT_EQ(universe.JointCount(), 0);
    ASSERT_NE(universe.CreateRelativePose(b, nullptr), nullptr);
    universe.RemoveJoints(b);
    EXPECT_EQ(universe.JointCount(), 0);
}

TEST(PhysJoint, AStepOfJointsGivesTheSamePosesOnEveryRun)
{
    // Each call builds its own world, so nothing carries over from the first run to the second.
    auto run = [] {
        World world;
        PhysUniverse& universe = world.universe;
        PhysModel* ground = universe.CreateModel(universe.CreateBox(40.0f, 40.0f, 1.0f),
                                                 PhysMatrix::Translation(0, 0, -0.5f));
        universe.Insert(ground);
        universe.Materials().PairParams(0, 0)->SetFriction(2000.0f); // the tyres grip
        PhysBody* chassis = world.Body(400.0f, {0.0f, 0.0f, 1.0f}, 100.0f);
        PhysModel* hull = universe.CreateModel(universe.CreateBox(2.0f, 3.0f, 0.5f), PhysMatrix::Identity());
        universe.SetBody(hull, chassis);
        universe.Insert(hull);
        for (float x : {-1.0f, 1.0f}) {
            for (float y : {-1.2f, 1.2f}) {
                PhysBody* wheel = world.Body(20.0f, {x, y, 0.4f});
                PhysModel* tyre = universe.CreateModel(universe.CreateSphere(0.4f), PhysMatrix::Identity());
                universe.SetBody(tyre, wheel);
                universe.Insert(tyre);
                // The hull's underside is at 0.75 and the tyres reach up to 0.8 within its
                // outline, so without this they would collide and work against the suspension.
                universe.DisablePair(tyre, hull);
                PhysCarWheel* joint = universe.CreateCarWheel(chassis, wheel);
                joint->SetPosition({x, y, 0.4f});
                joint->SetHingeAxis({1.0f, 0.0f, 0.0f});
                joint->SetSteeringAxis({0.0f, 0.0f, 1.0f});
                joint->SetSuspension(20000.0f, 800.0f, 0.1f, -0.3f, 0.3f, 0.0f);
                // A motor speed of 5 rad/s on a radius of 0.4 rolls at 2 units per second, so 300
                // steps can take the car up to about 10 units along y.
                joint->SetHingeMotor(5.0f, 200.0f);
            }
        }
        // Keeps the chassis within 60 degrees of upright and puts one more kind of joint into the
        // comparison.
        PhysConeLimit* cone = universe.CreateConeLimit(chassis, nullptr);
        cone->SetAxes({0, 0, 1}, {0, 0, 1});
        cone->SetHalfAngle(1.047f);
        world.Run(300);
        return chassis->Transform();
    };
    const PhysMatrix first = run();
    const PhysMatrix second = run();
    // The poses are compared byte for byte, because a tolerance would hide runs that slowly drift
    // apart. The check after it rules out two cars that agree because neither moved.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_GT(std::fabs(first.m[3][1]), 1.0f); // it drove somewhere
}
