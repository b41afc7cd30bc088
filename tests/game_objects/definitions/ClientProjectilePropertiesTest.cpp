// The client projectile definition: the spawn point, the flight effect with its per-empire variants along a
// resource chain, and the flight sounds.
#include "game_objects/definitions/ClientProjectileProperties.h"

#include "platform/sys/Rand.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a projectile definition picks its flight effect, spawn point and flight sound from
// text properties. Some tests set properties directly on an object, others load a parent and child
// chain through the fixture. The effect tests mostly go through a small helper that returns both
// the name and the yes-or-no answer for an empire number. The sound test depends on the
// process-wide random generator, so it seeds that generator itself.
InternedName N(const char* text)
{
    return InternedName(text);
}

// The effect and the answer for an empire.
std::pair<std::string, bool> Effect(const ClientProjectileProperties& projectile, int32_t empire)
{
    // Starting from a marker name makes it visible if the call leaves its output untouched.
    InternedName effect(N("unset"));
    const bool shown = projectile.GetProjectileEffect(effect, empire);
    return {effect.Text(), shown};
}

// The variant names depend on two properties that may arrive in either order, so whichever comes
// second must leave them complete.
TEST(ClientProjectileProperties, EmpireVariantsInEitherOrder)
{
    for (const bool effectFirst : {true, false}) {
        // A fresh object for each pass, so that nothing from the first order can hide a fault in
        // the second.
        ClientProjectileProperties projectile;
        if (effectFirst)
            projectile.SetProperty(N("projectile_effect"), "plasma_trail");
        projectile.SetProperty(N("empire_effect"), "TRUE");
        if (!effectFirst)
            projectile.SetProperty(N("projectile_effect"), "plasma_trail");
        EXPECT_EQ(Effect(projectile, 0), std::make_pair(std::string("plasma_trail_tr"), true));
        EXPECT_EQ(Effect(projectile, 1), std::make_pair(std::string("plasma_trail_nc"), true));
        EXPECT_EQ(Effect(projectile, 2), std::make_pair(std::string("plasma_trail_vs"), true));
        // Numbers outside 0 to 2 fall back to the plain effect name and still answer true.
        EXPECT_EQ(Effect(projectile, -1), std::make_pair(std::string("plasma_trail"), true));
        EXPECT_EQ(Effect(projectile, 3), std::make_pair(std::string("plasma_trail"), true));
    }
}

TEST(ClientProjectileProperties, OnlyTrueSwitchesTheVariantsAndAChildMaySwitchThemOff)
{
    testkit::DefinitionsFixture defs;
    defs.Define("bolt_base")
        .Set("type", "projectile")
        .Set("projectile_effect", "bolt")
        .Set("empire_effect", "true");
    defs.Define("bolt", "bolt_base").Set("empire_effect", "false");
    // The parent has already switched the variants on, so "1" has to switch them off actively;
    // ignoring an unknown value would leave them on.
    defs.Define("bolt_one", "bolt_base").Set("empire_effect", "1");
    defs.Define("bolt_none", "bolt_base").Set("projectile_effect", "NULL");
    defs.Define("plain").Set("type", "projectile");
    for (const char* name : {"bolt", "bolt_one"}) {
        const auto bolt = defs.Load<ClientProjectileProperties>(name);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(Effect(*bolt, 0), std::make_pair(std::string("bolt"), true)) << name;
        EXPECT_EQ(bolt->empire_effects[0], N("bolt_tr")) << name; // kept from the parent, unused
    }
    // "NULL" and "null" are one name, spelled as it was first interned: compared as names.
    InternedName effect;
    const auto none = defs.Load<ClientProjectileProperties>("bolt_none");
    // The inherited empire_effect is still true, but without a base effect there is nothing to
    // show: the answer is false and the name is "null", with no suffix added.
    EXPECT_FALSE(none->GetProjectileEffect(effect, 1));
    EXPECT_EQ(effect, NullName());
    const auto plain = defs.Load<ClientProjectileProperties>("plain");
    EXPECT_FALSE(plain->GetProjectileEffect(effect, 1));
    EXPECT_EQ(effect, NullName());
    EXPECT_EQ(plain->GetRandomSound(), N(""));
}

TEST(ClientProjectileProperties, AnEffectNameOfAnyLengthGetsItsVariants)
{
    // The variant is the base name plus a suffix, so 600 characters must come back as 603 without
    // being cut.
    const std::string name(600, 'e');
    ClientProjectileProperties projectile;
    projectile.SetProperty(N("projectile_effect"), name.c_str());
    projectile.SetProperty(N("empire_effect"), "true");
    EXPECT_EQ(Effect(projectile, 2), std::make_pair(name + "_vs", true));
}

TEST(ClientProjectileProperties, SpawnPointAndFlightSounds)
{
    ClientProjectileProperties projectile;
    EXPECT_EQ(projectile.spawnprojectileat, 1);
    projectile.SetProperty(N("spawnprojectileat"), "Eye");
    EXPECT_EQ(projectile.spawnprojectileat, 0);
    // An unknown word leaves the last value alone: it stays 0 from "Eye" and does not return to
    // the default 1.
    projectile.SetProperty(N("spawnprojectileat"), "barrel");
    EXPECT_EQ(projectile.spawnprojectileat, 0);
    projectile.SetProperty(N("spawnprojectileat"), "MUZZLE_FOLLOW_EYE");
    EXPECT_EQ(projectile.spawnprojectileat, 2);
    // The default is the largest finite float.
    EXPECT_EQ(projectile.convergence_threshold, 3.4028235e38f);

    projectile.SetProperty(N("sound"), "whiz_a whiz_b whiz_c");
    // The draw is the process-wide generator's next value modulo the count.
    platform::SRand(7);
    // Both values are drawn first and the seed is then set again, so the object meets the same
    // sequence. Any other draw in between would shift it.
    const int first = platform::Rand();
    const int second = platform::Rand();
    platform::SRand(7);
    EXPECT_EQ(projectile.GetRandomSound(), projectile.sound[static_cast<size_t>(first) % 3]);
    EXPECT_EQ(projectile.GetRandomSound(), projectile.sound[static_cast<size_t>(second) % 3]);
}

} // namespace
