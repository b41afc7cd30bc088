// The client projectile: its impact effects by what it hit, the arming distance, the lasher's pulses and
// their hits, the burster's fuse, the trail's life and the hit feedback of a local shot.
#include "vlclient/objects/ClientProjectile.h"

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/game_object_events.h"
#include "messages/CombatReportMessages.h"
#include "messages/HitMessages.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/vlclient/CapturingVlComm.h"

#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives client projectiles through a started object manager and reads the outcome from two
// records: the journal of engine and host calls, and the messages captured by comm. Shots are made
// with Shot or Create, and their client side is then reached through ClientOf. A test triggers
// behaviour by detonating the shot, updating it, or handing it an impact event directly. Since
// making and placing a shot already writes to the journal, several tests clear it just before the
// step they examine. The number here is the message type counted as a lash.
constexpr int kProjectileLashType = 77;

class ClientProjectileTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    ClientProjectileTest()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("jet").Set("type", "flightvehicle");
        // Each effect has its own name, so the journal shows which one was chosen. The vehicle
        // effect is the word "null", which has to behave as no effect at all.
        definitions.Define("shell")
            .Set("type", "projectile")
            .Set("hiteffect", "boom")
            .Set("underwater_hit_effect", "bubbles")
            .Set("projectile_effect", "smoke_trail")
            .Set("bounce_effect", "ricochet")
            .Set("splash_effect", "spray")
            .Set("water_effect", "wake")
            .Set("dud_effect", "fizz")
            .Set("heavy_hit_effect", "clang")
            .Set("avatar_hit_effect", "blood")
            .Set("vehicle_hit_effect", "null")
            .Set("minimum_detonation_distance", "5");
        definitions.Define("flare")
            .Set("type", "projectile")
            .Set("projectile_effect", "flare_trail")
            .Set("empire_effect", "true");
        definitions.Define("guided")
            .Set("type", "projectile")
            .Set("player_guided", "true")
            .Set("player_guided_turn_rate_yaw", "1")
            .Set("player_guided_turn_rate_pitch", "1");
        definitions.Define("target").Set("type", "generic");
        definitions.Define("knife_blade").Set("type", "projectile").Set("melee_projectile", "true");
        definitions.Define("lasher")
            .Set("type", "projectile")
            .Set("lasher_projectile", "true")
            .Set("lash_radius", "10")
            .Set("lash_interval", "0.5")
            .Set("lash_effect", "zap");
        // The lash interval is left out on purpose, to show that such a lasher does not pulse.
        definitions.Define("broken_lasher").Set("type", "projectile").Set("lasher_projectile", "true");
        definitions.Define("burster")
            .Set("type", "projectile")
            .Set("burster_projectile", "true")
            .Set("damage_radius", "30")
            .Set("minimum_proximity_trigger_distance", "2");
        // The host gets its message channel and connection state before Start; the class makers
        // follow once the manager exists, ahead of the first object a test creates.
        host.comm = &comm;
        host.connected = true;
        EXPECT_TRUE(Start());
        manager->SetClientClassMaker("ClientProjectile", ClientProjectile::Make);
        // Objects of the plain client class become ShotTargetClient here. The lambda reads
        // targetKinds when an object is made, so a test must set it before calling Create, and
        // later changes do not affect existing objects.
        manager->SetClientClassMaker("ClientGameObject",
                                     [this](GameObject* generic, ClientGameObjectProperties* record) {
                                         return new ShotTargetClient(generic, record, targetKinds);
                                     });
    }

    // A plain object whose target kind the test sets.
    class ShotTargetClient final : public ClientGameObject {
    public:
        ShotTargetClient(GameObject* generic, ClientGameObjectProperties* record, int32_t kinds)
            : ClientGameObject(generic, record), m_kinds(kinds)
        {
        }
        int32_t GetTargetKindMask() override { return m_kinds; }

    private:
        int32_t m_kinds;
    };

    // The SetPosition call counts as the shot's first placement, which already creates its trail
    // effect. A test that needs something set before the trail is made has to use Create instead.
    Projectile* Shot(const char* className, uint16_t guid, const Vector3d& at = {})
    {
        auto* shot = static_cast<Projectile*>(Create(className, guid));
        shot->SetPosition(at);
        return shot;
    }
    static ClientProjectile& ClientOf(GameObject* object)
    {
        return *static_cast<ClientProjectile*>(object->mClientObject);
    }
    static ClientGameObject& ClientObjectOf(GameObject* object) { return *object->mClientObject; }
    GameObject* Soldier(uint16_t guid, int32_t empire, const Vector3d& at)
    {
        GameObject* soldier = Create("soldier", guid);
        soldier->mEmpire = empire;
        soldier->mPosition = at;
        return soldier;
    }
    // Adds the object to what the engine's range search reports, in the order of the calls. The
    // entry keeps a plain pointer to the client object, so it must not be used after that object
    // is deleted.
    void InRange(GameObject* object)
    {
        SpherePackContext found;
        found.userData = object->mClientObject;
        found.guid = object->GetGuid();
        engine.inRange.push_back(found);
    }
    // Journal lines of the engine start with "engine ", which is 7 characters long. The prefix is
    // matched after that word and the word is cut off, so "engine CreateEffect boom" comes back as
    // "CreateEffect boom".
    std::vector<std::string> EngineLines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal) {
            if (line.rfind("engine " + prefix, 0) == 0)
                lines.push_back(line.substr(7));
        }
        return lines;
    }
    size_t Sent(int type) const
    {
        const std::vector<int> types = comm.Types();
        return static_cast<size_t>(std::count(types.begin(), types.end(), type));
    }
    // The timer takes in the new clock ticks when it is updated, so both steps are needed before a
    // projectile can notice the time that passed.
    void Advance(uint32_t milliseconds)
    {
        clock.ticks += clock.ticksPerSecond * milliseconds / 1000;
        Timer::Instance()->Update();
    }

    // The names of the effects created, in order.
    std::vector<std::string> EffectsMade() const
    {
        // "CreateEffect " is 13 characters long, so the name runs from there to the next space:
        // "CreateEffect boom 1,0,0" gives "boom". With no further space the rest of the line is
        // taken.
        std::vector<std::string> effects;
        for (const std::string& line : EngineLines("CreateEffect "))
            effects.push_back(line.substr(13, line.find(' ', 13) - 13));
        return effects;
    }

    testkit::CapturingVlComm comm;
    // The target kind of the placed objects made next.
    int32_t targetKinds = 0;
};

