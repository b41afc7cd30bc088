// The rigid-body layer stepped for real on ODE at 1/60 s: resting, pair switches and freezing, friction,
// auto-disabling, the contact callback, limits and the diagnostics of refused values.
#include "platform/physkit/PhysUniverse.h"
#include "platform/physkit/PhysDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Collects the layer's diagnostics while it lives.
struct DiagnosticCapture {
    DiagnosticCapture()
    {
        // The handler holds this object's address, so a capture must not be copied or moved while
        // it is installed. Captures may be nested, as each one restores the handler it found.
        previous = SetPhysDiagnosticHandler([this](const char* text) { lines.emplace_back(text); });
    }
    ~DiagnosticCapture() { SetPhysDiagnosticHandler(std::move(previous)); }
    PhysDiagnosticHandler previous;
    std::vector<std::string> lines;
};

// A rotation of the given angle about the y axis in the layer's row-vector layout.
PhysMatrix RotationY(float radians)
{
    // Row i is the image of axis i, so z goes to (sin, 0, cos). The slope test reads the ground's
    // normal from row 2 for this reason.
    PhysMatrix m = PhysMatrix::Identity();
    m.m[0][0] = std::cos(radians);
    m.m[0][2] = -std::sin(radians);
    m.m[2][0] = std::sin(radians);
    m.m[2][2] = std::cos(radians);
    return m;
}

// A universe as the game sets it up, with a fixed 20 x 20 x 1 box whose top face is at z = 0.
struct Scene {
    // The ground model is given no body, which is what keeps it fixed.
    explicit Scene(const PhysMatrix& groundPose = PhysMatrix::Translation(0.0f, 0.0f, -0.5f))
    {
        universe.SetGravity(0.0f, 0.0f, -9.81f);
        universe.SetSolverParameters(0.001f, 0.3f);
        ground = universe.CreateModel(universe.CreateBox(20.0f, 20.0f, 1.0f), groundPose);
        universe.Insert(ground);
    }

    // A dynamic body of the given mass with one model, at a position.
    PhysModel* Drop(PhysGeometry* geometry, float mass, const PhysVector& at)
    {
        // The inertia is 0.4 times the mass about the three axes whatever the shape, so turning is
        // simplified here. The body is placed before the model is attached and inserted, so the
        // model enters the space at its real position.
        PhysBody* body = universe.CreateBody();
        body->SetMass(mass, 0.4f * mass, 0.4f * mass, 0.4f * mass);
        body->SetPosition(at);
        PhysModel* model = universe.CreateModel(geometry, PhysMatrix::Identity());
        universe.SetBody(model, body);
        universe.Insert(model);
        return model;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            universe.Step(kStep);
    }

    PhysUniverse universe;
    PhysModel* ground = nullptr;
};

// Builds a fresh scene for each call and returns the position by value, because the ball and its
// body are gone with the scene when the function returns.
PhysVector DroppedSphereAfter(int steps)
{
    Scene scene;
    PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.3f, -0.2f, 2.0f});
    scene.Run(steps);
    return ball->Body()->Position();
}

} // namespace

TEST(PhysUniverse, SphereComesToRestOnAFixedBoxAtItsRadiusTheSameOnEveryRun)
{
    // The ball falls 1.5 units in about 0.55 s, which leaves more than two of the three seconds
    // for it to settle. The two runs are then compared for exact equality, without a tolerance.
    const PhysVector first = DroppedSphereAfter(180);
    EXPECT_NEAR(first.z, 0.5f, 0.005f);
    EXPECT_NEAR(first.x, 0.3f, 1e-4f);
    EXPECT_NEAR(first.y, -0.2f, 1e-4f);

    const PhysVector second = DroppedSphereAfter(180);
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.z, second.z);
}

