// Tabbed pane tests: tab buttons from the data source and their layout, the active tab's button and target,
// defaults of new items, presses, and a pane loaded from markup and clicked through the manager.
#include "ui/widgets/UITabbedPane.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/TestWidgets.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

using testkit::Message;
using testkit::TestWidget;

namespace {

// Counts reports. Binding a source or adding items may report as well, so a test should compare
// with a count taken just before the step it checks.
class TabCounter : public UIEventCallback {
public:
    void OnTabbedPaneChanged(UIWidget*) override { ++changes; }
    int changes = 0;
};

// Builds a pane, its style, a page with three targets and a data source with three items, but
// gives the pane just the target page. Each test binds the style and the source itself, so one of
// them can leave the style out.
class UITabbedPaneTest : public ::testing::Test {
protected:
    UITabbedPaneTest() : root(*new UIPage), pane(*new UITabbedPane)
    {
        root.Attach(nullptr);
        auto* buttonStyle = new UIButtonStyle;
        buttonStyle->SetTextStyle(UIButtonStyle::Normal, testkit::MakeMonoTextStyle());
        root.AddChild(buttonStyle);
        style = new UITabbedPaneStyle;
        style->SetButtonStyle(buttonStyle);
        root.AddChild(style);

        target = new UIPage;
        for (const char* name : {"PageA", "PageB", "PageC"}) {
            auto* page = new TestWidget;
            // These names must match the Target values of the data items below, since that is how
            // a tab finds its page.
            page->SetName(name);
            target->AddChild(page);
            targets.push_back(page);
        }
        root.AddChild(target);

        source = new UIDataSource;
        const std::pair<const char*, const char16_t*> tabs[] = {
            {"One", u"PageA"}, {"Two", u"PageB"}, {"Three", u"PageC"}};
        for (const auto& [name, page] : tabs) {
            auto* item = new UIData;
            item->SetName(name);
            item->SetProperty("Target", page);
            source->AddChild(item);
        }
        root.AddChild(source);

        pane.SetSize({300, 20});
        root.AddChild(&pane);
        pane.AddCallback(&counter);
        pane.SetTargetPage(target);
    }
    ~UITabbedPaneTest() override
    {
        // This has to precede the Detach, after which the pane may be destroyed and the reference
        // to it dead.
        pane.RemoveCallback(&counter);
        root.Detach(nullptr);
    }

    // Fetches the children anew on each call, so the result follows any rebuild of the buttons. An
    // index without a tab throws from at(), and the cast relies on the pane's children being
    // buttons.
    UIButton* Tab(int index) const
    {
        UIObjectList children;
        pane.GetChildren(children);
        return static_cast<UIButton*>(children.at(static_cast<size_t>(index)));
    }

    // Gives one flag per target in the order PageA, PageB, PageC. A page counts as shown when it
    // is both visible and enabled, so a page with just one of the two reads as false.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const TestWidget* page : targets)
            shown.push_back(page->IsVisible() && page->IsEnabled());
        return shown;
    }

    testkit::FreshUIManager fresh;
    TabCounter counter;
    UIPage& root;
    UITabbedPane& pane;
    UITabbedPaneStyle* style = nullptr;
    UIPage* target = nullptr;
    UIDataSource* source = nullptr;
    std::vector<TestWidget*> targets;
};

} // namespace