TEST_F(ClientProjectileTest, TheImpactEffectFollowsTheShotKindTheWaterAndTheArmingDistance)
{
    // Zero is a real case, an object hit that has no kind, so hitting nothing needs a value of its
    // own.
    constexpr int32_t kNothingHit = -1;
    struct Case {
        const char* name;
        const char* className;
        bool boosted;
        bool underWater;
        float travelled;
        int32_t hitKinds; // the target kind of the object hit, or kNothingHit
        std::vector<std::string> effects;
    };
    // The shell arms at 5, so 4 travelled gives no effect even on a soldier. A hit on an object
    // may add one effect after the general one; kinds 0x3 has both bits set and yields "clang"
    // alone, as bit 1 is tested first. The knife names no hit effect, so the default names appear.
    const Case cases[] = {
        {"a plain hit", "shell", false, false, 10.0f, kNothingHit, {"boom"}},
        {"under water", "shell", false, true, 10.0f, kNothingHit, {"bubbles"}},
        {"too near the launch point", "shell", false, false, 4.0f, 0x1, {}},
        {"a boosted knife", "knife_blade", true, false, 10.0f, kNothingHit, {"knife_hit_effect_boosted"}},
        {"a plain knife", "knife_blade", false, false, 10.0f, kNothingHit, {"hit_effect"}},
        {"a heavy soldier (bit 1 before bit 0)", "shell", false, false, 10.0f, 0x3, {"boom", "clang"}},
        {"a soldier", "shell", false, false, 10.0f, 0x1, {"boom", "blood"}},
        {"a vehicle, whose effect is \"null\"", "shell", false, false, 10.0f, 0x8, {"boom"}},
        {"an object of no kind", "shell", false, false, 10.0f, 0, {"boom"}},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        journal.clear();
        // The shot is placed at the distance travelled and its launch point is then set to the
        // origin, so the position alone decides whether it is armed.
        Projectile* shot = Shot(c.className, guid++, {c.travelled, 0.0f, 0.0f});
        ClientProjectile& client = ClientOf(shot);
        client.SetLaunchPoint({0.0f, 0.0f, 0.0f});
        client.SetClientFlags(ClientProjectile::kClientBoostedKnife, c.boosted);
        if (c.underWater)
            shot->mProjectileFlags |= Projectile::kOnWater;
        // Must come before the target is created, since the target copies its kinds at that
        // moment.
        targetKinds = c.hitKinds;
        GameObject* hit = c.hitKinds != kNothingHit ? Create("target", guid++) : nullptr;
        // Cleared again because placing the shell made its trail, which EffectsMade would
        // otherwise list before the impact effects.
        journal.clear();
        shot->Detonate(hit, nullptr);

        EXPECT_EQ(EffectsMade(), c.effects) << c.name;
    }
}

