// The game object definition: the defaults and keywords of its tables, mass, purchase_empire, the flags,
// the raw keys, and a definition filled from resources made by commands and from a compiled file.
#include "game_objects/definitions/GameObjectProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "testkit/AdbWriter.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the game object definition first key by key through SetProperty, then as a whole through
// resource chains. The keyword table is expanded with local macros, so a new row is tested for its
// default and its parser without further code; Sample supplies the text and Same the comparison
// for each member type. Keys outside the table, such as mass, the flags and purchase_empire, have
// tests of their own because they convert or combine values. The last two tests show that a chain
// is applied from base to child and that keys without a member stay readable as raw values.
InternedName N(const char* text)
{
    return InternedName(text);
}

// Compares the three components exactly. As an ordinary function it is preferred over the template
// below for a Vector3d, which lets the table macros call Same without knowing the member's type.
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Takes the other member types by their own ==, floats included, so sample values have to be exact
// after parsing.
template <typename T> bool Same(const T& a, const T& b)
{
    return a == b;
}

// A text that each member type's parser reads, and the value it gives.
template <typename T> struct Sample;
// The general template is only declared, so a table row of a type with no specialization here
// fails to compile instead of going untested. Each sample should differ from the defaults of the
// members it is used for; otherwise the keyword test would pass even if nothing were parsed. The
// minus sign also shows that signed text is read.
template <> struct Sample<int32_t> {
    static constexpr const char* kText = "-7";
    static int32_t Value() { return -7; }
};
template <> struct Sample<uint32_t> {
    static constexpr const char* kText = "7";
    static uint32_t Value() { return 7; }
};
// 7.25 has an exact binary form, so the parsed float can be compared with ==.
template <> struct Sample<float> {
    static constexpr const char* kText = "7.25";
    static float Value() { return 7.25f; }
};
// The space matters: the whole text becomes the name, not just its first word.
template <> struct Sample<InternedName> {
    static constexpr const char* kText = "Some Name";
    static InternedName Value() { return InternedName("Some Name"); }
};
// Three numbers parted by spaces, with a sign and a fraction that a float holds exactly.
template <> struct Sample<Vector3d> {
    static constexpr const char* kText = "1 -2 3.5";
    static Vector3d Value() { return {1, -2, 3.5f}; }
};

TEST(GameObjectProperties, MembersStartAtTheirTableDefaults)
{
    const GameObjectProperties properties;
// Braces around the default reject a narrowing constant at compile time, such as a fraction given
// for an integer member. The member's name is printed because a failure inside the expanded table
// would otherwise not say which row it was.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_TRUE(Same(properties.member, type{def})) << #member;
    GAME_OBJECT_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
}

