// The weapons of the running program as a player meets them, on the shipped default launch point (the
// muzzle) and the training map's rifle model: another player's shot leaves his gun's muzzle, the player's
// own third-person shot leaves his, a charged shot leaves after its charge, the scope narrows the view and
// widens it again, a hit flinches the view, a guided missile turns with the mouse, and another player's
// tracer, made here or fed by the world server's states, is drawn forward in every frame.
#include "support/PlayerAtHandTest.h"

#include "game_engine/effects/Effect.h"
#include "game_engine/render/PointTrail.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/MessageObject.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/WeaponMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/NetworkProjectileBehavior.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-weapons-0123456789abcdef";
constexpr uint16_t kSoldierGuid = 400;
constexpr uint16_t kEnemyGuid = 401;
constexpr uint16_t kGunGuid = 410;
constexpr uint16_t kAmmoGuid = 411;
constexpr uint16_t kServerShotGuid = 420;
const Vector3d kSoldierAt{40.0f, 40.0f, 0.0f};
const Vector3d kAsideAt{40.0f, 70.0f, 0.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The frame by which the player's soldier stands on the map.
constexpr int kSettledFrame = 20;
// The right hip holster, which the key 2 draws from.
constexpr int32_t kHolster = 0;
constexpr int32_t kOwnEmpire = 0;
constexpr int32_t kEnemyEmpire = 1;
// The tracer rounds' speed: a unit a frame; the fast rounds' five units a frame.
constexpr int kTracerSpeed = 20;
constexpr int kFastTracerSpeed = 100;
// The charged gun's charge.
constexpr uint32_t kChargeMs = 500;

// A gun class drawn with the training map's rifle model in the right hand, its fire mode 0 fed by the
// ammunition class and shooting every half second; with the class's own properties.
void DefineGun(testkit::AdbWriter& adb, const std::string& gun, const std::string& ammunition,
               const std::vector<std::string>& properties)
{
    auto& section = adb.Section(gun)
                        .Line("add_resource " + gun)
                        .Line("add_property " + gun + " type weapon")
                        .Line("add_property " + gun + " firemode0_ammo_types " + ammunition)
                        .Line("add_property " + gun + " firemode0_refiretime 500");
    for (const std::string& line : endtoend::HandWeaponModel(gun))
        section.Line(line);
    for (const std::string& property : properties)
        section.Line("add_property " + gun + " " + property);
}

void DefineAmmunition(testkit::AdbWriter& adb, const std::string& ammunition, const std::string& projectile,
                      const std::vector<std::string>& properties)
{
    auto& shot = adb.Section(projectile)
                     .Line("add_resource " + projectile)
                     .Line("add_property " + projectile + " type projectile");
    for (const std::string& property : properties)
        shot.Line("add_property " + projectile + " " + property);
    adb.Section(ammunition)
        .Line("add_resource " + ammunition)
        .Line("add_property " + ammunition + " type ammunition")
        .Line("add_property " + ammunition + " projectile " + projectile);
}

// The guns of the scenarios. None names a launch point: shots leave from the muzzle, as the classes ship.
// "pistol" shoots "pellets" that crawl at 1 a second, so that a shot's first place is where it was made;
// "charger" charges each shot half a second; "scope_rifle" zooms to 4 in its second zoom level; "guider"
// launches missiles its shooter steers.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLiteArmours(adb);
    DefineAmmunition(adb, "pellets", "pellet", {"initial_velocity 1", "lifespan 5", "hasgravity false"});
    DefineAmmunition(adb, "rounds", "slug", {"initial_velocity 100", "lifespan 2"});
    DefineAmmunition(adb, "missiles", "missile",
                     {"initial_velocity 10", "lifespan 20", "hasgravity false", "player_guided true",
                      "player_guided_turn_rate_yaw 2", "player_guided_turn_rate_pitch 2"});
    DefineGun(adb, "pistol", "pellets", {});
    DefineGun(adb, "charger", "rounds", {"firemode0_fire_delay " + std::to_string(kChargeMs)});
    DefineGun(adb, "scope_rifle", "rounds", {"firemode0_zoomlevel1 4"});
    DefineGun(adb, "guider", "missiles", {});
    DefineGun(adb, "sixty_rifle", "rounds", {"firemode0_ammo_max 60"});
    DefineAmmunition(adb, "tracer_rounds", "tracer_round",
                     {"initial_velocity " + std::to_string(kTracerSpeed), "lifespan 4", "hasgravity false",
                      std::string("projectile_effect ") + TrainingGroundsWriter::kTracer});
    DefineGun(adb, "tracer_gun", "tracer_rounds", {});
    DefineAmmunition(adb, "fast_tracer_rounds", "fast_tracer_round",
                     {"initial_velocity " + std::to_string(kFastTracerSpeed), "lifespan 4", "hasgravity false",
                      std::string("projectile_effect ") + TrainingGroundsWriter::kTracer});
    return adb;
}