TEST_F(ClientProjectileTest, TheTrailIsMadeAtTheFirstPlacementFollowsAndIsReleasedOnce)
{
    Projectile* shot = Shot("shell", 100, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(EngineLines("CreateEffect smoke_trail").size(), 1u);
    shot->SetPosition({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(EngineLines("SetEffectPosition effect:smoke_trail 2,0,0").size(), 1u);

    // The shot stands at x = 2, so this launch point makes 12 travelled, well past the arming
    // distance of 5.
    ClientOf(shot).SetLaunchPoint({-10.0f, 0.0f, 0.0f});
    shot->Detonate(nullptr, nullptr);
    manager->RemoveObject(shot, true);
    // RemoveObject with a following manager update takes the shot away, so its destructor has run
    // before the releases are counted.
    manager->Update(0.0f);
    EXPECT_EQ(EngineLines("TerminateEffectDeSpool").size(), 1u) << "the destructor does not release it again";
}

TEST_F(ClientProjectileTest, ALasherCatchesUpMissedPulsesAndLashesAtMostThreeEnemiesAPulse)
{
    GameObject* shooter = Soldier(1, 0, {0.0f, 0.0f, 0.0f});
    Projectile* lasher = Shot("lasher", 100, {0.0f, 0.0f, 1.0f});
    lasher->mEmpire = 0;
    GameObject::SetController(lasher, shooter);
    // The shooter and a friend come first in the range list. Both share the lasher's empire 0 and
    // must be passed over, so the first message names guid 10.
    InRange(shooter);
    InRange(Soldier(2, 0, {1.0f, 0.0f, 0.0f})); // a friend
    // Five enemies are in reach, two more than one pulse may lash, so the limit of three shows in
    // the counts.
    for (uint16_t guid = 10; guid < 15; ++guid)
        InRange(Soldier(guid, 1, {2.0f, static_cast<float>(guid - 10), 0.0f}));

    Advance(10);
    ClientObjectOf(lasher).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 3u) << "the first pulse runs at once";
    EXPECT_EQ(ClientOf(lasher).GetShooterGuid(), 1);
    const auto first = comm.Unpacked<LashMessage>(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSourceGuid(), 1);
    EXPECT_EQ(first->GetTargetGuid(), 10);

    comm.sent.clear();
    Advance(1600);
    // The frame time passed is still 0.01 s, yet three pulses run: what is due comes from the
    // timer, where 1.6 s holds three whole intervals of 0.5 s.
    ClientObjectOf(lasher).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 9u) << "1.6 s at 0.5 s a pulse: three pulses of three hits";
    // The journal was not cleared, so this counts both updates: 3 effects from the first pulse and
    // 9 from the later three.
    EXPECT_EQ(EngineLines("CreateEffect zap").size(), 12u);
}

TEST_F(ClientProjectileTest, NoLashIsSentOfflineAndALasherWithoutIntervalNeverPulses)
{
    testkit::CapturingLogSink log;
    Projectile* broken = Shot("broken_lasher", 101, {0.0f, 0.0f, 1.0f});
    InRange(Soldier(10, 1, {1.0f, 0.0f, 0.0f}));
    // One update at once and one after a full second show that neither the first pulse nor a later
    // one happens without an interval.
    ClientObjectOf(broken).Update(0.01f);
    Advance(1000);
    ClientObjectOf(broken).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 0u);
    EXPECT_TRUE(log.Contains("no lash interval"));

    // Offline with a shooter, and online without one: the lash shows and nothing is sent.
    Projectile* lasher = Shot("lasher", 100, {0.0f, 0.0f, 1.0f});
    GameObject::SetController(lasher, Soldier(1, 0, {}));
    Projectile* stray = Shot("lasher", 102, {0.0f, 0.0f, 1.0f});
    Advance(10);
    // The connection is read during Update, so switching it between the two calls gives each
    // lasher a different reason not to send.
    host.connected = false;
    ClientObjectOf(lasher).Update(0.01f);
    host.connected = true;
    ClientObjectOf(stray).Update(0.01f);
    EXPECT_EQ(ClientOf(stray).GetShooterGuid(), -1);
    EXPECT_EQ(Sent(kProjectileLashType), 0u);
    EXPECT_EQ(EngineLines("CreateEffect zap").size(), 2u) << "the lash still shows";
}

