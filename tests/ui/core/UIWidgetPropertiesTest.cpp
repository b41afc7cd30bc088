// Widget properties: names, defaults and read-back forms, writes and their failures, references.
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

using testkit::TestWidget;

namespace {

using testkit::Read;

// The test bodies create their widgets as locals, which are destroyed before the fixture's
// members, so fresh is there for a widget's whole life.
class UIWidgetProperties : public ::testing::Test {
protected:
    testkit::FreshUIManager fresh;
};

} // namespace

// The table is meant to be complete: the size check and the per-name check together pin the exact
// set of names. A new property therefore needs a row here, with the text a new widget gives for
// it.
TEST_F(UIWidgetProperties, EveryNameWithItsDefault)
{
    TestWidget widget;
    // "<none>": the property gives no text on a new widget.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"AbsorbsInput", "true"},
        {"ContextCapable", "false"},
        {"ContextToParent", "false"},
        {"Dragable", "false"},
        {"DropToParent", "false"},
        {"GetsInput", "true"},
        {"UserMovable", "false"},
        {"UserResizable", "false"},
        {"Visible", "true"},
        {"Enabled", "true"},
        {"Activated", "false"},
        {"Focus", "<none>"},
        {"Location", "0,0"},
        {"Size", "0,0"},
        {"MinimumSize", "0,0"},
        {"MaximumSize", "16384,16384"},
        {"SizeIncrement", "1,1"},
        {"ScrollLocation", "0,0"},
        {"ScrollExtent", "0,0"},
        {"MinimumScrollExtent", "0,0"},
        {"Rotation", ""},
        {"Shear", "0.000,0.000"},
        {"Color", "#FFFFFF"},
        {"Opacity", "1.000"},
        {"BackgroundColor", "#000000"},
        {"BackgroundTint", "#FFFFFF"},
        {"BackgroundOpacity", "0.000"},
        {"BoundaryPolygon", ""},
        {"RStyleDefault", "<none>"},
        {"RStyleDisabled", "<none>"},
        {"RStyleSelected", "<none>"},
        {"RStyleMouseOver", "<none>"},
        {"RStyleMouseOverSelected", "<none>"},
        {"RStyleActivated", "<none>"},
        {"RStyleMouseOverActivated", "<none>"},
        {"RStyleDisabledActivated", "<none>"},
        {"Cursor", "<none>"},
        {"DragBadCursor", "<none>"},
        {"DragGoodCursor", "<none>"},
        {"CursorSet", "<none>"},
        {"TooltipStyle", "<none>"},
        {"Tooltip", ""},
        {"LocalTooltip", ""},
        {"ShowSound", "<none>"},
        {"HideSound", "<none>"},
        {"DragType", "<none>"},
        {"DragAccepts", "<none>"},
        {"OnShow", "<none>"},
        {"OnHide", "<none>"},
        {"OnEnable", "<none>"},
        {"OnDisable", "<none>"},
        {"OnActivate", "<none>"},
        {"OnDeactivate", "<none>"},
        {"OnHoverIn", "<none>"},
        {"OnHoverOut", "<none>"},
        {"OnShowEffector", "<none>"},
        {"OnHideEffector", "<none>"},
        {"OnEnableEffector", "<none>"},
        {"OnDisableEffector", "<none>"},
        {"OnActivateEffector", "<none>"},
        {"OnDeactivateEffector", "<none>"},
        {"OnHoverInEffector", "<none>"},
        {"OnHoverOutEffector", "<none>"},
        {"PackSize", "<none>"},
        {"PackLocation", "<none>"},
        {"PackSizeProp", "xxxx/xxxx,xxxx/xxxx"},
        {"PackLocationProp", "xxxx/xxxx,xxxx/xxxx"},
    };
    UIPropertyNameSet names;
    widget.GetPropertyNames(names);
    // With the per-row count below, this leaves room for exactly one name outside the table. A row
    // listed twice would also fail here, because the set holds a name only once.
    EXPECT_EQ(names.size(), std::size(cases) + 1); // and "Name"
    for (const auto& c : cases) {
        EXPECT_EQ(names.count(c.name), 1u) << c.name;
        EXPECT_EQ(Read(widget, c.name), c.value) << c.name;
    }
    // The raw flag word is pinned too, after the reads, so that a read that changed a flag would
    // fail here even if its own text looked right.
    EXPECT_EQ(widget.GetFlags(), 0x11105u);
}

