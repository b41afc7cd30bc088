// The object model: names, property paths, lookup, paths, reference counts, references, copies and links.
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UITextboxStyle.h"
#include "ui/widgets/UITooltipStyle.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts every Leaf destructor run in this test program, including leaves that other tests let go,
// so a test that reads it must set it to zero first, as ReferenceCounting does.
int g_destroyed = 0;

class Leaf : public UIBaseObject {
public:
    ~Leaf() override { ++g_destroyed; }
    UIBaseObject* NewInstance() const override { return new Leaf; }
};

// A namespace with one object-valued property "Target" that must name a namespace.
class Holder : public UINamespace {
public:
    // The duplicate test casts the results of Clone and DuplicateObject to Holder*, so this has to
    // create a Holder and not inherit the namespace's version.
    UIBaseObject* NewInstance() const override { return new Holder; }
    void GetPropertyNames(UIPropertyNameSet& names) const override
    {
        // The order of the two steps does not matter, because the set sorts names itself, ignoring
        // case.
        names.insert("Target");
        UINamespace::GetPropertyNames(names);
    }
    // A write to "Target" goes to the reference first. The callback is its way to hand the text on
    // to the base class, which is how a path that does not resolve yet can still be read back. Any
    // other name goes straight to the base, which also handles "Name", path prefixes and dynamic
    // properties.
    bool SetProperty(std::string_view name, const UIString& value) override
    {
        if (AsciiEqualsNoCase(name, "Target"))
            return m_target.SetFromTextOrBase(value, [&] { return UINamespace::SetProperty(name, value); });
        return UINamespace::SetProperty(name, value);
    }
    // A resolved target reads back as its path. Without one, Format returns false and the base
    // answers with the text kept from an unresolved write, or with false if there is none.
    bool GetProperty(std::string_view name, UIString& value) const override
    {
        if (AsciiEqualsNoCase(name, "Target"))
            return m_target.Format(value) || UINamespace::GetProperty(name, value);
        return UINamespace::GetProperty(name, value);
    }
    UINamespace* Target() const { return m_target.Get(); }

private:
    // Holds a counted reference to the target. As a member of the derived class it is destroyed
    // before the UINamespace base, so the target is released before the namespace lets its
    // children go.
    UIObjectRef<UINamespace> m_target{this};
};

// Differs from Leaf in its answer to IsA, which is enough for a namespace to refuse it as a child.
class FakeWidget : public UIBaseObject {
public:
    bool IsA(int typeId) const override { return typeId == UITypeWidget || UIBaseObject::IsA(typeId); }
    UIBaseObject* NewInstance() const override { return new FakeWidget; }
};

// The result has a reference count of zero and no owner: the caller must attach it, add it to a
// parent or destroy it.
template <typename T> T* Named(const char* name)
{
    T* object = new T;
    object->SetName(name);
    return object;
}

// Root
//   Main
//     Panel
//       Ok
//     A
//       C
//     A.B
//   Dup (first)
//   Dup (second)
struct Tree {
    // Plain pointers that own nothing. The constructor gives each object to its parent, so they
    // stay valid only as long as the root does.
    UINamespace* root = Named<UINamespace>("Root");
    UINamespace* main = Named<UINamespace>("Main");
    UINamespace* panel = Named<UINamespace>("Panel");
    Leaf* ok = Named<Leaf>("Ok");
    UINamespace* a = Named<UINamespace>("A");
    Leaf* c = Named<Leaf>("C");
    // The dot in this name is also the path separator, so "A.B" could mean a child B of A or this
    // object. Lookup has to try both.
    Leaf* dotted = Named<Leaf>("A.B");
    Leaf* dup1 = Named<Leaf>("Dup");
    Leaf* dup2 = Named<Leaf>("Dup");

    Tree()
    {
        // Takes the one reference that this struct owns. Everything below the root is held by its
        // parent.
        root->Attach(nullptr);
        root->AddChild(main);
        main->AddChild(panel);
        panel->AddChild(ok);
        main->AddChild(a);
        a->AddChild(c);
        main->AddChild(dotted);
        // The order matters: a lookup of "Dup" must find the child that was added first.
        root->AddChild(dup1);
        root->AddChild(dup2);
    }
    // Drops the last reference to the root, which releases the children level by level. An object
    // that a test attached itself would survive this.
    ~Tree() { root->Detach(nullptr); }
};

} // namespace