TEST_F(ClientProjectileTest, ABursterDetonatesWhenItsTargetFirstPullsAwayOrComesWithinTheTrigger)
{
    Projectile* burster = Shot("burster", 100);
    burster->mEmpire = 0;
    GameObject* jet = Create("jet", 20);
    jet->mEmpire = 1;
    jet->mPosition = {20.0f, 0.0f, 0.0f};
    InRange(jet);

    // The first update picks the jet as target and notes its distance of 20. Later updates compare
    // with the distance before: 10 is nearer, so the flight goes on, while 11 is farther and
    // detonates the shot.
    ClientObjectOf(burster).Update(0.01f);
    EXPECT_EQ(ClientOf(burster).GetTarget(), jet->mClientObject);
    jet->mPosition = {10.0f, 0.0f, 0.0f};
    ClientObjectOf(burster).Update(0.01f);
    EXPECT_EQ(burster->mProjectileFlags & Projectile::kDetonated, 0u) << "still closing";
    jet->mPosition = {11.0f, 0.0f, 0.0f};
    ClientObjectOf(burster).Update(0.01f);
    EXPECT_NE(burster->mProjectileFlags & Projectile::kDetonated, 0u) << "pulling away";

    // A second burster starts with the jet already 1.5 away, inside the trigger of 2, and so
    // detonates on its first update without any earlier distance to compare.
    Projectile* near = Shot("burster", 101);
    near->mEmpire = 0;
    jet->mPosition = {1.5f, 0.0f, 0.0f};
    ClientObjectOf(near).Update(0.01f);
    EXPECT_NE(near->mProjectileFlags & Projectile::kDetonated, 0u) << "within the trigger distance";
}

TEST_F(ClientProjectileTest, TheStateEventStartsTheRangeSearchOfALasherOrABurster)
{
    struct Case {
        const char* className;
        std::vector<std::string> searches;
    };
    // The last number is the search radius: the lasher takes its lash radius of 10, the burster
    // its damage radius of 30. An ordinary shell starts no search.
    const Case cases[] = {
        {"lasher", {"SetSpherePackRangeSearch 19 10"}},
        {"burster", {"SetSpherePackRangeSearch 4 30"}},
        {"shell", {}},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        journal.clear();
        Shot(c.className, guid++)->SetStateReceived(true);
        EXPECT_EQ(EngineLines("SetSpherePackRangeSearch"), c.searches) << c.className;
    }
}

