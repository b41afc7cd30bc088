// The physics scripts shipped in data/ run without a complaint and give every template the game places.
#include "PhysicsTestKit.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysUniverse.h"
#include "testkit/SourceTree.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace physicstest;

namespace {

// Gives the whole text of a data file. A file that can't be opened gives an empty string and no
// error, which is why the callers that depend on the text must check it.
std::string ReadData(const char* name)
{
    std::ifstream in(testkit::DataDir() + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedScripts : public FactoryFixture {};

} // namespace

TEST_F(ShippedScripts, BuildEveryPlacedTemplateWithoutAComplaint)
{
    const std::string script = ReadData(PhysicsFactory_C::kScript);
    const std::string barriers = ReadData(PhysicsFactory_C::kBarrierScript);
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(barriers.empty());
    Make(script, barriers);
    // Comparing with an empty vector, rather than asking empty(), makes a failure print the
    // complaints themselves.
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
    EXPECT_EQ(trace.diagnostics, std::vector<std::string>{});

    // Constraints name bodies of their own template.
    for (const char* name : {"player", "deadplayer", "two_man_assault_buggy"}) {
        SCOPED_TRACE(name);
        const PhysicsModelTemplate* found = factory->FindTemplate(InternedName(name));
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->primitives.count(InternedName("root")), 0u);
        // A primitive with a carWheel or an rpro is a constraint and names two bodies; the others
        // are skipped. Both names must be keys of this same map, or the constraint would have
        // nothing to join.
        for (const auto& [key, primitive] : found->primitives) {
            InternedName bodies[2];
            if (primitive->carWheel)
                bodies[0] = primitive->carWheel->chassisBody, bodies[1] = primitive->carWheel->wheelBody;
            else if (primitive->rpro)
                bodies[0] = primitive->rpro->parentBody, bodies[1] = primitive->rpro->childBody;
            else
                continue;
            for (InternedName body : bodies)
                EXPECT_NE(found->primitives.count(body), 0u) << key.Text() << " names " << body.Text();
        }
    }
    // The pointer can be used unchecked because the loop above has already stopped the test if
    // this template is missing.
    EXPECT_GT(factory->FindTemplate(InternedName("two_man_assault_buggy"))->extent, 1.0f);

    const char* const barrierNames[] = {"avatar_barrier",
                                        "vehicle_barrier",
                                        "avatar_barrier_virtual_training",
                                        "avatar_barrier_orbital_building",
                                        "warpgate_barrier",
                                        "avatar_animated_barrier_small",
                                        "avatar_animated_barrier_large",
                                        "pad_landing_barrier"};
    for (const char* name : barrierNames) {
        SCOPED_TRACE(name);
        StaticModelRecord* box = factory->CreateFixedPhysics(name, {0, 0, 0}, EulerAngles16{}, 0);
        ASSERT_NE(box, nullptr);
        factory->ReleaseFixedPhysics(box, false);
    }
    // The overload that takes a float and a barrier kind goes through the same create and release
    // round as the one with angles.
    for (const char* name : {"avatar_barrier", "warpgate_barrier", "pad_landing_barrier"}) {
        StaticModelRecord* sphere = factory->CreateFixedPhysics(name, {0, 0, 0}, 12.0f, 4);
        ASSERT_NE(sphere, nullptr) << name;
        factory->ReleaseFixedPhysics(sphere, false);
    }
    std::vector<StaticModelRecord*> deployed;
    EXPECT_EQ(factory->CreateFixedPhysics("dropship_fixed", {100, 100, 0}, {0, 0, 1000}, nullptr, deployed),
              3);
    // The carrier's bay at rest: the ramp's top runs from the ground at its foot to the floor's top at its
    // tail, where the platform's top begins.
    std::vector<StaticModelRecord*> bay;
    // This carrier stands at the origin without rotation, so its world coordinates can be compared
    // with plain numbers. It gets a vector of its own because the lookup below goes by cookie and
    // would otherwise find the parts of the carrier at (100, 100, 0) first.
    ASSERT_EQ(factory->CreateFixedPhysics("dropship_fixed", {0, 0, 0}, {}, nullptr, bay), 3);
    // Takes a point in the local space of the part with the given cookie to world space. A missing
    // part is reported as a failure and gives the origin, so the checks below still run.
    const auto surface = [&bay](const char* cookie, const Vector3d& local) {
        for (StaticModelRecord* record : bay)
            if (std::string(record->cookie.Text()) == cookie) {
                Vector3d world;
                record->transform.TransformPoint(local, world);
                return world;
            }
        ADD_FAILURE() << "no " << cookie;
        return Vector3d{};
    };
    // The two ends of the ramp lie half its length of 4.57 either side of its middle. Rising 0.8
    // over that length leaves about 4.50 on the level, so a foot at y = -7.7 puts the top near y =
    // -3.2, where the platform's tail is sampled.
    const Vector3d foot = surface("ramp", {0.0f, -4.57f / 2, 0.1f});
    const Vector3d top = surface("ramp", {0.0f, 4.57f / 2, 0.1f});
    const Vector3d floorTail = surface("platform", {0.0f, -3.2f, 0.1f});
    EXPECT_NEAR(foot.y, -7.7f, 0.02f);
    EXPECT_NEAR(foot.z, 0.0f, 0.02f);
    EXPECT_NEAR(top.y, floorTail.y, 0.02f);
    EXPECT_NEAR(top.z, floorTail.z, 0.02f);
    EXPECT_NEAR(floorTail.z, 0.8f, 1e-4f);
    // The bay joins the first carrier's records so that one loop releases everything; the ams call
    // after it must append to the vector, not replace what it holds.
    deployed.insert(deployed.end(), bay.begin(), bay.end());
    EXPECT_EQ(factory->CreateFixedPhysics("ams_fixed", {0, 0, 0}, {}, nullptr, deployed), 2);
    for (StaticModelRecord* record : deployed)
        factory->ReleaseFixedPhysics(record, true);
    // With all records released, no collision model or geometry may be left in the universe.
    EXPECT_EQ(factory->CollisionModelsInUse(), 0);
    EXPECT_EQ(factory->Universe().GeometryCount(), 0);
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
}

// The shipped soldier and buggy built as instances and stepped on flat ground: the soldier's head and feet
// stay on its body, the buggy settles on its suspension within the wheels' travel and drives off upright.
TEST_F(ShippedScripts, SoldierAndBuggyStandAndDriveOnTheGround)
{
    Make(ReadData(PhysicsFactory_C::kScript), ReadData(PhysicsFactory_C::kBarrierScript));
    // The builder has to be set before CreatePhysics is called, since the casts below rely on the
    // instances being Physics_C.
    factory->SetInstanceBuilder(&Physics_C::Builder());
    platform::PhysUniverse& universe = factory->Universe();
    // The box is 1 thick and centred at z = -0.5, so its top face is the ground at z = 0.
    platform::PhysModel* ground = universe.CreateModel(universe.CreateBox(200.0f, 200.0f, 1.0f),
                                                       platform::PhysMatrix::Translation(0, 0, -0.5f));
    universe.Insert(ground);
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i)
            universe.Step(1.0f / 60.0f);
    };
    // The z part of the body's own z axis: 1 when upright, 0 when lying on its side. The limit of
    // 0.99 allows a tilt of about 8 degrees, and 0.98 about 11.
    const auto up = [](const platform::PhysBody* body) { return body->Transform().m[2][2]; };

    auto* soldier = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, "player", {}));
    auto* buggy = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, "two_man_assault_buggy", {}));
    ASSERT_TRUE(soldier && buggy);
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
    PhysicsInstanceTestAccess::Activate(*soldier);
    PhysicsInstanceTestAccess::Activate(*buggy);
    // Both instances are created at the same place, so the buggy is moved 20 aside before the
    // first step and lifted 0.3 to drop onto its wheels. Its bodies get the same shift, which
    // keeps their places relative to each other.
    for (PhysicsPart* part : buggy->Parts()) {
        if (part->model) {
            const platform::PhysVector at = part->model->Body()->Position();
            part->model->Body()->SetPosition({at.x + 20.0f, at.y, at.z + 0.3f});
        }
    }
    // 120 steps of 1/60 are two seconds, time for the buggy to settle.
    run(120);

    const platform::PhysMatrix body = soldier->RootPart()->worldTransform;
    const platform::PhysMatrix head = soldier->FindModelById(InternedName("head"))->worldTransform;
    // Row 3 of the matrix holds the position. The head belongs 1.55 - 0.9 = 0.65 above the body
    // and straight over it.
    EXPECT_NEAR(head.m[3][2] - body.m[3][2], 1.55f - 0.9f, 0.01f);
    EXPECT_NEAR(head.m[3][0] - body.m[3][0], 0.0f, 0.01f);
    EXPECT_GT(up(soldier->RootBody()), 0.99f);

    std::vector<PhysicsPart*> axles;
    for (PhysicsPart* part : buggy->Parts())
        if (part->carWheel)
            axles.push_back(part);
    ASSERT_EQ(axles.size(), 4u);
    // Checks each wheel's suspension against its own limits, with 0.01 to spare at both ends for
    // the solver; the text says at which stage a wheel left them.
    const auto expectWithinTravel = [&](const char* when) {
        for (PhysicsPart* axle : axles) {
            const float at = axle->carWheel->SuspensionPosition();
            EXPECT_GE(at, axle->carWheel->LowLimit() - 0.01f) << when << axle->name.Text();
            EXPECT_LE(at, axle->carWheel->HighLimit() + 0.01f) << when << axle->name.Text();
        }
    };
    expectWithinTravel("settled ");
    EXPECT_GT(up(buggy->RootBody()), 0.99f);
    EXPECT_GT(buggy->RootPart()->worldTransform.m[3][2], 0.4f); // the chassis rides above the ground

    const platform::PhysVector start = buggy->RootBody()->Position();
    for (PhysicsPart* axle : axles) {
        // Only the wheels that the template marks as driven get a target speed; the others roll
        // along.
        if (buggy->TemplateWheelDrives("two_man_assault_buggy", axle->name.Text()))
            buggy->SetModelDesiredVelocityAndPower(axle, 10.0f, 2000.0f);
        // Bodies at rest may have been put to sleep, and a sleeping body would not answer the new
        // speed, so both bodies of each axle are woken, driven or not.
        axle->carWheel->Body(0)->Enable();
        axle->carWheel->Body(1)->Enable();
    }
    run(120);
    const platform::PhysVector end = buggy->RootBody()->Position();
    // The distance is measured on the level and in no set direction, so the test does not depend
    // on which way the buggy faces.
    EXPECT_GT(std::hypot(end.x - start.x, end.y - start.y), 2.0f);
    expectWithinTravel("driving ");
    EXPECT_GT(up(buggy->RootBody()), 0.98f);
}
