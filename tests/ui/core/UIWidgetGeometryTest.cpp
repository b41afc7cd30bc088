// Widget geometry: size limits and steps, scroll extent and location, packing records, world coordinates.
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/TestWidgets.h"

#include <gtest/gtest.h>

using testkit::TestContainer;
using testkit::TestWidget;

namespace {

using testkit::Read;

class UIWidgetGeometry : public ::testing::Test {
protected:
    testkit::FreshUIManager fresh;
};

} // namespace

TEST_F(UIWidgetGeometry, SetSizeClampsAndSteps)
{
    // The request is clamped first, then the change from the current size is cut to whole steps.
    // From 95 to 123 is 28, cut to 20, giving 115; from 95 to 60 is -35, cut to -30, giving 65. In
    // the fourth row 200 is clamped to 100, a change of 5, less than one step of 10, so the width
    // stays 95.
    const struct {
        UIPoint current, maximum, increment, requested, result;
    } cases[] = {
        {{10, 10}, {800, 600}, {1, 1}, {1000, 1000}, {800, 600}},
        {{95, 10}, {16384, 16384}, {10, 1}, {123, 10}, {115, 10}},
        {{95, 10}, {16384, 16384}, {10, 1}, {60, 10}, {65, 10}}, // shrinking truncates toward zero too
        {{95, 40}, {100, 16384}, {10, 7}, {200, 30}, {95, 33}},  // the clamped change is stepped
        {{10, 10}, {16384, 16384}, {1, 1}, {-5, 3}, {0, 3}},
    };
    for (const auto& c : cases) {
        TestWidget widget;
        // Set before the row's maximum and increment, which would otherwise act on the starting
        // size: in steps of 10 from 0, a width of 95 can't be reached.
        widget.SetSize(c.current);
        widget.SetMaximumSize(c.maximum);
        widget.SetSizeIncrement(c.increment);
        widget.SetSize(c.requested);
        EXPECT_EQ(widget.GetSize(), c.result) << c.requested.x << "," << c.requested.y;
    }
}

TEST_F(UIWidgetGeometry, ScrollExtentFollowsTheSizeAndPullsTheLocationBack)
{
    TestWidget widget;
    widget.SetSize({100, 100});
    widget.SetScrollExtent({100, 400});
    EXPECT_EQ(widget.GetScrollExtent(), (UIPoint{100, 400}));
    widget.SetScrollLocation({0, 300});
    // An extent set by SetScrollExtent does not last through a resize; it falls back to the new
    // size, which leaves nothing to scroll and pulls the location to 0.
    widget.SetSize({100, 50});
    EXPECT_EQ(widget.GetScrollExtent(), (UIPoint{100, 50})); // the new size
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 0}));

    // A minimum extent does last: after the resize the height is the larger of 80 and 200, so the
    // location may reach 200 - 80 = 120 and 150 is pulled back to it.
    widget.SetMinimumScrollExtent({0, 200});
    widget.SetScrollLocation({0, 150});
    widget.SetSize({100, 80});
    EXPECT_EQ(widget.GetScrollExtent(), (UIPoint{100, 200}));
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 120})); // extent - size

    // Both axes are limited: x has no room, so -4 becomes 0, and y stops at 120.
    widget.SetScrollLocationClamped({-4, 999});
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 120}));
    widget.ScrollToBottom();
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 120}));
}

TEST_F(UIWidgetGeometry, PackPropertiesSetRecordsPerAxis)
{
    TestWidget widget;
    // The part before the comma is horizontal and the part after it vertical. Case doesn't matter,
    // short forms such as "a" and "P" count, a number gives a ratio, and an empty or unknown part
    // gives no record. The kind is not compared in rows without a horizontal record.
    const struct {
        const char16_t* text;
        bool horizontal, vertical;
        int32_t horizontalKind;
    } cases[] = {
        {u"Fixed", true, false, UIPackSize::Fixed},
        {u"fixed,a", true, true, UIPackSize::Fixed},
        {u",", false, false, 0},
        {u"0.5,Fixed", true, true, UIPackSize::Ratio},
        {u"Bogus,P", false, true, 0},
        {u"", false, false, 0},
    };
    // One widget serves the whole table, so a row that expects no record also proves that the
    // record of an earlier row was removed.
    for (const auto& c : cases) {
        ASSERT_TRUE(widget.SetProperty("PackSize", c.text));
        EXPECT_EQ(widget.GetPackSizeRecord(0) != nullptr, c.horizontal) << UIWideToNarrow(c.text);
        EXPECT_EQ(widget.GetPackSizeRecord(1) != nullptr, c.vertical) << UIWideToNarrow(c.text);
        if (c.horizontal) {
            EXPECT_EQ(widget.GetPackSizeRecord(0)->kind, c.horizontalKind);
        }
        // The text is read back as it was written, even where a part was not understood, as in
        // "Bogus,P".
        EXPECT_EQ(Read(widget, "PackSize"), c.text[0] ? UIWideToNarrow(c.text) : "<none>");
    }
    // Reads the leading number and ignores what follows it.
    ASSERT_TRUE(widget.SetProperty("PackSize", u"12.25xyz"));
    EXPECT_FLOAT_EQ(widget.GetPackSizeRecord(0)->ratio, 12.25f);
    ASSERT_TRUE(widget.SetProperty("PackLocation", u"3"));
    EXPECT_EQ(widget.GetPackLocationRecord(0)->kind, UIPackLocation::Ratio);
    EXPECT_EQ(widget.GetPackLocationRecord(1), nullptr);
}