TEST(UIBaseObject, NameAndDynamicProperties)
{
    Leaf object;
    for (const char* spelling : {"name", "NAME", "Name"}) {
        ASSERT_TRUE(object.SetProperty(spelling, u"Box"));
        EXPECT_EQ(object.GetName(), "Box");
    }
    UIString value;
    ASSERT_TRUE(object.GetProperty("nAmE", value));
    EXPECT_EQ(value, u"Box");
    // An empty value empties the name but does not remove the property: "Name" is still listed
    // below.
    object.SetProperty("Name", u"");
    EXPECT_EQ(object.GetName(), "");

    ASSERT_TRUE(object.SetProperty("Colour", u"red"));
    // A write in another case replaces the value of the same entry and does not add a second one.
    // The first spelling stays, so the list below shows "Colour".
    ASSERT_TRUE(object.SetProperty("COLOUR", u"blue"));
    ASSERT_TRUE(object.GetProperty("colour", value));
    EXPECT_EQ(value, u"blue");
    object.SetProperty("Alpha", u"1");

    UIPropertyNameSet names;
    object.GetPropertyNames(names);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"Alpha", "Colour", "Name"}));

    // For a dynamic property an empty value means removal. A read then fails and must leave the
    // caller's variable as it was, which the "untouched" text checks.
    ASSERT_TRUE(object.SetProperty("Colour", u""));
    value = u"untouched";
    EXPECT_FALSE(object.GetProperty("Colour", value));
    EXPECT_EQ(value, u"untouched");
    EXPECT_FALSE(object.HasDynamicProperty("Colour"));

    int number = 0;
    // Blanks before the number are accepted, but a blank after it makes the whole read fail, as
    // "Bad" shows.
    object.SetProperty("Count", u" 12");
    EXPECT_TRUE(object.GetPropertyInteger("Count", number));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(object.GetPropertyInteger("Alpha2", number));
    object.SetProperty("Bad", u"12 ");
    EXPECT_FALSE(object.GetPropertyInteger("Bad", number));
}

// Past the few names an object usually keeps, lookups search the sorted list by halves: every name is still
// found in any case, a rewrite keeps the first spelling, and removals and the name order hold on both sides.
TEST(UIBaseObject, ManyDynamicPropertiesStayOrderedAndFound)
{
    Leaf object;
    // The names are out of order and in mixed case, so neither insertion order nor plain byte
    // order would give the expected sequence.
    const std::vector<std::string> scrambled{"kilo", "Alpha", "juliet", "ECHO", "charlie", "Golf", "bravo",
                                             "india", "Delta", "hotel", "foxtrot", "Lima"};
    for (size_t i = 0; i < scrambled.size(); ++i)
        ASSERT_TRUE(object.SetProperty(scrambled[i], UINarrowToWide(std::to_string(i))));
    ASSERT_TRUE(object.SetProperty("GOLF", u"again"));
    for (size_t i = 0; i < scrambled.size(); ++i) {
        // Even positions are asked for in upper case and odd ones in lower case: "kilo" at 0
        // becomes "KILO", "Alpha" at 1 becomes "alpha".
        const std::string other = i % 2 == 0 ? AsciiUpperCopy(scrambled[i]) : AsciiLowerCopy(scrambled[i]);
        UIString value;
        ASSERT_TRUE(object.GetProperty(other, value)) << other;
        EXPECT_EQ(value, scrambled[i] == "Golf" ? u"again" : UINarrowToWide(std::to_string(i))) << other;
        EXPECT_TRUE(object.HasDynamicProperty(other)) << other;
    }
    // Two misses at the ends of the list: "mike" sorts after the last name, "Lima", and "alph"
    // sorts before the first, "Alpha", of which it is only a prefix.
    EXPECT_FALSE(object.HasDynamicProperty("mike"));
    EXPECT_FALSE(object.HasDynamicProperty("alph"));
    // Takes out the first entry, one from the middle and the last. The empty write to "Echo" below
    // removes a fourth, so eight of the twelve remain.
    for (const char* removed : {"ALPHA", "hotel", "lima"})
        object.RemoveProperty(removed);
    object.SetProperty("Echo", u"");

    UIPropertyNameSet names;
    object.GetPropertyNames(names);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"bravo", "charlie", "Delta", "foxtrot", "Golf", "india", "juliet", "kilo",
                                        "Name"}));
    std::vector<std::string> kept;
    // This walk visits dynamic properties only, so the built-in "Name" that GetPropertyNames
    // reported is absent here.
    object.ForEachDynamicProperty([&](const std::string& name, const UIString&) { kept.push_back(name); });
    EXPECT_EQ(kept, (std::vector<std::string>{"bravo", "charlie", "Delta", "foxtrot", "Golf", "india", "juliet",
                                              "kilo"}));
}

