// The projectile definition: its defaults, impact actions by name in any case, the clamped bounce
// restitution, its flags, and the keys it leaves to the game object definition.
#include "game_objects/definitions/ProjectileProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the projectile definition by feeding it key and text pairs through SetProperty and
// reading the members back. Most cases build a fresh definition, so an expected value is the
// default changed by one key. Keywords, actions and flags are taken by the projectile part and
// leave the raw table empty, while other keys reach the game object part or stay raw. The last
// test goes through the fixture instead, which loads a whole resource chain into one definition. N
// turns literals into the interned names that keys and name members use.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(ProjectileProperties, AFreshDefinitionDetonatesSplashesAndFallsWithGravity)
{
    // Nothing is set on this object, so each value below comes from construction alone.
    const ProjectileProperties projectile;
// The keyword list expands this once per row, so a keyword added to the list is checked here
// without a new line. #member names the failing row, since all rows share one source line.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(projectile.member, type{def}) << #member;
    PROJECTILE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(projectile.acceleration_until, 3.4028235e38f);
    EXPECT_EQ(projectile.ams_jammed_effect_duration, 5000u);
    EXPECT_EQ(projectile.on_impact_object, ProjectileProperties::kActionDetonate);
    EXPECT_EQ(projectile.on_impact_terrain, ProjectileProperties::kActionDetonate);
    EXPECT_EQ(projectile.on_impact_water, ProjectileProperties::kActionSplash);
    EXPECT_EQ(projectile.on_user_input, ProjectileProperties::kActionNothing);
    EXPECT_EQ(projectile.on_life_expired, ProjectileProperties::kActionNothing);
    EXPECT_EQ(projectile.bounce_count, 0u);
    EXPECT_EQ(projectile.bounce_restitution, 0.5f);
    // 0xA0200 is 0x80000, 0x20000 and 0x200 together; the last is the gravity bit tested next. The
    // flag table further down switches each of the three off on its own.
    EXPECT_EQ(projectile.projectile_flags, 0xA0200u);
    EXPECT_TRUE(projectile.HasProjectileFlag(ProjectileProperties::kFlagHasGravity));
    EXPECT_EQ(projectile.radar_stealth_level, 3); // other definitions keep 1
    EXPECT_EQ(projectile.flags, GameObjectProperties::kDefaultFlags);
}

// Each row starts from a fresh definition, where terrain is 1 and life expiry 0, so an unmatched
// name must leave exactly those numbers. "bounce " with its trailing space is not matched, because
// the text is compared untrimmed.
TEST(ProjectileProperties, ImpactActionsAreNamedInAnyCaseAndUnknownNamesChangeNothing)
{
    const struct {
        const char* key;
        const char* text;
        int32_t terrain;
        int32_t lifeExpired;
    } cases[] = {
        {"on_impact_terrain", "bounce", 3, 0}, {"on_impact_terrain", "Bounce", 3, 0},
        {"ON_IMPACT_TERRAIN", "STICK", 2, 0},  {"on_impact_terrain", "explode", 1, 0},
        {"on_impact_terrain", "", 1, 0},       {"on_life_expired", "detonate", 1, 1},
        {"on_life_expired", "dud", 1, 5},      {"on_life_expired", "bounce ", 1, 0},
    };
    for (const auto& c : cases) {
        ProjectileProperties projectile;
        projectile.SetProperty(N(c.key), c.text);
        EXPECT_EQ(projectile.on_impact_terrain, c.terrain) << c.key << ' ' << c.text;
        EXPECT_EQ(projectile.on_life_expired, c.lifeExpired) << c.key << ' ' << c.text;
        // The key counts as handled even when its text names no action, so the bad text does not
        // turn up among the raw values either.
        EXPECT_TRUE(projectile.RawValues().empty()) << c.key << ' ' << c.text;
    }

    const struct {
        const char* name;
        bool found;
        int32_t code;
    } lookups[] = {{"nothing", true, 0}, {"detonate", true, 1}, {"stick", true, 2},
                   {"bounce", true, 3},  {"SPLASH", true, 4},   {"dud", true, 5},
                   {"", false, -7},      {"du", false, -7},     {nullptr, false, -7}};
    for (const auto& c : lookups) {
        // -7 is no action's code, so a failed lookup that wrote anything would show. "du" must
        // fail although "dud" begins with it, and null is refused like an unknown name.
        int32_t code = -7;
        EXPECT_EQ(ProjectileProperties::LookupImpactAction(c.name, code), c.found)
            << (c.name ? c.name : "null");
        EXPECT_EQ(code, c.code) << (c.name ? c.name : "null");
    }
}