TEST_F(ClientProjectileTest, BounceWaterAndExpiryEventsPlayTheirEffectsOrHideTheShot)
{
    struct Case {
        const char* name;
        int32_t event;
        uint32_t flags;
        std::vector<std::string> effects;
        bool trailEnded;
        bool hidden;
    };
    // Water alone does not silence a bounce, as the second row shows; it takes an automated
    // shooter as well. Entering water plays the splash first and then the water effect, and the
    // order counts in the comparison.
    const Case cases[] = {
        {"a bounce", kEventProjectileBounced, 0, {"ricochet"}, false, false},
        {"a bounce on water", kEventProjectileBounced, Projectile::kOnWater, {"ricochet"}, false, false},
        {"an automated shot's bounce on water",
         kEventProjectileBounced,
         Projectile::kAutomatedShooter | Projectile::kOnWater,
         {},
         false,
         false},
        {"entering water", kEventProjectileSplashed, 0, {"spray", "wake"}, true, false},
        {"the end of its life", kEventProjectileExpired, 0, {}, false, true},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        Projectile* shot = Shot("shell", guid++, {1.0f, 0.0f, 0.0f});
        shot->mProjectileFlags |= c.flags;
        // The draw flag is set first, so finding it cleared afterwards shows that the event hid
        // the shot.
        ClientObjectOf(shot).SetClientFlags(ClientGameObject::kFlagDraw, true);
        // Drops the trail's creation from the journal, so that the event's own effects remain.
        journal.clear();
        ClientOf(shot).NotifyObjectChanged(
            ProjectileImpactEvent(shot, c.event, nullptr, shot->mPosition, {}));

        EXPECT_EQ(EffectsMade(), c.effects) << c.name;
        EXPECT_EQ(EngineLines("TerminateEffect effect:smoke_trail").size(), c.trailEnded ? 1u : 0u) << c.name;
        EXPECT_EQ((ClientObjectOf(shot).GetClientFlags() & ClientGameObject::kFlagDraw) == 0, c.hidden)
            << c.name;
    }
}

TEST_F(ClientProjectileTest, ADudGlancesOffTheSurfaceAndTheTrailTakesTheEmpiresVariant)
{
    Projectile* shot = Shot("shell", 100, {10.0f, 0.0f, 0.0f});
    shot->mVelocity = {1.0f, 0.0f, -1.0f};
    journal.clear();
    ClientOf(shot).NotifyObjectChanged(
        ProjectileImpactEvent(shot, kEventProjectileDud, nullptr, shot->mPosition, {0.0f, 0.0f, 1.0f}));
    // v - 1.5 (v.n) n = (1, 0, 0.5): the effect starts 0.02 along it.
    const std::vector<std::string> dud = EngineLines("CreateEffect fizz ");
    ASSERT_EQ(dud.size(), 1u);
    Vector3d at;
    ASSERT_EQ(std::sscanf(dud[0].c_str(), "CreateEffect fizz %f,%f,%f", &at.x, &at.y, &at.z), 3);
    // The direction (1, 0, 0.5) has length sqrt(5) / 2, so its unit vector is (2, 0, 1) / sqrt(5).
    // Times 0.02 this moves the effect by about 0.0179 in x and 0.0089 in z.
    EXPECT_NEAR(at.x, 10.0f + 0.02f * 2.0f / std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-6f);
    EXPECT_NEAR(at.z, 0.02f / std::sqrt(5.0f), 1e-4f);

    struct Case {
        int32_t empire;
        const char* trail;
    };
    uint16_t guid = 101;
    for (const Case& c : {Case{0, "flare_trail_tr"}, Case{1, "flare_trail_nc"}, Case{2, "flare_trail_vs"},
                          Case{GameObject::kEmpireNone, "flare_trail"}}) {
        journal.clear();
        // Create is used instead of Shot because the empire must be known before SetPosition makes
        // the trail, and Shot would place the flare too early.
        GameObject* flare = Create("flare", guid++);
        flare->mEmpire = c.empire;
        flare->SetPosition({1.0f, 0.0f, 0.0f});
        EXPECT_EQ(EffectsMade(), std::vector<std::string>{c.trail}) << c.empire;
    }
}

