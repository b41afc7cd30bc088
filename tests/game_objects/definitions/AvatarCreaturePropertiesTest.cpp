// The avatar and creature definitions: their defaults, keys in any case, angles in 16384ths of a turn,
// boolean words that leave the ability alone, and keys that only the raw values keep.
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/CreatureProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(AvatarProperties, AResourceWithoutKeysGivesTheDefaults)
{
    testkit::DefinitionsFixture defs;
    defs.Define("avatar");
    const auto avatar = defs.Load<AvatarProperties>("avatar");
    ASSERT_NE(avatar, nullptr);
// Each row of the keyword table expands to one comparison, with type{def} building the expected
// value from the same row. That only proves members agree with the table, so the literal checks
// after it pin the actual numbers: a default changed in the table passes here and fails there.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(avatar->member, type{def}) << #member;
    AVATAR_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(avatar->walk_forward_speed, 2.0f);
    EXPECT_EQ(avatar->run_forward_speed, 5.0f);
    EXPECT_EQ(avatar->jump_speed, 8.0f);
    EXPECT_TRUE(avatar->can_jump && avatar->can_run && avatar->can_crouch && avatar->can_unequip);
    EXPECT_EQ(avatar->max_slope, 2048);
    EXPECT_EQ(avatar->experience_base, 100);
    EXPECT_EQ(avatar->xp_search_interval, 150);
    EXPECT_EQ(avatar->xp_search_range, 100.0f);
    EXPECT_EQ(avatar->unkeyed_word_1, 0u);
    EXPECT_EQ(avatar->unkeyed_word_2, 4u);
    EXPECT_EQ(avatar->orientation_factor, 0.01f);
    // No key set this name; it comes from the resource that was loaded.
    EXPECT_EQ(avatar->name, N("avatar"));
    EXPECT_TRUE(avatar->RawValues().empty());
}

TEST(AvatarProperties, KeysFillTheirMembersAndTheRestGoesToTheGameObjectPart)
{
    testkit::DefinitionsFixture defs;
    defs.Define("avatar")
        .Set("max_slope", "30")
        .Set("can_run", "no")
        .Set("CAN_JUMP", "false")
        .Set("Experience_Base", "250")
        .Set("cert_neutralization_minutes", "2.5")
        .Set("maxhealth", "150")
        .Set("air_control", "0.5");
    const auto avatar = defs.Load<AvatarProperties>("avatar");
    ASSERT_NE(avatar, nullptr);
    // 30 degrees is 30 / 360 * 16384 = 1365.33, which the integer member holds as 1365.
    EXPECT_EQ(avatar->max_slope, 1365);
    EXPECT_TRUE(avatar->can_run); // "no" is no boolean word
    EXPECT_FALSE(avatar->can_jump);
    EXPECT_EQ(avatar->experience_base, 250);
    EXPECT_EQ(avatar->cert_neutralization_minutes, 2.5f);
    EXPECT_EQ(avatar->maxhealth, 150.0f);
    // air_control is parsed by no definition: only the raw values hold it.
    std::string raw;
    EXPECT_TRUE(avatar->GetValueString(N("air_control"), raw));
    EXPECT_EQ(raw, "0.5");
    // Seven keys were set and one is left raw, so a key that a definition knows is not kept raw
    // even when its word fails to parse, as with can_run.
    EXPECT_EQ(avatar->RawValues().size(), 1u);
}

TEST(CreatureProperties, DefaultsAndMixedCaseKeys)
{
    testkit::DefinitionsFixture defs;
    defs.Define("infant");
    defs.Define("hawk")
        .Set("SightFOV", "90")
        .Set("maxslope", "30")
        .Set("CanFly", "true")
        .Set("Maturity", "Adult");
    // Set on the fixture itself goes on with the resource defined last, so these two keys belong
    // to hawk and infant stays without keys.
    defs.Set("spawn_max", "4").Set("wingspan", "2");

    const auto infant = defs.Load<CreatureProperties>("infant");
    ASSERT_NE(infant, nullptr);
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(infant->member, type{def}) << #member;
    CREATURE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(infant->Maturity, N("Infant"));
    EXPECT_FALSE(infant->CanFly);
    EXPECT_EQ(infant->MaxSlope, 2048);
    // 6144 / 16384 * 360 gives 135 degrees; the 2048 above is 45 degrees.
    EXPECT_EQ(infant->SightFOV, 6144);

    const auto hawk = defs.Load<CreatureProperties>("hawk");
    ASSERT_NE(hawk, nullptr);
    // 90 degrees is a quarter turn, 16384 / 4 = 4096.
    EXPECT_EQ(hawk->SightFOV, 4096);
    EXPECT_EQ(hawk->MaxSlope, 1365);
    EXPECT_TRUE(hawk->CanFly);
    EXPECT_EQ(hawk->Maturity, N("Adult"));
    EXPECT_EQ(hawk->spawn_max, 4);
    std::string raw;
    EXPECT_TRUE(hawk->GetValueString(N("wingspan"), raw));
    // Only wingspan is left over: spawn_max and the four keys in mixed case all found their
    // members.
    EXPECT_EQ(hawk->RawValues().size(), 1u);
}

} // namespace
