// The simple physics: sub-steps from the time accumulator, bodies' properties, bouncing, body pairs and
// walls over a scripted world gathered through the bodies' own collision zones, re-entrant listeners,
// contact queries and trajectory prediction.
#include "game_engine/spatial/FastPhysics.h"

#include "RenderFakes.h"
#include "ScriptedMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysicsContact.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using scriptedworld::ScriptedMeshSystem;

namespace {

constexpr int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};

class FastPhysicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        mesh.withPrimitives = false;
        objects->AddQuadTree(InternedName("scripted"), 1, {100, 100, 0}, kUnitScale, kNoRotation);
        universe.SetStructures(nullptr, nullptr, objects->GetHandle(), nullptr);
        world = FastPhysics::Create(false, 5);
        ASSERT_NE(world, nullptr);
    }
    // The world goes first, while the shared state and the universe its bodies may use still
    // stand. The universe then lets go of the quad tree's handle before the tree is deleted. A
    // test that has released the world itself must have set the pointer to null.
    void TearDown() override
    {
        if (world)
            world->Release();
        FastPhysicsShared::Reset();
        CollisionZone::ReleaseScratch();
        universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
        memory.Delete(objects);
    }
    // The world owns the body and takes it along when released, so tests need not release it.
    FastPhysicsObject* Body(const Vector3d& position, const Vector3d& velocity = {})
    {
        FastPhysicsObject* body = world->CreateObject();
        body->SetPosition(position);
        body->SetVelocity(velocity);
        return body;
    }
    // A floor at height 0 over the whole placed area.
    void AddFloor() { mesh.triangles.push_back({nullptr, {0, 0, 0}, {400, 0, 0}, {0, 400, 0}}); }

    testkit::RecordingEngineHost host;
    MyMem memory{32 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials{journal};
    ScriptedMeshSystem mesh;
    Universe universe;
    // Members are initialised in the order declared, so memory has to stand above this line, which
    // allocates from it.
    QuadTree* objects = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
    FastPhysics* world = nullptr;
};

