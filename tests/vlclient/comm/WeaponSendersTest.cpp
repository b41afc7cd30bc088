// The typed senders of weapons, projectiles and hits, and the training grief warning of friendly hits.
#include "SenderFixture.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Projectile.h"
#include "messages/CombatReportMessages.h"
#include "messages/DeployObjectMessage.h"
#include "messages/HitMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/WeaponMessages.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sendertest;

constexpr GameObjectTypeId kGeneric = kGameObjectTypeGeneric;
constexpr GameObjectTypeId kAvatar = kGameObjectTypeAvatar;

// A game object of one kind, empire and training state.
class Thing final : public GameObject {
public:
    // The position set here is also the weapon position that the expected hit messages carry. With
    // training set, the object gets the training state that the grief check looks for.
    Thing(uint16_t guid, GameObjectTypeId kind, int32_t empire = GameObject::kEmpireTR, bool training = false)
        : GameObject(&Properties(), guid), m_kind(kind)
    {
        mEmpire = empire;
        mPosition = {5.0f, 6.0f, 7.0f};
        if (training)
            mStates.AddState(new GameObjectState(kStateTraining));
    }
    bool IsKindOf(GameObjectTypeId type) const override
    {
        // Kinds other than the given one are left to the base class, so a Thing still answers to
        // whatever every game object is.
        return type == m_kind || GameObject::IsKindOf(type);
    }

private:
    // A function's static instead of a member, because the base constructor needs the address
    // before any member of Thing exists. All Things share the one object.
    static GameObjectProperties& Properties()
    {
        static GameObjectProperties properties;
        return properties;
    }
    GameObjectTypeId m_kind;
};

// An exploding projectile with two objects in its splash.
class Shell final : public Projectile {
public:
    // The guid 0x0321 is what a splash notice names as its source. The owner may be null, which
    // gives a projectile without a shooter.
    explicit Shell(GameObject* owner) : Projectile(&Properties(), 0x0321)
    {
        mPosition = {1.0f, 2.0f, 3.0f};
        mOrientation = {100, 200, 300};
        mVelocity = {10.0f, 0.0f, -1.0f};
        // Two entries with different guids, positions and last values, so a message that drops,
        // repeats or reorders them packs differently.
        mSplashList = {{11, {1.0f, 1.0f, 1.0f}, 40}, {12, {2.0f, 2.0f, 2.0f}, 20}};
        // The splash sender gets no source argument, so the shooter set here is the only way for
        // it to learn who fired.
        SetShooter(owner);
    }

private:
    static ProjectileProperties& Properties()
    {
        static ProjectileProperties properties;
        properties.initial_velocity = 50.0f;
        properties.acceleration = 2.0f;
        return properties;
    }
};

// A client object that only wraps its game object.
class Wrapper final : public testkit::StillClientObject {
public:
    // Accepts null as well, which lets a test pass a client object that has no game object behind
    // it.
    explicit Wrapper(GameObject* object) : testkit::StillClientObject(object) {}
    bool IsKindOf(int32_t) override { return false; }
    float GetHealth() override { return 0.0f; }
};

class GriefHud final : public testkit::StubHUD {
public:
    // Keeps each call rather than the last state. An empty list thus means the warning was not
    // touched, and a list of one true means it was shown exactly once.
    void SetGriefWarningVisible(bool visible) override { shown.push_back(visible); }
    std::vector<bool> shown;
};

class WeaponSendersTest : public SenderTest {
protected:
    // Runs after hud has been constructed, so the client gets the address of a live object. The
    // designated initializer names the HUD alone; the other targets keep their defaults.
    WeaponSendersTest() { comm.SetTargets({.hud = &hud}); }
    GriefHud hud;
};

// Differs from the weapon's position of 5, 6, 7, so a hit message that mixes up the two points
// fails its row.
const MessageVector kLocation{4.0f, 5.0f, 6.5f};
const MessageVector kPosition{10.0f, 20.0f, -30.0f};
const MessageVector kVelocity{1.0f, -2.0f, 0.5f};
const MessageAngles kOrientation{1000, -2000, 3000};

