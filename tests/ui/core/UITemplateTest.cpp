// Templates and their cache: the markup property, parameter expansion, instances per item, item properties
// for instance widgets, user edits written back, and the refusals that keep item data out of scripts.
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"

#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

namespace {

// Follows a template from markup text to live widgets, and a cache that keeps such widgets for
// each data item. Setting the markup fills the token list; Instantiate expands the $name$
// parameters from the item and hands over the top-level widgets, each with one reference that the
// caller must detach. The cache holds those references itself, along with one on the item, and
// applies item properties addressed to the instance. It writes edits back to the item and drops an
// instance when its item changes for another reason.
class Recorder : public UINotification {
public:
    void Notify(UINotificationServer*, UIBaseObject* argument, int code) override
    {
        calls.emplace_back(code, argument);
    }
    // Code and argument in order of arrival; the argument shows which object the notification was
    // about.
    std::vector<std::pair<int, UIBaseObject*>> calls;
};

std::string Property(const UIBaseObject& object, std::string_view name)
{
    std::string value;
    return object.GetPropertyNarrow(name, value) ? value : "<none>";
}

// Counts its destructions.
class Probe : public UINamespace {
public:
    ~Probe() override { ++destroyed; }
    UIBaseObject* NewInstance() const override { return new Probe; }
    // Shared by all instances and kept from test to test, so a test has to reset it before
    // counting.
    static inline int destroyed = 0;
};

class UITemplateTest : public ::testing::Test {
protected:
    void SetMarkup(const char* markup) { tmpl.SetProperty("Template", UINarrowToWide(markup)); }

    // Declaration order matters: the template is destroyed first, then the log, and the manager
    // last.
    testkit::FreshUIManager manager;
    testkit::CapturingUILog log;
    UITemplate tmpl;
};

TEST_F(UITemplateTest, MarkupPropertyReplacesTheBodyAndReadsBackOneTokenPerLine)
{
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(
        loader.LoadFromBuffer("<Template name='T'><Text name='A'/><Text name='B'/></Template>", tops, false));
    ASSERT_EQ(tops.size(), 1u);
    // The body is rebuilt from its tokens rather than returned as typed, hence the blanks around
    // the equals sign and the CR LF between tokens.
    EXPECT_EQ(Property(*tops[0], "Template"), "<Text name = 'A'/>\r\n<Text name = 'B'/>");
    UILoader::ReleaseUnreferenced(tops);

    Recorder recorder;
    tmpl.UINotificationServer::Attach(&recorder);
    SetMarkup("<!-- c --><Page name='Row'>\nHi\n</Page> ");
    // The opening tag, the text and the closing tag. The markup comment and the trailing blank
    // leave no token.
    EXPECT_EQ(tmpl.GetTokens().size(), 3u);
    // One notification for the whole replacement, with the template as its own argument.
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{0, &tmpl}}));
    // Data that ends in a line feed takes no separator after it.
    EXPECT_EQ(Property(tmpl, "Template"), "<Page name = 'Row'>\r\nHi\n</Page>");

    recorder.calls.clear();
    // Broken markup is still accepted as a property. The finished <A/> stays, the cut-off <B> is
    // logged and left out, and observers hear nothing.
    EXPECT_TRUE(tmpl.SetProperty("Template", u"<A/><B x='1"));
    EXPECT_EQ(tmpl.GetTokens().size(), 1u);
    EXPECT_EQ(log.Text(), "Encountered unexpected end of file\n");
    EXPECT_TRUE(recorder.calls.empty());

    EXPECT_TRUE(tmpl.SetProperty("Size", u"30,12"));
    // A refused value leaves the earlier size in place.
    EXPECT_FALSE(tmpl.SetProperty("Size", u"wide"));
    EXPECT_EQ(tmpl.GetSize(), (UIPoint{30, 12}));
}