TEST_F(FastPhysicsTest, TimeIsSimulatedInSubStepsOfTheSettings)
{
    // Every case lists the time passed to successive steps, the sub-steps each must run and the
    // time left over. With a minimum of 0.5 and a fixed step of 0.25, 0.375 runs nothing, and a
    // second 0.375 makes 0.75, or three sub-steps. A remainder reaching the minimum runs as a
    // shorter sub-step: 0.625 with a minimum of 0.125 gives 0.25, 0.25 and 0.125.
    const struct {
        float minimum, fixed;
        std::vector<float> steps;
        std::vector<int32_t> subSteps;
        float left;
    } cases[] = {
        {0, 0, {0.016f}, {1}, 0},
        {0.5f, 0.25f, {0.375f, 0.375f}, {0, 3}, 0},
        {0.5f, 0.25f, {0.625f}, {2}, 0.125f},
        {0.125f, 0.25f, {0.625f}, {3}, 0},
        {0, 0.25f, {0.5f}, {2}, 0}, // no empty sub-step for a remainder of nothing
        {0, 0, {0, -1}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        // A new world per case starts with an empty accumulator, so no time carries over from the
        // case before.
        FastPhysics* fresh = FastPhysics::Create(false, 2);
        fresh->SetTimeStep(c.minimum, c.fixed);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(fresh->Step(c.steps[i]), c.subSteps[i]) << c.minimum << " " << c.fixed << " #" << i;
        // The comparison can be exact because the times that are split or left over are sums of
        // binary fractions, which floats hold without error.
        EXPECT_EQ(fresh->GetAccumulator(), c.left);
        fresh->Release();
    }

    // Both start at 1 so that the zeros below can only come from GetTimeStep, which reports
    // negative settings raised to 0.
    float minimum = 1, fixed = 1;
    world->SetTimeStep(-1.0f, -2.0f);
    world->GetTimeStep(minimum, fixed);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(fixed, 0.0f);
    world->SetIterations(0);
    EXPECT_EQ(world->GetIterations(), 1);
    EXPECT_EQ(FastPhysics::Create(false, 11), nullptr);
}

TEST_F(FastPhysicsTest, MassDensityAndTheClampsOfABody)
{
    FastPhysicsObject* body = world->CreateObject();
    EXPECT_EQ(world->GetBodyCount(), 1);
    // This is the volume of a ball of radius 0.25 at density 1: 4/3 * pi * 0.015625 = 0.06545.
    EXPECT_NEAR(body->GetMass(), 0.06545f, 1e-5f);
    body->SetMass(2.0f);
    // Changing the radius keeps the mass, and the density follows: the volume is now 0.5236, so 2
    // / 0.5236 = 3.8197. Setting the density works the other way and changes the mass.
    body->SetRadius(0.5f);
    EXPECT_EQ(body->GetMass(), 2.0f);
    EXPECT_NEAR(body->GetDensity(), 3.8197f, 1e-4f);
    body->SetDensity(1.0f);
    EXPECT_NEAR(body->GetMass(), 0.5236f, 1e-4f);

    // Zero, tiny and negative radii all end at the lower bound of 0.01, so the volume does not
    // become zero.
    for (float radius : {0.0f, 0.001f, -3.0f}) {
        body->SetRadius(radius);
        EXPECT_EQ(body->GetRadius(), 0.01f);
    }
    const struct {
        float set, restitution;
    } restitutions[] = {{1.5f, 1}, {-1, 0}, {0.3f, 0.3f}};
    for (const auto& r : restitutions) {
        body->SetRestitution(r.set);
        EXPECT_EQ(body->GetRestitution(), r.restitution);
    }
    body->SetFriction(-2.0f);
    EXPECT_EQ(body->GetFriction(), 0.0f);

    // Adding nothing leaves the velocity as it was, down to the sign of a zero.
    body->SetVelocity({-0.0f, 1e-30f, 3.0f});
    body->AddVelocity({0, 0, 0});
    const Vector3d expected{-0.0f, 1e-30f, 3.0f};
    // The bytes are compared because -0.0 equals 0.0 as a float. A plain addition of 0 would turn
    // -0.0 into 0.0, so adding nothing has to leave the velocity untouched.
    EXPECT_EQ(std::memcmp(&body->GetVelocity(), &expected, sizeof expected), 0);
    body->Release();
    EXPECT_EQ(world->GetBodyCount(), 0);
}

TEST_F(FastPhysicsTest, ADroppedBodyStopsBouncingAndComesToRest)
{
    AddFloor();
    world->SetFixedTimeStep(0.02f);
    FastPhysicsObject* ball = Body({100, 100, 2});
    float highestLateBounce = 0;
    for (int i = 0; i < 400; ++i) {
        world->Step(0.02f);
        // The first 301 steps, about six seconds, are left for the bouncing to die down; only the
        // rest count towards the height.
        if (i > 300)
            highestLateBounce = std::max(highestLateBounce, ball->GetPosition().z);
    }
    // A ball of radius 0.25 rests with its centre near 0.25, so this allows it to sink a little,
    // and the next bound allows a rise of 0.01.
    EXPECT_GT(ball->GetPosition().z, 0.2f) << "never through the floor";
    EXPECT_LT(highestLateBounce, 0.26f);
    EXPECT_LT(std::fabs(ball->GetVelocity().z), 0.01f);
    EXPECT_TRUE(ball->IsAtRest());
}

TEST_F(FastPhysicsTest, AStillBodyIsAtRestAfterThreeSubSteps)
{
    world->SetGravity({0, 0, 0});
    FastPhysicsObject* body = world->CreateObject(); // at the origin, where it was saved
    // Rest is reported from the third still sub-step on, and a single moving one takes it back, as
    // the speed of 1 set below shows.
    const bool expected[] = {false, false, true, true};
    for (bool rest : expected) {
        world->Step(0.01f);
        EXPECT_EQ(body->IsAtRest(), rest);
    }
    body->SetVelocity({1, 0, 0});
    world->Step(0.01f);
    EXPECT_FALSE(body->IsAtRest());
}

TEST_F(FastPhysicsTest, EqualMassesMeetingHeadOnExchangeVelocities)
{
    world->SetGravity({0, 0, 0});
    FastPhysicsObject* a = Body({100, 100, 10}, {1, 0, 0});
    // The centres are 0.45 apart and two radii of 0.25 make 0.5, so the bodies already touch when
    // the step begins.
    FastPhysicsObject* b = Body({100.45f, 100, 10}, {-1, 0, 0});
    for (FastPhysicsObject* body : {a, b}) {
        // Full restitution loses no speed and zero friction adds no sideways force, so equal
        // masses simply swap their velocities.
        body->SetRestitution(1);
        body->SetFriction(0);
    }
    world->Step(0.01f);
    EXPECT_FLOAT_EQ(a->GetVelocity().x, -1.0f);
    EXPECT_FLOAT_EQ(b->GetVelocity().x, 1.0f);
    EXPECT_TRUE(a->WasHit());
    EXPECT_LT(a->GetPosition().x, 100.0f);
}

// Bodies spread far wider than the cells of a small table reach: the cells wrap round it and the table grows
// once the bodies outnumber them; touching pairs still meet, and lone bodies filed with far ones do not.
// Runs what it is given from the listener calls.
class ScriptedListener : public FastPhysicsListener {
public:
    void OnStep(FastPhysicsObject*, float) override { ++steps; }
    void OnContactsBegin(FastPhysicsObject*) override { ++begins; }
    // The callback may release the bodies or the world, so the count is raised first and nothing
    // is touched after it returns.
    void OnContact(FastPhysicsObject* body, FastPhysicsObject* other, const Vector3d&) override
    {
        ++contacts;
        if (onContact)
            onContact(body, other);
    }
    // Adds up the contacts reported, not the number of calls.
    void OnContactsEnd(FastPhysicsObject*, int32_t count, const Vector3d&) override { ends += count; }
    void OnDetach(FastPhysicsObject*) override { ++detached; }

    std::function<void(FastPhysicsObject*, FastPhysicsObject*)> onContact;
    int steps = 0, begins = 0, contacts = 0, ends = 0, detached = 0;
};

TEST_F(FastPhysicsTest, BodiesSpreadWiderThanTheGridMeetOnlyTheirNeighbours)
{
    FastPhysics* wide = FastPhysics::Create(false, 2);
    ASSERT_NE(wide, nullptr);
    wide->SetGravity({0, 0, 0});
    std::vector<FastPhysicsObject*> paired;
    std::vector<FastPhysicsObject*> lone;
    const auto make = [&](float x, float y) {
        FastPhysicsObject* body = wide->CreateObject();
        body->SetPosition({x, y, 10});
        return body;
    };
    // The two bodies of a pair are 0.4 apart and touch. Pairs are 13.2 apart, which is 12 cells of
    // 1.1, so on a table 4 cells wide they all fall in the same columns, and on one 8 wide they
    // alternate between two places.
    for (int i = 0; i < 20; ++i) {
        paired.push_back(make(10.0f + 13.2f * static_cast<float>(i), 10.0f));
        paired.push_back(make(10.4f + 13.2f * static_cast<float>(i), 10.0f));
    }
    // A whole number of wrap periods (of 1.1 m cells, 4 and 8 a side) from paired bodies.
    for (int i = 0; i < 5; ++i)
        lone.push_back(make(10.0f + 35.2f * static_cast<float>(i + 1), 10.0f + 35.2f));
    // The step's own pass over the whole world, and each body's query, find the same pairs.
    ScriptedListener listener;
    std::map<FastPhysicsObject*, int> met;
    listener.onContact = [&met](FastPhysicsObject* body, FastPhysicsObject*) { ++met[body]; };
    for (const std::vector<FastPhysicsObject*>* bodies : {&paired, &lone})
        for (FastPhysicsObject* body : *bodies)
            body->SetListener(&listener);
    wide->Step(0.01f);
    // The 40 paired and 5 lone bodies outnumber the 16 cells of a 4 by 4 table, so it grows to 8
    // by 8, whose 64 cells are enough.
    EXPECT_EQ(wide->GetGridDimension(), 8);
    for (FastPhysicsObject* body : paired)
        EXPECT_EQ(met[body], 1) << body->GetPosition().x;
    // Looks for an entry with count, since a body that was told of no contact has none and
    // operator[] would add one.
    for (FastPhysicsObject* body : lone)
        EXPECT_EQ(met.count(body), 0u) << body->GetPosition().x;
    const auto touching = [](FastPhysicsObject* body) {
        const FastPhysicsContactList* contacts = body->GetContacts();
        // The -1 keeps a refused query apart from an empty list, which the lone bodies must get.
        return contacts != nullptr ? contacts->count : -1;
    };
    for (FastPhysicsObject* body : paired)
        EXPECT_EQ(touching(body), 1) << body->GetPosition().x;
    for (FastPhysicsObject* body : lone)
        EXPECT_EQ(touching(body), 0) << body->GetPosition().x;
    wide->Release();
}

TEST_F(FastPhysicsTest, AFastBodyStopsHalfARadiusBeforeAWallAndOneAtTheWallIsPushedAway)
{
    // A wall in the plane x = 110 facing -x.
    mesh.triangles.push_back({nullptr, {110, 0, 0}, {110, 0, 100}, {110, 300, 0}});
    world->SetGravity({0, 0, 0});
    world->SetFixedTimeStep(0.1f);
    // At a speed of 100 the step of 0.1 would carry the body 10 units, to 115 and through the wall
    // at 110. It must stop at 110 - 0.5 / 2 = 109.75.
    FastPhysicsObject* body = Body({105, 100, 20}, {100, 0, 0});
    body->SetRadius(0.5f);
    ASSERT_EQ(world->Step(0.1f), 1);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 109.75f);

    body->SetPosition({110, 100, 20});
    body->SetVelocity({10, 0, 0});
    world->SetGravity({0, 0, -10});
    world->Step(0.1f);
    // The push is the radius over the step, 0.5 / 0.1 = 5, away from the wall. One step of gravity
    // is -10 * 0.1 = -1, and taking it off leaves z at 1. Only the velocity changes; the position
    // stays at 110 in this step.
    EXPECT_FLOAT_EQ(body->GetVelocity().x, -5.0f) << "one radius per step away from the wall";
    EXPECT_FLOAT_EQ(body->GetVelocity().z, 1.0f) << "less one step of gravity";
    EXPECT_EQ(body->GetPosition().x, 110.0f);
}

