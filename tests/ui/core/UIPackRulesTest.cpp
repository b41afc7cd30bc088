// Packing rule names and the apply and update formulas.
#include "ui/core/UIPackRules.h"

#include <gtest/gtest.h>

TEST(UIPackRuleTable, NamesAndAliasesFindTheirTemplates)
{
    const UIPackRuleTable table;
    const struct {
        const char* name;
        int kind;
    } sizes[] = {{"Fixed", 0}, {"f", 0}, {"ABSOLUTE", 1}, {"A", 1}, {"proportional", 2}, {"P", 2}};
    for (const auto& c : sizes) {
        const UIPackSize* rule = table.FindSizeRule(c.name);
        ASSERT_NE(rule, nullptr) << c.name;
        EXPECT_EQ(rule->kind, c.kind) << c.name;
        // The three named kinds share the starting pair 2 and 3. Numbers measured from a layout
        // come from Update, which for Absolute leaves 100 and 1 at the end of the size test.
        EXPECT_EQ(rule->a, 2);
        EXPECT_EQ(rule->b, 3);
    }
    // Ratio exists as a kind but has no name in the table, and a bare number is no name either, so
    // callers must handle null.
    EXPECT_EQ(table.FindSizeRule("Ratio"), nullptr);
    EXPECT_EQ(table.FindSizeRule("0.5"), nullptr);

    // A full name reads as own anchor, kind, parent anchor, with anchors 0 near, 1 centre, 2 far
    // and kinds 0 fixed, 1 proportional: FPN is kind 1, own 2, parent 0. Short names fill in the
    // rest, so Right equals NearFixedFar while RightFixed has both anchors far.
    const struct {
        const char* name;
        int kind;
        int own;
        int parent;
    } locations[] = {
        {"NearFixedFar", 0, 0, 2},
        {"NFF", 0, 0, 2},
        {"Right", 0, 0, 2},
        {"bottom", 0, 0, 2},
        {"TopFixedBottom", 0, 0, 2},
        {"CenterProportionalCenter", 1, 1, 1},
        {"cpc", 1, 1, 1},
        {"Left", 0, 0, 0},
        {"TopFixedTop", 0, 0, 0},
        {"Center", 0, 0, 1},
        {"RightFixedCenter", 0, 2, 1},
        {"RightFixed", 0, 2, 2},
        {"BottomFixed", 0, 2, 2},
        {"LeftProportional", 1, 0, 0},
        {"Proportional", 1, 1, 0},
        {"CenterProportionalTop", 1, 1, 0},
        {"BottomProportional", 1, 2, 2},
        {"FPN", 1, 2, 0},
    };
    for (const auto& c : locations) {
        const UIPackLocation* rule = table.FindLocationRule(c.name);
        ASSERT_NE(rule, nullptr) << c.name;
        EXPECT_EQ(rule->kind, c.kind) << c.name;
        EXPECT_EQ(rule->ownAnchor, c.own) << c.name;
        EXPECT_EQ(rule->parentAnchor, c.parent) << c.name;
    }
    for (const char* unknown : {"NearFar", "NXF", "Middle", ""})
        EXPECT_EQ(table.FindLocationRule(unknown), nullptr) << unknown;
}

TEST(UIPackSize, UpdateThenApplyFollowsTheParent)
{
    const struct {
        int kind;
        int capturedP, w; // update from this size in this parent
        int P;            // then apply in a parent of this extent
        int applied;
    } cases[] = {
        {UIPackSize::Fixed, 800, 700, 1000, 700},
        {UIPackSize::Absolute, 800, 700, 1000, 900},     // keeps the 100 px margin to the far edge
        {UIPackSize::Proportional, 800, 200, 1000, 250}, // keeps a quarter
        {UIPackSize::Proportional, 0, 200, 101, 50},     // P 0 captures one half; 50.5 rounds to even
        {UIPackSize::Ratio, 800, 123, 801, 400},         // 400.5 rounds to even
    };
    for (const auto& c : cases) {
        UIPackSize rule;
        rule.kind = c.kind;
        rule.Update(c.capturedP, c.w);
        // Apply gets the width that Update saw, so a changed result comes from the new parent
        // extent. The Ratio row sets no ratio: half of 801 comes from the rule's default, and the
        // 123 has no effect.
        EXPECT_EQ(rule.Apply(c.P, c.w), c.applied) << "kind " << c.kind;
    }
    UIPackSize absolute;
    absolute.kind = UIPackSize::Absolute;
    absolute.Update(800, 700);
    EXPECT_EQ(absolute.a, 100);
    EXPECT_EQ(absolute.b, 1);
}

TEST(UIPackLocation, UpdateThenApplyFollowsTheParent)
{
    using L = UIPackLocation;
    // Far to Far: the far edge at 750 is 50 short of 800, so x becomes 1000 - 50 - 50 = 900.
    // Centre with odd extents: 801 / 2 = 400 and 375 + 51 / 2 = 400 give offset 0, then 500 - 25 =
    // 475. Proportional Far: (550 + 50) / 800 is three quarters, so 750 - 50 = 700.
    const struct {
        int kind, own, parent;
        int capturedP, x, w;
        int P;
        int applied;
    } cases[] = {
        {L::Fixed, L::Near, L::Near, 800, 30, 50, 1000, 30},
        {L::Fixed, L::Near, L::Far, 800, 700, 50, 1000, 900}, // "Right": distance to the far edge kept
        {L::Fixed, L::Far, L::Far, 800, 700, 50, 1000, 900},
        {L::Fixed, L::Center, L::Center, 800, 375, 50, 1000, 475}, // stays centred
        {L::Fixed, L::Center, L::Center, 801, 375, 51, 1001, 475}, // integer halves truncate
        {L::Proportional, L::Near, L::Near, 800, 200, 50, 1000, 250},
        {L::Proportional, L::Far, L::Far, 800, 550, 50, 1000, 700}, // far edge at the same share
        {L::Proportional, L::Near, L::Near, 0, 200, 50, 10, 10},    // P 0 captures n = d = 1
    };
    for (const auto& c : cases) {
        UIPackLocation rule;
        rule.kind = c.kind;
        rule.ownAnchor = c.own;
        rule.parentAnchor = c.parent;
        rule.Update(c.capturedP, c.x, c.w);
        EXPECT_EQ(rule.Apply(c.P, c.x, c.w), c.applied)
            << "kind " << c.kind << " own " << c.own << " parent " << c.parent << " P " << c.capturedP;
    }
}

TEST(UIPackLocation, RatioCentresTheWidgetAtItsShareOfTheParent)
{
    UIPackLocation rule;
    rule.kind = UIPackLocation::Ratio;
    rule.ratio = 0.5f;
    rule.Update(800, 123, 100); // captures nothing
    EXPECT_EQ(rule.ratio, 0.5f);
    // The share marks the widget's centre, so half the width comes off: 400 - 50 = 350.
    EXPECT_EQ(rule.Apply(800, 0, 100), 350);
    EXPECT_EQ(rule.Apply(800, 0, 200), 300);
    EXPECT_EQ(rule.Apply(800, 0, 0), 400);
    rule.ratio = 0.25f;
    // A quarter of 1000 is 250, less 51 / 2 = 25 in whole numbers.
    EXPECT_EQ(rule.Apply(1000, 0, 51), 225);
}
