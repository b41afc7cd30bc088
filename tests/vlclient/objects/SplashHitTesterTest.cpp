// The splash test: the rays each kind of object gets, who is sheltered, the exposed parts a report keeps, the
// message sent, and projectiles removed or forgotten on the way.
#include "vlclient/objects/SplashHitTester.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Vehicle.h"
#include "messages/HitMessages.h"
#include "messages/MessageTypes.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/SplashEntryReader.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientProjectile.h"

#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Sweeps held until the test answers them.
class SplashHeldSweeps final : public CollisionWorld {
public:
    // One ray as it was asked for, with each argument kept so that the tests can check end points,
    // flags and the excluded guid. The receiver is only borrowed.
    struct Sweep {
        Vector3d from;
        Vector3d to;
        CollisionSweepReceiver* receiver = nullptr;
        uint16_t excluded = 0;
        int32_t group = 0;
        uint32_t flags = 0;
    };

    bool StartCollisionSweep(const Vector3d& from, const Vector3d& to, CollisionSweepReceiver* receiver,
                             uint16_t excluded, int32_t group, uint32_t flags) override
    {
        // The ray is accepted but never answered within this call, so the splash test has to wait
        // until AnswerNext delivers a result.
        open.push_back({from, to, receiver, excluded, group, flags});
        return true;
    }
    void CancelCollisionSweep(CollisionSweepReceiver* receiver) override
    {
        ++cancelled;
        // Removes every open ray of this receiver, however many there are, and leaves the order of
        // the others as it was.
        open.erase(
            std::remove_if(open.begin(), open.end(), [&](const Sweep& s) { return s.receiver == receiver; }),
            open.end());
    }
    // Answers the oldest open sweep: nothing hit, or the object of the guid (0: the terrain).
    void AnswerNext(bool hit, uint16_t hitGuid = 0)
    {
        // The ray is copied and taken off the list before its receiver is told, because the
        // receiver may cancel other rays from inside OnSweepResult, and that changes the same
        // list. At least one ray has to be open.
        const Sweep sweep = open.front();
        open.erase(open.begin());
        ContactRecord record;
        record.hitGuid = hitGuid;
        sweep.receiver->OnSweepResult(hit, record);
    }

    // Kept in the order the rays were started. The tests rely on it, both when they pick a ray by
    // index and when they answer from the front.
    std::vector<Sweep> open;
    int cancelled = 0;
};

class SplashHitTesterTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    // The two projectile classes share their reach; "bomb" states that avatars do not block its
    // splash, while "wall_bomb" leaves that key out and so gets the default, which a later test
    // shows to be that they do.
    SplashHitTesterTest()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("tank").Set("type", "vehicle").Set("physics", "tank_body");
        definitions.Define("bomb")
            .Set("type", "projectile")
            .Set("damage_radius", "10")
            .Set("damage_type", "1")
            .Set("splash_occluded_by_avatar", "false");
        definitions.Define("wall_bomb").Set("type", "projectile").Set("damage_radius", "10");
        host.comm = &comm;
        EXPECT_TRUE(Start());
        manager->SetClientClassMaker("ClientProjectile", ClientProjectile::Make);
    }

    // The projectile is given the held sweeps as its collision world, so its rays wait in this
    // fixture's list.
    Projectile* MakeBomb(const char* className = "bomb", uint16_t guid = 50)
    {
        auto* bomb = static_cast<Projectile*>(Create(className, guid));
        bomb->mCollisionWorld = &world;
        return bomb;
    }
    // Creates the object and also lists it by hand as a result of the engine's query. A test that
    // wants an object out of reach therefore does not place it at all.
    GameObject* Place(const char* className, uint16_t guid, const Vector3d& at)
    {
        GameObject* object = Create(className, guid);
        object->mPosition = at;
        SpherePackContext found;
        found.userData = object->mClientObject;
        found.guid = guid;
        engine.queryResults.push_back(found);
        return object;
    }
    // The splash-hit message sent, and its entries; null and none when none was sent.
    std::unique_ptr<SplashHitMessage> SentSplash(std::vector<SplashEntry>* entries = nullptr) const
    {
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            // The first byte holds the message type; the check for an empty message has to come
            // first, or there would be no byte to read.
            if (!comm.sent[i].bytes.empty() && comm.sent[i].bytes[0] == PPT_SPLASHHIT) {
                if (entries != nullptr)
                    *entries = testkit::ReadSplashEntries(comm.sent[i].bytes);
                return comm.Unpacked<SplashHitMessage>(i);
            }
        }
        return nullptr;
    }

    testkit::CapturingVlComm comm;
    SplashHeldSweeps world;
    // Declared after the world so that it is destroyed before it: a tester withdraws its open rays
    // when it goes away, and the world must still be there to take those calls.
    SplashHitTester tester;
};