// The player's soldier in light armour with the gun of the class in his right hip holster, or, with an
// enemy, an armed soldier of the other empire holding that gun aside.
std::vector<uint8_t> CreateRecords(const std::string& gun, bool enemyHoldsIt)
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    std::vector<const GameObject*> objects;
    auto make = [&](const char* className, uint16_t guid, const Vector3d& at, int32_t empire) {
        GameObject* object = manager.Create(className, guid);
        if (object != nullptr) {
            object->SetPosition(at);
            object->SetEmpire(empire);
            objects.push_back(object);
        }
        return object;
    };
    auto* soldier = static_cast<Avatar*>(make("soldier", kSoldierGuid, kSoldierAt, kOwnEmpire));
    if (soldier == nullptr)
        return {};
    soldier->SetSex(Avatar::kSexMale);
    soldier->SetArmorType(Avatar::kArmorLite, 0);
    Avatar* holder = soldier;
    if (enemyHoldsIt) {
        holder = static_cast<Avatar*>(make("soldier", kEnemyGuid, kAsideAt, kEnemyEmpire));
        if (holder == nullptr)
            return {};
        holder->SetSex(Avatar::kSexMale);
        holder->SetArmorType(Avatar::kArmorLite, 0);
    }
    const Vector3d at = holder->mPosition;
    GameObject* weapon = make(gun.c_str(), kGunGuid, at, holder->mEmpire);
    const std::string ammunition = gun == "pistol"       ? "pellets"
                                   : gun == "guider"     ? "missiles"
                                   : gun == "tracer_gun" ? "tracer_rounds"
                                                         : "rounds";
    GameObject* rounds = make(ammunition.c_str(), kAmmoGuid, at, holder->mEmpire);
    if (weapon == nullptr || rounds == nullptr)
        return {};
    rounds->SetQuantity(30);
    if (!holder->AddChild(weapon, kHolster) || !weapon->AddChild(rounds, 0))
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object : objects)
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

// The create record of a tracer round the world server fires: where it is and how fast it flies.
std::vector<uint8_t> ServerShotRecord(const Vector3d& at, const Vector3d& velocity,
                                      const char* round = "tracer_round")
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* shot = manager.Create(round, kServerShotGuid);
    if (shot == nullptr)
        return {};
    shot->SetPosition(at);
    shot->SetVelocity(velocity);
    shot->SetEmpire(kEnemyEmpire);
    std::vector<uint8_t> records;
    endtoend::AppendCreateRecord(records, *shot);
    return records;
}

// The newest point of the shot's drawn trail, as the engine holds it for drawing; false before it has one.
bool NewestTrailPoint(GameObject& shot, Vector3d& at)
{
    auto* client = static_cast<ClientProjectile*>(shot.mClientObject);
    const Effect* trail = client != nullptr ? Effect::Resolve(client->GetTrail()) : nullptr;
    if (trail == nullptr)
        return false;
    for (const EffectLayerState& layer : trail->layers)
        if (layer.pointTrail != nullptr && layer.pointTrail->count > 0) {
            const TrailPoint& newest = layer.pointTrail->PointAt(0);
            at = {newest.x, newest.y, newest.z};
            return true;
        }
    return false;
}