TEST(PhysUniverse, DisabledPairsAndTwoFrozenModelsPassThrough)
{
    enum Case {
        kCollides,
        kPairDisabled,
        kPairReEnabled,
        kOneGroup,
        kOneGroupPairEnabled,
        kConfinedElsewhere,
        kGroundFrozen,
        kBothFrozen,
        kGroundUnfrozen,
        kOutOfSpace
    };
    // Each case gets its own scene, so switches and freezes do not leak from one to the next. The
    // trace shows the case as its number in the enum.
    for (Case c : {kCollides, kPairDisabled, kPairReEnabled, kOneGroup, kOneGroupPairEnabled,
                   kConfinedElsewhere, kGroundFrozen, kBothFrozen, kGroundUnfrozen, kOutOfSpace}) {
        SCOPED_TRACE(c);
        Scene scene;
        PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 1.0f});
        switch (c) {
        case kCollides:
            break;
        case kPairDisabled:
            scene.universe.DisablePair(ball, scene.ground);
            break;
        case kPairReEnabled:
            // The pair is disabled in one order and enabled in the other, since a switch must not
            // depend on which model is named first.
            scene.universe.DisablePair(scene.ground, ball);
            scene.universe.EnablePair(ball, scene.ground);
            break;
        case kOneGroup:
        case kOneGroupPairEnabled: {
            // Models that share a group do not collide. The second of these cases enables the pair
            // after the grouping, and that later switch wins.
            const uint32_t group = scene.universe.NewGroup();
            scene.universe.SetGroup(ball, group);
            scene.universe.SetGroup(scene.ground, group);
            if (c == kOneGroupPairEnabled)
                scene.universe.EnablePair(scene.ground, ball);
            break;
        }
        case kConfinedElsewhere:
            // The ground now meets members of the new group only, and the ball is not one of them.
            scene.universe.ConfineToGroup(scene.ground, scene.universe.NewGroup());
            break;
        case kGroundFrozen:
            scene.ground->Freeze();
            break;
        case kBothFrozen:
            scene.ground->Freeze();
            // Freezing the model does not stop its body: the ball still falls, but two frozen
            // models are not tested against each other. With one of them frozen the pair still
            // collides.
            ball->Freeze();
            break;
        case kGroundUnfrozen:
            scene.ground->Freeze();
            scene.ground->Unfreeze();
            break;
        case kOutOfSpace:
            scene.universe.Remove(scene.ground);
            break;
        }
        // Freezing and removal are left out on purpose, because they stop collisions without
        // touching the pair's switch, so IsPairEnabled still says true for them.
        const bool disabled = c == kPairDisabled || c == kOneGroup || c == kConfinedElsewhere;
        EXPECT_EQ(scene.universe.IsPairEnabled(ball, scene.ground), !disabled);
        // Ninety steps are 1.5 s, in which a free fall covers about 11 units. A ball that passes
        // is therefore near -10, far from the resting height of 0.5.
        scene.Run(90);
        const bool passes = disabled || c == kBothFrozen || c == kOutOfSpace;
        if (passes)
            EXPECT_LT(ball->Body()->Position().z, -5.0f);
        else
            EXPECT_NEAR(ball->Body()->Position().z, 0.5f, 0.005f);
    }
}

// The models of one object share a group; its world model is confined to it. Switches made afterwards hold
// over the groups until a change of group decides their pair again.
TEST(PhysUniverse, GroupsDecidePairsAndSwitchesHoldOverThem)
{
    PhysUniverse universe;
    PhysGeometry* sphere = universe.CreateSphere(1.0f);
    PhysModel* a = universe.CreateModel(sphere, PhysMatrix::Identity());
    PhysModel* b = universe.CreateModel(sphere, PhysMatrix::Identity());
    PhysModel* other = universe.CreateModel(sphere, PhysMatrix::Identity());
    PhysModel* world = universe.CreateModel(sphere, PhysMatrix::Identity());
    const uint32_t group = universe.NewGroup();
    EXPECT_NE(universe.NewGroup(), group);
    universe.SetGroup(a, group);
    universe.SetGroup(b, group);
    universe.ConfineToGroup(world, group);
    // Checks both orders of the arguments, since the answer must be symmetric.
    const auto expect = [&](PhysModel* x, PhysModel* y, bool enabled) {
        EXPECT_EQ(universe.IsPairEnabled(x, y), enabled);
        EXPECT_EQ(universe.IsPairEnabled(y, x), enabled);
    };
    // Before any switch the groups alone decide: members of one group ignore each other, the
    // confined model meets members but no outsider, and a model counts as enabled with itself.
    expect(a, b, false);
    expect(a, other, true);
    expect(world, a, true);
    expect(world, other, false);
    expect(a, a, true);

    // These switches contradict what the groups say for their pairs and must win over them until
    // one of the two models changes group.
    universe.EnablePair(b, a);
    universe.EnablePair(world, other);
    universe.DisablePair(a, other);
    expect(a, b, true);
    expect(world, other, true);
    expect(a, other, false);
    universe.DisablePair(a, b);
    expect(a, b, false);

    // Joining the group decides its pairs with the members and the confined model again; leaving it too.
    universe.SetGroup(other, group);
    expect(other, b, false);
    expect(world, other, true);
    expect(a, other, false);
    // Leaving the group drops the earlier switches of a: its pairs with b and other had both been
    // disabled by hand and are enabled again, while the confined model no longer meets it.
    universe.SetGroup(a, 0);
    expect(a, b, true);
    expect(a, other, true);
    expect(world, a, false);

    // A destroyed model leaves no switch behind in its partners.
    universe.EnablePair(world, a);
    universe.DestroyModel(a);
    PhysModel* again = universe.CreateModel(sphere, PhysMatrix::Identity());
    expect(world, again, false);
}

