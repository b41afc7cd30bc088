// Damage direction arcs on a 1024 x 768 page: merging by source, sign, direction, window and amount, reuse
// when full, arc span, size and opacity by age, removal, turning with the view, and refresh-only hits.
#include "vlclient/hud/HUDDamageDirection.h"

#include "testkit/ui/ReadProperty.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIEllipse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The clock and the player's yaw are the test's.
class TestDamageDirection final : public HUDDamageDirection {
public:
    using HUDDamageDirection::HUDDamageDirection;
    // In milliseconds. It moves only when a test moves it, so ages come out exact at the window
    // and lifetime limits.
    uint32_t now = 100000;
    bool hasPlayer = true;
    int32_t yaw = 0;

protected:
    uint32_t Now() override { return now; }
    bool GetPlayerYaw(int32_t& out) override
    {
        // The yaw is written even when there is no player, so only the return value tells the
        // caller whether to use it.
        out = yaw;
        return hasPlayer;
    }
};

struct Hit {
    // Zero puts the hit at the same instant as the one before it.
    uint32_t after; // milliseconds after the previous hit
    uint16_t source;
    int32_t direction;
    float amount;
    bool refreshOnly = false;
};

struct HUDDamageDirectionTest : testing::Test {
    HUDDamageDirectionTest()
    {
        page->Attach(nullptr);
        page->SetSize({1024, 768});
    }
    ~HUDDamageDirectionTest() override { page->Detach(nullptr); }

    // The clock moves before each hit, so arcs.now ends at the time of the last one. Update is not
    // called here; tests that check placement or expiry call it themselves.
    void Play(const std::vector<Hit>& hits)
    {
        for (const Hit& hit : hits) {
            arcs.now += hit.after;
            arcs.AddHit(hit.source, hit.direction, hit.amount, hit.refreshOnly);
        }
    }
    // The value passes through the property's text and is rounded there, so compare it with a
    // tolerance.
    float ArcEnd(const HUDDamageDirection::Arc& arc) const
    {
        return std::strtof(testkit::Read(*arc.arc, "ArcEnd").c_str(), nullptr);
    }

    // Must stay declared before arcs: members are initialised in declaration order, and arcs is
    // constructed with this pointer.
    UIPage* page = new UIPage;
    TestDamageDirection arcs{page};
};