TEST_F(WeaponSendersTest, EachSenderPacksItsMessageWithItsDelivery)
{
    Thing weapon(0x0044, kGeneric);
    // Set on the weapon itself, because the fire state sender takes no separate argument for it.
    weapon.mFlags |= 1; // firing
    Thing shooter(0x0010, kAvatar);
    // Avatar and turret belong to another empire than the shooter, which keeps the training
    // warning out of this test.
    Thing avatar(0x0020, kAvatar, GameObject::kEmpireNC);
    Thing turret(0x0030, kGeneric, GameObject::kEmpireNC);
    Shell shell(&shooter);
    Wrapper shooterClient(&shooter);
    Wrapper emptyClient(nullptr);
    // 70 letters against the 63 that the damage message is expected to carry, so the row shows the
    // sender cutting the name.
    const std::string longClass(70, 'p');
    // The notice goes out unreliably while the hit after it is reliable; its delivery is therefore
    // fixed here and not a parameter.
    const auto notice = [](uint16_t source, uint16_t target) {
        return Sent{Packed(*std::make_unique<HitNoticeMessage>(source, target)), false};
    };
    // Unlike the notice, these rows differ in delivery, so each states its own flag: mode,
    // ammunition and projectile state are unreliable, the rest reliable.
    const auto built = [](auto&& message, bool reliable) { return Sent{Packed(message), reliable}; };

    // The literal reload row pins its layout: guid 7 as 07 00, a quantity of 0 in four bytes, then
    // slot -1 as four FF bytes. The projectile state sender takes orientation before velocity
    // while its message takes velocity first. A hit on an avatar sends the notice before the hit,
    // but only with a source. A splash needs no such source, since its notice names the
    // projectile, 0x321. In the damage rows a null client object and a wrapper around null both
    // give guid 0.
    ExpectRows({
        {"WeaponFire",
         [&] { comm.SendWeaponFire(weapon, shell.AsMessageProjectile()); },
         {built(WeaponFireMessage(kStamp, weapon, shell.AsMessageProjectile()), true)}},
        {"WeaponDryFire",
         [&] { comm.SendWeaponDryFire(weapon); },
         {built(WeaponDryFireMessage(weapon), true)}},
        {"WeaponJammed", [&] { comm.SendWeaponJammed(weapon); }, {built(WeaponJammedMessage(weapon), true)}},
        {"WeaponDelayFire",
         [&] { comm.SendWeaponDelayFire(weapon); },
         {built(WeaponDelayFireMessage(kStamp, weapon), true)}},
        {"ChangeFireState",
         [&] { comm.SendChangeFireState(weapon); },
         {built(ChangeFireStateMessage(weapon), true)}},
        {"ChangeFireMode",
         [&] { comm.SendChangeFireMode(0x44, 2); },
         {built(ChangeFireModeMessage(0x44, 2), false)}},
        {"ChangeAmmoType",
         [&] { comm.SendChangeAmmoType(0x44); },
         {built(ChangeAmmoTypeMessage(0x44, 0), false)}},
        {"Reload",
         [&] { comm.SendReload(7); },
         {{{0x0D, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, true}}},
        {"ProjectileState",
         [&] { comm.SendProjectileState(0x321, kPosition, kOrientation, kVelocity, 2, true, 0x20); },
         {built(ProjectileStateMessage(0x321, kPosition, kVelocity, kOrientation, 2, true, 0x20), false)}},
        {"Hit on an avatar",
         [&] { comm.SendHit(&shooter, &avatar, weapon, kLocation); },
         {notice(0x10, 0x20),
          built(HitMessage(kStamp, &avatar, weapon, weapon.GetPosition(), kLocation), true)}},
        {"Hit on another object",
         [&] { comm.SendHit(&shooter, &turret, weapon, kLocation); },
         {built(HitMessage(kStamp, &turret, weapon, weapon.GetPosition(), kLocation), true)}},
        {"Hit on nothing",
         [&] { comm.SendHit(&shooter, nullptr, weapon, kLocation); },
         {built(HitMessage(kStamp, nullptr, weapon, weapon.GetPosition(), kLocation), true)}},
        {"Hit on an avatar without a source",
         [&] { comm.SendHit(nullptr, &avatar, weapon, kLocation); },
         {built(HitMessage(kStamp, &avatar, weapon, weapon.GetPosition(), kLocation), true)}},
        {"SplashHit on an avatar",
         [&] { comm.SendSplashHit(&avatar, shell, kLocation); },
         {notice(0x321, 0x20),
          built(SplashHitMessage(kStamp, &avatar, shell.AsMessageProjectile(), kLocation), true)}},
        {"SplashHit on nothing",
         [&] { comm.SendSplashHit(nullptr, shell, kLocation); },
         {built(SplashHitMessage(kStamp, nullptr, shell.AsMessageProjectile(), kLocation), true)}},
        {"Lash",
         [&] { comm.SendLash(&shooter, avatar, shell, kLocation); },
         {built(LashMessage(kStamp, &shooter, avatar, shell, kLocation), true)}},
        {"Lash without a source",
         [&] { comm.SendLash(nullptr, avatar, shell, kLocation); },
         {built(LashMessage(kStamp, nullptr, avatar, shell, kLocation), true)}},
        {"AIDamage",
         [&] { comm.SendAIDamage(&shooterClient, &emptyClient, longClass); },
         {built(AIDamageMessage(0x10, 0, std::string(63, 'p'), kStamp), true)}},
        {"AIDamage without objects",
         [&] { comm.SendAIDamage(nullptr, nullptr, "bolt"); },
         {built(AIDamageMessage(0, 0, "bolt", kStamp), true)}},
        {"DeployObject",
         [&] {
             // Each argument is passed on in the same order to the message, which also takes the
             // two objects as pointers.
             comm.SendDeployObject(&shooter, &weapon, "mine", kPosition, kOrientation, 90, true, 1, 2, 0.75f);
         },
         {built(
             DeployObjectMessage(&shooter, &weapon, "mine", kPosition, kOrientation, 90, true, 1, 2, 0.75f),
             true)}},
    });
}

TEST_F(WeaponSendersTest, FieldsReadBackAsTheReceiverSeesThem)
{
    Thing weapon(0x0044, kGeneric);
    Thing shooter(0x0010, kAvatar);
    Thing avatar(0x0020, kAvatar, GameObject::kEmpireNC);
    Shell shell(&shooter);
    Wrapper shooterClient(&shooter);
    comm.SendReload(7);
    comm.SendHit(&shooter, &avatar, weapon, kLocation);
    comm.SendLash(nullptr, avatar, shell, kLocation);
    comm.SendAIDamage(&shooterClient, nullptr, std::string(70, 'p'));
    // Four calls give five messages, because the hit on an avatar adds its notice. The indexes
    // below rely on that: notice at 1, hit at 2, lash at 3, damage at 4.
    ASSERT_EQ(comm.sent.size(), 5u);

    const auto reload = Unpacked<ReloadMessage>(comm.sent[0].bytes);
    // Quantity and slot are not arguments of the sender; it fills in 0 and -1.
    EXPECT_EQ(reload->GetQuantity(), 0);
    EXPECT_EQ(reload->GetAmmoSlot(), -1);

    const auto notice = Unpacked<HitNoticeMessage>(comm.sent[1].bytes);
    EXPECT_EQ(notice->GetSourceGuid(), 0x10);
    EXPECT_EQ(notice->GetTargetGuid(), 0x20);
    const auto hit = Unpacked<HitMessage>(comm.sent[2].bytes);
    EXPECT_EQ(hit->GetTimeStamp(), kStamp);
    EXPECT_EQ(hit->GetTargetGuid(), 0x20);
    EXPECT_EQ(hit->GetWeaponGuid(), 0x44);

    // A lash is 122 bits; without a source it names none, which its receiver holds invalid.
    EXPECT_EQ(comm.sent[3].bytes.size(), 16u);
    LashMessage lash;
    // Read by hand because unpacking is expected to report failure here. The fields are filled in
    // all the same, which the next two checks use.
    EXPECT_FALSE(lash.UnpackFrom(comm.sent[3].bytes.data(), comm.sent[3].bytes.size()));
    EXPECT_EQ(lash.GetSourceGuid(), 0);
    EXPECT_EQ(lash.GetTargetGuid(), 0x20);

    const auto damage = Unpacked<AIDamageMessage>(comm.sent[4].bytes);
    // The first client object is the target and the second the attacker; a null attacker travels
    // as guid 0.
    EXPECT_EQ(damage->GetTargetGuid(), 0x10);
    EXPECT_EQ(damage->GetAttackerGuid(), 0);
    EXPECT_EQ(damage->GetProjectileClass(), std::string(63, 'p'));
}

// Who hits whom: the warning shows for a friendly hit where a trainee is involved, and the hit goes out in
// every case.
TEST_F(WeaponSendersTest, FriendlyHitsShowTheGriefWarningAndAreSentAllTheSame)
{
    // Says which side of the hit is in training, so that one column covers both objects.
    enum Training { kNeither, kTarget, kSource, kBoth };
    struct Row {
        const char* name;
        GameObjectTypeId targetKind; // -1: no target
        Training training;
        bool sameEmpire;
        bool source;
        bool warning;
    };
    // The rows for no target and for the three special kinds have both sides in training and in
    // one empire, so nothing but the target can be what keeps the warning away. The rows after
    // them vary one condition at a time: a trainee on either side is enough, but another empire or
    // a missing source rules the warning out.
    const std::vector<Row> rows = {
        {"no target", -1, kBoth, true, true, false},
        {"spawn point", kGameObjectTypeSpawnPoint, kBoth, true, true, false},
        {"spawn player", kGameObjectTypeSpawnPlayer, kBoth, true, true, false},
        {"warp zone", kGameObjectTypeWarpZone, kBoth, true, true, false},
        {"trainee target, same empire", kAvatar, kTarget, true, true, true},
        {"trainee source, same empire", kAvatar, kSource, true, true, true},
        {"both trainees, same empire", kGeneric, kBoth, true, true, true},
        {"no trainee, same empire", kAvatar, kNeither, true, true, false},
        {"trainee target, other empire", kAvatar, kTarget, false, true, false},
        {"trainee source, other empire", kAvatar, kSource, false, true, false},
        {"no source", kAvatar, kBoth, true, false, false},
    };
    Thing weapon(0x0044, kGeneric);
    for (const Row& row : rows) {
        const bool targetTrains = row.training == kTarget || row.training == kBoth;
        const bool sourceTrains = row.training == kSource || row.training == kBoth;
        // Built anew for each row, since the training state is given at construction and must not
        // carry over.
        Thing source(0x10, kAvatar, GameObject::kEmpireTR, sourceTrains);
        std::unique_ptr<Thing> target;
        // For kind -1 the pointer stays null and is passed on as a hit on nothing.
        if (row.targetKind >= 0)
            target = std::make_unique<Thing>(0x20, row.targetKind,
                                             row.sameEmpire ? GameObject::kEmpireTR : GameObject::kEmpireVS,
                                             targetTrains);
        GameObject* const sourceObject = row.source ? &source : nullptr;
        // The projectile gets the same source, possibly null, so the row without a source holds
        // for the splash as well.
        Shell shell(sourceObject);

        const std::vector<bool> expected = row.warning ? std::vector<bool>{true} : std::vector<bool>{};
        // The hit, the splash (the projectile's owner is the source) and, with a target, the lash.
        hud.shown.clear();
        comm.sent.clear();
        comm.SendHit(sourceObject, target.get(), weapon, kLocation);
        EXPECT_EQ(hud.shown, expected) << row.name << " (hit)";
        // Looks at the last message because an avatar target puts a notice in front of the hit.
        // The first byte is the message type, which shows that the hit itself went out whether or
        // not the warning appeared.
        EXPECT_EQ(comm.sent.back().bytes[0], PPT_HIT) << row.name;

        // Cleared before each sender, so every one of them must raise the warning by itself.
        hud.shown.clear();
        comm.SendSplashHit(target.get(), shell, kLocation);
        EXPECT_EQ(hud.shown, expected) << row.name << " (splash)";
        EXPECT_EQ(comm.sent.back().bytes[0], PPT_SPLASHHIT) << row.name;

        // The lash sender takes its target by reference and so cannot be called without one.
        if (target) {
            hud.shown.clear();
            comm.SendLash(sourceObject, *target, shell, kLocation);
            EXPECT_EQ(hud.shown, expected) << row.name << " (lash)";
            EXPECT_EQ(comm.sent.back().bytes[0], PPT_LASH) << row.name;
        }
    }
}

} // namespace