TEST(PhysUniverse, FrictionHoldsABoxOnATwentyDegreeSlopeThatFrictionZeroLetsSlide)
{
    const float slope = 20.0f * 3.14159265f / 180.0f;
    for (float friction : {0.0f, 2.0f}) {
        SCOPED_TRACE(friction);
        // This pose has no translation, so the ground box is centred on the origin and its top
        // face lies 0.5 along the normal. Half the cube adds another 0.5, which puts the cube's
        // centre at exactly one normal, (0.34, 0, 0.94).
        PhysMatrix groundPose = RotationY(slope);
        Scene scene(groundPose);
        scene.universe.Materials().PairParams(0, 0)->SetFriction(friction);
        // The slope's normal is the image of the z axis; the cube sits on the face, turned with it.
        const PhysVector normal{groundPose.m[2][0], groundPose.m[2][1], groundPose.m[2][2]};
        PhysModel* cube = scene.Drop(scene.universe.CreateBox(1.0f, 1.0f, 1.0f), 1.0f, normal);
        // Drop sets no rotation, so the cube is turned here, before the first step; otherwise it
        // would start with an edge inside the slope.
        cube->Body()->SetRotation(groundPose);
        scene.Run(120);
        const PhysVector at = cube->Body()->Position();
        const float moved = std::hypot(at.x - normal.x, at.y - normal.y, at.z - normal.z);
        if (friction == 0.0f) {
            // Without friction the cube slides 0.5 * 9.81 * sin(20°) * 2² = 6.7 units in two
            // seconds and so drops about 2.3 in height, well beyond both bounds.
            EXPECT_GT(moved, 3.0f);
            EXPECT_LT(at.z, normal.z - 1.0f); // downhill
        } else {
            EXPECT_LT(moved, 0.02f);
        }
    }
}

TEST(PhysUniverse, AutoDisableTakesAccelerationIntoAccount)
{
    // A sphere on frictionless ground, pushed along x by a slanted gravity, stays slower than the speed
    // threshold for its first steps; only an acceleration below its threshold (0.5 squared) lets it rest.
    struct Row {
        float push;
        bool awake;
    };
    for (const Row& row : {Row{0.9f, true}, Row{0.5f, false}}) {
        SCOPED_TRACE(row.push);
        Scene scene;
        scene.universe.SetGravity(row.push, 0.0f, -9.81f);
        scene.universe.SetAutoDisable(true);
        scene.universe.SetAutoDisableThresholds(0.05f, 0.5f, 0.01f, 0.02f);
        // Half a thousandth below the resting height, so the ball touches the ground from the
        // first step and no fall adds to its acceleration.
        PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 0.4995f});
        // The outcome depends on timing: within 24 steps (0.4 s) the weaker push must have let the
        // body be disabled while the stronger one has not.
        scene.Run(24);
        EXPECT_EQ(ball->Body()->IsEnabled(), row.awake);
    }
}

TEST(PhysUniverse, ResolvedSphereGoesToSleepAndWakesWhenPushed)
{
    Scene scene;
    scene.universe.SetAutoDisable(true);
    scene.universe.SetAutoDisableThresholds(0.05f, 0.5f, 0.01f, 0.02f);
    PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 0.6f});
    scene.Run(120);
    EXPECT_FALSE(ball->Body()->IsEnabled());
    // Setting a velocity does not wake a disabled ODE body, so it is enabled first. Ten steps at 3
    // units per second are 0.5, and the bound of 0.3 allows for some loss.
    ball->Body()->Enable();
    ball->Body()->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    scene.Run(10);
    EXPECT_GT(ball->Body()->Position().x, 0.3f);
}