// A weapon as a message names it, firing.
struct FiringWeapon final : MessageObject {
    uint16_t GetGuid() const override { return kGunGuid; }
    bool IsKindOf(int typeCode) const override { return typeCode == 0 || typeCode == kGameObjectTypeWeapon; }
    MessageVector GetPosition() const override { return {}; }
    MessageAngles GetAngles() const override { return {}; }
    MessageVector GetVelocity() const override { return {}; }
    uint32_t GetStateFlags() const override { return 1; }
};

class WeaponsInWorldTest : public endtoend::PlayerAtHandTest {
protected:
    void Enter(const std::string& gun, bool enemyHoldsIt = false)
    {
        SetUpPlayer(kToken, Definitions(), kSoldierGuid, CreateRecords(gun, enemyHoldsIt));
    }

    // The projectiles the program holds: the player's, by guid, and those of others it made without one.
    static std::vector<GameObject*> Projectiles()
    {
        std::vector<GameObject*> projectiles;
        GameObjectManager* objects = GameObjectManager::Instance();
        if (objects == nullptr)
            return projectiles;
        objects->GetObjectsOfType(kGameObjectTypeProjectile, projectiles);
        for (GameObject* local : objects->GetLocalObjects())
            if (local->IsKindOf(kGameObjectTypeProjectile))
                projectiles.push_back(local);
        return projectiles;
    }
    // The muzzle of the gun's client object as the engine places it now.
    static bool Muzzle(Vector3d& at)
    {
        GameObject* gun = Object(kGunGuid);
        WeaponRole* role =
            gun != nullptr && gun->mClientObject != nullptr ? gun->mClientObject->AsWeapon() : nullptr;
        Matrix rotation;
        return role != nullptr && role->GetMuzzle(at, rotation);
    }
    // Draws the holstered gun with 2 once the soldier stands, again every two seconds until it is in hand.
    bool DrawGun(GameObject& soldier)
    {
        GameObject* gun = Object(kGunGuid);
        if (keyFrames > 0 || (frame >= kSettledFrame && frame % 40 == 0 &&
                              static_cast<Avatar&>(soldier).GetHeldObject() != gun))
            Tap(SDL_SCANCODE_2);
        return static_cast<Avatar&>(soldier).GetHeldObject() == gun && keyFrames == 0;
    }
    // The other soldier's first step: he is set 8 units before the player, and the world server has him draw
    // his gun from his holster, again until it is in his hand.
    void ArmTheEnemyBeforeThePlayer(testkit::StepTrace& t, GameObject& soldier, GameObject& enemy)
    {
        if (frame == kSettledFrame)
            PlaceAhead(enemy, soldier, 8.0f);
        if (frame >= kSettledFrame && frame % 20 == 0) {
            ObjectHeldMessage draw(kHolster, kEnemyGuid, false);
            client.world.SendRecords({&draw});
        }
        t.Check(frame > kSettledFrame + 10 && static_cast<Avatar&>(enemy).GetHeldObject() != nullptr);
    }
    // Clicks the left button once after a short wait, then again every two seconds.
    void ClickToFire(int& since)
    {
        if (since % 40 == 10)
            HoldMouseButton(SDL_BUTTON_LEFT, true);
        if (since % 40 == 13)
            HoldMouseButton(SDL_BUTTON_LEFT, false);
        ++since;
    }
};

