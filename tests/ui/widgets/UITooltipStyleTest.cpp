// Tooltip and shadow styles: properties, the size of text tooltips, and drawing the box and the text.
#include "ui/widgets/UITooltipStyle.h"
#include "testkit/ui/FakeGridStyle.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UITemplate.h"
#include "ui/widgets/UIShadowStyle.h"

#include <gtest/gtest.h>

using testkit::DrawnMonoGlyphs;
using testkit::MonoGlyph;

namespace {

using testkit::Read;

// One step on a shared object. The value read back is listed apart from the result because a
// refusal does not always mean no change: empty text for MaxWidth returns false and still switches
// it off.
struct PropertyCase {
    const char* name;
    std::u16string_view value;
    bool accepted;
    const char* readBack;
};

// The cases run in order on the same object, so a refused value is expected to read back as
// whatever the step before it left. Moving a case can change what the next one should expect.
void CheckProperties(UIBaseObject& object, const std::vector<PropertyCase>& cases)
{
    for (const PropertyCase& c : cases) {
        EXPECT_EQ(object.SetProperty(c.name, UIString(c.value)), c.accepted) << c.name;
        EXPECT_EQ(Read(object, c.name), c.readBack) << c.name;
    }
}

class UITooltipStyleTest : public ::testing::Test {
protected:
    UITooltipStyleTest()
    {
        // Members are initialised before this body runs, so the grid, though declared after the
        // tooltip, already exists here.
        tooltip.SetTextStyle(testkit::MakeMonoTextStyle());
        tooltip.SetGridStyle(grid);
    }

    testkit::FreshUIManager fresh;
    testkit::RecordingCanvas canvas;
    UITooltipStyle tooltip;
    testkit::FakeGridStyle* grid = new testkit::FakeGridStyle;
};

} // namespace

TEST(UIShadowStyleTest, PropertiesDefaultAndRefuseBadValues)
{
    UIShadowStyle shadow;
    EXPECT_EQ(Read(shadow, "Color"), "#000000");
    EXPECT_EQ(Read(shadow, "Offset"), "1,1");
    EXPECT_EQ(Read(shadow, "Opacity"), "1.000");
    EXPECT_EQ(Read(shadow, "RenderShadow"), "true");
    // Opacity reads back with three decimals. For RenderShadow the words are taken in either case,
    // but a digit is not.
    CheckProperties(shadow, {
                                {"Color", u"#10FF20", true, "#10FF20"},
                                {"Color", u"grey", false, "#10FF20"},
                                {"Offset", u"-2,3", true, "-2,3"},
                                {"Opacity", u"0.25", true, "0.250"},
                                {"Opacity", u"half", false, "0.250"},
                                {"RenderShadow", u"FALSE", true, "false"},
                                {"RenderShadow", u"0", false, "false"},
                            });
}

TEST_F(UITooltipStyleTest, PropertiesDefaultAndRefuseBadValues)
{
    // A style of its own, since the fixture's already has a text style and a grid and would not
    // show the defaults.
    UITooltipStyle style;
    EXPECT_EQ(Read(style, "MaxWidth"), "");
    EXPECT_EQ(Read(style, "TextColor"), "#FFFFFF");
    EXPECT_EQ(Read(style, "TextPadding"), "0,0,0,0");
    EXPECT_EQ(Read(style, "TextStyle"), "<none>");
    // A width of 0 means no limit and reads back as empty text, the same as the default.
    CheckProperties(style, {
                               {"MaxWidth", u"100", true, "100"},
                               {"MaxWidth", u"wide", false, "100"},
                               {"MaxWidth", u"", false, ""}, // switched off, reported as not parsed
                               {"MaxWidth", u"0", true, ""},
                               {"TextPadding", u"4,2,4,2", true, "4,2,4,2"},
                               {"TextPadding", u"4,2", false, "4,2,4,2"},
                               {"TextColor", u"#FF8000", true, "#FF8000"},
                               {"TextStyle", u"Later", true, "Later"}, // kept for Link
                           });
    EXPECT_EQ(style.GetTextStyle(), nullptr);
}

TEST_F(UITooltipStyleTest, TextTooltipSizeAndDrawingInsideThePadding)
{
    tooltip.SetTextPadding({4, 2, 4, 2});
    tooltip.SetTextColor(UIColor::yellow);
    // Measured as one line with the last glyph by its advance: 50 wide.
    EXPECT_EQ(tooltip.GetTextSize(u"abcde"), (UIPoint{58, 16}));

    canvas.Translate(100, 200);
    // An odd value in the caller's colour, to show that drawing the yellow text puts it back.
    canvas.GetState().colorB = 77;
    tooltip.RenderTextTooltip(canvas, u"abcde", 9);
    ASSERT_EQ(grid->drawn.size(), 1u);
    EXPECT_EQ(grid->drawn[0].ticks, 9);
    EXPECT_EQ(grid->drawn[0].cellSize, (UIPoint{58, 16}));
    // The box is a single cell of the full size, not a grid of several.
    EXPECT_EQ(grid->drawn[0].cellCount, (UIPoint{1, 1}));
    EXPECT_EQ(grid->drawn[0].origin, (UIPoint{100, 200}));
    const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
    ASSERT_EQ(glyphs.size(), 5u);
    // The translation plus the left and top padding: 100 + 4 and 200 + 2.
    EXPECT_EQ(glyphs[0].at, (UIPoint{104, 202}));
    EXPECT_EQ(glyphs[0].color, UIColor::yellow);
    // Each state pushed while drawing has been popped again, and the caller's translation is still
    // in force.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    EXPECT_EQ(canvas.GetState().colorB, 77);
    EXPECT_EQ(canvas.GetState().originX, 100);
}