TEST(GameObjectProperties, EveryTableKeywordFillsItsMemberWhateverItsCase){
// Each row gets a fresh object, so one keyword cannot hide another's failure. The key is the
// member's name in capitals, which tests the caseless match and the spelling at once.
#define CHECK_KEYWORD(member, type, def, parser)                                                             \
    {                                                                                                        \
        GameObjectProperties properties;                                                                     \
        const InternedName key(AsciiUpperCopy(#member).c_str());                                             \
        properties.SetProperty(key, Sample<type>::kText);                                                    \
        EXPECT_TRUE(Same(properties.member, Sample<type>::Value())) << #member;                              \
        EXPECT_TRUE(properties.RawValues().empty()) << #member;                                              \
    }
    GAME_OBJECT_PROPERTIES_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD
}

TEST(GameObjectProperties, AFreshDefinitionHasTheDocumentedDefaults)
{
    // Literal values are repeated here on purpose: the table test takes its expectations from the
    // table, so it cannot notice a number changed there.
    const GameObjectProperties properties;
    EXPECT_EQ(properties.radius, 0.1f);
    EXPECT_EQ(properties.useradius, 5.0f);
    EXPECT_EQ(properties.mass, 100.0f);
    // The inverse of the default mass, 1 / 100; the two members have to start out in agreement.
    EXPECT_EQ(properties.inverse_mass, 0.01f);
    EXPECT_EQ(properties.movement_acceleration, 45.0f);
    EXPECT_EQ(properties.maxhealth, 100.0f);
    EXPECT_EQ(properties.certification, N("none"));
    EXPECT_EQ(properties.purchase_empire, -1);
    // Bits 0x80 and 0x20 are on from the start; the flag cases below show them to be can_pickup
    // and xp_lineofsight.
    EXPECT_EQ(properties.flags, 0xA0u);
    EXPECT_EQ(properties.name, N("null"));
    EXPECT_EQ(properties.second_name, N("null"));
    EXPECT_EQ(properties.class_code, 0);
    EXPECT_EQ(properties.owner, nullptr);
    EXPECT_EQ(properties.damage_type, -1);
    EXPECT_EQ(properties.cloak_effect, N("cool_stealth"));
    EXPECT_EQ(properties.xp_sound, N("interface_pane_open.wav"));
    EXPECT_EQ(properties.autofire_accuracy, 0.99f);
    EXPECT_EQ(properties.spawn_start, 20000);
}

TEST(GameObjectProperties, FlagKeywordsSetAndClearTheirBits)
{
    struct FlagCase {
        const char* key;
        const char* text;
        uint32_t flags; // from the default 0xA0
    };
    // Expected values are the default with one bit changed. "false" for can_pickup clears 0x80 and
    // leaves 0x20, and "TRUE" for doesnotdecay adds 0x200 to give 0x2A0. "yes" does not count as
    // true, so that row stays at 0xA0.
    const FlagCase cases[] = {
        {"can_pickup", "false", 0x20},
        {"xp_lineofsight", "0", 0x80},
        {"doesnotdecay", "yes", 0xA0},
        {"doesnotdecay", "TRUE", 0x2A0},
        {"canberepairedbynanodispenser", "1", 0xA1},
        {"Direct_Aggravated_Damage", "true", 0xA2},
        {"splash_aggravated_damage", "true", 0xA4},
        {"xp_active", "true", 0xA8},
        {"xp_activate_on_use", "true", 0xB0},
        {"xp_help_active", "true", 0xE0},
        {"cloak_isactive", "true", 0x1A0},
        {"has_alternate_radar_stealth_level", "true", 0x4A0},
        {"has_shields", "true", 0x8A0},
        {"has_amp_station_dependency_for_shields", "true", 0x10A0},
    };
    // A new object for each row keeps the bits from adding up across the cases.
    for (const FlagCase& c : cases) {
        GameObjectProperties properties;
        properties.SetProperty(N(c.key), c.text);
        EXPECT_EQ(properties.flags, c.flags) << c.key << ' ' << c.text;
        EXPECT_TRUE(properties.RawValues().empty()) << c.key;
    }
}

TEST(GameObjectProperties, MassKeepsItsInverseAndPurchaseEmpireTakesTheThreeEmpires)
{
    GameObjectProperties properties;
    properties.SetProperty(N("mass"), "4");
    EXPECT_EQ(properties.mass, 4.0f);
    // 1 / 4 = 0.25, stored along with the mass so that the two never disagree.
    EXPECT_EQ(properties.inverse_mass, 0.25f);
    properties.SetProperty(N("MASS"), "heavy");
    // Unreadable text must leave both members alone; changing just one would break the pair.
    EXPECT_EQ(properties.mass, 4.0f);
    EXPECT_EQ(properties.inverse_mass, 0.25f);
    properties.SetProperty(N("mass"), "3");
    // A third has no exact binary form, so the expected value is computed by the same float
    // division instead of being written out.
    EXPECT_EQ(properties.inverse_mass, 1.0f / 3.0f);

    // The whole text has to match, in any case: "tr" is taken, but "trx" and "nc " with its
    // trailing space leave the default -1.
    const std::pair<const char*, int32_t> empires[] = {
        {"NC", 1}, {"tr", 0}, {"Vs", 2}, {"trx", -1}, {"nc ", -1}, {"", -1},
    };
    for (const auto& [text, empire] : empires) {
        GameObjectProperties buyer;
        buyer.SetProperty(N("purchase_empire"), text);
        EXPECT_EQ(buyer.purchase_empire, empire) << text;
    }
    // Looks at the object used for the mass, whose rejected "heavy" must not turn up as a raw
    // value.
    EXPECT_TRUE(properties.RawValues().empty());
}

TEST(GameObjectProperties, FailedParsesKeepTheMember)
{
    GameObjectProperties properties;
    properties.SetProperty(N("sphere_offset"), "1 2 3");
    // Two words are too few for a vector, so no component is touched.
    properties.SetProperty(N("sphere_offset"), "4 5");
    EXPECT_TRUE(Same(properties.sphere_offset, Vector3d{1, 2, 3}));
    properties.SetProperty(N("sphere_offset"), "4 5 x");
    // With three words the components are taken one by one: 4 and 5 are stored before "x" fails,
    // and z keeps its earlier 3. A failed vector can thus be partly overwritten.
    EXPECT_TRUE(Same(properties.sphere_offset, Vector3d{4, 5, 3}));
    properties.SetProperty(N("damage_type"), "fire");
    EXPECT_EQ(properties.damage_type, -1);
    properties.SetProperty(N("radius"), "5 6");
    // A number is read from the start of the text and the rest ignored, so "5 6" gives 5.
    EXPECT_EQ(properties.radius, 5.0f);
    EXPECT_TRUE(properties.RawValues().empty());
}

TEST(GameObjectProperties, FilledFromAChainWithIdentityAndRawKeys)
{
    testkit::DefinitionsFixture defs;
    // Three levels, applied from the base down: maxhealth goes from 250 to 300 and price from 100
    // to 120, while radius and can_pickup come through from the base unchanged.
    defs.Define("thing")
        .Set("RADIUS", "5")
        .Set("price", "100")
        .Set("maxhealth", "250")
        .Set("can_pickup", "false");
    defs.Define("thing_child", "thing").Set("price", "120").Set("spawn_type", "rat").Set("useradius", "2");
    defs.Define("thing_grandchild", "thing_child").Set("name", "Fancy Thing").Set("maxhealth", "300");

    // The second argument is the class code, checked below.
    const auto definition = defs.Load<GameObjectProperties>("thing_grandchild", 42);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->radius, 5.0f);
    EXPECT_EQ(definition->useradius, 2.0f);
    EXPECT_EQ(definition->maxhealth, 300.0f);
    EXPECT_EQ(definition->flags, 0x20u);
    EXPECT_EQ(definition->name, N("Fancy Thing")); // the keyword overrides the resource's name
    // Built from the resource's own name with "_d" added, so the name keyword does not affect it.
    EXPECT_EQ(definition->second_name, N("thing_grandchild_d"));
    EXPECT_EQ(definition->class_code, 42);

    InternedName value;
    EXPECT_TRUE(definition->GetValue(GameObjectProperties::PriceKey(), value));
    EXPECT_EQ(value, N("120"));
    EXPECT_TRUE(definition->GetValue(GameObjectProperties::SpawnTypeKey(), value));
    EXPECT_EQ(value, N("rat"));
    // A key that has a member is not kept raw as well, so it cannot be read back this way.
    EXPECT_FALSE(definition->GetValue(N("radius"), value));
    // Just price and spawn_type: the price set on two levels replaces its entry instead of adding
    // a second.
    EXPECT_EQ(definition->RawValues().size(), 2u);

    // An undefined resource yields null and not a definition full of defaults, so the result must
    // be checked before use.
    EXPECT_EQ(defs.Load<GameObjectProperties>("nothing"), nullptr);
}

TEST(GameObjectProperties, FilledFromACompiledDatabase)
{
    testkit::AdbWriter adb;
    adb.Section("vehicle_base")
        .Line("add_property vehicle_base mass 4")
        .Line("add_property vehicle_base sphere_offset 0 0 1.5")
        .Line("add_property vehicle_base seats 2");
    // The parent is named before the properties. The message goes in as separate fields, because
    // its space would otherwise split it into two words.
    adb.Section("buggy")
        .Line("set_resource_parent game_objects buggy vehicle_base")
        .Line("add_property buggy purchase_empire VS")
        .Record({"add_property", "buggy", "xp_message", "Buggy Driven"})
        .Line("add_property buggy seats 3");
    testkit::DefinitionsFixture defs(adb);

    const auto buggy = defs.Load<GameObjectProperties>("buggy");
    ASSERT_NE(buggy, nullptr);
    EXPECT_EQ(buggy->name, N("buggy"));
    // The mass of 4 comes from the parent, and its inverse is worked out on this path too.
    EXPECT_EQ(buggy->inverse_mass, 0.25f);
    EXPECT_TRUE(Same(buggy->sphere_offset, Vector3d{0, 0, 1.5f}));
    EXPECT_EQ(buggy->purchase_empire, 2);
    EXPECT_EQ(buggy->xp_message, N("Buggy Driven"));
    std::string seats;
    EXPECT_TRUE(buggy->GetValueString(N("seats"), seats));
    // seats has no member, so it is kept raw, and the child's 3 replaces the parent's 2.
    EXPECT_EQ(seats, "3");
}

} // namespace