// Another soldier before the player's eyes fires his pistol (the world server turns his trigger on): each
// shot is made on this client where his gun's muzzle is, not where the old fault put none ("mesh not
// found").
TEST_F(WeaponsInWorldTest, AnotherPlayersShotLeavesFromHisGunsMuzzle)
{
    Enter("pistol", true);
    Vector3d muzzle;
    Vector3d shotAt;
    bool muzzleKnown = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the other soldier stands before the player, his pistol in hand",
         "the world server turns his trigger on: a shot of his is made here"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* enemy = Object(kEnemyGuid);
            if (soldier == nullptr || enemy == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                ArmTheEnemyBeforeThePlayer(t, *soldier, *enemy);
                return;
            }
            muzzleKnown = Muzzle(muzzle);
            if (!Projectiles().empty()) {
                shotAt = Projectiles().front()->mPosition;
                t.Check(true);
                return;
            }
            if (frame % 20 == 0) {
                const FiringWeapon weapon;
                ChangeFireStateMessage firing(weapon);
                client.world.SendRecords({&firing});
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_TRUE(muzzleKnown) << "the pistol's model gives its muzzle";
    // The pellet crawls at 1 a second: within a frame or two of its making it is still at the muzzle.
    EXPECT_LT(std::sqrt(shotAt.DistanceSquared(muzzle)), 0.25f)
        << "shot at " << shotAt.x << " " << shotAt.y << " " << shotAt.z << ", muzzle at " << muzzle.x << " "
        << muzzle.y << " " << muzzle.z;
}

// In the third-person view (T) the player draws his pistol (2) and fires it: the shot the world server hears
// of leaves from the muzzle of the pistol in his hand, well below and ahead of his eyes.
TEST_F(WeaponsInWorldTest, TheThirdPersonShotLeavesFromTheGunsMuzzle)
{
    Enter("pistol");
    int since = 0;
    Vector3d muzzle;
    bool muzzleKnown = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"T turns to the third-person view", "2 draws the pistol into the soldier's hand",
         "the left mouse button fires it: the world server hears the shot"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                if (frame >= kSettledFrame && Tap(SDL_SCANCODE_T))
                    t.Check(true);
                return;
            }
            if (t.Next() == 5) {
                t.Check(DrawGun(*soldier));
                return;
            }
            muzzleKnown = Muzzle(muzzle) || muzzleKnown;
            ClickToFire(since);
            t.Check(CountReceived<WeaponFireMessage>(PPT_WEAPONFIRE) > 0);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_TRUE(muzzleKnown);
    MessageVector shotAt;
    ForEachReceived<WeaponFireMessage>(
        PPT_WEAPONFIRE, [&](const WeaponFireMessage& shot) { shotAt = shot.GetProjectilePosition(); });
    const Vector3d at{shotAt.x, shotAt.y, shotAt.z};
    EXPECT_LT(std::sqrt(at.DistanceSquared(muzzle)), 0.25f)
        << "shot at " << at.x << " " << at.y << " " << at.z << ", muzzle at " << muzzle.x << " " << muzzle.y
        << " " << muzzle.z;
    EXPECT_LT(at.z, kSoldierAt.z + 1.4f) << "the shot leaves the hand, not the eye";
}

// A charged gun's trigger tells the world server at once that a charged shot began; the shot itself leaves
// only when the charge is over, and a click during the charge starts no second one.
TEST_F(WeaponsInWorldTest, AChargedShotLeavesWhenItsChargeIsOver)
{
    Enter("charger");
    int since = 0;
    int chargedAt = -1;
    int firedAt = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"2 draws the charged gun", "the click starts a charge: the world server hears of it",
         "the shot leaves after the charge"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                t.Check(DrawGun(*soldier));
                return;
            }
            if (t.Next() == 5) {
                ClickToFire(since);
                if (t.Check(CountReceived<WeaponDelayFireMessage>(PPT_WEAPONDELAYFIRE) > 0))
                    chargedAt = frame;
                return;
            }
            if (frame == chargedAt + 2) {
                HoldMouseButton(SDL_BUTTON_LEFT, true);
                HoldMouseButton(SDL_BUTTON_LEFT, false);
            }
            if (t.Check(CountReceived<WeaponFireMessage>(PPT_WEAPONFIRE) > 0))
                firedAt = frame;
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    const int chargeFrames = static_cast<int>(kChargeMs / kFrameMs);
    EXPECT_GE(firedAt - chargedAt, chargeFrames - 1) << "the shot waited for its charge";
    EXPECT_LE(firedAt - chargedAt, chargeFrames + 3);
    EXPECT_EQ(CountReceived<WeaponDelayFireMessage>(PPT_WEAPONDELAYFIRE), 1u) << "one charge, one shot";
    EXPECT_EQ(CountReceived<WeaponFireMessage>(PPT_WEAPONFIRE), 1u);
}

