// The client projectile: its impact effects by what it hit, the arming distance, the lasher's pulses and
// their hits, the burster's fuse, the trail's life and the hit feedback of a local shot.
#include "vlclient/objects/ClientProjectile.h"

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/game_object_events.h"
#include "messages/CombatReportMessages.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/vlclient/CapturingVlComm.h"

#include "support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kProjectileLashType = 77;

class ClientProjectileTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    ClientProjectileTest()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("jet").Set("type", "flightvehicle");
        definitions.Define("shell")
            .Set("type", "projectile")
            .Set("hiteffect", "boom")
            .Set("underwater_hit_effect", "bubbles")
            .Set("projectile_effect", "smoke_trail")
            .Set("minimum_detonation_distance", "5");
        definitions.Define("knife_blade").Set("type", "projectile").Set("melee_projectile", "true");
        definitions.Define("lasher")
            .Set("type", "projectile")
            .Set("lasher_projectile", "true")
            .Set("lash_radius", "10")
            .Set("lash_interval", "0.5")
            .Set("lash_effect", "zap");
        definitions.Define("broken_lasher").Set("type", "projectile").Set("lasher_projectile", "true");
        definitions.Define("burster")
            .Set("type", "projectile")
            .Set("burster_projectile", "true")
            .Set("damage_radius", "30")
            .Set("minimum_proximity_trigger_distance", "2");
        host.comm = &comm;
        host.connected = true;
        EXPECT_TRUE(Start());
        manager->SetClientClassMaker("ClientProjectile", ClientProjectile::Make);
    }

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
    void InRange(GameObject* object)
    {
        SpherePackContext found;
        found.userData = object->mClientObject;
        found.guid = object->GetGuid();
        engine.inRange.push_back(found);
    }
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
    void Advance(uint32_t milliseconds)
    {
        clock.ticks += clock.ticksPerSecond * milliseconds / 1000;
        Timer::Instance()->Update();
    }

    testkit::CapturingVlComm comm;
};