TEST_F(UITabbedPaneTest, TabsLineUpByLabelWidthAndFollowThePaneHeight)
{
    pane.SetStyle(style);
    pane.SetDataSource(source);
    // Fatal on purpose: Tab() below throws if there are fewer buttons.
    ASSERT_EQ(pane.GetChildCount(), 3);
    EXPECT_EQ(Tab(0)->GetRect(), (UIRect{0, 0, 54, 20})); // 3 glyphs of 10, plus twice the height 12
    EXPECT_EQ(Tab(1)->GetRect(), (UIRect{54, 0, 108, 20}));
    // "Three" has 5 glyphs: 5 * 10 + 2 * 12 = 74, and 108 + 74 = 182. Tabs stand edge to edge,
    // each starting where the one before ends.
    EXPECT_EQ(Tab(2)->GetRect(), (UIRect{108, 0, 182, 20}));
    EXPECT_EQ(Tab(2)->GetName(), "Three");
    pane.SetSize({300, 30});
    EXPECT_EQ(Tab(1)->GetHeight(), 30);

    // No call chose a tab, so tab 0 is active from the start. Its button is disabled, which is how
    // the active tab is marked and kept from being pressed again.
    EXPECT_EQ(pane.GetActiveTab(), 0);
    EXPECT_FALSE(Tab(0)->IsEnabled());
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(UITabbedPaneTest, ActiveTabIsLimitedAboveAndMinusOneShowsNothing)
{
    pane.SetStyle(style);
    pane.SetDataSource(source);
    // With three tabs the highest index is 2, so 5 is cut down to it and the set still succeeds.
    ASSERT_TRUE(pane.SetProperty("ActiveTab", u"5"));
    EXPECT_EQ(pane.GetActiveTab(), 2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(pane.SetProperty("ActiveTab", u"two"));

    // There is no matching limit below: -1 is accepted as no active tab, which leaves no button
    // disabled and no target shown.
    ASSERT_TRUE(pane.SetProperty("ActiveTab", u"-1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Tab(i)->IsEnabled());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(UITabbedPaneTest, WithoutAButtonStyleThereAreNoButtonsButTheTargetPageStillFollows)
{
    pane.SetDataSource(source);
    EXPECT_EQ(pane.GetChildCount(), 0);
    // The target pages are switched from the data items, not through the buttons, so this works
    // with a child count of 0.
    pane.SetActiveTab(1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(UITabbedPaneTest, NewItemsGetDefaultsAndPressesMoveTheActiveTab)
{
    pane.SetStyle(style);
    pane.SetDataSource(source);
    // The item arrives while the pane is already bound to the source, so the pane has to notice
    // the addition and make a fourth button.
    source->AddChild(new UIData);
    ASSERT_EQ(pane.GetChildCount(), 4);
    EXPECT_EQ(Tab(3)->GetName(), "Tab");
    UIString targetPath;
    // Read from the source's item rather than the button: the pane writes its defaults into the
    // data itself.
    ASSERT_TRUE(source->GetDataAt(3)->GetProperty("Target", targetPath));
    EXPECT_EQ(targetPath, u"SomeWidget");

    const int before = counter.changes;
    // Press() on a disabled button must do nothing, so the count stays where it was.
    Tab(0)->Press(); // the active tab's button is disabled
    EXPECT_EQ(counter.changes, before);
    Tab(1)->Press();
    EXPECT_EQ(pane.GetActiveTab(), 1);
    EXPECT_TRUE(Tab(0)->IsEnabled());
    EXPECT_FALSE(Tab(1)->IsEnabled());
    // Two buttons change state in one switch, yet a single report is made.
    EXPECT_EQ(counter.changes, before + 1);
}

TEST(UITabbedPaneMarkup, AfterLoadOnlyTheActiveTabsPageShowsAndClicksSwitchIt)
{
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    // Everything the pane names comes after it.
    UILoader loader;
    UIObjectList tops;
    // The pane's style, data source and target page are all named ahead of their elements, and so
    // is the style's ButtonStyle. The pane can therefore build its tabs and choose the shown page
    // only once the load has linked them.
    ASSERT_TRUE(loader.LoadFromBuffer(
        "<Page name='Root' Size='400,300'>"
        "<TabbedPane name='Tabs' Size='300,20' Style='TabLook' DataSource='Items' TargetPage='Pages'/>"
        "<Page name='Pages' Location='0,20' Size='300,200'><Page name='A'/><Page name='B'/><Page name='C'/>"
        "</Page>"
        "<DataSource name='Items'><Data name='One' Target='A'/><Data name='Two' Target='B'/>"
        "<Data name='Three' Target='C'/></DataSource>"
        "<TabbedPaneStyle name='TabLook' ButtonStyle='Buttons'/><ButtonStyle name='Buttons'/>"
        "</Page>",
        tops, false));
    EXPECT_EQ(log.Text(), "");
    auto* root = static_cast<UIPage*>(tops.at(0));
    UIManager::Instance().SetRootPage(root);
    // Yields one character per page: its letter if it is both visible and enabled, otherwise '-'.
    // "Pages." takes indices 0 to 5, so name[6] is the letter; a longer prefix would need another
    // index. The three names must exist, since the result of GetChild is used unchecked.
    const auto shown = [&] {
        std::string visible;
        for (const char* name : {"Pages.A", "Pages.B", "Pages.C"}) {
            const auto* page = static_cast<const UIWidget*>(root->GetChild(name));
            visible += page->IsVisible() && page->IsEnabled() ? name[6] : '-';
        }
        return visible;
    };
    EXPECT_EQ(shown(), "A--");

    // Without a text style every tab is as wide as the pane is high: the second tab lies from x 20 to 40.
    for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp})
        UIManager::Instance().ProcessMessage(Message(type, 30, 10));
    // The point {30, 10} falls in the second tab, so index 1 becomes active. The move, press and
    // release went through the manager, which also exercises finding the button under the pointer.
    EXPECT_EQ(static_cast<UITabbedPane*>(root->GetChild("Tabs"))->GetActiveTab(), 1);
    EXPECT_EQ(shown(), "-B-");
    // Makes the manager give up the page before the test's locals go; root must not be used after
    // this.
    UIManager::Instance().SetRootPage(nullptr);
}