namespace {

struct CallbackLog {
    std::vector<PhysContact> contacts;
    std::vector<PhysIntersectResult> results;
    bool keep = true;
};

// Copies the contact as it stands during the callback, then returns the test's verdict: true lets
// the contact act, false drops it.
bool Record(void* context, const PhysIntersectResult& result, const PhysCollisionContact&,
            PhysContact& contact)
{
    auto* log = static_cast<CallbackLog*>(context);
    log->contacts.push_back(contact);
    log->results.push_back(result);
    return log->keep;
}

} // namespace

TEST(PhysUniverse, PairCallbackSeesEveryContactAndDecidesWhetherItActs)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        Scene scene;
        const int metal = scene.universe.Materials().NewMaterialId();
        CallbackLog log;
        log.keep = keep;
        // The callback is tied to the pair of the new material and the ground's material 0, so it
        // fires only once the ball has been given that material below.
        ASSERT_TRUE(scene.universe.Materials().SetPairCallback(metal, 0, &Record, &log));
        PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 0.45f});
        ball->SetMaterial(metal);
        scene.universe.Step(kStep);
        // A sphere on a flat face has a single contact point. At a height of 0.45 with radius 0.5
        // it is 0.05 deep in the ground.
        ASSERT_EQ(log.contacts.size(), 1u);
        const PhysContact& contact = log.contacts[0];
        // The model on a body comes first.
        EXPECT_EQ(log.results[0].model1, ball);
        EXPECT_EQ(log.results[0].model2, scene.ground);
        EXPECT_EQ(contact.body1, ball->Body());
        EXPECT_EQ(contact.body2, nullptr);
        EXPECT_NEAR(contact.penetration, 0.05f, 1e-4f);
        EXPECT_NEAR(contact.normal[2], 1.0f, 1e-5f); // pushes the ball up
        EXPECT_NEAR(contact.position[2], 0.0f, 0.05f);
        // The callback saw the contact in both runs, but the count covers only those it let
        // through.
        EXPECT_EQ(scene.universe.LastContactCount(), keep ? 1 : 0);
        scene.Run(60);
        if (keep)
            EXPECT_NEAR(ball->Body()->Position().z, 0.5f, 0.005f);
        else
            EXPECT_LT(ball->Body()->Position().z, 0.0f);
    }
}

TEST(PhysUniverse, ContactBufferCapsTheContactsOfOneStep)
{
    Scene scene;
    // The five spheres stand 2 apart with a diameter of 1, so they touch the ground and not each
    // other. That makes five contacts for a buffer of three, and the rest are dropped without
    // stopping the step.
    scene.universe.SetContactBufferSize(3);
    for (int i = 0; i < 5; ++i)
        scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {i * 2.0f - 4.0f, 0.0f, 0.45f});
    scene.universe.Step(kStep);
    EXPECT_EQ(scene.universe.LastContactCount(), 3);
}

TEST(PhysUniverse, RefusesMaterialsModelsAndBodiesPastItsLimits)
{
    DiagnosticCapture capture;
    PhysUniverse universe;
    PhysMaterialTable& materials = universe.Materials();
    // Id 0 exists from the start, so 99 calls hand out 1 to 99 and fill the table of 100.
    for (int id = 1; id < 100; ++id)
        ASSERT_EQ(materials.NewMaterialId(), id);
    EXPECT_EQ(materials.NewMaterialId(), -1); // the 101st material
    EXPECT_NE(materials.PairParams(99, 0), nullptr);
    // Ids outside 0..99 give null or false without a diagnostic; the count of three lines at the
    // end depends on that.
    EXPECT_EQ(materials.PairParams(100, 0), nullptr);
    EXPECT_EQ(materials.PairParams(-1, 0), nullptr);
    EXPECT_FALSE(materials.SetPairCallback(100, 0, &Record, nullptr));

    PhysGeometry* box = universe.CreateBox(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 800; ++i)
        ASSERT_NE(universe.CreateModel(box, PhysMatrix::Identity()), nullptr);
    EXPECT_EQ(universe.CreateModel(box, PhysMatrix::Identity()), nullptr); // the 801st model
    EXPECT_EQ(universe.ModelCount(), 800);
    // Bodies have their own limit of 800, so the full set of models does not stand in their way.
    for (int i = 0; i < 800; ++i)
        ASSERT_NE(universe.CreateBody(), nullptr);
    EXPECT_EQ(universe.CreateBody(), nullptr);

    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[0], "PhysMaterialTable::NewMaterialId: All 100 materials are in use.\n");
    EXPECT_EQ(capture.lines[1], "PhysUniverse::CreateModel: All 800 collision models are in use.\n");
    EXPECT_EQ(capture.lines[2], "PhysUniverse::CreateBody: All 800 bodies are in use.\n");
}