TEST_F(FastPhysicsTest, AnEdgeContactInThePlaneOfAFaceContactIsDropped)
{
    // Two coplanar floor triangles sharing the diagonal from (90, 90) to (110, 110).
    mesh.triangles = {{nullptr, {90, 90, 0}, {110, 90, 0}, {110, 110, 0}},
                      {nullptr, {90, 90, 0}, {110, 110, 0}, {90, 110, 0}}};
    // The body is above the first triangle, which it touches straight below. The nearest point of
    // the second is on the diagonal, about 0.07 aside and 0.21 away, within the radius of 0.25, so
    // it would count as well if it were not in the plane of the first.
    FastPhysicsObject* body = Body({100.1f, 100, 0.2f});
    const FastPhysicsContactList* contacts = body->GetContacts();
    ASSERT_NE(contacts, nullptr);
    ASSERT_EQ(contacts->count, 1);
    EXPECT_FLOAT_EQ(contacts->entries[0].point.x, 100.1f);
    // A null other marks a contact with the world's triangles instead of another body.
    EXPECT_EQ(contacts->entries[0].other, nullptr);

    // Raised, the second one is a step: both stay.
    for (Vector3d* corner : {&mesh.triangles[1].a, &mesh.triangles[1].b, &mesh.triangles[1].c})
        corner->z = 0.1f;
    CollisionZone* zone = body->GetCollisionZone();
    // The zone is emptied so that the next query gathers the triangles as they now stand.
    zone->Clear();
    EXPECT_EQ(body->GetContacts()->count, 2);
}