// One widget takes the rows in order, so a later row for the same name overwrites an earlier one.
// The first row also shows that neither the name nor a boolean text depends on case: "dragable"
// set to "TRUE" reads back as "true".
TEST_F(UIWidgetProperties, WritesAndReadBack)
{
    TestWidget widget;
    // The read column is the normalised form, not an echo of the text written. For
    // BackgroundOpacity 0.5 the steps are 0.5 * 255 = 127.5, stored as 128, and 128 / 255 =
    // 0.50196, printed as 0.502. The values 7 and -1 end at the byte's limits and read 1.000 and
    // 0.000, while Opacity keeps 2.5.
    const struct {
        const char* name;
        const char* written;
        const char* read;
    } cases[] = {
        {"dragable", "TRUE", "true"},
        {"AbsorbsInput", "false", "false"},
        {"Location", "-3,7", "-3,7"},
        {"ScrollLocation", "500,-2", "500,-2"}, // stored unclamped
        {"Rotation", "0.25", "0.250"},
        {"Shear", "1.5,-2", "1.500,-2.000"},
        {"Color", "#10ff20", "#10FF20"},
        {"Opacity", "2.5", "2.500"},           // not clamped
        {"BackgroundOpacity", "0.5", "0.502"}, // stored as the byte 128
        {"BackgroundOpacity", "7", "1.000"},
        {"BackgroundOpacity", "-1", "0.000"},
        {"BackgroundTint", "#102030", "#102030"},
        {"LocalTooltip", "shown", "shown"},
        {"ShowSound", "click", "click"},
        {"OnHoverInEffector", "fx.glow", "fx.glow"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(widget.SetProperty(c.name, UINarrowToWide(c.written))) << c.name;
        EXPECT_EQ(Read(widget, c.name), c.read) << c.name;
    }
}

// A known name with a text that does not parse must make SetProperty return false and leave no
// trace. The rows show how strict the parsers are: no trimming (" true"), no "yes" or "1" for a
// boolean, no colour without its # and no size with a single number.
TEST_F(UIWidgetProperties, UnparsableTextsChangeNothing)
{
    TestWidget widget;
    const char* const cases[][2] = {
        {"Visible", "yes"}, {"GetsInput", " true"}, {"Focus", "1"},       {"Size", "12"},
        {"Location", ""},   {"Rotation", "abc"},    {"Color", "FFFFFF"},  {"BackgroundColor", "#12"},
        {"Opacity", ""},    {"Shear", "x"},         {"MinimumSize", "-"},
    };
    for (const auto& c : cases) {
        const std::string before = Read(widget, c[0]);
        EXPECT_FALSE(widget.SetProperty(c[0], UINarrowToWide(c[1]))) << c[0];
        EXPECT_EQ(Read(widget, c[0]), before) << c[0];
        // Names that a class does not know can be kept as dynamic properties. A failed write to a
        // known name must not end up there, or the bad text would be stored after all.
        EXPECT_FALSE(widget.HasDynamicProperty(c[0])) << c[0];
    }
    EXPECT_EQ(widget.GetFlags(), 0x11105u);
}

// Colour and opacity share one UIColor, with the opacity in its alpha byte. The property writes
// only the three colour bytes, whereas the setter replaces all four.
TEST_F(UIWidgetProperties, BackgroundColorKeepsTheOpacityButSetBackgroundColorReplacesIt)
{
    TestWidget widget;
    ASSERT_TRUE(widget.SetProperty("BackgroundOpacity", u"1"));
    ASSERT_TRUE(widget.SetProperty("BackgroundColor", u"#FF0000"));
    // The alpha of 255 comes from the BackgroundOpacity write of 1; "#FF0000" carries no alpha and
    // must not reset it.
    EXPECT_EQ(widget.GetBackgroundColor(), (UIColor{255, 0, 0, 255}));
    widget.SetBackgroundColor({1, 2, 3, 40});
    EXPECT_EQ(widget.GetBackgroundOpacityByte(), 40);
    // The text form leaves the alpha out: {1, 2, 3, 40} reads as #010203, and the 40 shows only
    // through the opacity.
    EXPECT_EQ(Read(widget, "BackgroundColor"), "#010203");
}

// The steps build on each other, so their order matters: each new limit is adjusted against the
// one already in place, and the limit being written is the one that gives way.
TEST_F(UIWidgetProperties, LimitsAreNormalised)
{
    TestWidget widget;
    ASSERT_TRUE(widget.SetProperty("Size", u"50,50"));
    ASSERT_TRUE(widget.SetProperty("MinimumSize", u"-5,80"));
    EXPECT_EQ(Read(widget, "MinimumSize"), "0,80");
    EXPECT_EQ(Read(widget, "Size"), "50,80"); // re-applied to the present size
    // The height of 10 lies under the present minimum of 80 and is raised to it, giving 100,80.
    ASSERT_TRUE(widget.SetProperty("MaximumSize", u"100,10"));
    EXPECT_EQ(Read(widget, "MaximumSize"), "100,80"); // never below the minimum
    // The width of 500 is cut to the maximum of 100. The widget was 50 wide, so the new minimum
    // also widens it to 100, which the scroll extent below depends on.
    ASSERT_TRUE(widget.SetProperty("MinimumSize", u"500,0"));
    EXPECT_EQ(Read(widget, "MinimumSize"), "100,0"); // never above the maximum
    ASSERT_TRUE(widget.SetProperty("MinimumScrollExtent", u"-1,300"));
    EXPECT_EQ(Read(widget, "MinimumScrollExtent"), "0,300");
    // The scroll extent covers both the widget and its own minimum: the width is the larger of 100
    // and 0, the height the larger of 80 and 300.
    EXPECT_EQ(Read(widget, "ScrollExtent"), "100,300");
}

// The rows share one widget on purpose: Enabled is already false when the last row writes it
// again, which shows that a write without a change leaves the mark alone.
TEST_F(UIWidgetProperties, StateFlagsClearThePageMark)
{
    TestWidget widget;
    const struct {
        const char* name;
        const char16_t* value;
        bool clears;
    } cases[] = {
        {"Visible", u"false", true},   {"Enabled", u"false", true},
        {"GetsInput", u"false", true}, {"Dragable", u"true", false},
        {"Activated", u"true", false}, {"Enabled", u"false", false}, // no change
    };
    for (const auto& c : cases) {
        // The mark is set again for each row, since an earlier row may have cleared it.
        widget.SetFlag(UIWidget::FlagPackMark, true);
        ASSERT_TRUE(widget.SetProperty(c.name, c.value));
        EXPECT_EQ(!widget.HasFlag(UIWidget::FlagPackMark), c.clears) << c.name;
    }
    widget.SetFlag(UIWidget::FlagPackMark, true);
    // Visible has been false since the first row. The silent setter makes the widget visible again
    // and clears the mark as the property does.
    widget.SetVisibleSilently(true);
    EXPECT_FALSE(widget.HasFlag(UIWidget::FlagPackMark));
    EXPECT_TRUE(widget.IsVisible()); // either visibility bit counts
}

// Writing Focus is an action, not a stored value: the text only has to parse as a boolean, and
// even "false" gives the focus. The request climbs the parents, so each container on the way
// records the child that leads to the focused widget.
TEST_F(UIWidgetProperties, FocusWithAnyBooleanFocusesThroughTheParent)
{
    testkit::TestContainer outer;
    auto* page = new testkit::TestContainer;
    auto* widget = new TestWidget;
    outer.AddChild(page);
    page->AddChild(widget);
    EXPECT_TRUE(widget->SetProperty("Focus", u"false"));
    EXPECT_EQ(page->focusChild, widget);
    EXPECT_EQ(outer.focusChild, page);
    EXPECT_TRUE(widget->IsFocused());

    TestWidget orphan;
    EXPECT_TRUE(orphan.SetProperty("Focus", u"true")); // nothing to do without a parent
    EXPECT_FALSE(orphan.IsFocused());
}

// A write appends a polygon instead of replacing the earlier ones, while reading gives back only
// the first. The empty text is accepted and drops the whole list.
TEST_F(UIWidgetProperties, BoundaryPolygonsAddUpAndBadTextRemovesThem)
{
    TestWidget widget;
    // The size matters for the last hit test: once the polygons are gone, the 100 x 100 rectangle
    // alone decides, and it contains (30, 30).
    widget.SetSize({100, 100});
    EXPECT_TRUE(widget.SetProperty("BoundaryPolygon", u"0,0,10,0,0,10"));
    EXPECT_TRUE(widget.SetProperty("BoundaryPolygon", u"50,50,60,50,60,60"));
    ASSERT_NE(widget.GetBoundaries(), nullptr);
    EXPECT_EQ(widget.GetBoundaries()->GetCount(), 2);
    EXPECT_EQ(Read(widget, "BoundaryPolygon"), "0.000,0.000,10.000,0.000,0.000,10.000");
    EXPECT_TRUE(widget.IsPointInside({2, 2}));
    EXPECT_TRUE(widget.IsPointInside({59, 52}));
    // (30, 30) lies between the two triangles. It misses the first because 30 + 30 exceeds 10 and
    // the second because that one starts at 50.
    EXPECT_FALSE(widget.IsPointInside({30, 30}));

    EXPECT_TRUE(widget.SetProperty("BoundaryPolygon", u""));
    EXPECT_EQ(widget.GetBoundaries(), nullptr);
    EXPECT_TRUE(widget.IsPointInside({30, 30}));
    EXPECT_EQ(Read(widget, "BoundaryPolygon"), "");
}

// Tooltip holds the text as written and LocalTooltip the text to show. The factory is asked for
// "tip", without the leading @.
TEST_F(UIWidgetProperties, TooltipIsLocalised)
{
    testkit::FakeStringFactory strings;
    strings.strings["tip"] = u"Press me";
    UIManager::Instance().AddLocalizedStringFactory(&strings);
    TestWidget widget;
    ASSERT_TRUE(widget.SetProperty("Tooltip", u"@tip"));
    EXPECT_EQ(Read(widget, "Tooltip"), "@tip");
    EXPECT_EQ(Read(widget, "LocalTooltip"), "Press me");
    // Writing LocalTooltip replaces only the shown text; the key in Tooltip stays for a later
    // lookup.
    ASSERT_TRUE(widget.SetProperty("LocalTooltip", u"other"));
    EXPECT_EQ(Read(widget, "Tooltip"), "@tip");
}

// A reference is written as a name, looked up from the widget through its parents and accepted
// only if the object has the right type. SetProperty returns true even when nothing fits: the text
// is kept, and Link tries it again later.
TEST_F(UIWidgetProperties, ObjectReferencesResolveByTypeAndLinkLater)
{
    UINamespace root;
    auto* cursor = new UICursor;
    cursor->SetName("Arrow");
    auto* style = new UIRectangleStyle;
    style->SetName("Frame");
    root.AddChild(cursor);
    root.AddChild(style);
    TestWidget widget;
    widget.SetParent(&root); // found from the widget through its ancestors

    ASSERT_TRUE(widget.SetProperty("Cursor", u"Arrow"));
    EXPECT_EQ(widget.GetOwnCursor(), cursor);
    // One reference belongs to the namespace that holds the cursor and one to the widget, so
    // clearing the property further down brings the count back to 1.
    EXPECT_EQ(cursor->GetReferenceCount(), 2);
    // A resolved reference reads as the path of the object, not as the text written. An unresolved
    // one reads as written, like "Tip" below.
    EXPECT_EQ(Read(widget, "Cursor"), "/Arrow");

    // The wrong type and a missing object are kept as text; the reference stays.
    ASSERT_TRUE(widget.SetProperty("Cursor", u"Frame"));
    EXPECT_EQ(widget.GetOwnCursor(), cursor);
    ASSERT_TRUE(widget.SetProperty("TooltipStyle", u"Tip"));
    EXPECT_EQ(widget.GetTooltipStyle(), nullptr);
    EXPECT_EQ(Read(widget, "TooltipStyle"), "Tip");
    auto* tip = new UITooltipStyle;
    tip->SetName("Tip");
    root.AddChild(tip);
    // The object now exists under the kept name, but adding it does not connect it; the widget
    // picks it up when linked.
    widget.Link();
    EXPECT_EQ(widget.GetTooltipStyle(), tip);

    ASSERT_TRUE(widget.SetProperty("RStyleMouseOver", u"Frame"));
    EXPECT_EQ(widget.GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::MouseOver), style);
    EXPECT_EQ(Read(widget, "rstylemouseover"), "/Frame");
    ASSERT_TRUE(widget.SetProperty("RStyleDefault", u"Nowhere"));
    EXPECT_EQ(widget.GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::Default), nullptr);
    EXPECT_EQ(Read(widget, "RStyleDefault"), "Nowhere");

    // The empty text clears.
    ASSERT_TRUE(widget.SetProperty("Cursor", u""));
    EXPECT_EQ(widget.GetOwnCursor(), nullptr);
    EXPECT_EQ(cursor->GetReferenceCount(), 1);
    ASSERT_TRUE(widget.SetProperty("RStyleMouseOver", u""));
    EXPECT_EQ(style->GetReferenceCount(), 1);
    // The parent was set by hand for the lookup, so it is taken off by hand as well before the
    // locals are destroyed.
    widget.SetParent(nullptr);
}

// The copy is compared with its source by text, so the test needs no knowledge of how either
// stores its values. PackSizeProp is never written here; it is compared to show that the record
// behind PackSize is copied with it.
TEST_F(UIWidgetProperties, CloneCopiesPropertiesAndPackRecordsUnlessNotCloneable)
{
    TestWidget widget;
    widget.SetProperty("Size", u"30,40");
    widget.SetProperty("Visible", u"false");
    widget.SetProperty("OnShow", u"say hi");
    widget.SetProperty("PackSize", u"Proportional,Fixed");
    UIBaseObject* copy = widget.Clone();
    ASSERT_NE(copy, nullptr);
    for (const char* name : {"Size", "Visible", "OnShow", "PackSize", "PackSizeProp"})
        EXPECT_EQ(Read(*copy, name), Read(widget, name)) << name;
    // The caller owns the copy and has to let it go through Destroy.
    copy->Destroy();

    widget.SetNotCloneable(true);
    EXPECT_EQ(widget.Clone(), nullptr);
}
