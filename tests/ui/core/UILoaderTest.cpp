// The loader: element nesting and text, includes (once, circular, refused names), every ui.log report,
// unknown tags, template bodies, LoadPage clean-up and the standard tag table.
#include "ui/core/UILoader.h"

#include "testkit/MemoryFileSource.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/widgets/UIUnknown.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the text-bearing widgets: character data reaches it as its "Text" property.
class TextLike : public testkit::TestWidget {
public:
    // Adds the text type to what a widget already answers to, so type checks take it for a text
    // widget.
    bool IsA(int typeId) const override { return typeId == UITypeText || UIWidget::IsA(typeId); }
    UIBaseObject* NewInstance() const override { return new TextLike; }
};

// Counts its destructions.
class Probe : public UINamespace {
public:
    ~Probe() override { ++destroyed; }
    UIBaseObject* NewInstance() const override { return new Probe; }
    // Shared by all probes and by all tests in the process, which is why the fixture sets it back
    // to 0.
    static inline int destroyed = 0;
};

// Creates probes that something outside the load already holds.
class HeldProbeExtension : public UILoaderExtension {
public:
    UIBaseObject* Create() override
    {
        // The probe already has one reference when the loader first sees it, so clean-up that
        // releases unreferenced objects must leave it alone.
        auto* probe = new Probe;
        probe->Attach(nullptr);
        held.push_back(probe);
        return probe;
    }
    // Gives back the references taken in Create, under the same null owner. Probes that nothing
    // else holds go at this point.
    ~HeldProbeExtension() override
    {
        for (UIBaseObject* object : held)
            object->Detach(nullptr);
    }
    UIObjectList held;
};

// A widget whose "HoldParent" property takes a reference on its parent until it is destroyed.
class ParentHolder : public testkit::TestWidget {
public:
    // Giving back the reference during destruction can take the parent's count to zero while the
    // loader still has that parent open.
    ~ParentHolder() override
    {
        if (m_held != nullptr)
            m_held->Detach(this);
    }
    UIBaseObject* NewInstance() const override { return new ParentHolder; }
    bool SetProperty(std::string_view name, const UIString& value) override
    {
        // Compared without regard to case, because the loader passes on attribute names in lower
        // case, as its messages below show. Everything else goes to the base widget.
        if (!AsciiEqualsNoCase(name, "HoldParent"))
            return testkit::TestWidget::SetProperty(name, value);
        // The parent must be set before the attributes are applied: there is no null test, so the
        // property may be used only on an element inside another one. The value itself is ignored.
        m_held = GetParent();
        m_held->Attach(this);
        return true;
    }

private:
    // Null until "HoldParent" is set; after that it stands for one reference that the destructor
    // returns.
    UIBaseObject* m_held = nullptr;
};

// Stands for a known tag whose object can't be created, which the loader must tell apart from an
// unknown tag.
class FailingExtension : public UILoaderExtension {
public:
    UIBaseObject* Create() override { return nullptr; }
};

// Loaded top-level objects come back with no reference on them, so whoever owns the list must
// release them. The fixture does so for "tops" in its destructor, before its members go; tests
// that fill another list release it themselves.
class UILoaderTest : public ::testing::Test {
protected:
    UILoaderTest()
    {
        loader.SetFileSource(&files);
        // These registrations hold for this loader only. Tests that need the library's own tags
        // create a second loader.
        loader.RegisterExtension("Text", &UIStandardLoader<TextLike>::Instance());
        loader.RegisterExtension("Probe", &UIStandardLoader<Probe>::Instance());
        loader.RegisterExtension("Broken", &failing);
        loader.RegisterExtension("Holder", &UIStandardLoader<ParentHolder>::Instance());
        // The counter is static and would otherwise carry over from the test that ran before.
        Probe::destroyed = 0;
    }
    ~UILoaderTest() override { UILoader::ReleaseUnreferenced(tops); }