TEST_F(FastPhysicsTest, ContactQueriesListAtMost256)
{
    FastPhysicsObject* probe = Body({100, 100, 10});
    // All 300 bodies are 0.1 from the probe, so every one touches it and the limit alone decides
    // the length of the list. Entry 255, the last, must still be filled in.
    for (int i = 0; i < 300; ++i)
        Body({100, 100, 10.1f});
    const FastPhysicsContactList* contacts = probe->GetContacts();
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->count, FastPhysicsShared::kMaxListedContacts);
    EXPECT_NE(contacts->entries[255].other, nullptr);
}

TEST_F(FastPhysicsTest, ListenersMayReleaseBodiesAndTheWorldButNotStepAgain)
{
    world->SetGravity({0, 0, 0});
    ScriptedListener listener;
    FastPhysicsObject* a = Body({100, 100, 10});
    FastPhysicsObject* b = Body({100.3f, 100, 10});
    a->SetListener(&listener);
    b->SetListener(&listener);
    int32_t nested = -1;
    // Starts as a non-null address, and the counts start at -1, so that the null and the zeros
    // checked below must come from the nested calls.
    const FastPhysicsContactList* nestedContacts = &FastPhysicsShared::Get().listedContacts;
    Vector3d position, velocity;
    int32_t nestedPrediction = -1;
    // During a step the world refuses to step again, to list contacts and to predict, but it lets
    // both bodies of the contact be released. The outer step still finishes and reports its one
    // sub-step.
    listener.onContact = [&](FastPhysicsObject* body, FastPhysicsObject* other) {
        nested = world->Step(0.1f);
        nestedContacts = body->GetContacts();
        nestedPrediction = body->Predict(1.0f, 0.1f, false, nullptr, position, velocity);
        if (other)
            other->Release();
        body->Release();
    };
    EXPECT_EQ(world->Step(0.01f), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(nestedContacts, nullptr);
    EXPECT_EQ(nestedPrediction, 0);
    EXPECT_EQ(listener.ends, 0) << "released bodies are not told the end";
    EXPECT_EQ(listener.detached, 2);
    EXPECT_EQ(world->GetBodyCount(), 0);

    // The world itself, released from a listener, lasts until its step ends.
    FastPhysicsObject* c = Body({100, 100, 10});
    Body({100.3f, 100, 10});
    ScriptedListener releasing;
    releasing.onContact = [&](FastPhysicsObject*, FastPhysicsObject*) {
        if (world) {
            world->Release();
            // Set to null so that a further contact and TearDown do not release the world a second
            // time.
            world = nullptr;
        }
    };
    c->SetListener(&releasing);
    // The callback clears the member while the step runs, so the call goes through a copy. That
    // copy must not be used once Step has returned.
    FastPhysics* stepping = world;
    EXPECT_EQ(stepping->Step(0.01f), 1);
    EXPECT_EQ(world, nullptr);
    // Only the first body has this listener, hence one call for two bodies.
    EXPECT_EQ(releasing.detached, 1) << "the world took its bodies with it";
}

// Records the step lengths and stops when told.
class StepObserver : public FastPhysicsPredictionObserver {
public:
    void OnBegin(FastPhysicsObject*) override {}
    void OnEnd(FastPhysicsObject*, int32_t& verdict) override { ended = verdict; }
    int32_t OnStep(FastPhysicsObject*, float step) override
    {
        steps.push_back(step);
        // The step is recorded before the test, so a stopAfter of 0 stops at the very first step,
        // with one length on the list.
        return static_cast<int>(steps.size()) > stopAfter ? stopVerdict : kContinue;
    }
    int32_t OnContactsBegin(FastPhysicsObject*) override { return kContinue; }
    int32_t OnContact(FastPhysicsObject*, FastPhysicsObject*, const Vector3d&) override { return kContinue; }
    int32_t OnContactsEnd(FastPhysicsObject*, int32_t, const Vector3d&) override { return kContinue; }

    std::vector<float> steps;
    int stopAfter = 1000;
    int32_t stopVerdict = 0;
    int32_t ended = -1;
};

TEST_F(FastPhysicsTest, PredictionSimulatesACopyInStepsAndStopsWhenTheObserverSays)
{
    FastPhysicsObject* shell = Body({100, 100, 50}, {3, 0, 0});
    StepObserver byAverage;
    Vector3d position, velocity;
    // A step of 0 means the average step, 0.1 here, so 0.25 is split into 0.1, 0.1 and a shorter
    // 0.05. Running to the end returns 1 and gives OnEnd the verdict 2.
    EXPECT_EQ(shell->Predict(0.25f, 0.0f, false, &byAverage, position, velocity), 1);
    ASSERT_EQ(byAverage.steps.size(), 3u);
    EXPECT_FLOAT_EQ(byAverage.steps[0], 0.1f) << "the average step before any step ran";
    EXPECT_NEAR(byAverage.steps[2], 0.05f, 1e-6f);
    EXPECT_EQ(byAverage.ended, 2);

    StepObserver bySteps;
    EXPECT_EQ(shell->Predict(1.0f, 0.3f, false, &bySteps, position, velocity), 1);
    ASSERT_EQ(bySteps.steps.size(), 4u);
    EXPECT_EQ(bySteps.steps[0], 0.3f);
    EXPECT_NEAR(bySteps.steps[3], 0.1f, 1e-6f);
    // The steps 0.3, 0.3, 0.3 and 0.1 add up to one second, so x moves by 3 * 1 and gravity adds
    // -9.81 to the fall, however the time is split.
    EXPECT_NEAR(position.x, 103.0f, 1e-4f);
    EXPECT_NEAR(velocity.z, -9.81f, 1e-4f);
    EXPECT_EQ(shell->GetPosition().x, 100.0f) << "the source did not move";
    EXPECT_TRUE(shell->IsEnabled());

    StepObserver stopping;
    stopping.stopAfter = 0;
    // Stopped at its first step, the prediction returns 0 and hands back the starting position and
    // velocity: the observer is asked before the step moves the copy.
    EXPECT_EQ(shell->Predict(1.0f, 0.3f, false, &stopping, position, velocity), 0);
    EXPECT_EQ(position.z, 50.0f);
    EXPECT_EQ(velocity.x, 3.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_EQ(stopping.ended, 0);
}

} // namespace
