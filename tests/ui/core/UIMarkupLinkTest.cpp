// Linking after a load: references to objects further on resolve, while every value the markup wrote stays
// as written and no event fires and no script runs.
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "ui/core/UIData.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIListbox.h"

#include <gtest/gtest.h>

namespace {

using testkit::Read;

// Loads markup with a recording script engine installed, so a script that runs during linking
// shows up in `scripts.runs`. The loaded top-level objects stay in `tops` until the end of the
// test.
class UIMarkupLinkTest : public ::testing::Test {
protected:
    UIMarkupLinkTest() { UIManager::Instance().SetScriptEngine(&scripts); }
    // The body runs before the members are destroyed, so the objects are released while the
    // manager, the log and the script engine still exist.
    ~UIMarkupLinkTest() override { UILoader::ReleaseUnreferenced(tops); }

    // Returns the last top-level object, or null if that is not a page, so markup with several
    // top-level objects must put its page last.
    UIPage* Load(const std::string& markup)
    {
        UILoader loader;
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        EXPECT_TRUE(loader.LoadFromBuffer(markup, tops, false)) << markup;
        EXPECT_FALSE(tops.empty());
        return tops.empty() || !tops.back()->IsA(UITypePage) ? nullptr : static_cast<UIPage*>(tops.back());
    }

    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    testkit::FakeScriptEngine scripts;
    UIObjectList tops;
};

TEST_F(UIMarkupLinkTest, LocalTextsOfTextWidgetsSurviveTheLoad)
{
    for (const char* tag : {"Text", "Button", "Textbox", "Checkbox"}) {
        UIPage* page = Load(std::string("<Page><") + tag + " Name=OK LocalText='A b'/></Page>");
        ASSERT_NE(page, nullptr);
        const UIBaseObject* widget = page->GetChild("OK");
        ASSERT_NE(widget, nullptr) << tag;
        EXPECT_EQ(Read(*widget, "LocalText"), "A b") << tag;
    }
    EXPECT_EQ(log.Text(), "");
}

TEST_F(UIMarkupLinkTest, TemplateRowsShowTheirItemsLocalTexts)
{
    // '$Text$' stands for the item's Text property and is filled in when the row is made. The
    // empty page at the end gives Load a page to return.
    Load("<Template name='Row' Size='100,20'><Page name='Cell'><Text name='Label' LocalText='$Text$'/>"
         "</Page></Template><Page/>");
    ASSERT_TRUE(tops[0]->IsA(UITypeTemplate));
    auto* item = new UIData;
    item->Attach(static_cast<UIBaseObject*>(nullptr));
    item->SetProperty("Text", u"Alpha");
    UITemplateCache cache;
    const UIObjectList* widgets = cache.Instantiate(item, *static_cast<UITemplate*>(tops[0]), nullptr);
    ASSERT_TRUE(widgets != nullptr && widgets->size() == 1u);
    // The row's first widget is the Cell page, and the dotted path reaches the label inside it.
    EXPECT_EQ(Read(*(*widgets)[0], "Label.LocalText"), "Alpha");
    // The cache lets go of its rows while the test still holds the item they were made from.
    cache.Clear();
    item->Detach(static_cast<UIBaseObject*>(nullptr));
}

TEST_F(UIMarkupLinkTest, LoadingRunsNoSelectionScriptAndResolvesLaterReferences)
{
    // The data source and the row template come after the boxes that name them.
    UIPage* page =
        Load("<Page>"
             "<Listbox name='List' OnSelect='listed' DataSource='Items' RowTemplate='Row' Style='Look'/>"
             "<Dropdownbox name='Drop' OnSelect='dropped' DataSource='Items' RowTemplate='Row'"
             " SelectedItemIndex='1'/>"
             "<DataSource name='Items'><Data name='A'/><Data name='B'/></DataSource>"
             "<Template name='Row' Size='100,20'/><ListboxStyle name='Look'/>"
             "</Page>");
    ASSERT_NE(page, nullptr);
    // The dropdown's selection is set and both data sources are resolved by now, yet neither
    // OnSelect script has run.
    EXPECT_TRUE(scripts.runs.empty());

    auto* list = static_cast<UIListbox*>(page->GetChild("List"));
    ASSERT_TRUE(list != nullptr && list->GetDataSource() != nullptr);
    EXPECT_NE(list->GetRowTemplate(), nullptr);
    EXPECT_NE(list->GetStyle(), nullptr);
    // The markup wrote no selection for the list, and gaining a data source must not choose one.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(Read(*list, "OnSelect"), "listed");

    auto* drop = static_cast<UIDropdownbox*>(page->GetChild("Drop"));
    ASSERT_TRUE(drop != nullptr && drop->GetDataSource() == list->GetDataSource());
    // The index was written before the source was known. It has to survive the link, and it is
    // valid because the source has two items.
    EXPECT_EQ(drop->GetSelectedItemIndex(), 1);
    // The reference was written as 'Items' but reads back as a path from the page.
    EXPECT_EQ(Read(*drop, "DataSource"), "/Items");

    // Linking again changes nothing either.
    page->Link();
    EXPECT_TRUE(scripts.runs.empty());
    EXPECT_EQ(drop->GetSelectedItemIndex(), 1);
}

} // namespace
