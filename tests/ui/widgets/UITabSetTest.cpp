// Tab set tests: which tab is active as tabs come and go, what is drawn, reordering, the style's images, and
// linking the tabs of a loaded tab set.
#include "ui/widgets/UITabSet.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

using testkit::TestWidget;

namespace {

// The pages are children of root and are listed in the tab set as well, so a test can tell being
// listed from being owned. The widget inside each page counts its renders, which reveals the page
// that was drawn.
class UITabSetTest : public ::testing::Test {
protected:
    UITabSetTest() : root(*new UIPage), tabs(*new UITabSet), style(*new UITabSetStyle)
    {
        // This reference keeps root, and through it the widgets added below, until the destructor
        // gives it back.
        root.Attach(nullptr);
        root.SetSize({200, 200});
        tabs.SetName("Tabs");
        tabs.SetSize({100, 100});
        root.AddChild(&tabs);
        style.SetName("TabStyle");
        root.AddChild(&style);
        for (const char* name : {"One", "Two", "Three"}) {
            auto* page = new UIPage;
            page->SetName(name);
            page->SetSize({50, 50});
            content.push_back(new TestWidget);
            content.back()->SetSize({10, 10});
            page->AddChild(content.back());
            pages.push_back(page);
            root.AddChild(page); // the pages live elsewhere; the tab set only lists them
            EXPECT_TRUE(tabs.AddChild(page));
        }
    }
    ~UITabSetTest() override { root.Detach(nullptr); }

    // Declared first, so it is built before the widgets and still exists when the destructor body
    // releases root.
    testkit::FreshUIManager fresh;
    UIPage& root;
    UITabSet& tabs;
    UITabSetStyle& style;
    std::vector<UIPage*> pages;
    std::vector<TestWidget*> content;
};

} // namespace

TEST_F(UITabSetTest, OnlyTheActiveTabIsDrawnAndOnlyWithAStyle)
{
    testkit::RecordingCanvas canvas;
    ASSERT_TRUE(tabs.SetProperty("Style", u"TabStyle"));
    tabs.Render(canvas);
    EXPECT_EQ(content[0]->renders + content[1]->renders + content[2]->renders, 0); // nothing active yet

    tabs.SetFocusChild(pages[1]);
    tabs.Render(canvas);
    EXPECT_EQ(content[1]->renders, 1);
    EXPECT_EQ(content[0]->renders + content[2]->renders, 0);
    // Whatever state Render pushes on the canvas it must also pop, or later drawing would inherit
    // it.
    EXPECT_EQ(canvas.GetStateDepth(), 0);

    ASSERT_TRUE(tabs.SetProperty("Style", u""));
    tabs.Render(canvas);
    // Still the 1 from the earlier render: pages[1] was not drawn again, although nothing here
    // deactivated it.
    EXPECT_EQ(content[1]->renders, 1);
    EXPECT_TRUE(tabs.ProcessMessage(UIMessage{}));
}

TEST_F(UITabSetTest, RemovingTheActiveTabActivatesTheFirstRemainingAndOnlyPagesOfTheSetCount)
{
    auto* widget = new TestWidget;
    EXPECT_FALSE(tabs.AddChild(widget)); // not a page
    widget->Destroy();
    // A real page under the same root, so the one thing that disqualifies it is that the tab set
    // doesn't list it.
    auto* stranger = new UIPage;
    root.AddChild(stranger);
    tabs.SetFocusChild(stranger); // not a tab: ignored
    EXPECT_EQ(tabs.GetActiveTab(), nullptr);

    tabs.SetFocusChild(pages[2]);
    // The last tab goes, and the first one takes over rather than the neighbour pages[1].
    EXPECT_TRUE(tabs.RemoveChild(pages[2]));
    EXPECT_EQ(tabs.GetActiveTab(), pages[0]);
    EXPECT_FALSE(tabs.RemoveChild(pages[2]));
    EXPECT_TRUE(tabs.RemoveChild(pages[0]));
    EXPECT_TRUE(tabs.RemoveChild(pages[1]));
    EXPECT_EQ(tabs.GetActiveTab(), nullptr);
    EXPECT_EQ(pages[1]->GetParent(), &root); // the tab set never took them over
}