    testkit::FreshUIManager manager;
    testkit::CapturingUILog log;
    testkit::MemoryFileSource files;
    FailingExtension failing;
    UILoader loader;
    UIObjectList tops;
};

TEST_F(UILoaderTest, NestsElementsGivesTextAndReturnsOnlyTopLevelObjects)
{
    ASSERT_TRUE(loader.LoadFromBuffer("<Page name='P'><Text name='T'>Hi</Text></Page>", tops, false));
    ASSERT_EQ(tops.size(), 1u);
    // The cast is not checked at run time; the type check on the next line confirms it before
    // anything specific to a page is used.
    auto* page = static_cast<UIPage*>(tops[0]);
    EXPECT_TRUE(page->IsA(UITypePage));
    EXPECT_EQ(page->GetName(), "P");
    auto* text = page->GetChild("T");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetParent(), page);
    UIString value;
    EXPECT_TRUE(text->GetProperty("Text", value));
    EXPECT_EQ(value, u"Hi");
    // Markup without mistakes must leave the log empty, so any report shows up as extra text.
    EXPECT_EQ(log.Text(), "");

    // The library's own static text takes the data the same way.
    UILoader plain;
    UIObjectList more;
    ASSERT_TRUE(plain.LoadFromBuffer("<Text name='T'>Hello</Text>", more, false));
    ASSERT_TRUE(more[0]->IsA(UITypeText));
    EXPECT_TRUE(more[0]->GetProperty("Text", value));
    EXPECT_EQ(value, u"Hello");
    // The fixture's destructor covers "tops" alone, so this list is released by hand.
    UILoader::ReleaseUnreferenced(more);
}

TEST_F(UILoaderTest, AttributesBecomePropertiesAndOriginIsRecorded)
{
    // The value of Extra has no quotes, and the page has no such property: the markup must still
    // be read and the value kept under its name.
    files.Add("w.ui", "<Page name='P' Size='40,30' Extra=7><Text name='T'/></Page>");
    // This load passes true as its last argument, unlike the others here, and then expects the
    // resource name on an object inside the page.
    ASSERT_TRUE(loader.LoadFromResource("w.ui", tops, true));
    ASSERT_EQ(tops.size(), 1u);
    auto* page = static_cast<UIPage*>(tops[0]);
    EXPECT_EQ(page->GetSize(), (UIPoint{40, 30}));
    UIString value;
    // Stored from "Extra" and read as "extra": property names ignore case.
    EXPECT_TRUE(page->GetProperty("extra", value));
    EXPECT_EQ(value, u"7");
    EXPECT_TRUE(page->GetChild("T")->GetProperty("ObjectLoadedFrom", value));
    EXPECT_EQ(value, u"w.ui");
}

TEST_F(UILoaderTest, IncludesLoadEachResourceOnceIntoTheOpenElement)
{
    files.Add("a.ui", "<Text name='A'/><Text name='B'/>");
    // The second include has a line break and a blank before the name. These are dropped, so it
    // names the same resource and is skipped.
    files.Add("root.ui", "<Page name='P'><include>a.ui</include><include>\n a.ui</include></Page>");
    ASSERT_TRUE(loader.LoadFromResource("root.ui", tops, false));
    ASSERT_EQ(tops.size(), 1u);
    // Two children and not four: the second include added nothing.
    EXPECT_EQ(tops[0]->GetChildCount(), 2);
    // One read for root.ui and one for a.ui.
    EXPECT_EQ(files.Reads(), 2);
    EXPECT_EQ(log.Text(), "");

    // Already loaded: nothing is read and the load succeeds.
    EXPECT_TRUE(loader.LoadFromResource("a.ui", tops, false));
    EXPECT_EQ(files.Reads(), 2);

    // A text given whole includes alike: the included objects join its open element, which its own end
    // closes.
    UILoader other;
    other.SetFileSource(&files);
    other.RegisterExtension("Text", &UIStandardLoader<TextLike>::Instance());
    UIObjectList fromText;
    ASSERT_TRUE(other.LoadFromBuffer("<Page name='Q'><include>a.ui</include><Text name='C'/></Page>",
                                     fromText, false));
    ASSERT_EQ(fromText.size(), 1u);
    // A and B come from the include and C from the text after it, so the page was still open when
    // the include ended.
    EXPECT_EQ(fromText[0]->GetChildCount(), 3);
    EXPECT_EQ(log.Text(), "");
    UILoader::ReleaseUnreferenced(fromText);
}