TEST_F(ClientProjectileTest, TheImpactEffectFollowsTheShotKindTheWaterAndTheArmingDistance)
{
    struct Case {
        const char* name;
        const char* className;
        bool boosted;
        bool underWater;
        float travelled;
        const char* effect; // "" for none
    };
    const Case cases[] = {
        {"a plain hit", "shell", false, false, 10.0f, "boom"},
        {"under water", "shell", false, true, 10.0f, "bubbles"},
        {"too near the launch point", "shell", false, false, 4.0f, ""},
        {"a boosted knife", "knife_blade", true, false, 10.0f, "knife_hit_effect_boosted"},
        {"a plain knife", "knife_blade", false, false, 10.0f, "hit_effect"},
    };
    uint16_t guid = 100;
    for (const Case& c : cases) {
        journal.clear();
        Projectile* shot = Shot(c.className, guid++, {c.travelled, 0.0f, 0.0f});
        ClientProjectile& client = ClientOf(shot);
        client.SetLaunchPoint({0.0f, 0.0f, 0.0f});
        client.SetClientFlags(ClientProjectile::kClientBoostedKnife, c.boosted);
        if (c.underWater)
            shot->mProjectileFlags |= Projectile::kOnWater;
        journal.clear();
        shot->Detonate(nullptr, nullptr);

        std::vector<std::string> effects;
        for (const std::string& line : EngineLines("CreateEffect "))
            effects.push_back(line.substr(13, line.find(' ', 13) - 13));
        EXPECT_EQ(effects,
                  c.effect[0] != '\0' ? std::vector<std::string>{c.effect} : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(ClientProjectileTest, TheTrailIsMadeAtTheFirstPlacementFollowsAndIsReleasedOnce)
{
    Projectile* shot = Shot("shell", 100, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(EngineLines("CreateEffect smoke_trail").size(), 1u);
    shot->SetPosition({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(EngineLines("SetEffectPosSpool effect:smoke_trail 2,0,0").size(), 1u);

    ClientOf(shot).SetLaunchPoint({-10.0f, 0.0f, 0.0f});
    shot->Detonate(nullptr, nullptr);
    manager->RemoveObject(shot, true);
    manager->Update(0.0f);
    EXPECT_EQ(EngineLines("TerminateEffectDeSpool").size(), 1u) << "the destructor does not release it again";
}

TEST_F(ClientProjectileTest, ALasherCatchesUpMissedPulsesAndLashesAtMostThreeEnemiesAPulse)
{
    GameObject* shooter = Soldier(1, 0, {0.0f, 0.0f, 0.0f});
    Projectile* lasher = Shot("lasher", 100, {0.0f, 0.0f, 1.0f});
    lasher->mEmpire = 0;
    GameObject::SetController(lasher, shooter);
    InRange(shooter);
    InRange(Soldier(2, 0, {1.0f, 0.0f, 0.0f})); // a friend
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
    ClientObjectOf(lasher).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 9u) << "1.6 s at 0.5 s a pulse: three pulses of three hits";
    EXPECT_EQ(EngineLines("CreateEffect zap").size(), 12u);
}

TEST_F(ClientProjectileTest, NoLashIsSentOfflineAndALasherWithoutIntervalNeverPulses)
{
    testkit::CapturingLogSink log;
    Projectile* broken = Shot("broken_lasher", 101, {0.0f, 0.0f, 1.0f});
    InRange(Soldier(10, 1, {1.0f, 0.0f, 0.0f}));
    ClientObjectOf(broken).Update(0.01f);
    Advance(1000);
    ClientObjectOf(broken).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 0u);
    EXPECT_TRUE(log.Contains("no lash interval"));

    host.connected = false;
    Projectile* lasher = Shot("lasher", 100, {0.0f, 0.0f, 1.0f});
    GameObject::SetController(lasher, Soldier(1, 0, {}));
    Advance(10);
    ClientObjectOf(lasher).Update(0.01f);
    EXPECT_EQ(Sent(kProjectileLashType), 0u);
    EXPECT_EQ(EngineLines("CreateEffect zap").size(), 1u) << "the lash still shows";
}

TEST_F(ClientProjectileTest, ABursterDetonatesWhenItsTargetFirstPullsAwayOrComesWithinTheTrigger)
{
    Projectile* burster = Shot("burster", 100);
    burster->mEmpire = 0;
    GameObject* jet = Create("jet", 20);
    jet->mEmpire = 1;
    jet->mPosition = {20.0f, 0.0f, 0.0f};
    InRange(jet);

    ClientObjectOf(burster).Update(0.01f);
    EXPECT_EQ(ClientOf(burster).GetTarget(), jet->mClientObject);
    jet->mPosition = {10.0f, 0.0f, 0.0f};
    ClientObjectOf(burster).Update(0.01f);
    EXPECT_EQ(burster->mProjectileFlags & Projectile::kDetonated, 0u) << "still closing";
    jet->mPosition = {11.0f, 0.0f, 0.0f};
    ClientObjectOf(burster).Update(0.01f);
    EXPECT_NE(burster->mProjectileFlags & Projectile::kDetonated, 0u) << "pulling away";

    Projectile* near = Shot("burster", 101);
    near->mEmpire = 0;
    jet->mPosition = {1.5f, 0.0f, 0.0f};
    ClientObjectOf(near).Update(0.01f);
    EXPECT_NE(near->mProjectileFlags & Projectile::kDetonated, 0u) << "within the trigger distance";
}

TEST_F(ClientProjectileTest, ARefusedRangeSearchIsLoggedWithTheGuid)
{
    testkit::CapturingLogSink log;
    engine.rangeSearchRefused = true;
    Shot("lasher", 100)->SetStateReceived(true);
    EXPECT_TRUE(log.Contains("Lasher projectile[100] failed to initialize the range search"));
}

TEST_F(ClientProjectileTest, ALocalHitOnAVisibleEnemyShowsTheHitMarkerWithTheStrengthClamped)
{
    GameObject* shooter = Soldier(1, 0, {});
    ClientObjectOf(shooter).SetClientFlags(ClientGameObject::kFlagPlayer, true);
    GameObject* enemy = Soldier(2, 1, {3.0f, 0.0f, 0.0f});
    Projectile* shot = Shot("shell", 100, {3.0f, 0.0f, 0.0f});
    shot->SetShooter(shooter);
    shot->mStrength = 4.0f;
    struct Case {
        bool drawn;
        const char* expected;
    };
    for (const Case& c : {Case{true, "hit marker 1 1.500000"}, Case{false, nullptr}}) {
        journal.clear();
        ClientObjectOf(enemy).SetClientFlags(ClientGameObject::kFlagDrawn, c.drawn);
        ClientOf(shot).NotifyObjectChanged(
            ProjectileImpactEvent(shot, kEventProjectileBounced, enemy, shot->mPosition, Vector3d{}));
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