// The right mouse button zooms the rifle to 4: the view narrows to a quarter and the scope replaces the HUD;
// the button again widens the view back.
TEST_F(WeaponsInWorldTest, TheScopeNarrowsTheViewAndWidensItBack)
{
    Enter("scope_rifle");
    int since = 0;
    const auto Scoped = [] {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr && ui->IsZoomedView();
    };
    const auto Zoom = [] {
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* player = game != nullptr ? game->GetControlledObject() : nullptr;
        return player != nullptr ? player->GetZoomFactor() : 0.0f;
    };
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"2 draws the rifle", "the right button looks through the scope: the view narrows to a quarter",
         "the right button again: the view is wide again"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                t.Check(DrawGun(*soldier));
                return;
            }
            if (since++ % 30 == 10)
                HoldMouseButton(SDL_BUTTON_RIGHT, true);
            if (since % 30 == 13)
                HoldMouseButton(SDL_BUTTON_RIGHT, false);
            if (t.Next() == 5) {
                if (t.Check(Scoped() && std::fabs(Zoom() - 4.0f) < 0.01f))
                    since = 0;
                return;
            }
            t.Check(!Scoped() && std::fabs(Zoom() - 1.0f) < 0.01f);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

// The HUD's weapon meter follows the rounds in the drawn rifle against its most: 30 of 60 once it is in hand,
// less after a shot; nothing in hand leaves it at 0.
TEST_F(WeaponsInWorldTest, TheWeaponMeterFollowsTheRoundsInTheDrawnGun)
{
    Enter("sixty_rifle");
    int since = 0;
    const auto Meter = [] {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetWeaponMeter() : -1.0f;
    };
    float emptyHanded = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"2 draws the rifle: the meter reads its 30 rounds of 60", "a shot lowers the meter"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            ++frame;
            if (frame == kSettledFrame)
                emptyHanded = Meter();
            if (t.Next() == 4) {
                t.Check(DrawGun(*soldier) && std::fabs(Meter() - 0.5f) < 1e-4f);
                return;
            }
            ClickToFire(since);
            t.Check(Meter() >= 0.0f && Meter() < 0.5f - 1e-4f);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(emptyHanded, 0.0f);
}

// A hit of 20 from the world server throws the player's view up, and the view comes back to rest.
TEST_F(WeaponsInWorldTest, AHitFlinchesThePlayersView)
{
    Enter("pistol");
    int32_t kicked = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the world server reports a hit on the player: his view is thrown up", "his view comes back"},
        [&](testkit::StepTrace& t) {
            auto* soldier = static_cast<Avatar*>(Object(kSoldierGuid));
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                if (frame == kSettledFrame) {
                    DamageMessage hit(kSoldierGuid, 20, 0, true);
                    client.world.SendRecords({&hit});
                }
                kicked = soldier->GetViewAngles().y;
                t.Check(frame > kSettledFrame && kicked < 0);
                return;
            }
            t.Check(soldier->GetViewAngles().y == 0);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_LT(kicked, -100) << "a kick the player sees";
}

// The player fires a guided missile and moves the mouse to the right: the missile turns right.
TEST_F(WeaponsInWorldTest, AGuidedMissileTurnsWithTheMouse)
{
    Enter("guider");
    int since = 0;
    float headingBefore = 0.0f;
    float headingAfter = 0.0f;
    int steered = 0;
    const auto Heading = [](const GameObject& missile) {
        return std::atan2(missile.mVelocity.y, missile.mVelocity.x);
    };
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"2 draws the launcher", "the left button launches a missile the soldier steers",
         "the mouse to the right turns the missile right"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                t.Check(DrawGun(*soldier));
                return;
            }
            const std::vector<GameObject*> missiles = Projectiles();
            if (t.Next() == 5) {
                ClickToFire(since);
                if (t.Check(!missiles.empty() && static_cast<Avatar*>(soldier)->GetGuidedObject() != nullptr))
                    headingBefore = Heading(*missiles.front());
                return;
            }
            if (missiles.empty())
                return;
            if (steered++ < 10)
                devicesTook = testkit::HeadlessClient::MoveMouse(20, 0) && devicesTook;
            headingAfter = Heading(*missiles.front());
            t.Check(steered > 12);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    float turned = headingAfter - headingBefore;
    turned = std::remainder(turned, 6.2831853f);
    EXPECT_LT(turned, -0.2f) << "the missile turned clockwise (to its right), from " << headingBefore
                             << " to " << headingAfter;
}