TEST_F(UILoaderTest, IncludeNamesKeepTrailingBlanksAndFailTheIncludingResource)
{
    files.Add("a.ui", "<Text name='A'/>");
    // The blank after the name is part of it, so "a.ui " is not found although "a.ui" exists.
    files.Add("root.ui", "<Page name='P'><include>a.ui </include><Text name='Never'/></Page>");
    EXPECT_FALSE(loader.LoadFromResource("root.ui", tops, false));
    // The reports run from the inside out: the missing resource, then the include that asked for
    // it, then the resource holding that include.
    EXPECT_EQ(log.Text(), " :: Could not access resource a.ui \n"
                          " :: Failed to load data from included resource: a.ui \n"
                          " :: Failed to load data from resource: root.ui\n");
    // The failure stops root.ui at the include, so the text named "Never" is not created. The page
    // already opened is still handed back.
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->GetChildCount(), 0);
}

TEST_F(UILoaderTest, CircularIncludeLogsTheWholeStack)
{
    files.Add("c.ui", "<include>d.ui</include>");
    files.Add("d.ui", "<include>c.ui</include>");
    EXPECT_FALSE(loader.LoadFromResource("c.ui", tops, false));
    // The stack is listed innermost first. Each level then adds two lines, one for the failed
    // include and one for the resource containing it, until c.ui is reached.
    EXPECT_EQ(log.Text(), " :: Circular include of resource 'c.ui'.  Include stack was:\n"
                          "   d.ui\n"
                          "   c.ui\n"
                          " :: Failed to load data from included resource: c.ui\n"
                          " :: Failed to load data from resource: d.ui\n"
                          " :: Failed to load data from included resource: d.ui\n"
                          " :: Failed to load data from resource: c.ui\n");
}

TEST_F(UILoaderTest, RefusesNamesOutsideTheUiData)
{
    // Refused are a leading slash, a drive letter, a host path and ".." as a whole path component,
    // wherever it stands.
    for (const char* name :
         {"/etc/passwd", "../secret.ui", "ui/../../x.ui", "C:\\x.ui", "\\\\host\\x.ui", ".."})
        EXPECT_FALSE(UILoader::IsSafeResourceName(name)) << name;
    // Dots that merely form part of a longer name are accepted, as is a blank at the end.
    for (const char* name : {"a.ui", "ui/a.ui", "a..b.ui", "...", "a.ui "})
        EXPECT_TRUE(UILoader::IsSafeResourceName(name)) << name;

    // The file exists under its plain name, so an attempt to read it could be noticed. The count
    // of 0 shows that the refusal comes before the file source is read.
    files.Add("secret.ui", "<Page name='S'/>");
    EXPECT_FALSE(loader.LoadFromBuffer("<include>../secret.ui</include>", tops, false));
    EXPECT_EQ(files.Reads(), 0);
    EXPECT_EQ(log.Text(),
              " :: Refused resource name '../secret.ui': absolute paths and '..' are not allowed\n"
              " :: Failed to load data from included resource: ../secret.ui\n");
}