TEST(PhysUniverse, SharedGeometryLivesUntilItsLastModelIsGone)
{
    DiagnosticCapture capture;
    PhysUniverse universe;
    PhysGeometry* box = universe.CreateBox(2.0f, 1.0f, 4.0f);
    PhysModel* a = universe.CreateModel(box, PhysMatrix::Translation(1.0f, 2.0f, 3.0f));
    PhysModel* b = universe.CreateModel(box, PhysMatrix::Identity());
    universe.Insert(a);
    // This leaves a switch between the two models, so destroying the first also has to clear it
    // from the second.
    universe.DisablePair(a, b);
    EXPECT_EQ(box->Users(), 2);
    // A refusal leaves the geometry and its models untouched, so the same call can be made again:
    // it fails with two users, then with one, and succeeds when none is left.
    EXPECT_FALSE(universe.DestroyGeometry(box));
    universe.DestroyModel(a);
    EXPECT_TRUE(universe.IsPairEnabled(b, b));
    EXPECT_FALSE(universe.DestroyGeometry(box));
    universe.DestroyModel(b);
    EXPECT_TRUE(universe.DestroyGeometry(box));
    EXPECT_EQ(universe.ModelCount(), 0);
    EXPECT_EQ(universe.GeometryCount(), 0);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0],
              "PhysUniverse::DestroyGeometry: Geometry is used by 2 models - not destroyed.\n");

    // A handle of another universe is refused, not used.
    PhysUniverse other;
    PhysModel* foreign = other.CreateModel(other.CreateSphere(1.0f), PhysMatrix::Identity());
    // The foreign model survives in its own universe, as the count of 1 shows; the call ends in a
    // diagnostic.
    universe.DestroyModel(foreign);
    EXPECT_EQ(other.ModelCount(), 1);
    EXPECT_EQ(capture.lines.back(), "PhysUniverse::DestroyModel: Not an object of this universe.\n");
}

TEST(PhysUniverse, FixedTransformsKeepTheRowVectorLayout)
{
    PhysUniverse universe;
    // Rotation and translation are both non-trivial, so a transposed copy could not pass: sin(0.7)
    // = 0.64 would appear with the wrong sign in two places, and the translation would leave row
    // 3.
    PhysMatrix pose = RotationY(0.7f);
    pose.m[3][0] = 4.0f;
    pose.m[3][1] = -2.0f;
    pose.m[3][2] = 1.5f;
    PhysModel* model = universe.CreateModel(universe.CreateBox(1.0f, 2.0f, 3.0f), pose);
    const PhysMatrix back = model->Transform();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(back.m[r][c], pose.m[r][c], 1e-6f) << r << "," << c;
}

TEST(PhysContactParams, NegativeValuesBecomeZeroWithADiagnostic)
{
    DiagnosticCapture capture;
    PhysContactParams params;
    params.SetFriction(-1.0f);
    params.SetSoftness(-0.5f);
    params.SetRestitution(-2.0f);
    params.SetPrimarySlip(-1.0f);
    params.SetSecondarySlip(-1.0f);
    params.SetAdhesion(-3.0f);
    // Unlike the negative values, which become zero, an unknown type leaves the previous one in
    // place, here 2.
    params.SetType(3);
    EXPECT_EQ(params.Friction(), 0.0f);
    EXPECT_EQ(params.Softness(), 0.0f);
    EXPECT_EQ(params.Restitution(), 0.0f);
    EXPECT_EQ(params.PrimarySlip(), 0.0f);
    EXPECT_EQ(params.SecondarySlip(), 0.0f);
    EXPECT_EQ(params.Adhesion(), 0.0f);
    EXPECT_EQ(params.Type(), kPhysContactFriction2D);
    // One line per refused call, in the order of the calls, so index 0 is the friction and index 6
    // the type.
    ASSERT_EQ(capture.lines.size(), 7u);
    EXPECT_EQ(capture.lines[0],
              "PhysContactParams::SetFriction: Negative friction not valid - setting to zero.\n");
    EXPECT_EQ(capture.lines[6], "PhysContactParams::SetType: Contact type 3 not valid - keeping 2.\n");

    // The largest float stands for unlimited friction and must come back unchanged.
    params.SetFriction(3.4028235e38f);
    params.SetAdhesion(0.25f);
    EXPECT_EQ(params.Friction(), 3.4028235e38f);
    EXPECT_EQ(params.Adhesion(), 0.25f);
}