// Another soldier's tracer rounds, made on this client from his trigger, draw their tracer forward in every
// frame: the trail's newest point rides with the round, with nothing from the world server between.
TEST_F(WeaponsInWorldTest, AnotherPlayersShotDrawsItsTracerForwardInEveryFrame)
{
    Enter("tracer_gun", true);
    GameObject* round = nullptr;
    std::vector<Vector3d> drawn;
    std::vector<Vector3d> flown;
    Vector3d heading;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the other soldier stands before the player, his gun in hand",
         "the world server turns his trigger on: a round of his is made here",
         "the round flies for a second, the world server silent"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* enemy = Object(kEnemyGuid);
            if (soldier == nullptr || enemy == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                ArmTheEnemyBeforeThePlayer(t, *soldier, *enemy);
                return;
            }
            const std::vector<GameObject*> rounds = Projectiles();
            if (t.Next() == 5) {
                if (t.Check(!rounds.empty())) {
                    round = rounds.front();
                    heading = round->mVelocity.Normalized();
                } else if (frame % 20 == 0) {
                    const FiringWeapon weapon;
                    ChangeFireStateMessage firing(weapon);
                    client.world.SendRecords({&firing});
                }
                return;
            }
            if (std::find(rounds.begin(), rounds.end(), round) == rounds.end())
                return;
            Vector3d point;
            if (NewestTrailPoint(*round, point)) {
                drawn.push_back(point);
                flown.push_back(round->mPosition);
            }
            t.Check(drawn.size() >= 20);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_GT(Dot(drawn[i] - drawn[i - 1], heading), 0.3f) << "frame " << i << " of the flight";
        EXPECT_LT(std::sqrt(drawn[i].DistanceSquared(flown[i])), 0.01f) << "frame " << i << " of the flight";
    }
}

// A tracer round the world server fires, sending its state every 8 frames, flies on past its first state
// (which once set it off in mid-air: it is always near the point it follows) and draws its tracer forward in
// every frame, the trail's newest point riding with the round; at the end it is where the server has it.
TEST_F(WeaponsInWorldTest, AServerFedShotDrawsItsTracerForwardInEveryFrameBetweenItsStates)
{
    Enter("pistol");
    constexpr int kStateFrames = 8;
    const Vector3d from = kSoldierAt + Vector3d{0.0f, 10.0f, 1.5f};
    const Vector3d velocity{static_cast<float>(kTracerSpeed), 0.0f, 0.0f};
    const std::vector<uint8_t> record = ServerShotRecord(from, velocity);
    ASSERT_FALSE(record.empty());
    int firedAt = 0;
    Vector3d serverAt;
    std::vector<Vector3d> drawn;
    std::vector<Vector3d> flown;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server fires a tracer round before the player", "the round is made here",
         "it flies on through the states the world server sends"},
        [&](testkit::StepTrace& t) {
            ++frame;
            if (t.Next() == 4) {
                if (t.Check(frame == kSettledFrame)) {
                    client.world.SendPayload(record);
                    firedAt = frame;
                }
                return;
            }
            serverAt = from + velocity.Scaled(static_cast<float>((frame - firedAt) * kFrameMs) / 1000.0f);
            GameObject* round = Object(kServerShotGuid);
            if (t.Next() == 5) {
                t.Check(round != nullptr);
                return;
            }
            Vector3d point;
            if (round == nullptr || !NewestTrailPoint(*round, point))
                return;
            drawn.push_back(point);
            flown.push_back(round->mPosition);
            if ((frame - firedAt) % kStateFrames == 0) {
                ProjectileStateMessage state(kServerShotGuid, {serverAt.x, serverAt.y, serverAt.z},
                                             {velocity.x, velocity.y, velocity.z}, {0, 0, 0}, 0);
                client.world.SendRecords({&state});
            }
            t.Check(drawn.size() >= 6 * kStateFrames);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " (" << drawn.size() << " frames of flight)";
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_GT(drawn[i].x - drawn[i - 1].x, 0.05f) << "frame " << i << " of the flight";
        EXPECT_LT(std::sqrt(drawn[i].DistanceSquared(flown[i])), 0.01f) << "frame " << i << " of the flight";
    }
    EXPECT_LT(std::sqrt(flown.back().DistanceSquared(serverAt)), 5.0f)
        << "at " << flown.back().x << ", the server has it at " << serverAt.x;
}