TEST_F(UILoaderTest, ReportsMarkupProblemsWithTheExactTexts)
{
    // Misplaced or unclosed elements are logged and loading still succeeds; only the attribute cut
    // off in the last row gives false. Position 14 there is the length of the whole text, since
    // the quote is still open at its end. The first row shows that an end tag must match in case:
    // </page> leaves 'P' open, which gives a second report. Unclosed containers are reported
    // innermost first, B before A.
    const struct {
        const char* markup;
        bool result;
        const char* logged;
    } cases[] = {
        {"<Page name='P'></page>", true,
         "Encountered </page> which does not close open container 'P' of type Page\n"
         " :: End of file encountered, container 'P' was not closed\n"},
        {"stray", true, "Encountered data outside of container tags\n"},
        {"</Page>", true, "Encountered unmatched end of container\n"},
        {"<Page name='P'>hi</Page>", true,
         "Encountered data in tag 'P', tags of that type cannot contain data\n"},
        {"<Namespace name='N'><Page name='Q'/></Namespace>", true,
         "Encountered tag in tag 'N', tags of that type cannot contain other tags\n"},
        {"<Broken name='B'>x<Page/></Broken>", true,
         "Creation of object having type 'Broken' failed\n"
         "Warning: Encountered data 'x' in container 'B', the container failed to create so the contained "
         "data "
         "will be ignored.\n"
         "Warning: Encountered tag 'Page' in container 'B', the container failed to create so the contained "
         "object will be ignored.\n"},
        {"<Broken>x</Broken>", true,
         "Creation of object having type 'Broken' failed\n"
         "Warning: Encountered data 'x' in unnamed container of type 'Broken', the container failed to "
         "create so "
         "the contained data will be ignored.\n"},
        {"<Page name='A'><Page name='B'>", true,
         " :: End of file encountered, container 'B' was not closed\n"
         " :: End of file encountered, container 'A' was not closed\n"},
        {"<Page/><a b='x", false, " :: Bad data at position 14\n :: Encountered unexpected end of file\n"},
    };
    for (const auto& c : cases) {
        // Each row gets a new loader and a cleared log, so its expected text stands on its own.
        UILoader fresh;
        // Without this "Broken" would be an unknown tag and would be created as an unknown object
        // instead of failing.
        fresh.RegisterExtension("Broken", &failing);
        UIObjectList objects;
        log.Clear();
        EXPECT_EQ(fresh.LoadFromBuffer(c.markup, objects, false), c.result) << c.markup;
        EXPECT_EQ(log.Text(), c.logged) << c.markup;
        UILoader::ReleaseUnreferenced(objects);
    }
}

TEST_F(UILoaderTest, ObjectsLeftOutOfEveryTreeAreReleased)
{
    ASSERT_TRUE(loader.LoadFromBuffer("<Namespace name='N'><Page name='Q'><Probe name='X'/></Page>"
                                      "<Gauge><Probe/></Gauge></Namespace>",
                                      tops, false));
    // The namespace refuses both widgets; Q still takes its own child until it closes, the gauge refuses
    // its probe.
    EXPECT_EQ(Probe::destroyed, 2);
    ASSERT_EQ(tops.size(), 1u);
    // The namespace itself remains as the one top-level object, with neither widget in it.
    EXPECT_EQ(tops[0]->GetChildCount(), 0);
}

TEST_F(UILoaderTest, ReleasingAnOrphanCannotDestroyAnObjectTheLoaderStillUses)
{
    // The probe refuses the widget, which goes when its element ends and gives back its reference on the
    // probe: the probe is still open and a top-level object, so it must stay.
    ASSERT_TRUE(loader.LoadFromBuffer("<Probe name='N'><Holder HoldParent='1'/><Probe name='M'/></Probe>",
                                      tops, false));
    // Covers both probes: N survived the falling count, and M could still be added afterwards.
    EXPECT_EQ(Probe::destroyed, 0);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->GetReferenceCount(), 0);
    // Just M; the refused holder is not listed.
    EXPECT_EQ(tops[0]->GetChildCount(), 1);
}