TEST(PhysUniverse, UnlimitedFrictionHoldsWhereFrictionZeroSlides)
{
    for (float friction : {0.0f, 3.4028235e38f}) {
        SCOPED_TRACE(friction);
        Scene scene;
        scene.universe.Materials().PairParams(0, 0)->SetFriction(friction);
        PhysModel* cube = scene.Drop(scene.universe.CreateBox(1.0f, 1.0f, 1.0f), 1.0f, {0.0f, 0.0f, 0.5f});
        // The cube already rests on the ground. Without friction it keeps its 2 units per second
        // and covers 1.0 in the half second; with unlimited friction it has to stop almost at
        // once.
        cube->Body()->SetLinearVelocity({2.0f, 0.0f, 0.0f});
        scene.Run(30);
        if (friction == 0.0f)
            EXPECT_NEAR(cube->Body()->Position().x, 1.0f, 0.02f);
        else
            EXPECT_LT(cube->Body()->Position().x, 0.1f);
    }
}

TEST(PhysUniverse, SizesAndTransformsODECannotTakeAreRefusedWithADiagnostic)
{
    DiagnosticCapture capture;
    Scene scene;
    const float nan = std::nanf("");
    // The three sizes are wrong in different ways: negative, not a number, and too large. Creating
    // the geometry reports nothing; the diagnostics come when a model is made from it, one per
    // size, with the value used instead.
    PhysModel* flat =
        scene.universe.CreateModel(scene.universe.CreateBox(-2.0f, nan, 1e30f), PhysMatrix::Identity());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->Geometry()->Dimension(0), -2.0f); // the geometry keeps what it was given
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[0], "PhysUniverse::CreateModel: Shape size -2 not valid - using 1e-06.\n");
    EXPECT_EQ(capture.lines[2], "PhysUniverse::CreateModel: Shape size 1e+30 not valid - using 1e+06.\n");

    PhysMatrix bad = PhysMatrix::Translation(1.0f, 2.0f, nan);
    scene.ground->SetTransform(bad);
    EXPECT_EQ(capture.lines.back(), "PhysModel::SetTransform: Transform is not finite - model not moved.\n");
    // The refused transform is dropped as a whole: its x and y were valid, but the ground keeps
    // its old pose.
    EXPECT_EQ(scene.ground->Transform().m[3][2], -0.5f);
    scene.universe.Insert(flat);
    scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 1.0f});
    scene.Run(10); // steps on over the odd shapes
}

namespace {

// Hands every result, point and contact of a step to a test's function.
struct ContactHook {
    std::function<bool(const PhysIntersectResult&, const PhysCollisionContact&, PhysContact&)> function;
    static bool Call(void* hook, const PhysIntersectResult& result, const PhysCollisionContact& point,
                     PhysContact& contact)
    {
        return static_cast<ContactHook*>(hook)->function(result, point, contact);
    }
};

} // namespace

