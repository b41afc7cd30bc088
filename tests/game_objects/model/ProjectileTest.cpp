// The flying projectile on the hand-driven clock and a collision world that delivers sweep results on demand:
// fixed steps and their remainders, gravity, the sweep clamp, impacts of every kind, the end of life,
// detonation, homing, the server's states, the sweep's object filter and its cancellation.
#include "game_objects/model/Projectile.h"

#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/EffectTimeScale.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/TargetingStates.h"
#include "messages/CombatReportMessages.h"
#include "support/FakeCollisionWorld.h"
#include "support/ObjectModelFixture.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testkit::FakeCollisionWorld;
using testkit::SurfaceContact;

// The fixture defines the projectile classes, then drives them through the inherited manager. A
// typical test calls Make, runs Frame to let the projectile step and ask for a sweep, hands the
// result back with world.Deliver, and reads the outcome from the projectile's members and from the
// journal by way of Count and Lines.
class ProjectileTest : public testkit::ObjectModelTest {
protected:
    ProjectileTest()
    {
        BuildSinCosTables();
        // This class does not set hasgravity, and its shots fall, so gravity is on by default. The
        // initial_velocity has no bearing on shots from Make, which sets a velocity of its own.
        definitions.Define("shell")
            .Set("type", "projectile")
            .Set("initial_velocity", "100")
            .Set("lifespan", "2");
        // The type is not repeated here; it comes from "shell", the parent named in the second
        // argument, as does the lifespan of 2 s. Without gravity the expected positions stay on a
        // straight line.
        definitions.Define("flat_shell", "shell")
            .Set("hasgravity", "false")
            .Set("damage_type", "1")
            .Set("autolock_turnrate", "0.5");
        definitions.Define("spent").Set("type", "projectile").Set("lifespan", "0");
        // The long lifespan keeps age from ending the flight, so that the bounce count decides.
        // Restitution 0.5 turns a fall of 10 into a rise of 5, and "detonate" makes the end of
        // life visible as event 136.
        definitions.Define("bouncer")
            .Set("type", "projectile")
            .Set("lifespan", "10")
            .Set("hasgravity", "false")
            .Set("on_impact_terrain", "bounce")
            .Set("bounce_restitution", "0.5")
            .Set("bounce_count", "2")
            .Set("on_life_expired", "detonate");
        definitions.Define("gate").Set("type", "door");
        // Thrust of 30 for 0.05 s adds 1.5 to the speed in total. The cut-off lies between the
        // first step's end at 1/30 s and the second's at 2/30 s, so the second step is thrust in
        // part.
        definitions.Define("rocket")
            .Set("type", "projectile")
            .Set("lifespan", "5")
            .Set("hasgravity", "false")
            .Set("acceleration", "30")
            .Set("acceleration_until", "0.05");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        manager->listener = &listener;
    }
    // The projectiles go before the collision world whose sweeps they cancel as they end.
    ~ProjectileTest() override { manager.reset(); }