TEST_F(UILoaderTest, UnknownTagsBecomeUnknownWidgetsThatKeepTagAndAttributes)
{
    ASSERT_TRUE(loader.LoadFromBuffer("<Gauge Name='G' Size='30,20' foo='1'/>", tops, false));
    ASSERT_EQ(tops.size(), 1u);
    ASSERT_TRUE(tops[0]->IsA(UITypeUnknown));
    // Any tag without an extension is made as this class, so the cast follows from the type check
    // above.
    auto* gauge = static_cast<UIUnknown*>(tops[0]);
    EXPECT_STREQ(gauge->GetTypeName(), "Gauge");
    EXPECT_EQ(gauge->GetName(), "G");
    // An unknown object is still a widget, so properties that widgets know, such as Size, take
    // effect and are not merely stored.
    EXPECT_EQ(gauge->GetSize(), (UIPoint{30, 20}));
    UIString value;
    EXPECT_TRUE(gauge->GetProperty("foo", value));
    EXPECT_EQ(value, u"1");
    EXPECT_TRUE(gauge->GetProperty("Type", value));
    EXPECT_EQ(value, u"Gauge");
    // "Type" and the type name are the same value: the tag fills it at load and a later write
    // replaces it.
    gauge->SetProperty("type", u"Meter");
    EXPECT_STREQ(gauge->GetTypeName(), "Meter");

    // Made without a tag, the object reports "Unknown" as its type name.
    UIUnknown made;
    EXPECT_STREQ(made.GetTypeName(), "Unknown");
    EXPECT_TRUE(made.IsA(UITypeWidget));
}

TEST_F(UILoaderTest, MarkupMistakesAreLoggedWithFileElementAndPropertyAndLoadingGoesOn)
{
    // The mistake sits in the included file, so its report must name b.ui and not the including
    // w.ui.
    files.Add("b.ui", "<Text name='Inner' Cursor='Gone'/>");
    files.Add("w.ui",
              "<Page name='Root'><Gauge name='G'/>"
              "<Image name='OK' Size='ten,20' Opacity='lots' Visible='maybe' Cursor='Nowhere'"
              " Location=' 7 , 8' Shear='1.5,-2e1' ToolTip='3,x'/>"
              "<include>b.ui</include><Cursor name='Late'/><Image name='Fine' Cursor='Late'/></Page>");
    // Uses the standard tags, because the fixture's loader has its own class for "Text" and the
    // messages name the type.
    UILoader plain;
    plain.SetFileSource(&files);
    ASSERT_TRUE(plain.LoadFromResource("w.ui", tops, false));
    // The value reports come in order of property name and not of the markup: opacity, size,
    // visible. The cursor reports follow although "cursor" sorts first, since names of other
    // objects are checked after the plain values. Paths leave out the page, so it is '/OK' and not
    // '/Root/OK'.
    EXPECT_EQ(log.Text(),
              "w.ui: unknown tag 'Gauge' of '/G', kept as an unknown object\n"
              "w.ui: Image '/OK': property 'opacity' does not take the value 'lots'\n"
              "w.ui: Image '/OK': property 'size' does not take the value 'ten,20'\n"
              "w.ui: Image '/OK': property 'visible' does not take the value 'maybe'\n"
              "w.ui: Image '/OK': property 'cursor' names 'Nowhere', which is no object of the kind "
              "it needs\n"
              "b.ui: Text '/Inner': property 'cursor' names 'Gone', which is no object of the kind "
              "it needs\n");
    // Everything else loaded as before: the part of the size that reads, and the good values.
    ASSERT_EQ(tops.size(), 1u);
    const auto* ok = static_cast<const UIWidget*>(tops[0]->GetChild("OK"));
    ASSERT_NE(ok, nullptr);
    // "ten" can't be read and leaves 0, while the 20 after the comma is still used.
    EXPECT_EQ(ok->GetSize(), (UIPoint{0, 20}));
    // Blanks around the numbers are accepted, so ' 7 , 8' gives 7 and 8 without a report.
    EXPECT_EQ(ok->GetLocation(), (UIPoint{7, 8}));
    // The value 'maybe' was refused, which leaves the widget visible.
    EXPECT_TRUE(ok->IsVisible());
    EXPECT_NE(static_cast<const UIWidget*>(tops[0]->GetChild("Fine"))->GetOwnCursor(), nullptr);
}