TEST_F(UITooltipStyleTest, MaxWidthWrapsTheTextAndTheBoxGrowsDown)
{
    const UIString text = u"aaaa bbbb cccc dddd eeee"; // 240 wide as one line
    EXPECT_EQ(tooltip.GetTextSize(text), (UIPoint{240, 12}));
    tooltip.SetMaxWidth(100);
    // "aaaa bbbb" takes 90, and the next word would pass 100, so the 24 characters fall into three
    // rows of 12. The space at the break does not count towards the width.
    EXPECT_EQ(tooltip.GetTextSize(text), (UIPoint{90, 36}));
    tooltip.RenderTextTooltip(canvas, text, 0);
    std::vector<int32_t> rows;
    for (const MonoGlyph& glyph : DrawnMonoGlyphs(canvas)) {
        EXPECT_LT(glyph.at.x, 100);
        // A y is noted when it differs from the one before, so the list also proves that the rows
        // were drawn from top to bottom, each in one go.
        if (rows.empty() || rows.back() != glyph.at.y)
            rows.push_back(glyph.at.y);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 12, 24}));
}

TEST_F(UITooltipStyleTest, WithoutATextStyleNothingIsSizedOrDrawn)
{
    tooltip.SetTextStyle(nullptr);
    tooltip.SetTextPadding({4, 2, 4, 2});
    // The padding alone makes no box: without a text style the size is zero, not 8 by 4, and the
    // grid is left undrawn although it is set.
    EXPECT_EQ(tooltip.GetTextSize(u"abc"), (UIPoint{0, 0}));
    tooltip.RenderTextTooltip(canvas, u"abc", 0);
    EXPECT_TRUE(grid->drawn.empty());
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(UITooltipStyleTest, TemplateTooltipShowsTheItemAtTheDataIndexAndKeepsItsInstance)
{
    UINamespace root;
    auto* style = new UITooltipStyle;
    style->SetName("Tip");
    root.AddChild(style);
    // The template asks for its font by the name Mono, so this style has to be in the same tree.
    root.AddChild(testkit::MakeMonoTextStyle());
    auto* row = new UITemplate;
    row->SetName("Row");
    root.AddChild(row);
    ASSERT_TRUE(row->SetProperty("Size", u"60,14"));
    // $Caption$ is filled from the property of that name on the item shown.
    ASSERT_TRUE(
        row->SetProperty("Template", u"<Text name='Label' Font='Mono' Size='60,14' Text='$Caption$'/>"));
    auto* items = new UIDataSource;
    items->SetName("Items");
    root.AddChild(items);
    // Kept to ask later whether widgets built for this item still exist.
    UIData* alpha = nullptr;
    for (const char16_t* caption : {u"Alpha", u"Beta"}) {
        auto* item = new UIData;
        item->SetProperty("Caption", caption);
        items->AddChild(item);
        if (alpha == nullptr)
            alpha = item;
    }
    // Separate from the fixture's grid, so its draw count belongs to this style alone.
    auto* box = new testkit::FakeGridStyle;
    style->SetGridStyle(box);

    // Without a template there is nothing to size or draw.
    EXPECT_EQ(style->GetTemplateSize(), (UIPoint{0, 0}));
    ASSERT_TRUE(style->SetProperty("Template", u"Row"));
    EXPECT_EQ(style->GetTemplateSize(), (UIPoint{60, 14}));
    // No data source yet: only the box.
    style->RenderTemplateTooltip(canvas, 3);
    EXPECT_EQ(box->drawn.size(), 1u);
    EXPECT_EQ(box->drawn[0].cellSize, (UIPoint{60, 14}));
    // The fake grid notes its drawing in its own list and not on the canvas, so an empty canvas
    // means that no text was drawn.
    EXPECT_TRUE(canvas.Calls().empty());

    ASSERT_TRUE(style->SetProperty("DataSource", u"Items"));
    // No index has been set, and the first item is shown.
    style->RenderTemplateTooltip(canvas, 3);
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "Alpha");
    const UIObjectList* instance = style->FindInstance(alpha);
    ASSERT_NE(instance, nullptr);
    // Remembered as an address to compare with. It must not be read after the index changes, as
    // the instance is gone by then.
    const UIBaseObject* label = instance->front();

    // The same index keeps the built widgets; another one rebuilds for its item.
    style->SetDataIndex(0);
    canvas.Clear();
    style->RenderTemplateTooltip(canvas, 4);
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "Alpha");
    ASSERT_NE(style->FindInstance(alpha), nullptr);
    // The same address means that the widgets were kept, not built again with equal content.
    EXPECT_EQ(style->FindInstance(alpha)->front(), label);
    style->SetDataIndex(1);
    // Setting another index drops the old instance at once, before anything is drawn.
    EXPECT_EQ(style->FindInstance(alpha), nullptr);
    canvas.Clear();
    style->RenderTemplateTooltip(canvas, 5);
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "Beta");

    // An index beyond the items: only the box.
    style->SetDataIndex(2);
    canvas.Clear();
    style->RenderTemplateTooltip(canvas, 6);
    EXPECT_TRUE(canvas.Calls().empty());
    // The box was drawn by all five calls, with or without an item to show.
    EXPECT_EQ(box->drawn.size(), 5u);
}