TEST(PhysUniverse, AnAggregateTouchesTheGroundInOneResultNamingEachMember)
{
    Scene scene;
    // With the body at 0.45 the first sphere reaches down to -0.05 and the second, centred at 0.35
    // with radius 0.6, to -0.25. Both touch the ground in the first step, giving one point per
    // member.
    PhysGeometry* aggregate = scene.universe.CreateAggregate(2);
    scene.universe.AddAggregateElement(aggregate, scene.universe.CreateSphere(0.5f),
                                       PhysMatrix::Translation(-1.0f, 0.0f, 0.0f));
    scene.universe.AddAggregateElement(aggregate, scene.universe.CreateSphere(0.6f),
                                       PhysMatrix::Translation(1.0f, 0.0f, -0.1f));
    // Given in the order fixed first, the model on a body still comes first.
    scene.universe.Remove(scene.ground);
    PhysModel* pair = scene.Drop(aggregate, 1.0f, {0.0f, 0.0f, 0.45f});
    scene.universe.Insert(scene.ground);
    std::vector<std::vector<int>> members;
    ContactHook hook{
        [&](const PhysIntersectResult& result, const PhysCollisionContact& point, PhysContact& contact) {
            EXPECT_EQ(result.model1, pair);
            EXPECT_EQ(result.model2, scene.ground);
            EXPECT_EQ(contact.body1, pair->Body());
            EXPECT_EQ(ElementGeometry(result.model1, point.element1),
                      aggregate->Elements()[point.element1].geometry);
            std::vector<int> seen;
            for (int i = 0; i < result.count; ++i)
                seen.push_back(result.contacts[i].element1);
            // Sorted because the order of the points within a result is not part of what is
            // tested.
            std::sort(seen.begin(), seen.end());
            members.push_back(seen);
            EXPECT_NEAR(result.normal[2], 1.0f, 1e-5f);
            return true;
        }};
    scene.universe.Materials().SetPairCallback(0, 0, &ContactHook::Call, &hook);
    scene.universe.Step(kStep);
    ASSERT_EQ(members.size(), 2u); // asked once per point, with the pair's whole result each time
    EXPECT_EQ(members[0], (std::vector<int>{0, 1}));
    EXPECT_EQ(members[1], members[0]);
}

// The points of the aggregate's two members are found apart, the ball's in between; the callback still sees
// each pair's points together and only them.
TEST(PhysUniverse, PointsOfAPairFoundApartComeInOneResult)
{
    Scene scene;
    PhysGeometry* aggregate = scene.universe.CreateAggregate(2);
    for (float x : {-1.5f, 1.5f})
        scene.universe.AddAggregateElement(aggregate, scene.universe.CreateSphere(0.5f),
                                           PhysMatrix::Translation(x, 0.0f, 0.0f));
    PhysModel* pair = scene.Drop(aggregate, 1.0f, {0.0f, 0.0f, 0.45f});
    PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 0.45f});
    // Keeps the result to contacts with the ground, so the callback's second model can be checked
    // as the ground in each call.
    scene.universe.DisablePair(pair, ball);
    std::vector<std::pair<PhysModel*, std::vector<float>>> calls;
    ContactHook hook{[&](const PhysIntersectResult& result, const PhysCollisionContact&, PhysContact&) {
        EXPECT_EQ(result.model2, scene.ground);
        std::vector<float> xs;
        // Positions are rounded to the nearest half, so a slightly shifted contact still compares
        // equal to -1.5, 0 or 1.5.
        for (int i = 0; i < result.count; ++i)
            xs.push_back(std::round(result.contacts[i].position[0] * 2.0f) / 2.0f);
        std::sort(xs.begin(), xs.end());
        calls.emplace_back(result.model1, xs);
        return true;
    }};
    scene.universe.Materials().SetPairCallback(0, 0, &ContactHook::Call, &hook);
    scene.universe.Step(kStep);
    ASSERT_EQ(calls.size(), 3u);
    // Counts both kinds of call in one number: 1 for a call about the aggregate, 10 for one about
    // the ball. Twelve therefore means exactly two and one.
    int seen = 0;
    for (const auto& [model, xs] : calls) {
        if (model == pair) {
            EXPECT_EQ(xs, (std::vector<float>{-1.5f, 1.5f}));
            seen += 1;
        } else {
            EXPECT_EQ(model, ball);
            EXPECT_EQ(xs, std::vector<float>{0.0f});
            seen += 10;
        }
    }
    EXPECT_EQ(seen, 12);
}