TEST_F(ClientProjectileTest, AHitReportsByConnectionShooterAndWhoIsNearestToIt)
{
    GameObject* player = Soldier(1, 0, {0.0f, 0.0f, 0.0f});
    host.playerObject = player;
    GameObject* gunner = Soldier(2, 1, {30.0f, 0.0f, 0.0f});
    GameObject* crate = Create("target", 3);
    crate->mPosition = {1.0f, 0.0f, 0.0f};
    GameObject* bystander = Soldier(4, 0, {20.0f, 0.0f, 0.0f});
    struct Case {
        const char* name;
        bool connected;
        bool shooter;
        bool automated;
        GameObject* hit;
        std::vector<int> sent;
        bool damaged;
        bool damageShown;
    };
    // An automated shot is reported when the player is the soldier nearest to it. At the crate the
    // player is 1 away and the bystander 19, so it is sent; at the bystander the player is 20
    // away, so it is not. Damage is shown just when the player is the one hit.
    const Case cases[] = {
        {"offline: the local damage", false, true, false, crate, {}, true, false},
        {"without a shooter: nothing more", true, false, true, crate, {}, false, false},
        {"a player's shot: the server hears of it elsewhere", true, true, false, crate, {}, false, false},
        {"an automated shot at the player", true, true, true, player, {10, 91}, false, true},
        {"an automated shot beside the player", true, true, true, crate, {10, 91}, false, false},
        {"an automated shot nearer another soldier", true, true, true, bystander, {}, false, false},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        journal.clear();
        comm.sent.clear();
        host.connected = c.connected;
        // The same crate is used in several rows and the offline row takes health from it, so each
        // row starts again from 100.
        c.hit->mHealth = 100.0f;
        Projectile* shot = Shot("shell", guid++, c.hit->mPosition);
        if (c.shooter)
            shot->SetShooter(gunner);
        if (c.automated)
            shot->mProjectileFlags |= Projectile::kAutomatedShooter;
        ClientOf(shot).NotifyObjectChanged(
            ProjectileImpactEvent(shot, kEventProjectileBounced, c.hit, shot->mPosition, Vector3d{}));

        EXPECT_EQ(comm.Types(), c.sent) << c.name;
        EXPECT_EQ(c.hit->mHealth < 100.0f, c.damaged) << c.name;
        const std::string shown = "show damage 1 " + std::to_string(shot->GetGuid()) + " 2.000000";
        EXPECT_EQ(std::count(journal.begin(), journal.end(), shown), c.damageShown ? 1 : 0) << c.name;
        if (!c.sent.empty()) {
            const auto notice = comm.Unpacked<HitNoticeMessage>(0);
            // The hit notice is the first of the messages sent, so index 0 can be unpacked as one.
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->GetTargetGuid(), c.hit->GetGuid()) << c.name;
        }
    }
}

TEST_F(ClientProjectileTest, GuidanceTurnsTheFlightWithinTheTurnRateAndKeepsTheSpeed)
{
    struct Case {
        float steerYaw;
        float steerPitch;
        float heading;
        float elevation;
    };
    // 0.1 s at a turn rate of 1: at most 0.1 each way; yaw input counts 0.02, pitch input 0.04.
    const Case cases[] = {
        {2.0f, 0.0f, 0.04f, 0.0f}, {100.0f, 0.0f, 0.1f, 0.0f}, {-100.0f, 1.0f, -0.1f, 0.04f}};
    uint16_t guid = 100;
    for (const Case& c : cases) {
        Projectile* shot = Shot("guided", guid++);
        // Flying along +x means heading and elevation both start at zero, so the angles measured
        // afterwards are the turn itself.
        shot->SetVelocity({10.0f, 0.0f, 0.0f});
        ClientOf(shot).MarkGuided();
        ClientOf(shot).AddSteering(c.steerYaw, c.steerPitch);
        ClientObjectOf(shot).Update(0.1f);

        const Vector3d& v = shot->mVelocity;
        EXPECT_NEAR(v.Length(), 10.0f, 1e-4f);
        EXPECT_NEAR(std::atan2(v.y, v.x), c.heading, 1e-4f) << c.steerYaw;
        EXPECT_NEAR(std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)), c.elevation, 1e-4f) << c.steerPitch;
        // Update uses up the steering, so the same input does not turn the shot again in the next
        // frame.
        EXPECT_EQ(ClientOf(shot).GetSteerYaw(), 0.0f);
        EXPECT_EQ(ClientOf(shot).GetSteerPitch(), 0.0f);
    }
}