// 0.75 is stored first because it differs from the default 0.5 and from both limits. "springy"
// must then leave 0.75, which tells an ignored text from a reset to the default or a clamp.
TEST(ProjectileProperties, BounceRestitutionIsClampedToZeroToOne)
{
    const struct {
        const char* text;
        float restitution;
    } cases[] = {{"0.25", 0.25f}, {"1.5", 1.0f}, {"-0.2", 0.0f}, {"1", 1.0f}, {"springy", 0.75f}};
    for (const auto& c : cases) {
        ProjectileProperties projectile;
        projectile.SetProperty(N("bounce_restitution"), "0.75");
        // The second key is in capitals and still has to reach the same member as the first.
        projectile.SetProperty(N("BOUNCE_RESTITUTION"), c.text);
        EXPECT_EQ(projectile.bounce_restitution, c.restitution) << c.text;
    }
}

TEST(ProjectileProperties, KeywordsAndFlagsFillTheirMembersAndTheRestGoesToTheGameObjectPart)
{
// For each keyword the upper-case key must store 33.5 converted to the member's type, so an
// integer member expects 33. "none" holds no number and must leave that value, and neither text
// may fall through to the raw table.
#define CHECK_KEYWORD(member, type, def, parser)                                                             \
    {                                                                                                        \
        ProjectileProperties projectile;                                                                     \
        projectile.SetProperty(N(AsciiUpperCopy(#member).c_str()), "33.5");                                  \
        EXPECT_EQ(projectile.member, type(33.5)) << #member;                                                 \
        projectile.SetProperty(N(#member), "none");                                                          \
        EXPECT_EQ(projectile.member, type(33.5)) << #member;                                                 \
        EXPECT_TRUE(projectile.RawValues().empty()) << #member;                                              \
    }
    PROJECTILE_PROPERTIES_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD

    const struct {
        const char* key;
        const char* text;
        // The whole flag word is compared, so a key that touched a second bit would fail. From
        // 0xA0200, autolock adds 0x800 to give 0xA0A00, and splash_occluded_by_avatar set to false
        // removes 0x80000 to give 0x20200. "off" is no accepted word, so gravity stays on.
        uint32_t flags;
    } flags[] = {
        {"hasgravity", "false", 0xA0000},
        {"HasGravity", "0", 0xA0000},
        {"hasgravity", "off", 0xA0200},
        {"lasher_projectile", "true", 0xA0201},
        {"autolock", "1", 0xA0A00},
        {"autolock_fire_after_lock", "false", 0x80200},
        {"splash_occluded_by_avatar", "FALSE", 0x20200},
        {"additional_effect", "true", 0xE0200},
    };
    for (const auto& c : flags) {
        ProjectileProperties projectile;
        projectile.SetProperty(N(c.key), c.text);
        EXPECT_EQ(projectile.projectile_flags, c.flags) << c.key << ' ' << c.text;
        // The game object part has a flag word of its own, which the projectile flags must not
        // disturb.
        EXPECT_EQ(projectile.flags, GameObjectProperties::kDefaultFlags) << c.key;
    }

    ProjectileProperties projectile;
    projectile.SetProperty(N("radius"), "0.5");
    // The projectile starts at 3 here, so reading 1 afterwards proves that the key was applied.
    projectile.SetProperty(N("radar_stealth_level"), "1");
    // No member takes this key, so its text can be read back only from the raw values.
    projectile.SetProperty(N("trail_effect"), "smoke");
    EXPECT_EQ(projectile.radius, 0.5f);
    EXPECT_EQ(projectile.radar_stealth_level, 1);
    InternedName trail;
    EXPECT_TRUE(projectile.GetValue(N("trail_effect"), trail));
    EXPECT_EQ(trail, N("smoke"));
}

// The chain is applied root first: rocket_base stores detonate for water, then rocket replaces it
// with dud. lifespan is set only in the parent and must survive, while the name is that of the
// requested resource, not of its parent.
TEST(ProjectileProperties, AChildResourceOverridesItsParentsAction)
{
    testkit::DefinitionsFixture defs;
    defs.Define("rocket_base")
        .Set("type", "projectile")
        .Set("on_impact_water", "detonate")
        .Set("lifespan", "4");
    defs.Define("rocket", "rocket_base").Set("on_impact_water", "dud").Set("on_user_input", "detonate");
    const auto rocket = defs.Load<ProjectileProperties>("rocket");
    // Stops the test here, since the lines below dereference the result.
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->on_impact_water, ProjectileProperties::kActionDud);
    EXPECT_EQ(rocket->on_user_input, ProjectileProperties::kActionDetonate);
    EXPECT_EQ(rocket->lifespan, 4.0f);
    EXPECT_EQ(rocket->name, N("rocket"));
}

} // namespace