TEST(UIBaseObject, NarrowAndWideConversions)
{
    // Widening extends the sign of each byte: 0x80 becomes 0xFF80 and 0xFF becomes 0xFFFF, while
    // ASCII stays as it is.
    EXPECT_EQ(UINarrowToWide("a\x80\xFF"), (UIString{u'a', char16_t(0xFF80), char16_t(0xFFFF)}));
    // Narrowing keeps only the low byte, so 0x0141 becomes 0x41, the letter A. Characters above
    // one byte do not survive a round trip.
    EXPECT_EQ(UIWideToNarrow(u"A\u0141"), "A\x41");
    // Space, tab and line feed are trimmed, but a carriage return is not. It therefore stops the
    // trimming at the end and stays in the result.
    EXPECT_EQ(UITrimWhitespace(u" \t\nx y\r\n "), u"x y\r");
}

TEST(UIBaseObject, PropertyPathPrefixesForwardToRootAndParents)
{
    Tree tree;
    // A leading slash sends the write to the root from any depth, where it is stored under the
    // rest of the name.
    ASSERT_TRUE(tree.ok->SetProperty("/Size", u"800,600"));
    EXPECT_TRUE(tree.root->HasDynamicProperty("Size"));
    // Each "../" climbs one parent: Ok to Panel, then Panel to Main. "PARENT." below is another
    // spelling of one such step, in any case.
    ASSERT_TRUE(tree.ok->SetProperty("../../Visible", u"false"));
    EXPECT_TRUE(tree.main->HasDynamicProperty("Visible"));
    ASSERT_TRUE(tree.ok->SetProperty("PARENT.Mark", u"1"));
    EXPECT_TRUE(tree.panel->HasDynamicProperty("Mark"));

    UIString value;
    ASSERT_TRUE(tree.c->GetProperty("/Size", value));
    EXPECT_EQ(value, u"800,600");
    // The two spellings can be mixed. "parent." goes from C to A, and the remaining "../Visible"
    // goes from A to Main.
    ASSERT_TRUE(tree.c->GetProperty("parent.../Visible", value));
    EXPECT_EQ(value, u"false");

    // A long run of slashes still means the root, without deep recursion.
    ASSERT_TRUE(tree.ok->SetProperty(std::string(1000000, '/') + "Deep", u"1"));
    EXPECT_TRUE(tree.root->HasDynamicProperty("Deep"));

    // The root has no parent to forward to, so both the write and the read report failure.
    EXPECT_FALSE(tree.root->SetProperty("parent.Visible", u"true"));
    EXPECT_FALSE(tree.root->GetProperty("../Name", value));
}

TEST(UIBaseObject, FindObjectResolvesEveryPathForm)
{
    Tree tree;
    // A path is tried from the starting object and then from its ancestors. "A.C" asked from Ok,
    // for example, matches at Main, whose child A holds C. A null expectation means that the path
    // must find nothing.
    const struct {
        UIBaseObject* from;
        const char* path;
        UIBaseObject* expected;
    } cases[] = {
        {tree.ok, "this", tree.ok},
        {tree.ok, "THIS", tree.ok},
        {tree.ok, "Main", tree.main}, // an ancestor's own name
        {tree.ok, "Root", tree.root},
        {tree.ok, "Panel.Ok", tree.panel->GetChild("Ok")},
        {tree.c, "main.panel.ok", tree.ok}, // found below an ancestor, case ignored
        {tree.ok, "/Main.Panel.Ok", tree.ok},
        {tree.ok, "//Main", tree.main},
        {tree.ok, "A.B", tree.dotted}, // A has no B, so the dotted name wins
        {tree.ok, "A.C", tree.c},
        {tree.ok, "Dup", tree.dup1}, // the earlier of two same-named children
        {tree.ok, "/", nullptr},
        {tree.ok, "", nullptr},
        {tree.ok, "Nope", nullptr},
        {tree.ok, "Main.Nope", nullptr},
        {tree.root, "Ok", nullptr},        // lookups go down and up, never sideways into cousins' children
        {tree.root, "this.Main", nullptr}, // "this" only as the whole path
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->FindObject(c.path), c.expected) << c.path;

    EXPECT_EQ(tree.ok->GetObjectFromPath("Main", UITypeNamespace), tree.main);
    // The typed lookup does find an object here, but "Dup" is a Leaf and not a namespace, so the
    // result is null.
    EXPECT_EQ(tree.ok->GetObjectFromPath("Dup", UITypeNamespace), nullptr);
    EXPECT_EQ(tree.ok->GetObjectFromPath(u"A.B", UITypeBaseObject), tree.dotted);
}

