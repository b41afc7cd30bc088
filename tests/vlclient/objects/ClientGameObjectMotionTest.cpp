// The client object's motion step over the recording physics: direct integration without a body, the
// physics instance's velocity, look-ahead position and rest hold with one, the air limits, the contact sums
// that give the plane of motion, and the landing check.
#include "support/ClientBodyFixture.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using testkit::BodiedClientObject;
using testkit::FakePhysics;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class ClientGameObjectMotion : public ::testing::Test {
protected:
    ClientGameObjectMotion()
    {
        EngineSinTable::Build();
        body.definitions.Define("crate")
            .Set("type", "generic")
            .Set("usesphysics", "true")
            .Set("physics", "crate");
        body.definitions.Define("ghost").Set("type", "generic");
    }

    // An object with a recording physics instance; live: the instance has a body.
    BodiedClientObject& WithPhysics(bool live)
    {
        BodiedClientObject& object = body.Make("crate");
        object.Initialize();
        physics().enabled = live;
        body.Journal().clear();
        return object;
    }
    FakePhysics& physics() { return *body.host.physics.instances.back(); }
    bool Saw(const std::string& text)
    {
        return std::find(body.Journal().begin(), body.Journal().end(), text) != body.Journal().end();
    }

    testkit::ClientBodyFixture body;
};

} // namespace

TEST_F(ClientGameObjectMotion, WithoutPhysicsTheObjectMovesByItsOwnVelocityAtTheStepsStrength)
{
    BodiedClientObject& object = body.Make("ghost");
    object.GetGameObject()->SetPosition({1, 2, 3});
    object.SetDirectionForce({1, 0, 0}, 10.0f);
    object.GetForceSource().SetStrength(1.0f);
    object.StepMotion({kStep, 0.5f, 1.0f});
    // From rest the change is held to 45 / 60; the strength is back for the next step.
    Vector3d velocity;
    object.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.x, 0.75f);
    EXPECT_FLOAT_EQ(object.GetSpeed(), 0.75f);
    EXPECT_FLOAT_EQ(object.GetGameObject()->mPosition.x, 1.0f + 0.75f * kStep);
    EXPECT_EQ(object.GetForceSource().GetStrength(), 1.0f);
    EXPECT_EQ(object.GetForceSource().GetAcceleration(), 45.0f);
    EXPECT_EQ(object.GetForceSource().GetBraking(), 100.0f);

    // Run on to a point: it arrives within the radius and the tolerance and comes to rest.
    object.SetPointForce({4, 2, 3}, 0.5f, 5.0f, 0.0f);
    for (int i = 0; i < 300; ++i)
        object.StepMotion({kStep, 1.0f, 1.0f});
    EXPECT_LE(std::sqrt(object.GetGameObject()->mPosition.DistanceSquared({4, 2, 3})), 0.7f);
    EXPECT_EQ(object.GetSpeed(), 0.0f);
}

TEST_F(ClientGameObjectMotion, ABodyGetsTheVelocityAndTheLookAheadPositionAndStaysWhereThePhysicsPutsIt)
{
    BodiedClientObject& object = WithPhysics(true);
    GameObject& generic = *object.GetGameObject();
    generic.SetTimedFlag(false); // on the ground
    generic.SetPosition({0, 0, 1});
    body.Journal().clear();
    physics().velocity = {0, 0, -2};
    object.SetDirectionForce({0, 1, 0}, 3.0f);
    object.GetForceSource().SetStrength(1.0f);
    object.StepMotion({kStep, 1.0f, 0.5f});
    // On the ground the fall stays the physics' own; the goal acts along the ground at the plain limits.
    EXPECT_FLOAT_EQ(physics().velocity.y, 0.75f);
    EXPECT_FLOAT_EQ(physics().velocity.z, -2.0f);
    EXPECT_FLOAT_EQ(physics().position.y, 0.75f * (kStep + 0.04f));
    EXPECT_FLOAT_EQ(physics().position.z, 1.0f - 2.0f * (kStep + 0.04f));
    EXPECT_TRUE(Saw("physics ConstrainPosition 0 0 0"));
    EXPECT_EQ(generic.mPosition.z, 1.0f);

    // Slower than 0.1 on the ground: held at its place by the rest damping.
    physics().velocity = {};
    object.ClearForce();
    body.Journal().clear();
    object.StepMotion({kStep, 1.0f, 0.5f});
    EXPECT_TRUE(Saw("physics ConstrainPosition 0.03 0.03 0"));
}

TEST_F(ClientGameObjectMotion, InTheAirTheLimitsTakeTheAirFactorAndWithoutStrengthNothingChanges)
{
    BodiedClientObject& object = WithPhysics(true);
    ASSERT_TRUE(object.GetGameObject()->IsTimedFlagSet());
    physics().velocity = {1, 0, -3};
    object.SetDirectionForce({0, 1, 0}, 3.0f);
    object.StepMotion({kStep, 1.0f, 0.5f});
    EXPECT_EQ(physics().velocity.x, 1.0f);
    EXPECT_EQ(physics().velocity.y, 0.0f);
    EXPECT_EQ(physics().velocity.z, -3.0f);
    EXPECT_EQ(object.GetForceSource().GetAcceleration(), 22.5f);
    EXPECT_EQ(object.GetForceSource().GetBraking(), 50.0f);

    object.GetForceSource().SetStrength(1.0f);
    object.StepMotion({kStep, 1.0f, 0.5f});
    EXPECT_GT(physics().velocity.y, 0.0f);
    EXPECT_LE(physics().velocity.y, 22.5f * kStep + 1e-6f);
}