// A name the class does not handle is kept, and said: markup sets one only by mistake, unless the program
// declared it as a value its own code reads. Names the class stores as dynamic properties by design, data
// items and unknown tags are not reported.
TEST_F(UILoaderTest, NamesNoClassHandlesAreReportedUnlessTheProgramReadsThem)
{
    // Declared on the class and not on one loader. The markup writes the name in lower case and
    // must still match it.
    UILoader::DeclareProgramProperty("GameReadsThis");
    ASSERT_TRUE(
        loader.LoadFromBuffer("<Page name='P' Stlye='x' gamereadsthis='1' OnShow='quit' PackSize='a,a'>"
                              "<Image name='I' Bogus='1'/>"
                              "<DataSource name='D'><Data name='Row' Anything='1'/></DataSource>"
                              "<Gauge name='G' Whatever='1'/></Page>",
                              tops, false));
    // A load from a buffer has no resource name, so "markup text" stands in its place. OnShow and
    // PackSize are absent because they are known names, and the gauge is reported once for its tag
    // but not for its attribute.
    EXPECT_EQ(log.Text(),
              "markup text: Page '/P': 'stlye' is no property of Page; kept as a dynamic property\n"
              "markup text: Image '/I': 'bogus' is no property of Image; kept as a dynamic property\n"
              "markup text: unknown tag 'Gauge' of '/G', kept as an unknown object\n");
    UIString kept;
    EXPECT_TRUE(tops[0]->GetProperty("Stlye", kept)); // kept all the same, for scripts that read it
}