TEST(UIBaseObject, AbsoluteAndRelativePaths)
{
    Tree tree;
    EXPECT_EQ(tree.ok->GetAbsolutePath(), "/Main.Panel.Ok");
    // The root's own name is left out of the paths of the objects below it and appears only when
    // the root itself is asked.
    EXPECT_EQ(tree.root->GetAbsolutePath(), "/Root");

    // The path begins below the nearest namespace that both objects share: Ok and C share Main,
    // which gives "A.C". When they share only the root, as Ok and the second Dup do, the result is
    // the absolute path with its slash.
    const struct {
        UIBaseObject* from;
        UIBaseObject* target;
        const char* path;
    } cases[] = {
        {tree.ok, tree.ok, "Ok"},     {tree.main, tree.main, "/Main"}, {tree.ok, tree.c, "A.C"},
        {tree.ok, tree.dup2, "/Dup"}, {tree.c, tree.ok, "Panel.Ok"},   {tree.root, tree.ok, "/Main.Panel.Ok"},
        {tree.ok, nullptr, ""},
    };
    for (const auto& c : cases) {
        // The old text shows that the output is replaced in every case, even for a null target,
        // which gives an empty path.
        std::string path = "stale";
        c.from->GetRelativePath(c.target, path);
        EXPECT_EQ(path, c.path);
        if (c.target != nullptr && c.target != tree.dup2) { // sibling names must be unique to round-trip
            EXPECT_EQ(c.from->FindObject(path), c.target) << path;
        }
    }

    // An object outside the tree shares no ancestor with Ok, so only its bare name can be given.
    Leaf stranger;
    stranger.SetName("Far");
    std::string path;
    tree.ok->GetRelativePath(&stranger, path);
    EXPECT_EQ(path, "Far");

    UIString value;
    tree.ok->FormatObjectReference(value, tree.c);
    EXPECT_EQ(value, u"A.C");
}

TEST(UIBaseObject, ReferenceCounting)
{
    g_destroyed = 0;
    Leaf* never = new Leaf;
    // Detaching an object that was never attached takes its count from 0 to -1 and does not
    // destroy it. Only a count that falls to exactly zero does, so Destroy has to end this one.
    never->Detach(nullptr);
    EXPECT_EQ(never->GetReferenceCount(), -1);
    EXPECT_EQ(g_destroyed, 0);
    never->Destroy();
    EXPECT_EQ(g_destroyed, 1);

    Leaf* once = new Leaf;
    once->Attach(nullptr);
    once->Detach(nullptr);
    EXPECT_EQ(g_destroyed, 2);

    // A namespace holds its children; one also held elsewhere outlives it, with its parent cleared.
    auto* space = new UINamespace;
    Leaf* owned = new Leaf;
    Leaf* shared = new Leaf;
    // This extra reference is what lets the object outlive the namespace below.
    shared->Attach(nullptr);
    ASSERT_TRUE(space->AddChild(owned));
    ASSERT_TRUE(space->AddChild(shared));
    EXPECT_EQ(shared->GetParent(), space);
    // One reference is the test's own and one belongs to the namespace.
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    // Releases both children: the owned one drops from 1 to 0 and goes, the shared one drops from
    // 2 to 1 and stays.
    space->Destroy();
    EXPECT_EQ(g_destroyed, 3);
    EXPECT_EQ(shared->GetParent(), nullptr);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    shared->Detach(nullptr);
    EXPECT_EQ(g_destroyed, 4);
}