TEST_F(ClientGameObjectMotion, AnInstanceWithoutABodyMovesTheObjectDirectly)
{
    BodiedClientObject& object = WithPhysics(false);
    object.SetDirectionForce({1, 0, 0}, 3.0f);
    object.GetForceSource().SetStrength(1.0f);
    object.StepMotion({kStep, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(physics().velocity.x, 0.75f);
    EXPECT_TRUE(Saw("physics SetPosition"));
    EXPECT_FLOAT_EQ(object.GetGameObject()->mPosition.x, 0.75f * kStep);
}

TEST_F(ClientGameObjectMotion, ContactSumsAboveTenGiveTheDirectionAndTheMostUpwardNormalWins)
{
    BodiedClientObject& object = body.Make("ghost");
    object.ResetContacts();
    // A sum of exactly 10 leaves the old direction (none yet).
    object.OnContact({6, 0, 0}, {0, 0, 1}, {1, 1, 1}, true);
    object.OnContact({4, 0, 0}, {0, 0.6f, 0.8f}, {2, 2, 2}, true);
    EXPECT_FALSE(object.ProcessContacts());
    EXPECT_EQ(object.GetContactGroup(true).direction.Length(), 0.0f);
    EXPECT_EQ(object.GetContactGroup(true).strongestPoint.x, 1.0f);
    EXPECT_EQ(object.GetContactGroup(true).strongestSquared, 36.0f);

    // Above 10 the direction is the sum's, unless the best normal points more upward.
    object.OnContact({0, 0.5f, 0}, {0, 0, -1}, {3, 3, 3}, true);
    object.OnContact({0, 0, 20}, {0, 0, 1}, {4, 4, 4}, false);
    EXPECT_TRUE(object.ProcessContacts());
    const ContactGroup& a = object.GetContactGroup(true);
    EXPECT_EQ(a.direction.x, 0.0f);
    EXPECT_EQ(a.direction.z, 1.0f);
    const ContactGroup& b = object.GetContactGroup(false);
    EXPECT_FLOAT_EQ(b.direction.z, 1.0f);
    EXPECT_EQ(b.strongestPoint.x, 4.0f);

    // Reset zeroes the sums but keeps the directions for the next step; a sum of 10 then changes nothing.
    object.ResetContacts();
    object.OnContact({0, 10, 0}, {0, 1, 0}, {}, true);
    EXPECT_FALSE(object.ProcessContacts());
    EXPECT_EQ(object.GetContactGroup(true).direction.z, 1.0f);
    EXPECT_EQ(object.GetContactGroup(true).sum.y, 10.0f);
}

TEST_F(ClientGameObjectMotion, LandingNeedsABodyASlopeBelowTheLimitAndAJumpOfMoreThanAQuarterSecond)
{
    BodiedClientObject& ghost = body.Make("ghost");
    EXPECT_FALSE(ghost.CheckLanding({0, 0, 1}, 0));

    BodiedClientObject& object = WithPhysics(true);
    GameObject& generic = *object.GetGameObject();
    const int32_t slope = 2048; // an eighth of a turn: cosine 0.7071
    const float limit = EngineSinTable::cosine[slope];
    // Exactly at the cosine is no landing.
    EXPECT_FALSE(object.CheckLanding({0, 0, limit}, slope));
    generic.Anchor();
    generic.SetTimedFlagTime(0.25f);
    EXPECT_FALSE(object.CheckLanding({0, 0, 1}, slope));
    EXPECT_TRUE(generic.IsTimedFlagSet());
    generic.SetTimedFlagTime(0.26f);
    EXPECT_TRUE(object.CheckLanding({0, 0, 1}, slope));
    EXPECT_EQ(generic.mFlags & GameObject::kFlagAnchored, 0u);
    EXPECT_FALSE(generic.IsTimedFlagSet());
}

TEST_F(ClientGameObjectMotion, ThePlayersAvatarOnTheGroundDoesNotClimbByItsOwnMotion)
{
    body.definitions.Define("soldier")
        .Set("type", "avatar")
        .Set("usesphysics", "true")
        .Set("physics", "soldier");
    struct Case {
        const char* name;
        bool controlled;
        bool anchored;
        float height;
        float rising;
    };
    // Rising at 3 the look-ahead point is 0.17 above the position: over 0.35 above the ground from 0.2 up.
    const Case cases[] = {
        {"the player's avatar", true, false, 0.5f, 0.3f},
        {"another object", false, false, 0.5f, 3.0f},
        {"the player's avatar in a jump", true, true, 0.5f, 3.0f},
        {"close to the ground", true, false, 0.1f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodiedClientObject& soldier = body.Make("soldier");
        soldier.Initialize();
        FakePhysics& instance = physics();
        instance.enabled = true;
        GameObject& generic = *soldier.GetGameObject();
        generic.SetTimedFlag(false);
        if (c.anchored)
            generic.mFlags |= GameObject::kFlagAnchored;
        generic.SetPosition({0, 0, c.height});
        body.host.physics.groundHeight = 0.0f;
        body.host.controlled = c.controlled ? &soldier : nullptr;
        instance.velocity = {0, 0, 3};
        soldier.ResetForce();
        soldier.StepMotion({kStep, 1.0f, 1.0f});
        EXPECT_FLOAT_EQ(instance.velocity.z, c.rising);
        body.host.controlled = nullptr;
        body.Drop(soldier);
    }
}