TEST_F(SplashHitTesterTest, AnAvatarGetsHeadFeetAndSideRaysFromTheRaisedPoint)
{
    struct Case {
        const char* name;
        bool crouched;
        bool heavy;
        float head;
        float side;
    };
    for (const Case& c :
         {Case{"standing", false, false, 1.7f, 0.25f}, Case{"crouched", true, false, 1.1f, 0.25f},
          Case{"in heavy armour", false, true, 1.7f, 0.5f}}) {
        // Both lists still hold the last case's entries, and those refer to a soldier that has
        // since been removed.
        world.open.clear();
        engine.queryResults.clear();
        GameObject* soldier = Place("soldier", 7, {10.0f, 0.0f, 0.0f});
        static_cast<Avatar*>(soldier)->mAvatarFlags = c.crouched ? uint32_t{Avatar::kAvatarCrouching} : 0u;
        if (c.heavy)
            static_cast<Avatar*>(soldier)->SetArmorType(Avatar::kArmorHeavy, 0);
        Projectile* bomb = MakeBomb();
        // The explosion is given at height 0, yet the rays are expected to start at 0.1.
        tester.Test(bomb, {0.0f, 0.0f, 0.0f}, nullptr);

        ASSERT_EQ(world.open.size(), 4u) << c.name;
        // The side rays aim halfway between feet and head: (0.1 + 1.7) / 2 = 0.9 standing and (0.1
        // + 1.1) / 2 = 0.6 crouched.
        const float middle = (0.1f + c.head) * 0.5f;
        // The side points lie across the line from the explosion (d = (-10, 0, 0.1)).
        const float across = c.side * 10.0f / std::sqrt(100.0f + 0.01f);
        const Vector3d expected[] = {
            {10.0f, 0.0f, c.head}, {10.0f, 0.0f, 0.1f}, {10.0f, -across, middle}, {10.0f, across, middle}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(world.open[i].to.x, expected[i].x, 1e-5f) << c.name << i;
            EXPECT_NEAR(world.open[i].to.y, expected[i].y, 1e-5f) << c.name << i;
            EXPECT_NEAR(world.open[i].to.z, expected[i].z, 1e-5f) << c.name << i;
            EXPECT_FLOAT_EQ(world.open[i].from.z, 0.1f);
            EXPECT_EQ(world.open[i].flags, SplashHitTester::kRayFlags);
            EXPECT_EQ(world.open[i].group, CollisionWorld::kGroupLocal);
        }
        // The target is entered in the projectile's list as soon as its rays start, before a
        // single one is answered.
        ASSERT_EQ(bomb->mSplashList.size(), 1u);
        EXPECT_EQ(bomb->mSplashList[0].guid, 7);
        // Both objects go, and the manager is updated, because the next case creates a soldier and
        // a bomb with the same guids 7 and 50.
        manager->RemoveObject(soldier, true);
        manager->RemoveObject(bomb, true);
        manager->Update(0.0f);
    }
}

TEST_F(SplashHitTesterTest, ASoldierBehindTheOneHitIsShelteredAndRaysPassTheOneHit)
{
    GameObject* hit = Place("soldier", 7, {5.0f, 0.0f, 0.0f});
    Place("soldier", 8, {7.0f, 0.0f, 0.0f}); // behind, as seen from the explosion at the origin
    Place("soldier", 9, {3.0f, 1.0f, 0.0f}); // in front
    // Soldier 7 is passed as the one hit directly. He gets no splash rays himself, and the one
    // behind him gets none either, so the four open rays all belong to soldier 9.
    tester.Test(MakeBomb(), {0.0f, 0.0f, 0.0f}, hit);

    Projectile* bomb = static_cast<Projectile*>(manager->GetObject(50));
    ASSERT_EQ(world.open.size(), 4u);
    ASSERT_EQ(bomb->mSplashList.size(), 1u);
    EXPECT_EQ(bomb->mSplashList[0].guid, 9);
    for (const SplashHeldSweeps::Sweep& sweep : world.open)
        EXPECT_EQ(sweep.excluded, 7);
}