// An unknown name expands to nothing, as does the empty name in "$$". A parameter left open at the
// end of the text still counts, so "a$W" gives "a100".
TEST_F(UITemplateTest, ExpandsParametersFromTheItem)
{
    UIData item;
    item.SetProperty("W", u"100");
    item.SetProperty("Caption", u"Alpha");
    const struct {
        const char16_t* text;
        const char16_t* expanded;
    } cases[] = {
        {u"$W$,20", u"100,20"}, {u"[$Caption$]", u"[Alpha]"}, {u"$missing$x", u"x"},  {u"$$", u""},
        {u"a$W", u"a100"},      {u"plain", u"plain"},         {u"$W$$W$", u"100100"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that the result replaces the old content and is not appended
        // to it.
        UIString out = u"stale";
        UITemplate::ExpandParameters(&item, c.text, out);
        EXPECT_EQ(out, c.expanded) << UIWideToNarrow(c.text);
    }
}

TEST_F(UITemplateTest, InstantiatesTopLevelWidgetsWithParametersButNeverIntoScripts)
{
    SetMarkup("<Page name='Row' Size='$W$,20' OnPress='say $Name$' HideEffector='$E$'>"
              "<Label name='Label' Text='$Caption$'/></Page>"
              "<Namespace name='Scratch'><Data name='D'/></Namespace>"
              "<Gauge name='Second'/><Data name='Loose'/><TextStyle/>");
    UIData item;
    // The name is built like a second command. If $Name$ were expanded in OnPress, the item's data
    // would become part of the script.
    item.SetName("x; quit");
    item.SetProperty("W", u"100");
    item.SetProperty("Caption", u"Alpha");
    item.SetProperty("E", u"/Evil");

    UILoader loader;
    UIObjectList widgets;
    tmpl.Instantiate(loader, &item, widgets);
    // Only the top-level widgets are handed over: Row and Second. The namespace, the loose data
    // and the style are not in the list.
    ASSERT_EQ(widgets.size(), 2u);
    auto* row = static_cast<UIPage*>(widgets[0]);
    EXPECT_EQ(row->GetName(), "Row");
    EXPECT_EQ(row->GetSize(), (UIPoint{100, 20}));
    EXPECT_EQ(row->GetReferenceCount(), 1);
    EXPECT_EQ(Property(*row, "Label.Text"), "Alpha");
    // Event scripts and effector references keep their parameters as literal text, while Size and
    // the label's Text above are expanded.
    EXPECT_EQ(Property(*row, "OnPress"), "say $Name$");
    EXPECT_EQ(Property(*row, "HideEffector"), "$E$");
    EXPECT_EQ(widgets[1]->GetName(), "Second");

    // Without the property a parameter expands to nothing, and nothing is logged about it.
    UIData bare;
    UILoader second;
    UIObjectList more;
    tmpl.Instantiate(second, &bare, more);
    EXPECT_EQ(Property(*more[0], "Label.Text"), "<none>");
    EXPECT_EQ(log.Text(), "");
    // The reference from Instantiate is the only one, so this detach releases the widget.
    for (UIBaseObject* widget : widgets)
        widget->Detach(nullptr);
    for (UIBaseObject* widget : more)
        widget->Detach(nullptr);
}

TEST_F(UITemplateTest, ElementsTheBodyLeavesOpenAreHandedOverOrReleasedAsClosedOnes)
{
    SetMarkup("<Probe name='Scratch'/><Probe name='Open'>");
    UILoader loader;
    // The test's own class has to be made known to this loader under its tag first. It is no
    // widget, so nothing of it can end up in the list.
    loader.RegisterExtension("Probe", &UIStandardLoader<Probe>::Instance());
    Probe::destroyed = 0;
    UIObjectList widgets;
    tmpl.Instantiate(loader, nullptr, widgets);
    EXPECT_TRUE(widgets.empty());
    // Both are released, the closed element as well as the one the body left open.
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(log.Text(), " :: End of file encountered, container 'Open' was not closed\n");

    // An unclosed widget, by contrast, is handed over like a closed one, with the usual single
    // reference.
    SetMarkup("<Page name='Row'>");
    UILoader second;
    tmpl.Instantiate(second, nullptr, widgets);
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_EQ(widgets[0]->GetReferenceCount(), 1);
    widgets[0]->Detach(nullptr);
}

// Adds an owner and an item for the cache tests. The fixture holds one reference on the item from
// constructor to destructor, so a count of 2 in the tests means that the cache holds exactly one
// more.
class UITemplateCacheTest : public UITemplateTest {
protected:
    UITemplateCacheTest()
    {
        SetMarkup("<Page name='Row'><TestLabel name='Label'/></Page>");
        owner.SetName("List");
        item = new UIData;
        item->Attach(static_cast<UIBaseObject*>(nullptr));
    }
    ~UITemplateCacheTest() override { item->Detach(static_cast<UIBaseObject*>(nullptr)); }

    testkit::TestContainer owner;
    UIData* item;
};

TEST_F(UITemplateCacheTest, AppliesItemPropertiesAddressedToTheInstance)
{
    // The part before the first dot is matched against the instance's name regardless of case. It
    // must match as a whole, which is why RowX.Opacity does not turn the 0.5 into 0.25.
    item->SetProperty("row.Opacity", u"0.5");
    item->SetProperty("Row.Label.Text", u"Hello");
    item->SetProperty("Row.", u"ignored");
    item->SetProperty("RowX.Opacity", u"0.25");
    // Two groups are refused: event scripts and effectors, and paths that would lead out of the
    // instance through a slash, a parent or an empty step. All carry "0", so one that got through
    // would hide a widget or show up as a property.
    for (const char* refused : {"Row.OnPress", "Row./Visible", "Row.../Visible", "Row.parent.Visible",
                                "Row.Label.OnHoverEffector", "Row.Label..Visible"})
        item->SetProperty(refused, u"0");

    UITemplateCache cache;
    const UIObjectList* widgets = cache.Instantiate(item, tmpl, &owner);
    ASSERT_NE(widgets, nullptr);
    ASSERT_EQ(widgets->size(), 1u);
    auto* row = static_cast<UIPage*>((*widgets)[0]);
    EXPECT_EQ(cache.Find(item), widgets);
    EXPECT_EQ(row->GetParent(), &owner);
    // The owner is the widget's parent but does not list it as a child; the cache holds it
    // instead.
    EXPECT_EQ(owner.GetChildCount(), 0);
    EXPECT_FLOAT_EQ(row->GetOpacity(), 0.5f);
    EXPECT_EQ(Property(*row, "Label.Text"), "Hello");
    EXPECT_TRUE(row->IsVisible());
    EXPECT_EQ(Property(*row, "OnPress"), "<none>");
    EXPECT_EQ(Property(*row, "Label.OnHoverEffector"), "<none>");
    // The paths through the parent did not reach the owner.
    EXPECT_EQ(Property(owner, "Visible"), "true");
    EXPECT_NE(log.Text().find("Refused item property 'Row.OnPress' for template instance 'Row'\n"),
              std::string::npos);
    EXPECT_TRUE(row->HasCallback(&cache));
    EXPECT_EQ(item->GetReferenceCount(), 2);
    EXPECT_TRUE(item->IsAttached(&cache));
}

TEST_F(UITemplateCacheTest, UserEditsAreWrittenBackWithoutDroppingTheInstance)
{
    UIDataSource source;
    source.AddChild(item);
    UITemplateCache cache;
    // The using widget passes the source's relays on to the cache, as a list box does.
    source.UINotificationServer::Attach(&cache);
    const UIObjectList* widgets = cache.Instantiate(item, tmpl, &owner);
    auto* row = static_cast<UIWidget*>((*widgets)[0]);
    // Keeps the widget alive after the cache lets go of it, so that its state can still be checked
    // below.
    row->Attach(nullptr);

    // The edit is stored in the item under the widget's name, as Row.Value. That changes the item
    // as well, but the cache must not take its own write for a reason to drop the instance being
    // edited.
    row->NotifyPropertyChanged("Value", u"7");
    EXPECT_EQ(Property(*item, "Row.Value"), "7");
    EXPECT_EQ(cache.Find(item), widgets);

    // Any other change of the item drops its instance and releases the widget.
    item->SetProperty("Caption", u"Beta");
    EXPECT_EQ(cache.Find(item), nullptr);
    EXPECT_FALSE(row->HasCallback(&cache));
    // Only the test's reference is left.
    EXPECT_EQ(row->GetReferenceCount(), 1);
    EXPECT_FALSE(item->IsAttached(&cache));
    row->Detach(nullptr);

    // The next instance takes the written value back; a notification about something that is no data item
    // drops nothing.
    widgets = cache.Instantiate(item, tmpl, &owner);
    EXPECT_EQ(Property(*(*widgets)[0], "Value"), "7");
    cache.Notify(&source, &source, 0);
    EXPECT_NE(cache.Find(item), nullptr);
    // The source is declared before the cache and outlives it, so the cache has to be detached
    // first.
    source.UINotificationServer::Detach(&cache);
}

TEST_F(UITemplateCacheTest, ReplacingAndClearingReleaseEverything)
{
    UITemplateCache cache;
    cache.Instantiate(item, tmpl, &owner);
    UIWidget* first = static_cast<UIWidget*>((*cache.Find(item))[0]);
    // With this reference the first widget can't be freed, so its address can't be reused and the
    // comparison below is reliable.
    first->Attach(nullptr);
    cache.Instantiate(item, tmpl, &owner);
    EXPECT_NE((*cache.Find(item))[0], first);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    // Still one for the fixture and one for the cache; replacing an instance does not add up
    // references.
    EXPECT_EQ(item->GetReferenceCount(), 2);
    first->Detach(nullptr);

    // An item only the cache holds survives the replacement of its instance.
    auto* heldOnlyHere = new UIData;
    // No one else refers to this item. If the second call released the old entry before securing
    // the item, the count would fall to 0 and the item would be gone while still in use.
    cache.Instantiate(heldOnlyHere, tmpl, nullptr);
    cache.Instantiate(heldOnlyHere, tmpl, nullptr);
    EXPECT_EQ(heldOnlyHere->GetReferenceCount(), 1);

    UIData other;
    other.Attach(static_cast<UIBaseObject*>(nullptr)); // a stack object must never reach a count of 0
    cache.Instantiate(&other, tmpl, nullptr);
    // Also gives up the last reference on heldOnlyHere, so that pointer is not used again.
    cache.Clear();
    EXPECT_EQ(cache.Find(item), nullptr);
    EXPECT_EQ(item->GetReferenceCount(), 1);
    EXPECT_FALSE(other.IsAttached(&cache));
    EXPECT_EQ(other.GetReferenceCount(), 1);
}

} // namespace
