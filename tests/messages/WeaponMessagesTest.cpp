// Golden tables of the weapon messages, the launch kind a shot takes from its weapon and projectile
// definition, and the grenade state's short read.
#include "messages/WeaponMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::FakeMessageObject;
using testkit::Field;

namespace {

// Without kinds the weapon leaves the launch kind to the projectile's definition. The tests pass
// 37 to get a weapon that throws.
FakeMessageObject Weapon(std::vector<int> kinds = {})
{
    FakeMessageObject weapon(0x0102);
    weapon.kinds = std::move(kinds);
    return weapon;
}

// A projectile whose definition gives launch kind 2 unless the weapon throws it.
FakeMessageObject Projectile()
{
    // The guid differs from the weapon's, 0x0304 against 0x0102, so a mix-up of the two would show
    // in the bytes.
    FakeMessageObject projectile(0x0304);
    projectile.angles = {1, 2, 3};
    projectile.initialVelocity = 120.4f;
    projectile.reachFactor = 2.0f;
    projectile.definitionWords[32] = 0x80;
    return projectile;
}

} // namespace

TEST(WeaponMessages, WeaponFire)
{
    // The fields add up to 8 + 10 + 16 + 16 + 56 + 48 + 16 + 3 = 173 bits: type, time stamp, two
    // guids, position, orientation, reach and launch kind. After the 10-bit time stamp nothing is
    // byte aligned, so the guids appear shifted by two bits. The launch kind ends the message
    // unless it is the thrown one, which adds a flag and perhaps a velocity.
    testkit::ExpectGoldenTable<WeaponFireMessage>({
        {"flagged definition: nothing after the kind",
         [] { return std::make_unique<WeaponFireMessage>(1029, Weapon(), Projectile()); },
         "32 05 00 80 41 00 C0 00 00 00 00 00 00 00 40 00 80 00 C0 3C 40 10",
         173,
         [](const WeaponFireMessage& m) {
             EXPECT_EQ(m.GetTimeStamp(), 5u); // the low 10 bits of 1029
             EXPECT_EQ(m.GetWeaponGuid(), 0x0102);
             EXPECT_EQ(m.GetProjectileGuid(), 0x0304);
             EXPECT_EQ(m.GetProjectileOrientation(), (MessageAngles{1, 2, 3}));
             // 120.4 x 2 is 240.8, so a reach that was truncated would give 240.
             EXPECT_EQ(m.GetProjectileReach(), 241); // round(120.4 x 2)
             EXPECT_EQ(m.GetLaunchKind(), 2u);
         },
         {"Message type:   50 (PPT_WEAPONFIRE)", Field("Time Stamp: 5"), Field("Weapon Guid: 258"),
          Field("Projectile Guid: 772"), Field("Projectile Position: 0.00, 0.00, 0.00"),
          Field("Projectile Orientation: 0.02, 0.04, 0.07")}},
        {"thrown with a velocity below the threshold ends in one 0 bit",
         [] {
             // The vector has a length of 0.005, by the 3-4-5 triangle. It is not zero, so the row
             // shows that a small velocity is dropped as well as an absent one.
             FakeMessageObject projectile = Projectile();
             projectile.velocity = {0.003f, 0.004f, 0.0f};
             return std::make_unique<WeaponFireMessage>(1029, Weapon({37}), projectile);
         },
         "32 05 00 80 41 00 C0 00 00 00 00 00 00 00 40 00 80 00 C0 3C 40 18", 174,
         [](const WeaponFireMessage& m) {
             // Compared with the row above, the last byte changes from 0x10 to 0x18: the kind goes
             // from 010 to 011, and the bit after it is 0 for no velocity.
             EXPECT_EQ(m.GetLaunchKind(), kLaunchKindThrown);
             EXPECT_EQ(m.GetProjectileVelocity(), MessageVector{});
         }},
        {"thrown with a velocity",
         [] {
             FakeMessageObject projectile = Projectile();
             projectile.velocity = {10.0f, -20.0f, 5.5f};
             return std::make_unique<WeaponFireMessage>(0, Weapon({37}), projectile);
         },
         "", 174 + 42,
         [](const WeaponFireMessage& m) {
             // The velocity is quantised into the 42 bits after the flag, so the components are
             // compared within 1/32 and not for equality.
             EXPECT_NEAR(m.GetProjectileVelocity().x, 10.0f, 1.0f / 32);
             EXPECT_NEAR(m.GetProjectileVelocity().y, -20.0f, 1.0f / 32);
             EXPECT_NEAR(m.GetProjectileVelocity().z, 5.5f, 1.0f / 32);
         }},
    });

    struct KindCase {
        const char* name;
        std::vector<int> weaponKinds;
        uint32_t word32;
        uint32_t word5;
        uint32_t kind;
    };
    // The rows fix the order of precedence: the weapon's kind, then bit 7 of word 32, then word 5,
    // then 0. The first two rows also set the lower-ranked sources, so they fail if the order
    // changes. 0x7F sets the seven bits below bit 7, which shows that those do not count.
    for (const KindCase& c : {
             KindCase{"throwing weapon wins over the definition", {37}, 0x80, 1, 3},
             KindCase{"bit 7 of word 32", {}, 0x80, 1, 2},
             KindCase{"word 5 when bit 7 is clear", {}, 0x7F, 1, 1},
             KindCase{"neither", {}, 0x7F, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        FakeMessageObject projectile = Projectile();
        // Assigning the whole list replaces the 0x80 that Projectile() puts in word 32.
        projectile.definitionWords = {{32, c.word32}, {5, c.word5}};
        EXPECT_EQ(WeaponFireMessage::ChooseLaunchKind(Weapon(c.weaponKinds), projectile), c.kind);
    }

    WeaponFireMessage cut(0, Weapon(), Projectile());
    testkit::ExpectUnderflowWhenCut(cut);
}

TEST(WeaponMessages, DryFireJamAndDelayedFire)
{
    testkit::ExpectGoldenTable<WeaponDryFireMessage>({
        {"dry fire",
         [] { return std::make_unique<WeaponDryFireMessage>(Weapon()); },
         "51 02 01",
         24,
         [](const WeaponDryFireMessage& m) { EXPECT_EQ(m.GetWeaponGuid(), 0x0102); },
         {"Message type:   81 (PPT_WEAPONDRYFIRE)", Field("Weapon Guid: 258")}},
    });
    testkit::ExpectGoldenTable<WeaponJammedMessage>({
        {"jammed",
         [] { return std::make_unique<WeaponJammedMessage>(Weapon()); },
         "67 02 01",
         24,
         nullptr,
         {"Message type:   103 (PPT_WEAPONJAMMED)", Field("Weapon Guid: 258")}},
    });
    // The 10-bit time stamp writes its low byte first and then its upper two bits. The guid 02 01
    // therefore starts two bits into the third byte and appears as 00 80 40.
    testkit::ExpectGoldenTable<WeaponDelayFireMessage>({
        {"delayed shot",
         [] { return std::make_unique<WeaponDelayFireMessage>(1, Weapon()); },
         "88 01 00 80 40",
         34,
         nullptr,
         {Field("Time Stamp: 1"), Field("Weapon Guid: 258")}},
    });

    // One layout, two ids: each class takes only its own.
    WeaponDryFireMessage dry(Weapon());
    // The message must be packed before its bytes and length can be passed on.
    dry.Pack();
    WeaponJammedMessage jammed;
    // A foreign type byte makes UnpackFrom return false, unlike short data, which throws. The guid
    // stays 0, so nothing of the rejected message is taken over.
    EXPECT_FALSE(jammed.UnpackFrom(dry.GetBytes(), dry.GetByteLength()));
    EXPECT_EQ(jammed.GetWeaponGuid(), 0);
}

TEST(WeaponMessages, FireStateFireModeAndGrenadeState)
{
    // 0x0F and 0x0E differ in the lowest bit alone. The other flags are set in both rows, so the
    // second one shows that they do not make the weapon count as firing.
    testkit::ExpectGoldenTable<ChangeFireStateMessage>({
        {"firing bit of the state flags",
         [] {
             FakeMessageObject weapon = Weapon();
             weapon.stateFlags = 0x0F;
             return std::make_unique<ChangeFireStateMessage>(weapon);
         },
         "37 02 01 80",
         25,
         [](const ChangeFireStateMessage& m) { EXPECT_TRUE(m.GetFireMode()); },
         {Field("Weapon Guid: 258"), Field("Fire Mode: 1")}},
        {"not firing",
         [] {
             FakeMessageObject weapon = Weapon();
             weapon.stateFlags = 0x0E;
             return std::make_unique<ChangeFireStateMessage>(weapon);
         },
         "37 02 01 00",
         25,
         nullptr,
         {Field("Fire Mode: 0")}},
    });
    // 9 is 1001 in binary and keeps 001. These three bits stand at the top of the last byte, which
    // makes 0x20.
    testkit::ExpectGoldenTable<ChangeFireModeMessage>({
        {"mode 9 sends its low 3 bits",
         [] { return std::make_unique<ChangeFireModeMessage>(0x0102, 9); },
         "44 02 01 20",
         27,
         [](const ChangeFireModeMessage& m) { EXPECT_EQ(m.GetMode(), 1); },
         {Field("Guid: 258"), Field("Mode: 1")}},
    });
    // 300 is 0x012C and is written low byte first as 2C 01 00 00. The receiver takes just the 2C,
    // which is 44, and so stops after 8 + 16 + 8 = 32 bits of the 56, the last number of the row.
    testkit::ExpectGoldenTable<AvatarGrenadeStateMessage>({
        {"32 bits written, the low byte read",
         [] { return std::make_unique<AvatarGrenadeStateMessage>(7, 300); },
         "A9 07 00 2C 01 00 00",
         56,
         [](const AvatarGrenadeStateMessage& m) {
             EXPECT_EQ(m.GetGuid(), 7);
             EXPECT_EQ(m.GetState(), 44u);
         },
         {"        binary: A9 07 00 2C 01 00 00 "},
         32},
    });
}

TEST(WeaponMessages, ProjectileLaunch)
{
    // Both rows pass the same velocity, so the launch kind alone decides whether it is sent. Kind
    // 3 adds 43 bits, one flag and the 42-bit velocity, as in the weapon fire message.
    testkit::ExpectGoldenTable<ProjectileLaunchMessage>({
        {"not thrown: no velocity travels",
         [] {
             return std::make_unique<ProjectileLaunchMessage>(
                 0x0102, MessageVector{1, 2, 3}, MessageAngles{4, 5, 6}, 1, MessageVector{50, 0, 0});
         },
         "",
         8 + 16 + 56 + 48 + 3,
         [](const ProjectileLaunchMessage& m) {
             EXPECT_EQ(m.GetType(), 162);
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{4, 5, 6}));
             EXPECT_EQ(m.GetLaunchKind(), 1u);
             // The receiver gets no velocity with kind 1 and holds zeros, although the sender was
             // given 50.
             EXPECT_EQ(m.GetVelocity(), MessageVector{});
         },
         {"Message type:   162 (Unknown)"}},
        {"thrown",
         [] {
             return std::make_unique<ProjectileLaunchMessage>(
                 0x0102, MessageVector{1, 2, 3}, MessageAngles{4, 5, 6}, 3, MessageVector{50, 0, 0});
         },
         "", 8 + 16 + 56 + 48 + 3 + 43,
         [](const ProjectileLaunchMessage& m) { EXPECT_NEAR(m.GetVelocity().x, 50.0f, 1.0f / 32); }},
    });
}