// A fast round the world server fires and moves by its states, sent every 16 frames, flies between them at the
// speed they imply in every frame: the states' mover alone places it, neither surging after a state nor
// stalling before the next. The last state reports its hit 10 units further on, and the round ends there. The
// frames last 25 ms, within the flight's own step, which a round takes before its first state.
TEST_F(WeaponsInWorldTest, AServerFedShotFliesAtItsStatesSpeedInEveryFrameAndEndsWhereTheServerSays)
{
    Enter("pistol");
    constexpr uint32_t kFlightFrameMs = 25;
    constexpr int kStateFrames = 16;
    constexpr int kStates = 5;
    constexpr float kImpactAhead = 10.0f;
    const Vector3d from = kSoldierAt + Vector3d{0.0f, 10.0f, 1.5f};
    const Vector3d velocity{static_cast<float>(kFastTracerSpeed), 0.0f, 0.0f};
    const std::vector<uint8_t> record = ServerShotRecord(from, velocity, "fast_tracer_round");
    ASSERT_FALSE(record.empty());
    int firedAt = 0;
    int statesSent = 0;
    Vector3d impact;
    // Where the round was in each frame, up to the frame the hit was sent; and in every frame after.
    std::vector<Vector3d> between;
    std::vector<Vector3d> after;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server fires a fast round before the player", "the round is made here",
         "it flies through the states the world server sends", "it ends where the world server says it hit"},
        [&](testkit::StepTrace& t) {
            ++frame;
            if (t.Next() == 4) {
                if (t.Check(frame == kSettledFrame)) {
                    client.world.SendPayload(record);
                    firedAt = frame;
                }
                return;
            }
            const Vector3d serverAt =
                from + velocity.Scaled(static_cast<float>((frame - firedAt) * kFlightFrameMs) / 1000.0f);
            GameObject* round = Object(kServerShotGuid);
            if (t.Next() == 5) {
                if (t.Check(round != nullptr))
                    between.push_back(round->mPosition);
                return;
            }
            if (t.Next() == 6) {
                if (round == nullptr)
                    return;
                between.push_back(round->mPosition);
                if ((frame - firedAt) % kStateFrames != 0)
                    return;
                ++statesSent;
                const bool hit = statesSent > kStates;
                if (hit)
                    impact = serverAt + Vector3d{kImpactAhead, 0.0f, 0.0f};
                const Vector3d at = hit ? impact : serverAt;
                ProjectileStateMessage state(kServerShotGuid, {at.x, at.y, at.z}, {velocity.x, velocity.y, velocity.z},
                                             {0, 0, 0}, statesSent, hit, 0);
                client.world.SendRecords({&state});
                t.Check(hit);
                return;
            }
            if (round != nullptr)
                after.push_back(round->mPosition);
            t.Check(round == nullptr);
        },
        2 * kMaxFrames, kFlightFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " (" << between.size() << " frames of flight)";
    ASSERT_GE(between.size(), size_t{kStates * kStateFrames});
    const float frameSeconds = static_cast<float>(kFlightFrameMs) / 1000.0f;
    for (size_t i = 1; i < between.size(); ++i) {
        const float speed = std::sqrt(between[i].DistanceSquared(between[i - 1])) / frameSeconds;
        EXPECT_NEAR(speed, static_cast<float>(kFastTracerSpeed), 0.1f * kFastTracerSpeed)
            << "frame " << i << " of the flight, at " << between[i].x;
    }
    ASSERT_FALSE(after.empty()) << "the round flew on to its hit";
    // The round ends in the frame it comes within reach of the hit, so the last frame that shows it is at
    // most one frame's flight short of that reach.
    EXPECT_LT(std::sqrt(after.back().DistanceSquared(impact)),
              NetworkProjectileBehavior::kArrivalDistance + kFastTracerSpeed * frameSeconds)
        << "last at " << after.back().x << ", the server has its hit at " << impact.x;
}

} // namespace