TEST_F(HUDDamageDirectionTest, HitsMergeOnlyFromOneSourceSignAndDirectionWithinTheirWindow)
{
    // Directions count 16384 units to a turn. In the seam case 8191 and -8191 lie 2 units apart on
    // the circle but 16382 apart as numbers, and the numbers decide. Amounts are kept without
    // their sign, so the opposite-sign pair reads 10 and 10.
    const struct {
        const char* name;
        std::vector<Hit> hits;
        std::vector<float> amounts; // of the arcs left, in order
    } cases[] = {
        {"300 ms apart add up", {{0, 7, 100, 10}, {300, 7, 100, 10}}, {20}},
        {"500 ms apart do not", {{0, 7, 100, 10}, {500, 7, 100, 10}}, {10, 10}},
        {"above 40 never merges", {{0, 7, 100, 10}, {100, 7, 100, 50}}, {10, 50}},
        {"15 or more within 250 ms", {{0, 7, 100, 20}, {249, 7, 100, 15}}, {35}},
        {"15 or more past 250 ms", {{0, 7, 100, 20}, {250, 7, 100, 15}}, {20, 15}},
        {"681 units apart merge", {{0, 7, 100, 10}, {10, 7, 781, 10}}, {20}},
        {"682 units apart do not", {{0, 7, 100, 10}, {10, 7, 782, 10}}, {10, 10}},
        {"another source", {{0, 7, 100, 10}, {10, 8, 100, 10}}, {10, 10}},
        {"another sign", {{0, 7, 100, 10}, {10, 7, 100, -10}}, {10, 10}},
        // The tolerance does not wrap: hits from straight behind stay apart across the seam.
        {"no merge across half a turn", {{0, 7, 8191, 10}, {10, 7, -8191, 10}}, {10, 10}},
        {"refresh of a recent arc changes nothing", {{0, 7, 100, 10}, {100, 7, 100, 20, true}}, {10}},
        {"refresh of nothing makes an arc", {{0, 7, 100, 20, true}}, {20}},
        {"refresh past the window makes an arc", {{0, 7, 100, 10}, {450, 7, 100, 20, true}}, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own arcs, since one left by an earlier case could merge with this
        // one's hits or change the count.
        TestDamageDirection fresh(page);
        fresh.now = arcs.now;
        for (const Hit& hit : c.hits) {
            fresh.now += hit.after;
            fresh.AddHit(hit.source, hit.direction, hit.amount, hit.refreshOnly);
        }
        std::vector<float> amounts;
        for (const auto& arc : fresh.GetArcs())
            amounts.push_back(arc.amount);
        // Comparing whole vectors checks count and order too. Exact equality holds because these
        // small whole sums have no rounding in a float.
        EXPECT_EQ(amounts, c.amounts);
    }
}

TEST_F(HUDDamageDirectionTest, AMergedArcKeepsItsFirstTimeAndItsFadeCountsFromThere)
{
    Play({{0, 7, 100, 10}, {300, 7, 100, 10}});
    ASSERT_EQ(arcs.GetArcs().size(), 1u);
    EXPECT_EQ(arcs.GetArcs()[0].time, arcs.now - 300);
    // The next frame places it at the first hit's age: 220 + 80 x 300 / 2000 = 232 across.
    arcs.Update();
    EXPECT_EQ(arcs.GetArcs()[0].arc->GetSize(), (UIPoint{232, 232}));
}

TEST_F(HUDDamageDirectionTest, ArcsSpanTheirAmountWithinFiveToNinetyDegreesInTheColourOfTheSign)
{
    // Three sources keep these simultaneous hits from merging. Amount 2 is raised to the 5 degree
    // minimum and 200 is cut to 90.
    Play({{0, 1, 0, 2}, {0, 2, 0, 200}, {0, 3, 0, -30}});
    ASSERT_EQ(arcs.GetArcs().size(), 3u);
    // Properties read back with three decimals.
    EXPECT_NEAR(ArcEnd(arcs.GetArcs()[0]), 5.0f / 720.0f, 6e-4f);
    EXPECT_NEAR(ArcEnd(arcs.GetArcs()[1]), 90.0f / 720.0f, 6e-4f);
    // The arc lies evenly about its direction: 90 degrees run from -45 to +45, which is -0.125 to
    // 0.125 of a turn.
    EXPECT_NEAR(std::strtof(testkit::Read(*arcs.GetArcs()[1].arc, "ArcBegin").c_str(), nullptr),
                -90.0f / 720.0f, 6e-4f);
    EXPECT_EQ(testkit::Read(*arcs.GetArcs()[0].arc, "Thickness"), "8.000");
    EXPECT_EQ(arcs.GetArcs()[0].arc->GetColor(), (UIColor{255, 0, 0, 255}));
    EXPECT_EQ(arcs.GetArcs()[2].arc->GetColor(), (UIColor{255, 255, 0, 255}));
    EXPECT_EQ(arcs.GetArcs()[2].amount, 30.0f);
    EXPECT_EQ(arcs.GetArcs()[0].flags & HUDDamageDirection::kReplaceNext, 0) << "a new arc adds up";
}

TEST_F(HUDDamageDirectionTest, ArcsGrowAndFadeWithAgeTurnWithTheViewAndLeaveThePageAfterTwoSeconds)
{
    arcs.yaw = 1000;
    Play({{0, 7, 5000, 10}});
    const UIEllipse* arc = arcs.GetArcs()[0].arc;
    // Size is 220 + 80 x age / 2000 and opacity 1 - age / 2000, so age 1500 gives 280 and 0.25.
    // The mask brings a negative turn into range: 0 - 5000 + 4096 = -904 becomes 15480.
    const struct {
        uint32_t age;
        int32_t yaw;
        int32_t size;
        float opacity;
        float rotation;
    } cases[] = {
        {0, 1000, 220, 1.0f, float((1000 - 5000 + 4096) & 16383) / 16384.0f},
        {1000, 1000, 260, 0.5f, float((1000 - 5000 + 4096) & 16383) / 16384.0f},
        {1500, 9000, 280, 0.25f, float(9000 - 5000 + 4096) / 16384.0f},
        {2000, 0, 300, 0.0f, float((0 - 5000 + 4096) & 16383) / 16384.0f},
    };
    // Ages count from this fixed moment, not from the previous case.
    const uint32_t hit = arcs.now;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        arcs.now = hit + c.age;
        arcs.yaw = c.yaw;
        arcs.Update();
        // At exactly 2000 ms the arc is fully transparent but still listed; removal takes one
        // millisecond more.
        ASSERT_EQ(arcs.GetArcs().size(), 1u);
        EXPECT_EQ(arc->GetSize(), (UIPoint{c.size, c.size}));
        EXPECT_EQ(arc->GetLocation(), (UIPoint{512 - c.size / 2, 384 - c.size / 2})) << "centred on the page";
        EXPECT_FLOAT_EQ(arc->GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(arc->GetRotation(), c.rotation);
    }
    EXPECT_TRUE(page->HasChild(arc));
    arcs.now = hit + 2001;
    arcs.Update();
    EXPECT_TRUE(arcs.GetArcs().empty());
    EXPECT_EQ(page->GetChildCount(), 0) << "the arc left the page";
}

TEST_F(HUDDamageDirectionTest, WithoutAPlayerArcsAreKeptUnplacedAndDoNotExpire)
{
    arcs.hasPlayer = false;
    Play({{0, 7, 0, 10}});
    ASSERT_EQ(arcs.GetArcs().size(), 1u);
    // Without a yaw the new arc was given no size.
    EXPECT_EQ(arcs.GetArcs()[0].arc->GetSize(), (UIPoint{0, 0}));
    arcs.now += 5000;
    arcs.Update();
    EXPECT_EQ(arcs.GetArcs().size(), 1u);
    arcs.hasPlayer = true;
    // The arc is 5000 ms old by now, so the first update with a player removes it.
    arcs.Update();
    EXPECT_TRUE(arcs.GetArcs().empty());
}

TEST_F(HUDDamageDirectionTest, TheTwelfthHitReusesTheOldestArcAcrossATimerWrap)
{
    // The start is 256 ms before the wrap: the fifth hit lands at +250 and the sixth at +300,
    // which reads 44. The lowest raw time is then the sixth hit's, so the oldest arc can only be
    // found by unsigned age: at the twelfth hit the first is 550 ms old.
    arcs.now = 0xFFFFFF00u; // the timer wraps during the hits
    for (uint16_t source = 1; source <= 11; ++source)
        Play({{50, source, 0, 10}});
    ASSERT_EQ(arcs.GetArcs().size(), 11u);
    UIEllipse* oldest = arcs.GetArcs()[0].arc;
    Play({{50, 12, 3000, -60}});
    ASSERT_EQ(arcs.GetArcs().size(), 11u);
    const auto& reused = arcs.GetArcs()[0];
    EXPECT_EQ(reused.arc, oldest);
    EXPECT_EQ(reused.source, 12);
    EXPECT_EQ(reused.direction, 3000);
    EXPECT_EQ(reused.time, arcs.now);
    EXPECT_EQ(reused.amount, 60.0f);
    EXPECT_EQ(reused.flags & HUDDamageDirection::kNegative, HUDDamageDirection::kNegative);
    EXPECT_EQ(reused.arc->GetColor(), (UIColor{255, 255, 0, 255}));
    // Still eleven children: the twelfth hit took over an ellipse and added none.
    EXPECT_EQ(page->GetChildCount(), 11);
}

TEST(HUDDamageDirectionPagelessTest, WithoutAPageNothingIsRecorded)
{
    HUDDamageDirection arcs;
    arcs.AddHit(1, 0, 10, false);
    arcs.Update();
    EXPECT_TRUE(arcs.GetArcs().empty());
}

} // namespace
