// The controls as markup builds them: their tags, label text from character data, styles resolved by
// path, and a slider plane that takes its knob from a nested button.
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIProgressbar.h"
#include "ui/widgets/UISliderbar.h"
#include "ui/widgets/UISliderplane.h"

#include <gtest/gtest.h>

namespace {

// Loads one page of controls from a markup string and checks what the loader made of the
// attributes, character data and nested elements. The page is the only top-level object, so the
// controls are fetched from it by name, and their type is confirmed before anything specific to
// that type is called. The tree belongs to the test until the last line gives it up.
TEST(UIControlsMarkup, ControlsLoadWithTheirStylesAndChildren)
{
    testkit::FreshUIManager fresh;
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer("<Page name='P'>"
                                      "<Button name='Ok' Style='Look' IsDefaultButton='true'>Fire</Button>"
                                      "<ButtonStyle name='Look' ReleaseSound='clack'/>"
                                      "<Checkbox name='Box' Checked='true'>Loud</Checkbox>"
                                      "<Sliderbar name='Volume' UpperLimit='10' Value='4'/>"
                                      "<Progressbar name='Load' Progress='0.5'/>"
                                      "<Sliderplane name='Aim' UpperLimit='100,100' Size='110,110'>"
                                      "<Button name='Knob' Size='10,10'/></Sliderplane>"
                                      "</Page>",
                                      tops, false));
    // The styles and controls hang below the page, so one entry is expected, and it must exist
    // before it is indexed.
    ASSERT_EQ(tops.size(), 1u);
    auto* page = static_cast<UIPage*>(tops[0]);

    // The cast itself checks nothing; the assertion after it stops the test on a missing child or
    // another type.
    auto* ok = static_cast<UIButton*>(page->GetChild("Ok"));
    ASSERT_TRUE(ok != nullptr && ok->IsA(UITypeButton));
    EXPECT_EQ(ok->GetLocalText(), u"Fire");
    EXPECT_TRUE(ok->IsDefaultButton());
    // The style came after the button: linking resolved it.
    ASSERT_NE(ok->GetStyle(), nullptr);
    EXPECT_EQ(ok->GetStyle()->GetName(), "Look");

    auto* box = static_cast<UICheckbox*>(page->GetChild("Box"));
    ASSERT_TRUE(box != nullptr && box->IsA(UITypeCheckbox));
    EXPECT_EQ(box->GetText(), u"Loud");
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(box->IsActivated());

    auto* volume = static_cast<UISliderbar*>(page->GetChild("Volume"));
    ASSERT_TRUE(volume != nullptr && volume->IsA(UITypeSliderbar));
    EXPECT_EQ(volume->GetValue(), 4);
    auto* load = page->GetChild("Load");
    ASSERT_TRUE(load != nullptr && load->IsA(UITypeProgressbar));

    auto* aim = static_cast<UISliderplane*>(page->GetChild("Aim"));
    ASSERT_TRUE(aim != nullptr && aim->IsA(UITypeSliderplane));
    ASSERT_NE(aim->GetKnob(), nullptr);
    // The knob is the nested button itself, still found under its own name as a child.
    EXPECT_EQ(aim->GetChild("Knob"), aim->GetKnob());
    // The markup gives no Value, and the plane reads half of its upper limit on both axes.
    EXPECT_EQ(aim->GetValue(), (UIPoint{50, 50}));
    // Nothing here attached the page, so it is released only after the last use of the pointers
    // into it.
    UILoader::ReleaseUnreferenced(tops);
}

} // namespace