TEST(UIBaseObject, ObjectReferenceResolvesAfterLinkAndFallsBackToText)
{
    auto* root = Named<UINamespace>("Root");
    root->Attach(nullptr);
    auto* holder = Named<Holder>("Holder");
    root->AddChild(holder);

    // Written before its target exists: kept as text.
    ASSERT_TRUE(holder->SetProperty("Target", u"Later"));
    EXPECT_EQ(holder->Target(), nullptr);
    UIString value;
    ASSERT_TRUE(holder->GetProperty("Target", value));
    EXPECT_EQ(value, u"Later");

    auto* later = Named<UINamespace>("Later");
    root->AddChild(later);
    // Linking the root reaches the holder below it, which now tries the kept text again.
    root->Link();
    EXPECT_EQ(holder->Target(), later);
    // The root holds the target as its child, and the holder's reference adds one more.
    EXPECT_EQ(later->GetReferenceCount(), 2);
    ASSERT_TRUE(holder->GetProperty("Target", value));
    // The text is now made from the target and no longer the text that was written. Holder and
    // target share only the root, hence the slash.
    EXPECT_EQ(value, u"/Later");

    // An object of the wrong type does not resolve; the previous target stays.
    auto* leaf = Named<Leaf>("Leafy");
    root->AddChild(leaf);
    // The write reports success although nothing of the right type was found, so the result does
    // not tell whether the target changed.
    ASSERT_TRUE(holder->SetProperty("Target", u"Leafy"));
    EXPECT_EQ(holder->Target(), later);

    // Clearing detaches and drops the text kept from the unresolved write: nothing reads back.
    holder->SetProperty("Target", u"Later");
    ASSERT_TRUE(holder->SetProperty("Target", u""));
    EXPECT_EQ(holder->Target(), nullptr);
    // Only the parent's reference is left.
    EXPECT_EQ(later->GetReferenceCount(), 1);
    EXPECT_FALSE(holder->GetProperty("Target", value));

    // Copying from an object without a target clears the reference.
    holder->SetProperty("Target", u"Later");
    ASSERT_EQ(holder->Target(), later);
    Holder empty;
    holder->CopyPropertiesFrom(empty);
    EXPECT_EQ(holder->Target(), nullptr);
    // The copy takes over the empty name as well, so the holder can no longer be found as "Holder"
    // after this.
    EXPECT_EQ(holder->GetName(), "");

    root->Detach(nullptr);
}

// Gives every type a factory with the same signature, so that the table below can store them as
// plain function pointers.
template <typename T> UIBaseObject* New()
{
    return new T;
}

// Across the classes holding object-valued properties: a path written before its target exists, then
// cleared, stays cleared when the target appears and the tree is linked, and the property reads as one never
// set. A second holder given the same path without clearing shows the path would otherwise resolve.
TEST(UIBaseObject, ClearedReferenceStaysClearedAfterLink)
{
    testkit::FreshUIManager manager;
    struct Case {
        const char* holderType;
        const char* property;
        UIBaseObject* (*makeHolder)();
        UIBaseObject* (*makeTarget)();
    };
    const Case cases[] = {
        {"UIImage", "Cursor", New<UIImage>, New<UICursor>},
        {"UIText", "Font", New<UIText>, New<UITextStyle>},
        {"UITextbox", "Style", New<UITextbox>, New<UITextboxStyle>},
        {"UIImage", "Style", New<UIImage>, New<UIImageStyle>},
        {"UIList", "DataSource", New<UIList>, New<UIDataSource>},
        {"UIDropdownbox", "RowTemplate", New<UIDropdownbox>, New<UITemplate>},
        {"UITextStyle", "ShadowStyle", New<UITextStyle>, New<UIShadowStyle>},
        {"UITooltipStyle", "Template", New<UITooltipStyle>, New<UITemplate>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holderType) + "." + c.property);
        // A new page for each case, so that "Later" can only mean this case's target.
        UIPage space;
        // Three holders of the same type: one as the baseline that is never written, one written
        // and then cleared, and one written and left alone to prove that the path does resolve.
        UIBaseObject* untouched = c.makeHolder();
        UIBaseObject* cleared = c.makeHolder();
        UIBaseObject* kept = c.makeHolder();
        for (UIBaseObject* holder : {untouched, cleared, kept})
            space.AddChild(holder);

        UIString neverSet;
        // What an unset property answers may differ between classes, so the baseline's answer and
        // text are recorded here in place of a fixed expectation.
        const bool neverSetAnswers = untouched->GetProperty(c.property, neverSet);
        EXPECT_TRUE(cleared->SetProperty(c.property, u"Later"));
        EXPECT_TRUE(cleared->SetProperty(c.property, u""));
        EXPECT_TRUE(kept->SetProperty(c.property, u"Later"));

        // Created only after the writes, so that the paths cannot resolve until the page is
        // linked.
        UIBaseObject* target = c.makeTarget();
        target->SetName("Later");
        space.AddChild(target);
        space.Link();

        // Starts empty, as neverSet did, so the comparison also holds when both reads fail and
        // write nothing.
        UIString value;
        EXPECT_EQ(cleared->GetProperty(c.property, value), neverSetAnswers);
        EXPECT_EQ(value, neverSet);
        UIString resolved;
        // The expected path depends on where the holder stands, so the holder itself is asked to
        // format it.
        kept->FormatObjectReference(resolved, target);
        ASSERT_TRUE(kept->GetProperty(c.property, value));
        EXPECT_EQ(value, resolved);
    }
}