    // The class must be of type projectile, because the cast is unchecked. A null world leaves the
    // projectile flying without sweeps, which suits the tests that call Impact or Detonate
    // themselves. The given velocity replaces whatever creation set, even when it is the zero
    // default.
    Projectile* Make(const char* className, uint16_t guid, const Vector3d& velocity = {},
                     CollisionWorld* world = nullptr)
    {
        auto* projectile = static_cast<Projectile*>(manager->Create(className, guid));
        EXPECT_NE(projectile, nullptr) << className;
        projectile->mCollisionWorld = world;
        projectile->SetVelocity(velocity);
        // Clearing comes last, so that events from creation and from SetVelocity do not show up in
        // tests that compare the whole journal.
        journal.Clear();
        return projectile;
    }
    // One frame of the given length: the manager runs the requested updates.
    void Frame(float seconds)
    {
        // The length must be set before Update, since the projectiles take their step from the
        // timer while the manager runs them.
        Timer::Instance()->SetFrameSeconds(seconds);
        manager->Update();
    }
    int Count(int eventId) const
    {
        int count = 0;
        for (int id : journal.Ids())
            count += id == eventId ? 1 : 0;
        return count;
    }
    // Returns the journal lines of one event in the order they were recorded. The prefix ends in a
    // space, so that asking for event 13 would not also match "L 137 #6".
    std::vector<std::string> Lines(int eventId) const
    {
        std::vector<std::string> lines;
        const std::string prefix = "L " + std::to_string(eventId) + " ";
        for (const std::string& line : journal.Lines())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // As a member of this class it would be destroyed before the inherited manager, which is why
    // the destructor resets the manager by hand. Tests start over by assigning a new fake to it;
    // the address stays the same, so projectiles holding a pointer to it see the new state.
    FakeCollisionWorld world;
};

void ExpectVector(const Vector3d& actual, const Vector3d& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ProjectileTest, ALifespanOfZeroEndsTheFlightInTheFirstUpdate)
{
    // The life action: on_life_expired "nothing" deletes the projectile without event 137.
    Projectile* deleted = Make("spent", 5);
    Frame(0.05f);
    // Deletion is in two stages: this update sets the flag, and the next one takes the object out
    // of the manager. The pointer may be read here but not after that second Update.
    EXPECT_NE(deleted->mFlags & GameObject::kFlagDeleted, 0u);
    EXPECT_EQ(Count(kEventProjectileExpired), 0);
    manager->Update();
    EXPECT_EQ(manager->GetObject(5), nullptr);

    // Without it: event 137 once, and no further update.
    Projectile* expired = Make("spent", 6);
    // The flag is set at creation, so it is cleared by hand to reach the path that reports the
    // expiry instead of carrying out the life action.
    expired->mProjectileFlags &= ~Projectile::kLifeAction;
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(Lines(kEventProjectileExpired), (std::vector<std::string>{"L 137 #6"}));
    // The expired projectile stays in the manager but asks for no more updates. That, with
    // kFinished set, is why the second frame adds no second event.
    EXPECT_EQ(expired->mFlags & (GameObject::kFlagDeleted | GameObject::kFlagUpdateRequested), 0u);
    EXPECT_NE(expired->mProjectileFlags & Projectile::kFinished, 0u);
}

TEST_F(ProjectileTest, FixedStepsCarryTheRestOfTheFrameAndGravityPullsDown)
{
    Projectile* shell = Make("shell", 5, {100.0f, 0.0f, 0.0f});
    EXPECT_EQ(shell->mProjectileFlags, Projectile::kFirstStep | Projectile::kLifeAction);
    Frame(0.05f); // one step of 1/30 s; 1/60 s waits
    EXPECT_NEAR(shell->mStepAccumulator, 1.0f / 60.0f, 1e-6f);
    EXPECT_FLOAT_EQ(shell->mElapsed, Projectile::kStepSeconds);
    // Gravity over one step: 9.81 / 30 = 0.327.
    EXPECT_NEAR(shell->mVelocity.z, -0.327f, 1e-5f);
    // The fall already uses the new velocity, so z is -0.327 / 30 after the first step. Moving
    // before applying gravity would leave z at 0.
    ExpectVector(shell->mPosition, {100.0f / 30.0f, 0.0f, -0.327f / 30.0f});
    // A frame shorter than kStepSeconds is flown as one step of its own length and bypasses the
    // accumulator. Had it been added, 1/60 + 0.02 would have made a full step and left 1/300 s.
    Frame(0.02f); // one step of 0.02 s; 1/60 s still waits
    EXPECT_NEAR(shell->mStepAccumulator, 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(shell->mElapsed, 1.0f / 30.0f + 0.02f, 1e-6f);
    EXPECT_NE(shell->mFlags & GameObject::kFlagUpdateRequested, 0u);

    // The engine's time scale stretches the frame: half speed, one step of 1/40 s.
    struct Half : EffectTimeScale {
        float GetEffectTimeScale() const override { return 0.5f; }
    } half;
    // The scale is global and points at a local object, so it must be reset before the test ends.
    // It is set back right after the one frame it is meant for.
    EffectTimeScale::Set(&half);
    Projectile* slow = Make("shell", 6, {100.0f, 0.0f, 0.0f});
    Frame(0.05f);
    EffectTimeScale::Set(nullptr);
    EXPECT_FLOAT_EQ(slow->mElapsed, 0.025f);
}

TEST_F(ProjectileTest, ThrustPushesAlongTheOrientationUntilItsTime)
{
    auto* rocket = static_cast<Projectile*>(manager->Create("rocket", 5));
    EXPECT_NE(rocket->mProjectileFlags & Projectile::kThrusting, 0u);
    // An angle of 4096 is a quarter turn, from +x to +y.
    rocket->SetOrientation({0, 0, 4096}); // facing +y
    // Advance is called directly, so neither the frame timer nor the accumulator plays a part; it
    // returns the time it used, here the whole step.
    EXPECT_FLOAT_EQ(rocket->Advance(Projectile::kStepSeconds), Projectile::kStepSeconds);
    ExpectVector(rocket->mVelocity, {0.0f, 1.0f, 0.0f}); // 30 x 1/30
    // The rest is 0.05 - 0.0333 = 0.0167 s, and 30 x 0.0167 adds 0.5 to the speed of 1.
    rocket->Advance(Projectile::kStepSeconds);           // only 0.05 - 1/30 of thrust is left
    ExpectVector(rocket->mVelocity, {0.0f, 1.5f, 0.0f});
    // With the thrust time used up, this step leaves the speed at 1.5 and the flag is down.
    rocket->Advance(Projectile::kStepSeconds);
    EXPECT_EQ(rocket->mProjectileFlags & Projectile::kThrusting, 0u);
    ExpectVector(rocket->mVelocity, {0.0f, 1.5f, 0.0f});
}

TEST_F(ProjectileTest, ASweepCoversAtMostFiveHundredUnitsAndARefusedOneIsAskedAgain)
{
    // At 30000 units a second one step would cover 1000 units. Both the sweep and the move are cut
    // to 500, so the projectile does not get ahead of the stretch being checked.
    Projectile* fast = Make("flat_shell", 5, {30000.0f, 0.0f, 0.0f}, &world);
    Frame(Projectile::kStepSeconds);
    ASSERT_EQ(world.asked.size(), 1u);
    ExpectVector(world.asked[0].to, {500.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.asked[0].queryFlags, CollisionWorld::kQueryFlight);
    // The group follows kLocalShot: without the flag the sweep is asked for in the remote group,
    // with it, as further down, in the local one.
    EXPECT_EQ(world.asked[0].group, CollisionWorld::kGroupRemote);
    ExpectVector(fast->mPosition, {500.0f, 0.0f, 0.0f});

    // Refused: nothing outstanding, and the next step sweeps again from the same start.
    world = FakeCollisionWorld{};
    world.accept = false;
    Projectile* shell = Make("flat_shell", 6, {30.0f, 0.0f, 0.0f}, &world);
    shell->mProjectileFlags |= Projectile::kLocalShot;
    shell->SetShooter(fast);
    Frame(Projectile::kStepSeconds);
    // If a refusal left the flag set, the projectile would wait for a result that cannot come and
    // would ask for no further sweep.
    EXPECT_EQ(shell->mProjectileFlags & Projectile::kSweepPending, 0u);
    world.accept = true;
    Frame(Projectile::kStepSeconds);
    ASSERT_EQ(world.asked.size(), 2u);
    ExpectVector(world.asked[1].from, {0.0f, 0.0f, 0.0f});
    // At 30 units a second a step is 1 unit. The refused sweep left the start at 0 while the
    // projectile moved on, so the second one covers both steps, from 0 to 2, and leaves no gap.
    ExpectVector(world.asked[1].to, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.asked[1].group, CollisionWorld::kGroupLocal);
    // The shooter's guid is passed along so that the shot does not hit the object that fired it.
    EXPECT_EQ(world.asked[1].excludedGuid, 5);
    EXPECT_NE(shell->mProjectileFlags & Projectile::kSweepPending, 0u);

    // While the sweep is out the projectile keeps moving and starts no other.
    Frame(Projectile::kStepSeconds);
    EXPECT_EQ(world.asked.size(), 2u);
    ExpectVector(shell->mPosition, {3.0f, 0.0f, 0.0f});
}

TEST_F(ProjectileTest, ABounceReflectsByTheRestitutionOrComesToRest)
{
    struct Case {
        Vector3d velocity;
        Vector3d expectedVelocity;
        // The part of the velocity along the normal is reversed and halved while the part along
        // the floor is kept: -10 becomes 5 and x stays 10. In the second case the rebound would be
        // just 0.25, and the ball comes to rest with its sideways speed gone too.
        bool stops;
    } const cases[] = {
        {{10.0f, 0.0f, -10.0f}, {10.0f, 0.0f, 5.0f}, false},
        {{10.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 0.0f}, true},
    };
    uint16_t guid = 10;
    for (const Case& c : cases) {
        world = FakeCollisionWorld{};
        // This velocity just gets the frame to ask for a sweep. A new guid each time is needed
        // because the earlier ball is still in the manager.
        Projectile* ball = Make("bouncer", guid++, {30.0f, 0.0f, -30.0f}, &world);
        ball->SetPosition({0.0f, 0.0f, 1.0f});
        Frame(Projectile::kStepSeconds);
        // The impact reflects the velocity held when the result is delivered, not the one the
        // sweep was asked with.
        ball->SetVelocity(c.velocity); // as it meets the floor
        ASSERT_TRUE(world.Deliver(true, SurfaceContact({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f})));
        ExpectVector(ball->mVelocity, c.expectedVelocity);
        EXPECT_EQ((ball->mProjectileFlags & Projectile::kStopped) != 0, c.stops);
        // A bounced ball is set 0.01 along its new course, clear of the surface. For (10,0,5), of
        // length 11.18, that puts it near (1.0089, 0, 0.0045). A ball at rest stays on the
        // contact.
        const Vector3d off = c.stops ? Vector3d{} : c.expectedVelocity.Normalized().Scaled(0.01f);
        ExpectVector(ball->mPosition, Vector3d{1.0f, 0.0f, 0.0f} + off);
        // The next sweep must start from the new place; from the old start it would cross the same
        // floor again.
        ExpectVector(ball->mSweepStart, ball->mPosition);
        // The last hit refers to the projectile's own record, so it does not depend on the one the
        // world delivered.
        EXPECT_EQ(ball->mLastHit, &ball->mLastHitRecord);
        // The guid has already been advanced by Make's argument, hence the minus one. A hit of "-"
        // means no object, as with terrain.
        EXPECT_EQ(
            Lines(kEventProjectileBounced),
            (std::vector<std::string>{"L 135 #" + std::to_string(guid - 1) + " hit=- at=(1,0,0) n=(0,0,1)"}));
    }
}

TEST_F(ProjectileTest, TheThirdCountedImpactOfTwoBouncesEndsTheLife)
{
    Projectile* ball = Make("bouncer", 5, {0.0f, 0.0f, -10.0f});
    const Vector3d up{0.0f, 0.0f, 1.0f};
    // Impact is called directly, with no world or sweep involved.
    ball->Impact(nullptr, {0.0f, 0.0f, 0.0f}, up, false);
    // The bounce left the ball rising at 5, so it is sent down again before the next impact.
    ball->SetVelocity({0.0f, 0.0f, -10.0f});
    ball->Impact(nullptr, {1.0f, 0.0f, 0.0f}, up, false);
    EXPECT_EQ(Count(kEventProjectileDetonated), 0);
    ball->SetVelocity({0.0f, 0.0f, -10.0f});
    ball->Impact(nullptr, {2.0f, 0.0f, 0.0f}, up, false);
    // The count goes up before the limit takes effect: impacts 1 and 2 bounce, and 3 exceeds
    // bounce_count 2 and ends the life through on_life_expired.
    EXPECT_EQ(ball->mImpactCount, 3);
    ExpectVector(ball->mPosition, {2.0f, 0.0f, 0.0f});
    ExpectVector(ball->mVelocity, {});
    // The detonation stands at the contact but carries a zero normal, although the impact was
    // given one pointing up.
    EXPECT_EQ(Lines(kEventProjectileDetonated),
              (std::vector<std::string>{"L 136 #5 hit=- at=(2,0,0) n=(0,0,0)"}));
    EXPECT_NE(ball->mFlags & GameObject::kFlagDeleted, 0u);
}

TEST_F(ProjectileTest, AnOpenDoorLetsTheShotThroughAndAClosedOneStopsIt)
{
    for (const bool open : {true, false}) {
        world = FakeCollisionWorld{};
        auto* door = static_cast<Door*>(manager->Create("gate", 40));
        // The door's state alone tells the two rounds apart; the contact delivered is the same.
        door->mOpen = open ? 1 : 0;
        Projectile* shell = Make("flat_shell", 5, {30.0f, 0.0f, 0.0f}, &world);
        Frame(Projectile::kStepSeconds);
        world.Deliver(true, SurfaceContact({0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 40));
        if (open) {
            EXPECT_EQ(shell->mImpactCount, 0);
            // The shot is put 0.01 past the contact along its flight, 0.5 + 0.01, so the next
            // sweep starts beyond the door's face. No impact is counted.
            ExpectVector(shell->mPosition, {0.51f, 0.0f, 0.0f});
            EXPECT_EQ(Count(kEventProjectileDetonated), 0);
        } else {
            // Backed off the door's face to detonate; then, its one impact spent, left at the contact.
            ExpectVector(shell->mPosition, {0.5f, 0.0f, 0.0f});
            EXPECT_EQ(Lines(kEventProjectileDetonated),
                      (std::vector<std::string>{"L 136 #5 hit=#40 at=(0.49,0,0) n=(0,0,0)"}));
        }
        // Both guids are used again in the next round, so the objects are destroyed and Update is
        // run to complete their removal first.
        manager->DestroyGameObject(door, true);
        manager->DestroyGameObject(shell, true);
        manager->Update();
    }
}

TEST_F(ProjectileTest, AContactWithoutObjectOrNormalIsNoImpact)
{
    Projectile* shell = Make("flat_shell", 5, {30.0f, 0.0f, 0.0f}, &world);
    Frame(Projectile::kStepSeconds);
    ContactRecord nowhere;
    // The record's other fields keep their defaults, which yield no normal either. With neither an
    // object nor a normal there is nothing to react to.
    nowhere.hitGuid = 999; // unknown: no object
    world.Deliver(true, nowhere);
    EXPECT_EQ(shell->mImpactCount, 0);
    // The ignored contact still answers the sweep. Were the flag left up, the frame below would
    // ask for no sweep and there would be none to miss.
    EXPECT_EQ(shell->mProjectileFlags & Projectile::kSweepPending, 0u);
    // A miss changes nothing but the record.
    Frame(Projectile::kStepSeconds);
    world.Deliver(false);
    // Equal counts mean that velocity changes are the sole events in the journal: no bounce,
    // detonation or expiry was reported.
    EXPECT_EQ(journal.Ids().size(), Lines(kEventVelocityChanged).size());
}

TEST_F(ProjectileTest, DetonationRunsOnceAndDudsAndStayingShotsDifferOnlyInWhatFollows)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint16_t guid;
        std::vector<int> events;
        bool deleted;
    } const cases[] = {
        {"plain", 0, 5, {kEventProjectileDetonated}, true},
        {"dud", Projectile::kDud, 6, {kEventProjectileDetonated, kEventProjectileDud}, true},
        {"local splash shot", Projectile::kLocalShot, 7, {kEventProjectileDetonated}, false},
        {"local splash shot without guid", Projectile::kLocalShot, 0, {kEventProjectileDetonated}, true},
    };
    for (const Case& c : cases) {
        Projectile* shell = Make("flat_shell", c.guid);
        shell->mProjectileFlags |= c.flags;
        const Vector3d normal{0.0f, 1.0f, 0.0f};
        shell->Detonate(nullptr, &normal);
        // The second call must do nothing, which kDetonated ensures. The comparison below takes
        // the whole journal, so a repeated event would fail it.
        shell->Detonate(nullptr, &normal);
        EXPECT_EQ(journal.Ids(), c.events) << c.name;
        EXPECT_EQ((shell->mFlags & GameObject::kFlagDeleted) != 0, c.deleted) << c.name;
        EXPECT_NE(shell->mProjectileFlags & Projectile::kDetonated, 0u) << c.name;
        if (c.flags == Projectile::kDud) {
            EXPECT_EQ(Lines(kEventProjectileDud),
                      (std::vector<std::string>{"L 139 #6 hit=- at=(0,0,0) n=(0,1,0)"}));
        }
        // Some cases leave the shell alive, so it is destroyed here whatever the outcome, and
        // Update finishes the removal before the next case.
        manager->DestroyGameObject(shell, true);
        manager->Update();
    }
}

TEST_F(ProjectileTest, HomingTurnsTheFlightAndPullsByTheWeight)
{
    struct Case {
        // The turn rate and the fraction add up to the weight. At 0.6 the shell is pulled 15 of
        // the 100 units toward the target, and at 0.5 not at all. With an automated shooter the
        // same 0.6 pulls much harder and is held at the target itself.
        float turnRate;
        float fraction;
        uint32_t flags;
        Vector3d expectedPosition;
    } const cases[] = {
        {0.3f, 0.3f, 0, {0.0f, 15.0f, 0.0f}},                              // w 0.6: 15 % of the way
        {0.25f, 0.25f, 0, {0.0f, 0.0f, 0.0f}},                             // w 0.5: no pull
        {0.3f, 0.3f, Projectile::kAutomatedShooter, {0.0f, 100.0f, 0.0f}}, // at most all of the way
    };
    GameObject* target = manager->Create("thing", 30);
    target->SetPosition({0.0f, 100.0f, 0.0f});
    uint16_t guid = 5;
    for (const Case& c : cases) {
        Projectile* shell = Make("flat_shell", guid++, {10.0f, 0.0f, 0.0f});
        shell->mProjectileFlags |= c.flags;
        shell->HomeOn(target, c.turnRate, c.fraction);
        ExpectVector(shell->mPosition, c.expectedPosition, 1e-3f);
        const float weight = c.turnRate + c.fraction;
        const float yaw = std::atan2(shell->mVelocity.y, shell->mVelocity.x);
        // The flight starts along +x with the target a quarter turn away, so weight 0.6 turns it
        // by 54 degrees and 0.5 by 45. The third case ends on the target and still turns 54, so
        // the direction cannot be taken from the position after the pull.
        EXPECT_NEAR(yaw, weight * 1.5707964f, 2e-3f);
        // Homing changes the direction and leaves the speed alone.
        EXPECT_NEAR(shell->mVelocity.Length(), 10.0f, 1e-3f);
    }
}

TEST_F(ProjectileTest, ALaunchersLockOnStartsAndEndsHoming)
{
    GameObject* launcher = manager->Create("thing", 20);
    GameObject* target = manager->Create("thing", 21);
    target->SetPosition({0.0f, 50.0f, 0.0f});
    auto* lock = new GOS_IsTargeting;
    launcher->mStates.AddState(lock);
    // The target is given to the lock before any progress is reported, because the homing state
    // takes it from there.
    lock->UpdateTarget(target, 0.5f, 2.0f);
    Projectile* shell = Make("flat_shell", 5, {10.0f, 0.0f, 0.0f});
    // The shell learns of the lock as an observer of the launcher's progress events, so this must
    // come before the first report.
    manager->StartObservingObject(shell, launcher, kEventStateProgress);

    lock->ReportProgress(3);
    ASSERT_TRUE(shell->IsHoming());
    EXPECT_EQ(shell->mStates.GetState(kStateHoming)->GetRelatedObject(), target);
    Frame(Projectile::kStepSeconds);
    EXPECT_GT(shell->mVelocity.y, 0.0f); // turned toward the target

    // The same event that started the homing ends it when the progress falls back, though the lock
    // still has its target.
    lock->ReportProgress(1);
    EXPECT_FALSE(shell->IsHoming());
}

TEST_F(ProjectileTest, ServerStatesSetTheInterpolationLengthWhichNeverReachesZero)
{
    AdvanceMilliseconds(1000);
    Projectile* shell = Make("flat_shell", 5);
    shell->ApplyServerState(ProjectileStateMessage(5, {0.0f, 0.0f, 0.0f}, {}, {}, 0));
    EXPECT_EQ(shell->mInterpDuration, 32u);
    AdvanceMilliseconds(100);
    shell->ApplyServerState(ProjectileStateMessage(5, {66.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, {0, 0, 0}, 0));
    // The length is the mean of the previous one and the time since the last state: (32 + 100) / 2
    // = 66 ms.
    EXPECT_EQ(shell->mInterpDuration, 66u);
    // The interpolation follows this clock, not the frame length, so both are moved together.
    // After 33 of 66 ms position and velocity are halfway: 33 and 3.
    AdvanceMilliseconds(33);
    Frame(0.033f);
    ExpectVector(shell->mPosition, {33.0f, 0.0f, 0.0f});
    ExpectVector(shell->mVelocity, {3.0f, 0.0f, 0.0f});
    EXPECT_EQ(shell->mElapsed, 0.0f); // not simulated
    AdvanceMilliseconds(40);
    Frame(0.04f);
    // By now 73 ms have passed, more than the 66 of the interpolation. The position is held at the
    // last state and does not run past it.
    ExpectVector(shell->mPosition, {66.0f, 0.0f, 0.0f});
    EXPECT_FALSE(shell->mInterpolating);

    // Many states in one frame.
    for (int i = 0; i < 10; ++i)
        shell->ApplyServerState(ProjectileStateMessage(5, {70.0f, 0.0f, 0.0f}, {}, {}, 0));
    // With no time between the states the length is about halved with each one: 69, 34, 17, 8, 4,
    // 2, 1, and then it is held at 1.
    EXPECT_EQ(shell->mInterpDuration, 1u);
    // No time has passed since the last state. A length of zero would make the progress 0 / 0 and
    // spoil the position.
    Frame(0.0f);
    EXPECT_TRUE(std::isfinite(shell->mPosition.x));
    AdvanceMilliseconds(5);
    Frame(0.005f);
    ExpectVector(shell->mPosition, {70.0f, 0.0f, 0.0f});
}

TEST_F(ProjectileTest, TheSweepAcceptsObjectsOutsideTheShootersRoot)
{
    GameObject* holder = manager->Create("thing", 10);
    GameObject* gun = manager->Create("thing", 11);
    holder->AddChild(gun, 0);
    manager->Create("thing", 12);
    struct Case {
        uint16_t guid;
        bool plain;
        bool automated;
    } const cases[] = {
        {0, false, true}, {5, false, true},   {999, true, true},
        {12, true, true}, {10, false, false}, {11, false, false},
    };
    Projectile* shell = Make("flat_shell", 5);
    shell->SetShooter(gun);
    // The shooter is the gun, but the root is its topmost parent, so the holder is spared as well.
    EXPECT_EQ(shell->GetShooterRoot(), holder);
    for (const Case& c : cases) {
        shell->mProjectileFlags &= ~Projectile::kAutomatedShooter;
        EXPECT_EQ(shell->mSweepCallback.AcceptsObject(c.guid), c.plain) << c.guid;
        shell->mProjectileFlags |= Projectile::kAutomatedShooter;
        EXPECT_EQ(shell->mSweepCallback.AcceptsObject(c.guid), c.automated) << c.guid;
    }
    // The root deleted: forgotten.
    manager->DestroyGameObject(holder, true);
    manager->Update();
    // The pointer must be cleared when the root goes, since the sweep filter goes on using it for
    // as long as the projectile lives.
    EXPECT_EQ(shell->GetShooterRoot(), nullptr);
}

TEST_F(ProjectileTest, DeletionCancelsTheOutstandingSweep)
{
    Projectile* shell = Make("flat_shell", 5, {30.0f, 0.0f, 0.0f}, &world);
    Frame(Projectile::kStepSeconds);
    ASSERT_EQ(world.pending.size(), 1u);
    manager->DestroyGameObject(shell, true);
    manager->Update();
    // The callback is a member of the projectile, so a result arriving after its removal would
    // reach an object that is gone. After the cancel there is nothing left to deliver.
    EXPECT_EQ(world.cancels, 1);
    EXPECT_FALSE(world.Deliver(true, SurfaceContact({}, {0.0f, 0.0f, 1.0f})));
}

TEST_F(ProjectileTest, TheContactNormalComesFromTheSphereOrTheTriangle)
{
    // The normal is given with length 2 and must come back with length 1.
    ContactRecord sphere = SurfaceContact({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 2.0f});
    ExpectVector(GetContactNormal(sphere), {0.0f, 0.0f, 1.0f});
    ContactRecord triangle;
    // Corner 0 stays at the origin. The edges (2,0,0) and (0,2,0) have the cross product (0,0,4),
    // which is scaled to (0,0,1); their order decides which side the normal points to.
    triangle.triangle[1] = {2.0f, 0.0f, 0.0f};
    triangle.triangle[2] = {0.0f, 2.0f, 0.0f};
    ExpectVector(GetContactNormal(triangle), {0.0f, 0.0f, 1.0f});
    // The three corners now lie on one line and the cross product is zero. The result is the zero
    // vector, not a division by zero length, and impacts rely on it to recognise a contact without
    // a normal.
    triangle.triangle[2] = {4.0f, 0.0f, 0.0f}; // degenerate
    ExpectVector(GetContactNormal(triangle), {});
}

} // namespace