// The loader names each object as it creates it; a data item also takes its name as any property it is
// given, shadowed by its localised text.
TEST_F(UILoaderTest, DataItemsLocalizeTheirNameAsAnyProperty)
{
    testkit::FakeStringFactory strings;
    strings.strings["Greeting"] = u"Hello";
    UIManager::Instance().AddLocalizedStringFactory(&strings);
    ASSERT_TRUE(loader.LoadFromBuffer(
        "<DataSource name='S'><Data name='@Greeting' Text='x'/><Data name='Plain'/></DataSource>", tops,
        false));
    // The item is found under the name as written in the markup; the localised text lives only in
    // the shadow.
    const UIBaseObject* greeting = tops[0]->GetChild("@Greeting");
    ASSERT_NE(greeting, nullptr);
    UIString value;
    EXPECT_TRUE(greeting->GetProperty("LocalName", value));
    EXPECT_EQ(value, u"Hello");
    // A name without a localised text gets no shadow, the same rule as for any other property of
    // an item.
    EXPECT_FALSE(tops[0]->GetChild("Plain")->GetProperty("LocalName", value));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(UILoaderTest, TemplateBodiesAreStoredUpToTheFirstCloseTemplate)
{
    // The inner <Template> does not nest: the first closing tag ends the body, in whatever case it
    // is written. So "After" becomes a second top-level object and not part of the template.
    ASSERT_TRUE(loader.LoadFromBuffer("<Template name='T'><Text name='A'>$x$</Text><include>a.ui</include>"
                                      "<Template><y></TEMPLATE><Page name='After'/>",
                                      tops, false));
    ASSERT_EQ(tops.size(), 2u);
    ASSERT_TRUE(tops[0]->IsA(UITypeTemplate));
    // Text start, $x$, text end, include start, a.ui, include end, <Template> and <y> make eight.
    // Tags and the data between them count alike.
    EXPECT_EQ(static_cast<UITemplate*>(tops[0])->GetTokens().size(), 8u);
    EXPECT_EQ(tops[1]->GetName(), "After");
    // The include inside the body is stored as tokens and not carried out, so no file is read
    // while loading.
    EXPECT_EQ(files.Reads(), 0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(UILoaderTest, LoadPageKeepsThePageAndWhatOthersHold)
{
    HeldProbeExtension held;
    loader.RegisterExtension("HeldProbe", &held);
    // Two ordinary probes, one probe held from outside and two pages: the first page is to be
    // returned, and the rest must go unless someone holds it.
    files.Add("root.ui", "<Probe name='S'/><HeldProbe name='H'/><Page name='P'/><Page name='Q'/><Probe/>");
    UIPage* page = loader.LoadPage("root.ui");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "P");
    // The two are S and the unnamed probe. The held one is not counted.
    EXPECT_EQ(Probe::destroyed, 2);
    // The one reference left is the extension's, so the loader kept none of its own.
    EXPECT_EQ(held.held[0]->GetReferenceCount(), 1);
    // The page comes back without an owner, so the caller has to destroy it.
    page->Destroy();

    files.Add("nopage.ui", "<Probe/><Probe/>");
    // A second loader, set up again from scratch, as neither the file source nor the registrations
    // are shared between loaders.
    UILoader second;
    second.SetFileSource(&files);
    second.RegisterExtension("Probe", &UIStandardLoader<Probe>::Instance());
    EXPECT_EQ(second.LoadPage("nopage.ui"), nullptr);
    // The count goes on from 2: without a page nothing is returned, and both probes of this file
    // are destroyed as well.
    EXPECT_EQ(Probe::destroyed, 4);
}

TEST_F(UILoaderTest, HostTagsReplaceStandardTagsForOneLoaderOnly)
{
    // Registered in lower case, it must still take the place of the standard "Page" for this
    // loader.
    loader.RegisterExtension("page", &UIStandardLoader<Probe>::Instance());
    ASSERT_TRUE(loader.LoadFromBuffer("<Page/>", tops, false));
    // The probe is a namespace, so this type shows that the replacement was used.
    EXPECT_TRUE(tops[0]->IsA(UITypeNamespace));
    UILoader plain;
    // Another loader still finds the very object of the standard table, whatever the case of the
    // name.
    EXPECT_EQ(plain.FindExtension("PAGE"), UITagTable::Standard().Find("Page"));
    EXPECT_EQ(plain.FindExtension("Gauge"), nullptr);
}

TEST(UITagTable, OwnsItsKeysAndKeepsRegistrationOrder)
{
    UITagTable table;
    {
        // The string is changed and then destroyed after registering, so the lookup below works
        // only if the table has its own copy of the key.
        std::string temporary = "Gadget";
        table.Register<UINamespace>(temporary);
        temporary = "Overwritten";
    }
    // The same tag in another case replaces the class but keeps the first spelling and position,
    // hence "Gadget" before "Other" in the list.
    table.Register<UIPage>("gadget");
    table.Register<UINamespace>("Other");
    EXPECT_EQ(table.Find("GADGET"), &UIStandardLoader<UIPage>::Instance());
    EXPECT_EQ(table.GetTags(), (std::vector<std::string>{"Gadget", "Other"}));

    // Every standard tag creates an object that writes itself back under the same tag.
    const UITagTable& standard = UITagTable::Standard();
    // Runs over the table itself, so a newly added standard tag is checked without touching this
    // test. Its class must return exactly that spelling as its type name.
    for (const std::string& tag : standard.GetTags()) {
        UIBaseObject* object = standard.Find(tag)->Create();
        ASSERT_NE(object, nullptr) << tag;
        EXPECT_STREQ(object->GetTypeName(), tag.c_str());
        // Created objects belong to nobody, so each one is destroyed here.
        object->Destroy();
    }
}

} // namespace