TEST(UIBaseObject, ReferenceIsReleasedWithItsHolder)
{
    auto* target = Named<UINamespace>("T");
    // The test's own reference, so that the count can still be read after the other holder is
    // gone.
    target->Attach(nullptr);
    {
        Holder holder;
        // This holder refers to its own child, so the end of the block must release both the child
        // entry and the reference.
        ASSERT_TRUE(holder.AddChild(Named<UINamespace>("Inner")));
        ASSERT_TRUE(holder.SetProperty("Target", u"Inner"));
        auto* other = new Holder;
        other->AddChild(target);
        other->SetProperty("Target", u"T");
        // The test, the parent's child list and the Target property each hold one. Destroying the
        // holder drops the last two together.
        EXPECT_EQ(target->GetReferenceCount(), 3);
        other->Destroy();
    }
    EXPECT_EQ(target->GetReferenceCount(), 1);
    target->Detach(nullptr);
}

TEST(UIBaseObject, CloneCopiesChildrenInOrder)
{
    Tree tree;
    tree.main->SetProperty("Tint", u"#FF0000");
    UIBaseObject* copy = tree.main->Clone();
    ASSERT_NE(copy, nullptr);
    // A clone starts without an owner. This reference lets the Detach at the end free the whole
    // copy.
    copy->Attach(nullptr);
    EXPECT_EQ(copy->GetName(), "Main");
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_TRUE(copy->HasDynamicProperty("Tint"));

    UIObjectList children;
    copy->GetChildren(children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->GetName(), "Panel");
    EXPECT_EQ(children[1]->GetName(), "A");
    EXPECT_EQ(children[2]->GetName(), "A.B");
    // The children are new objects that belong to the copy, not the source's children shared
    // between two parents.
    EXPECT_NE(children[0], tree.panel);
    EXPECT_EQ(children[0]->GetParent(), copy);
    EXPECT_NE(copy->FindObject("Panel.Ok"), nullptr);
    copy->Detach(nullptr);
}

TEST(UIBaseObject, DuplicateResolvesReferencesAgainstTheSourceSurroundings)
{
    auto* root = Named<UINamespace>("Root");
    root->Attach(nullptr);
    auto* other = Named<UINamespace>("Other");
    auto* holder = Named<Holder>("Holder");
    root->AddChild(other);
    root->AddChild(holder);
    holder->SetProperty("Target", u"Other");
    ASSERT_EQ(holder->Target(), other);

    auto* clone = static_cast<Holder*>(holder->Clone());
    // The clone has no parent, so there is no tree in which "/Other" could be found.
    EXPECT_EQ(clone->Target(), nullptr);
    UIString value;
    ASSERT_TRUE(clone->GetProperty("Target", value));
    EXPECT_EQ(value, u"/Other"); // kept as text until the copy is linked where it can resolve
    clone->Destroy();

    auto* duplicate = static_cast<Holder*>(holder->DuplicateObject());
    // Unlike the clone, the duplicate already has its target although it has no parent either: its
    // reference was resolved from where the source stands.
    EXPECT_EQ(duplicate->Target(), other);
    EXPECT_EQ(duplicate->GetParent(), nullptr);
    duplicate->Destroy();
    // The root and the original holder. The duplicate gave its reference back when it was
    // destroyed.
    EXPECT_EQ(other->GetReferenceCount(), 2);
    root->Detach(nullptr);
}