TEST_F(SplashHitTesterTest, ANearVehicleGetsFivePointsOfItsBoxAndAPlacedThingItsCentre)
{
    // The tables have to be filled before a yaw is applied, as the second case turns the box by
    // 4096 units.
    BuildSinCosTables();
    host.physics.raytraceBounds["tank_body"] = {{-2.0f, -1.0f, 0.0f}, {2.0f, 1.0f, 2.0f}};
    // Half of the box's full diagonal, for sides of 4, 2 and 2: sqrt(24) / 2, about 2.45. The two
    // end points on the long axis lie this far from the centre, beyond the box's own half length
    // of 2, while the side points stay at the half width of 1 and the last one at the top, 2.
    const float half = std::sqrt(16.0f + 4.0f + 4.0f) * 0.5f;
    struct Case {
        const char* name;
        int32_t yaw;
        Vector3d expected[5];
    };
    // A quarter turn (4096 units) takes the box's x axis to y and its y axis to -x.
    const Case cases[] = {
        {"unturned",
         0,
         {{half, 5.0f, 1.0f},
          {-half, 5.0f, 1.0f},
          {0.0f, 6.0f, 1.0f},
          {0.0f, 4.0f, 1.0f},
          {0.0f, 5.0f, 2.0f}}},
        {"a quarter turn",
         4096,
         {{0.0f, 5.0f + half, 1.0f},
          {0.0f, 5.0f - half, 1.0f},
          {-1.0f, 5.0f, 1.0f},
          {1.0f, 5.0f, 1.0f},
          {0.0f, 5.0f, 2.0f}}},
    };
    // The objects of the first case are not removed, so each new one takes the next number: 20 and
    // 21, then 22 and 23.
    uint16_t guid = 20;
    for (const Case& c : cases) {
        world.open.clear();
        engine.queryResults.clear();
        Place("tank", guid++, {0.0f, 5.0f, 0.0f})->mOrientation = EulerAngles16{0, 0, c.yaw};
        tester.Test(MakeBomb("bomb", guid++), {0.0f, 0.0f, 0.0f}, nullptr);

        ASSERT_EQ(world.open.size(), 5u) << c.name;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(world.open[i].to.x, c.expected[i].x, 1e-4f) << c.name << i;
            EXPECT_NEAR(world.open[i].to.y, c.expected[i].y, 1e-4f) << c.name << i;
            EXPECT_NEAR(world.open[i].to.z, c.expected[i].z, 1e-4f) << c.name << i;
        }
    }
}

TEST_F(SplashHitTesterTest, NothingInReachRemovesTheProjectileAtOnceAndSendsNothing)
{
    Projectile* bomb = MakeBomb();
    tester.Test(bomb, {0.0f, 0.0f, 0.0f}, nullptr);

    EXPECT_EQ(tester.PendingCount(), 0u);
    // No object was placed, so there is no ray to wait for and no report to make. Both flags must
    // be set by the time Test returns, and comparing the masked value with the pair demands both
    // of them.
    EXPECT_TRUE(comm.sent.empty());
    EXPECT_EQ(bomb->mProjectileFlags & (Projectile::kFinished | Projectile::kDetonated),
              Projectile::kFinished | Projectile::kDetonated);
}

TEST_F(SplashHitTesterTest, OnlyExposedPartsAreReportedAndABlockedTargetIsDropped)
{
    Place("soldier", 7, {4.0f, 0.0f, 0.0f});
    Place("soldier", 8, {0.0f, 4.0f, 0.0f});
    Projectile* bomb = MakeBomb();
    tester.Test(bomb, {0.0f, 0.0f, 0.0f}, nullptr);
    // Two soldiers with four rays each; the first four belong to soldier 7, in the order head,
    // feet, side, side.
    ASSERT_EQ(world.open.size(), 8u);

    // Soldier 7: the head ray ends at him, the others on the terrain. Soldier 8: every ray blocked by a wall.
    world.AnswerNext(true, 7);
    for (int i = 0; i < 3; ++i)
        world.AnswerNext(true, 0);
    // Soldier 7 is settled by now, but a projectile sends one report for all its targets, so it
    // stays pending until the last ray of soldier 8 is in.
    EXPECT_TRUE(comm.sent.empty());
    EXPECT_EQ(tester.PendingCount(), 1u);
    // Guid 3 is neither a target nor the terrain; a ray that ends on anything but its own target
    // counts as blocked.
    for (int i = 0; i < 4; ++i)
        world.AnswerNext(true, 3);

    std::vector<SplashEntry> entries;
    const auto splash = SentSplash(&entries);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetCount(), 1u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].guid, 7);
    EXPECT_EQ(entries[0].value, SplashHitTester::kPartUpper);
    // The message carries the raised point from which the rays start, not the height 0 that was
    // given to Test.
    EXPECT_NEAR(splash->GetHitLocation().z, 0.1f, 0.02f);
    EXPECT_EQ(tester.PendingCount(), 0u);
    EXPECT_NE(bomb->mProjectileFlags & Projectile::kFinished, 0u);
}