TEST_F(UITabSetTest, TabsAreHeldWhileListedAndFoundAndReorderedByName)
{
    tabs.SetFocusChild(pages[0]);
    root.RemoveChild(pages[0]); // the page's owner lets go; the tab set still holds it
    EXPECT_EQ(tabs.GetActiveTab(), pages[0]);
    // The page is named "One", so the lookup ignores case.
    EXPECT_EQ(tabs.GetChild("one"), pages[0]);
    EXPECT_EQ(tabs.GetChild("Two"), pages[1]);

    // The list runs from front to back. The first tab has nothing ahead of it and the last has
    // nothing behind it, so both moves answer false and leave the order alone.
    EXPECT_FALSE(tabs.MoveChild(pages[0], UIMoveTowardFront));
    EXPECT_FALSE(tabs.MoveChild(pages[2], UIMoveTowardBack));
    // One, Two, Three becomes Three, One, Two: the moved tab goes to index 0 and the others keep
    // their relative order.
    EXPECT_TRUE(tabs.MoveChild(pages[2], UIMoveToFront));
    UIObjectList order;
    tabs.GetChildren(order);
    EXPECT_EQ(order, (UIObjectList{pages[2], pages[0], pages[1]}));
}

TEST_F(UITabSetTest, StyleImagesResolveOrAreIgnored)
{
    auto* image = new testkit::RecordingImageStyle({4, 4});
    image->SetName("Cap");
    root.AddChild(image);
    ASSERT_TRUE(style.SetProperty("ActiveTabStartCap", u"/Cap"));
    EXPECT_EQ(style.GetImage(UITabSetStyle::ActiveTabStartCap), image);
    EXPECT_TRUE(style.SetProperty("BodyFill", u"/Nothing")); // accepted, nothing stored
    EXPECT_EQ(style.GetImage(UITabSetStyle::BodyFill), nullptr);
    UIString value;
    // The read fails because the unresolved path left no image behind; the path's text is not kept
    // either.
    EXPECT_FALSE(style.GetProperty("BodyFill", value));
    ASSERT_TRUE(style.GetProperty("ActiveTabStartCap", value));
    EXPECT_EQ(value, u"/Cap");
    EXPECT_TRUE(style.SetProperty("Layout", u"whatever"));
    root.RemoveChild(image); // still held by the style
    // Reading the name through the style would touch a destroyed image if the style didn't hold
    // its own reference.
    EXPECT_EQ(style.GetImage(UITabSetStyle::ActiveTabStartCap)->GetName(), "Cap");
}

TEST(UITabSetMarkup, ReferencesInsideTabsResolveAfterTheLoad)
{
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UILoader loader;
    UIObjectList tops;
    // The button names 'Look' before that style appears in the markup, and it sits inside a tab.
    // Its reference can be linked only after the whole page is read, and linking has to reach into
    // the tab set's pages.
    ASSERT_TRUE(
        loader.LoadFromBuffer("<Page name='Root'>"
                              "<UITabSet name='Tabs'><Page name='One'><Button name='Ok' Style='Look'/>"
                              "</Page></UITabSet>"
                              "<ButtonStyle name='Look'/>"
                              "</Page>",
                              tops, false));
    EXPECT_EQ(log.Text(), "");
    // The dotted path goes through the tab set, so listed pages are found like ordinary children.
    // The cast comes before the null check, which is fine because casting a null pointer gives
    // null.
    auto* ok = static_cast<UIButton*>(tops.at(0)->GetChild("Tabs.One.Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(ok->GetStyle(), nullptr);
    EXPECT_EQ(ok->GetStyle()->GetName(), "Look");
    // The test took no reference on the loaded page, so this comes last, after the final use of
    // the button and its style.
    UILoader::ReleaseUnreferenced(tops);
}