TEST(UINamespace, AddRemoveAndLookup)
{
    UINamespace space;
    EXPECT_FALSE(space.AddChild(nullptr));
    FakeWidget widget;
    EXPECT_FALSE(space.AddChild(&widget));
    // A refused child must not be counted. This one lives on the stack, so a namespace that kept
    // it would later release an object it does not own.
    EXPECT_EQ(widget.GetReferenceCount(), 0);

    Leaf* leaf = Named<Leaf>("L");
    leaf->Attach(nullptr);
    ASSERT_TRUE(space.AddChild(leaf));
    ASSERT_TRUE(space.AddChild(leaf)); // the same child may be added twice
    EXPECT_EQ(space.GetChildCount(), 2);
    // The test's reference plus one for each of the two entries.
    EXPECT_EQ(leaf->GetReferenceCount(), 3);
    EXPECT_EQ(space.GetChildAt(1), leaf);
    EXPECT_EQ(space.GetChildAt(2), nullptr);
    EXPECT_EQ(space.GetChildAt(-1), nullptr);

    ASSERT_TRUE(space.RemoveChild(leaf));
    EXPECT_EQ(space.GetChildCount(), 1);
    // One removal takes out one entry but clears the parent at once, even though the second entry
    // is still in the list.
    EXPECT_EQ(leaf->GetParent(), nullptr);
    Leaf stranger;
    EXPECT_FALSE(space.RemoveChild(&stranger));
    space.RemoveChild(leaf);
    leaf->Detach(nullptr);
}

TEST(UINamespace, MovingChildren)
{
    UINamespace space;
    Leaf* a = Named<Leaf>("a");
    Leaf* b = Named<Leaf>("b");
    Leaf* c = Named<Leaf>("c");
    for (Leaf* leaf : {a, b, c})
        space.AddChild(leaf);
    auto order = [&] {
        std::string names;
        for (int i = 0; i < space.GetChildCount(); ++i)
            names += space.GetChildAt(i)->GetName();
        return names;
    };

    // CanMoveChild for first, middle and last children, directions 0..3 and an unknown one.
    const struct {
        Leaf* child;
        // Indexed by the direction's number. The first child can take only 1 and 3, which lead
        // toward the back, and the last only 0 and 2, which lead toward the front.
        bool can[5];
    } cans[] = {
        {a, {false, true, false, true, false}},
        {b, {true, true, true, true, false}},
        {c, {true, false, true, false, false}},
    };
    for (const auto& row : cans) {
        for (int direction = 0; direction < 5; ++direction)
            EXPECT_EQ(space.CanMoveChild(row.child, direction), row.can[direction])
                << row.child->GetName() << " " << direction;
    }
    Leaf stranger;
    EXPECT_FALSE(space.CanMoveChild(&stranger, 1));
    EXPECT_FALSE(space.CanMoveChild(nullptr, 1));

    // The rows run one after another on the same namespace, so each starts from the order the row
    // before it left. With "bac", moving c to the front gives "cba": the others shift and keep
    // their order. A true result does not prove a change, as the last child's step toward the back
    // shows.
    const struct {
        Leaf* child;
        int direction;
        bool result;
        const char* order;
    } moves[] = {
        {a, UIMoveTowardFront, false, "abc"},
        {a, UIMoveToFront, false, "abc"},
        {c, UIMoveToBack, false, "abc"},
        {c, UIMoveTowardBack, true, "abc"},
        {a, UIMoveTowardBack, true, "bac"},
        {c, UIMoveToFront, true, "cba"},
        {c, UIMoveToBack, true, "bac"},
        {c, UIMoveTowardFront, true, "bca"},
        {b, 7, false, "bca"},
    };
    for (const auto& m : moves) {
        EXPECT_EQ(space.MoveChild(m.child, m.direction), m.result);
        EXPECT_EQ(order(), m.order);
    }
    EXPECT_FALSE(space.MoveChild(&stranger, UIMoveToFront));
}