TEST_F(SplashHitTesterTest, ARayThatHitsNothingExposesItsPart)
{
    Place("soldier", 7, {4.0f, 0.0f, 0.0f});
    tester.Test(MakeBomb(), {0.0f, 0.0f, 0.0f}, nullptr);
    world.AnswerNext(true, 0);
    // The second ray goes to the feet. Hitting nothing means that it got to its end point without
    // an obstacle, which counts as much as striking the target, so the lower part is reported.
    world.AnswerNext(false);
    world.AnswerNext(true, 0);
    world.AnswerNext(true, 0);

    std::vector<SplashEntry> entries;
    ASSERT_NE(SentSplash(&entries), nullptr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value, SplashHitTester::kPartLower);
}

TEST_F(SplashHitTesterTest, AnotherSoldierStopsARayOnlyForClassesHeOccludes)
{
    Place("soldier", 7, {4.0f, 0.0f, 0.0f});
    Place("soldier", 8, {2.0f, 0.0f, 0.0f});
    tester.Test(MakeBomb("bomb", 50), {0.0f, 0.0f, 0.0f}, nullptr);
    tester.Test(MakeBomb("wall_bomb", 51), {0.0f, 0.0f, 0.0f}, nullptr);
    // Two bombs, two soldiers and four rays each make 16. Rays 0 to 7 belong to the first bomb and
    // 8 to 15 to the second, with soldier 7 first in both groups.
    ASSERT_EQ(world.open.size(), 16u);

    // Soldier 8 stands at x = 2, on the line to the target at x = 4. For this class he must not
    // end the ray, or he would shelter the one behind him.
    EXPECT_FALSE(world.open[0].receiver->AcceptsObject(8)) << "another soldier lets the ray pass";
    EXPECT_TRUE(world.open[0].receiver->AcceptsObject(7)) << "the target stops it";
    EXPECT_TRUE(world.open[0].receiver->AcceptsObject(999)) << "anything else stops it";
    // Ray 8 is the second bomb's first ray and has the same target, so the different answer comes
    // from the projectile's class alone.
    EXPECT_TRUE(world.open[8].receiver->AcceptsObject(8)) << "an occluding class is stopped by soldiers";
}

TEST_F(SplashHitTesterTest, AProjectileGoneBeforeItsRaysIsForgottenAndTheTesterCancelsWhatIsLeft)
{
    Place("soldier", 7, {4.0f, 0.0f, 0.0f});
    Projectile* bomb = MakeBomb("bomb", 50);
    tester.Test(bomb, {0.0f, 0.0f, 0.0f}, nullptr);
    manager->RemoveObject(bomb, true);
    manager->Update(0.0f);

    // The first answer after the projectile has gone makes the tester drop the whole test: it
    // withdraws the three remaining rays and sends no report.
    world.AnswerNext(false);
    EXPECT_EQ(tester.PendingCount(), 0u);
    EXPECT_TRUE(world.open.empty()) << "its other rays are withdrawn";
    EXPECT_TRUE(comm.sent.empty());

    {
        SplashHitTester shortLived;
        // Soldier 7 is still among the query results, so this tester starts four rays, none of
        // which is answered before the block ends.
        shortLived.Test(MakeBomb("bomb", 52), {0.0f, 0.0f, 0.0f}, nullptr);
        EXPECT_EQ(world.open.size(), 4u);
    }
    // Going out of scope withdrew the four rays, so no later answer can reach a receiver that no
    // longer exists.
    EXPECT_TRUE(world.open.empty());
}

} // namespace
