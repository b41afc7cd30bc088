// Tests of bone templates and attachment rules from their compiled lists: weights, hexadecimal angles, the
// fallback key and the key of rules given before any begin.
#include "game_engine/anim/AttachmentRuleFactory.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/core/EngineCommandParser.h"

#include "KeywordListFiles.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Each test compiles its list before it constructs a factory, which gets no path and finds the
// compiled list by itself. Commands run through the parser afterwards reach the living factory.
class BoneTemplateAndRuleTest : public ::testing::Test {
protected:
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
};

TEST_F(BoneTemplateAndRuleTest, TemplatesKeepPositiveWeightsOnly)
{
    files.Compile("bone_templates", "btc_begin",
                  "btc_begin upper\n"
                  "btc_bone spine 0\nbtc_bone neck -1\nbtc_bone head abc\nbtc_bone arm 0.5\n"
                  "btc_bone hand 0.25\nbtc_bone HAND 0.75\nbtc_bone leg\nbtc_end\nbtc_bone late 1\n");
    BoneTemplateFactory factory;
    BoneTemplate* upper = factory.GetBoneTemplate(InternedName("upper"));
    ASSERT_NE(upper, nullptr);
    // Only arm and hand remain: zero, negative, unreadable and absent weights are dropped, and so
    // is the line after btc_end. HAND names the same bone as hand, so 0.75 replaces 0.25.
    EXPECT_EQ(upper->weights.size(), 2u);
    float weight = 0.0f;
    EXPECT_TRUE(upper->GetWeight(InternedName("arm"), weight));
    EXPECT_EQ(weight, 0.5f);
    EXPECT_TRUE(upper->GetWeight(InternedName("hand"), weight));
    EXPECT_EQ(weight, 0.75f);
    EXPECT_FALSE(upper->GetWeight(InternedName("spine"), weight));
    EXPECT_EQ(upper->GetHandle()->type, EHT_BONE_TEMPLATE);
    EXPECT_EQ(upper->GetHandle()->object, upper);

    EXPECT_EQ(factory.GetBoneTemplate(InternedName("lower")), nullptr);
    // A later begin clears the weights before new lines fill them.
    parser.ExecuteText("btc_begin upper");
    parser.ExecuteText("btc_bone foot 2");
    EXPECT_EQ(upper->weights.size(), 1u);
    // Beginning the template again reuses the object, so a pointer obtained earlier stays good.
    EXPECT_EQ(factory.GetBoneTemplate(InternedName("upper")), upper);
}

TEST_F(BoneTemplateAndRuleTest, RulesReadHexadecimalAnglesAndFallBackOnTheDefaultKey)
{
    files.Compile("arule", "ar_begin",
                  "ar_begin tank+turret+gun+base\nar_rot 4000 0 ff\nar_end\n"
                  "ar_begin default+turret+gun+base\nar_rot 12z 0x7 FFFF\n"
                  "ar_begin default+hand+rifle+grip\nar_rot 1 2\nar_end\n");
    {
        AttachmentRuleFactory factory;
        std::array<int32_t, 3> rotation{};
        EXPECT_TRUE(factory.GetRule("TANK", "turret", "gun", "base", rotation.data()));
        EXPECT_EQ(rotation, (std::array<int32_t, 3>{0x4000, 0, 0xFF}));

        EXPECT_TRUE(factory.GetRule("buggy", "turret", "gun", "base", rotation.data())) << "the default key";
        // Reading stops at the first character that is no hexadecimal digit: 12z gives 0x12, and
        // 0x7 gives 0 because the prefix is not understood.
        EXPECT_EQ(rotation, (std::array<int32_t, 3>{0x12, 0, 0xFFFF}));

        // The nines show that a failed lookup overwrites the output with zeros. The soldier has no
        // rule of its own, and the default one for this hand and rifle holds two angles instead of
        // three.
        rotation = {9, 9, 9};
        EXPECT_FALSE(factory.GetRule("soldier", "hand", "rifle", "grip", rotation.data()))
            << "too few angles";
        EXPECT_EQ(rotation, (std::array<int32_t, 3>{0, 0, 0}));
    }

    // A rotation before any begin goes under the key "null".
    AttachmentRuleFactory factory;
    parser.ExecuteText("ar_rot 1 2 3");
    const AttachmentRule* rule = factory.Lookup(InternedName("null"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->rotation[2], 3);
}

} // namespace