TEST(PhysUniverse, KeptContactsCarryTheForcesOfTheStepAndDroppedOnesNone)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        Scene scene;
        PhysModel* crate = scene.Drop(scene.universe.CreateBox(1.0f, 1.0f, 1.0f), 10.0f, {0.0f, 0.0f, 0.5f});
        ContactHook hook{
            [&](const PhysIntersectResult&, const PhysCollisionContact&, PhysContact&) { return keep; }};
        scene.universe.Materials().SetPairCallback(0, 0, &ContactHook::Call, &hook);
        scene.Run(30);
        // The crate lies flat, so its four lower corners give four contacts. When they are dropped
        // the count is 0 and the loop below has nothing to read.
        ASSERT_EQ(scene.universe.LastContactCount(), keep ? 4 : 0);
        float up = 0.0f;
        for (int i = 0; i < scene.universe.LastContactCount(); ++i) {
            const PhysContact& contact = scene.universe.KeptContact(i);
            EXPECT_EQ(contact.body1, crate->Body());
            EXPECT_EQ(contact.force2[2], 0.0f); // the ground has no body
            up += contact.force1[2];
        }
        if (keep) {
            // After half a second the crate is at rest, so the upward forces of the last step must
            // add up to its weight of 98.1, within one percent.
            EXPECT_NEAR(up, 10.0f * 9.81f, 0.01f * 10.0f * 9.81f);
        }
    }
}

TEST(PhysUniverse, SurfaceVelocityAndSlideVelocityCarryABodyAlongTheGround)
{
    struct Case {
        const char* name;
        std::function<void(PhysContact&)> set;
        PhysVector expected;
    } cases[] = {
        {"surface velocity", [](PhysContact& c) { c.surfaceVelocity[1] = 1.5f; }, {0.0f, 1.5f, 0.0f}},
        {"primary slide along a direction",
         [](PhysContact& c) {
             c.frictionDirection[0] = 2.0f; // scaled to unit length
             c.params.SetPrimarySlideVelocity(-1.0f);
         },
         {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        // With unlimited friction the crate is dragged along at the full speed the contact asks
        // for instead of slipping behind it.
        scene.universe.Materials().PairParams(0, 0)->SetFriction(3.4028235e38f);
        PhysModel* crate = scene.Drop(scene.universe.CreateBox(1.0f, 1.0f, 1.0f), 1.0f, {0.0f, 0.0f, 0.5f});
        ContactHook hook{[&](const PhysIntersectResult&, const PhysCollisionContact&, PhysContact& contact) {
            // Contacts are made anew in each step, so the change is applied in every callback,
            // before the step uses the contact.
            c.set(contact);
            return true;
        }};
        scene.universe.Materials().SetPairCallback(0, 0, &ContactHook::Call, &hook);
        scene.Run(30);
        // The surface velocity is given in world axes and carries the crate the same way. The
        // slide velocity is measured along the friction direction, so -1 along +x moves the crate
        // towards -x.
        const PhysVector v = crate->Body()->LinearVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 0.02f);
        EXPECT_NEAR(v.y, c.expected.y, 0.02f);
    }
}

TEST(PhysUniverse, BodyPosesSpeedsAndForcesODECannotStepAreRefusedWithADiagnostic)
{
    Scene scene;
    PhysModel* ball = scene.Drop(scene.universe.CreateSphere(0.5f), 1.0f, {0.0f, 0.0f, 2.0f});
    PhysBody* body = ball->Body();
    // Installed after the scene is set up, so the count below covers just the ten calls that
    // follow.
    DiagnosticCapture capture;
    const float inf = INFINITY;
    body->SetPosition({inf, 0.0f, 0.0f});
    // A finite value can be refused too: 1e30 is too large here, and a quaternion of zeros
    // describes no rotation.
    body->SetPosition({1e30f, 0.0f, 0.0f});
    body->SetQuaternion({NAN, 0.0f, 0.0f, 0.0f});
    body->SetQuaternion({0.0f, 0.0f, 0.0f, 0.0f});
    body->SetLinearVelocity({0.0f, NAN, 0.0f});
    body->SetAngularVelocity({0.0f, 0.0f, -inf});
    body->AddForce({inf, 0.0f, 0.0f});
    body->AddTorque({0.0f, 1e30f, 0.0f});
    body->AddImpulseAtPosition({1.0f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f});
    body->SetCentreOfMassTransform(PhysMatrix::Translation(0.0f, inf, 0.0f));
    EXPECT_EQ(capture.lines.size(), 10u);
    // Had one of the values got through, the body would not fall straight down from 2 and come to
    // rest at its radius with x still 0.
    scene.Run(120);
    const PhysVector at = body->Position();
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_NEAR(at.z, 0.5f, 0.005f);
}
