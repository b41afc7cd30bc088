// Textbox style: per-state references with the Normal fallback, properties, and paths resolved after a load.
#include "ui/widgets/UITextboxStyle.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/ReadProperty.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

namespace {

using testkit::Read;

} // namespace

TEST(UITextboxStyle, StatesFallBackToNormalAndClearWithEmptyText)
{
    testkit::FreshUIManager fresh;
    // The page holds the three styles once they are added, so the Detach at the end lets go of
    // everything together.
    UIPage* page = new UIPage;
    page->Attach(nullptr);
    UITextStyle* normal = testkit::MakeMonoTextStyle();
    normal->SetName("Normal");
    UITextStyle* focused = testkit::MakeMonoTextStyle();
    focused->SetName("Focused");
    UITextboxStyle* style = new UITextboxStyle;
    page->AddChild(normal);
    page->AddChild(focused);
    page->AddChild(style);

    // The name is looked up from the style's place in the tree, so all three must be on the page
    // before this line.
    ASSERT_TRUE(style->SetProperty("NormalTextStyle", u"Normal"));
    for (int state = 0; state < UITextboxStyle::StateCount; ++state)
        EXPECT_EQ(style->GetTextStyle(state), normal) << state;
    // An index past the states gets nullptr even though Normal is set; the fallback is for real
    // states.
    EXPECT_EQ(style->GetTextStyle(3), nullptr);

    // Property names are matched without regard to case.
    ASSERT_TRUE(style->SetProperty("selectedtextstyle", u"Focused"));
    EXPECT_EQ(style->GetTextStyle(UITextboxStyle::StateSelected), focused);
    EXPECT_NE(Read(*style, "SelectedTextStyle"), "<none>");
    // Clearing takes away the state's own reference, and the Normal one shows through again.
    ASSERT_TRUE(style->SetProperty("SelectedTextStyle", u""));
    EXPECT_EQ(style->GetTextStyle(UITextboxStyle::StateSelected), normal);

    // Without a reference the read falls through to a dynamic property of that name, else fails.
    EXPECT_EQ(Read(*style, "NormalGridStyle"), "<none>");
    // No object has this name: the call succeeds, the getter has nothing to give, and the read
    // returns the text as it was set.
    ASSERT_TRUE(style->SetProperty("NormalGridStyle", u"Later"));
    EXPECT_EQ(style->GetGridStyle(UITextboxStyle::StateNormal), nullptr);
    EXPECT_EQ(Read(*style, "NormalGridStyle"), "Later");
    page->Detach(nullptr);
}

TEST(UITextboxStyle, PlainPropertiesReadBackAndRefuseBadValues)
{
    UITextboxStyle style;
    const std::pair<const char*, const char*> defaults[] = {
        {"CaratColor", "#000000"},  {"CaratWidth", "1"},      {"SelectionColor", "#FFFFFF"},
        {"TextPadding", "1,1,1,1"}, {"TextColor", "#000000"},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(Read(style, name), value) << name;
    EXPECT_FLOAT_EQ(style.GetSelectionOpacity(), 0.5f);

    EXPECT_TRUE(style.SetProperty("CaratWidth", u"3"));
    EXPECT_TRUE(style.SetProperty("TextPadding", u"2,3,4,5"));
    // Set after valid values, so that the checks below show a refusal keeps them rather than going
    // back to the defaults.
    EXPECT_FALSE(style.SetProperty("CaratWidth", u"wide"));
    EXPECT_FALSE(style.SetProperty("TextPadding", u"2,3"));
    EXPECT_EQ(style.GetCaratWidth(), 3);
    EXPECT_EQ(Read(style, "TextPadding"), "2,3,4,5");

    // These lookups turn a property name into its state. A name of another kind gives 3, the index
    // for which GetTextStyle returned nullptr above.
    EXPECT_EQ(UITextboxStyle::StateOfGridStyleName("disabledgridstyle"), 2);
    EXPECT_EQ(UITextboxStyle::StateOfTextShadowStyleName("SelectedTextShadowStyle"), 1);
    EXPECT_EQ(UITextboxStyle::StateOfTextStyleName("NormalGridStyle"), 3);
}

TEST(UITextboxStyle, ReferenceToAStyleDefinedLaterResolvesAfterTheLoad)
{
    testkit::FreshUIManager fresh;
    UILoader loader;
    UIObjectList tops;
    // S names F before F has been created, so the reference cannot resolve while S is being read
    // and has to be settled once the page is complete.
    ASSERT_TRUE(loader.LoadFromBuffer(
        "<Page name='P'><TextboxStyle name='S' SelectedTextStyle='F'/><TextStyle name='F'/></Page>", tops,
        false));
    ASSERT_EQ(tops.size(), 1u);
    auto* style = static_cast<UITextboxStyle*>(tops[0]->GetChild("S"));
    ASSERT_NE(style, nullptr);
    // The static_cast above checks nothing; this confirms the type before the style is used as
    // one.
    ASSERT_TRUE(style->IsA(UITypeTextboxStyle));
    EXPECT_EQ(style->GetTextStyle(UITextboxStyle::StateSelected), tops[0]->GetChild("F"));
    // The test never attached the loaded page, so it is handed back here.
    UILoader::ReleaseUnreferenced(tops);
}