TEST_F(ClientProjectileTest, ABursterForgetsATargetThatIsDeleted)
{
    Projectile* burster = Shot("burster", 100);
    burster->mEmpire = 0;
    GameObject* jet = Create("jet", 20);
    jet->mEmpire = 1;
    jet->mPosition = {20.0f, 0.0f, 0.0f};
    InRange(jet);
    ClientObjectOf(burster).Update(0.01f);
    ASSERT_EQ(ClientOf(burster).GetTarget(), jet->mClientObject);

    // The list still holds a pointer to the jet's client object; emptying it before the removal
    // keeps a later search from handing out a deleted object.
    engine.inRange.clear();
    manager->RemoveObject(jet, true);
    manager->Update(0.0f);
    EXPECT_EQ(ClientOf(burster).GetTarget(), nullptr);
}

TEST_F(ClientProjectileTest, ARefusedRangeSearchIsLoggedWithTheGuid)
{
    testkit::CapturingLogSink log;
    // Set before the state event, because that event is what starts the range search.
    engine.rangeSearchRefused = true;
    Shot("lasher", 100)->SetStateReceived(true);
    EXPECT_TRUE(log.Contains("Lasher projectile[100] failed to initialize the range search"));
}

TEST_F(ClientProjectileTest, ALocalHitOnAVisibleEnemyShowsTheHitMarkerWithTheStrengthClamped)
{
    GameObject* shooter = Soldier(1, 0, {});
    // The player flag makes the shooter the local player, whose hits bring up the marker.
    ClientObjectOf(shooter).SetClientFlags(ClientGameObject::kFlagPlayer, true);
    GameObject* enemy = Soldier(2, 1, {3.0f, 0.0f, 0.0f});
    Projectile* shot = Shot("shell", 100, {3.0f, 0.0f, 0.0f});
    shot->SetShooter(shooter);
    struct Case {
        bool drawn;
        float strength;
        const char* expected;
    };
    // Strength is held between 0.2 and 1.5: 4.0 comes down to 1.5 and 0.05 goes up to 0.2. An
    // enemy that is not drawn gives no marker whatever the strength, which the null text stands
    // for.
    for (const Case& c : {Case{true, 4.0f, "hit marker 1 1.500000"},
                          Case{true, 0.05f, "hit marker 1 0.200000"}, Case{false, 4.0f, nullptr}}) {
        journal.clear();
        shot->mStrength = c.strength;
        ClientObjectOf(enemy).SetClientFlags(ClientGameObject::kFlagDrawn, c.drawn);
        ClientOf(shot).NotifyObjectChanged(
            ProjectileImpactEvent(shot, kEventProjectileBounced, enemy, shot->mPosition, Vector3d{}));
        // Searching by prefix finds a marker of any strength, so the undrawn row would also fail
        // on one with an unexpected value. The exact text is compared separately below.
        const bool marked = std::find_if(journal.begin(), journal.end(), [](const std::string& line) {
                                return line.rfind("hit marker", 0) == 0;
                            }) != journal.end();
        EXPECT_EQ(marked, c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_NE(std::find(journal.begin(), journal.end(), c.expected), journal.end());
        }
    }
}

} // namespace