TEST_F(UIWidgetGeometry, PackRecordsFollowChangesInsideAParent)
{
    TestContainer parent;
    parent.SetSize({200, 100});
    auto* widget = new TestWidget;
    parent.AddChild(widget);
    widget->SetSize({50, 20});
    widget->SetLocation({10, 30});
    ASSERT_TRUE(widget->SetProperty("PackSize", u"Proportional,Absolute"));
    // Proportional keeps own size over parent size, 50/200. Absolute keeps the parent's size less
    // the own size over 1, 100 - 20 = 80.
    EXPECT_EQ(Read(*widget, "PackSizeProp"), "0050/0200,0080/0001");
    // A direct resize rewrites the records: 100/200, and 100 - 40 = 60.
    widget->SetSize({100, 40});
    EXPECT_EQ(Read(*widget, "PackSizeProp"), "0100/0200,0060/0001");

    ASSERT_TRUE(widget->SetProperty("PackLocation", u"Proportional"));
    // Skips the nine characters of the horizontal pair; the x's stand for the vertical axis, which
    // has no record.
    EXPECT_EQ(Read(*widget, "PackLocationProp").substr(9), ",xxxx/xxxx");
    // A copy, not a pointer, so the later comparison can't be against the changed record itself.
    const UIPackLocation before = *widget->GetPackLocationRecord(0);

    // Applying a layout resizes from the records but leaves them as they were.
    parent.SetSize({400, 100});
    EXPECT_TRUE(widget->ApplyPackSize());
    // Width 400 * 100 / 200 = 200, height 100 - 60 = 40.
    EXPECT_EQ(widget->GetSize(), (UIPoint{200, 40}));
    // Had the layout rewritten the record as SetSize does, it would read 0200/0400, and repeated
    // layouts could drift by rounding.
    EXPECT_EQ(Read(*widget, "PackSizeProp"), "0100/0200,0060/0001");
    EXPECT_TRUE(widget->ApplyPackLocation());
    EXPECT_EQ(widget->GetPackLocationRecord(0)->n, before.n);
    EXPECT_EQ(widget->GetPackLocationRecord(0)->d, before.d);

    TestWidget orphan;
    orphan.SetProperty("PackSize", u"P");
    EXPECT_FALSE(orphan.ApplyPackSize()); // needs a widget parent
}

TEST_F(UIWidgetGeometry, LocationHelpersAndWorldCoordinates)
{
    TestContainer outer;
    outer.SetSize({300, 300});
    auto* inner = new TestContainer;
    outer.AddChild(inner);
    inner->SetSize({101, 51});
    inner->SetLocation({20, 30});
    // Must follow SetSize, which resets the extent. The extent of 500 gives the scroll location of
    // 100 room.
    inner->SetScrollExtent({101, 500});
    inner->SetScrollLocation({0, 100});
    auto* widget = new TestWidget;
    inner->AddChild(widget);
    widget->SetSize({10, 20});
    widget->SetLocation({5, 110});
    // The location is added to the parent's and the parent's scroll taken off: 20 + 5 = 25 and 30
    // + 110 - 100 = 40.
    EXPECT_EQ(widget->GetWorldLocation(), (UIPoint{25, 40}));
    EXPECT_EQ(widget->GetWorldRect(), (UIRect{25, 40, 35, 60}));

    widget->CenterInParent();
    // Halves are dropped, 91 / 2 giving 45 and 31 / 2 giving 15, and the parent's scroll of 100
    // plays no part.
    EXPECT_EQ(widget->GetLocation(), (UIPoint{45, 15})); // (101 - 10) / 2, (51 - 20) / 2
    // Even coordinates go up to the next odd number, negative ones too: 4 becomes 5 and -4 becomes
    // -3.
    widget->SetLocationOdd(4, -4);
    EXPECT_EQ(widget->GetLocation(), (UIPoint{5, -3}));

    widget->SetRect({1, 2, 41, 12});
    EXPECT_EQ(widget->GetRect(), (UIRect{1, 2, 41, 12}));
}
