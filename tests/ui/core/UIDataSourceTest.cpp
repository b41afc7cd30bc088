// Data items, data sources and containers: localised shadows, notification codes and their order, stable
// sorting, moves, relays, and the container's refusals.
#include "ui/core/UIDataSource.h"
#include "ui/core/UIDataSourceContainer.h"

#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records (code, argument) of every notification; an optional hook runs during each.
class Recorder : public UINotification {
public:
    // The call is stored before the hook runs, so a hook that triggers further notifications
    // leaves them behind this one in the list. The server argument is ignored.
    void Notify(UINotificationServer*, UIBaseObject* argument, int code) override
    {
        calls.emplace_back(code, argument);
        if (hook)
            hook(argument, code);
    }
    // Code first, object second, so expected lists read {code, object}. The pointers hold no
    // reference and may outlive their object, so compare them by address and don't follow them
    // later.
    std::vector<std::pair<int, UIBaseObject*>> calls;
    std::function<void(UIBaseObject*, int)> hook;
};

// Returns an item nobody holds yet; adding it to a source gives it its first reference. Only the
// key is tested for null, so a key must come with a value.
UIData* MakeItem(const std::string& name, const char16_t* key = nullptr, const char16_t* value = nullptr)
{
    auto* item = new UIData;
    item->SetName(name);
    if (key != nullptr)
        item->SetProperty(UIWideToNarrow(key), value);
    return item;
}

// Joins the item names in list order. With one-letter names a whole order can be checked as one
// string, such as "bacde".
std::string Order(const UIDataSource& source)
{
    std::string names;
    for (UIData* item : source.GetItems())
        names += item->GetName();
    return names;
}

// Members are built before the constructor body runs, so the fresh manager and the string factory
// both exist when the factory is registered.
class UIDataTest : public ::testing::Test {
protected:
    UIDataTest() { UIManager::Instance().AddLocalizedStringFactory(&strings); }

    testkit::FreshUIManager manager;
    testkit::FakeStringFactory strings;
};

TEST_F(UIDataTest, ItemsKeepLocalShadowsOnlyWhereLocalisationChangedTheText)
{
    strings.strings["greet"] = u"Hello";
    UIData item;
    Recorder recorder;
    item.Attach(&recorder);

    EXPECT_TRUE(item.SetProperty("Value", u"@greet"));
    UIString value;
    EXPECT_TRUE(item.GetProperty("LocalValue", value));
    EXPECT_EQ(value, u"Hello");

    // The name is written in another case on purpose: "value" must hit the same property as
    // "Value", and its plain text must drop the shadow made for "@greet".
    item.SetProperty("value", u"plain");
    EXPECT_FALSE(item.HasProperty("LocalValue"));

    // Emptied so that the check below sees only lookups caused by the next write. A name that
    // already starts with "Local" is stored as given: no factory is asked, and "@greet" stays as
    // text.
    strings.asked.clear();
    item.SetProperty("LOCALValue", u"@greet");
    EXPECT_TRUE(strings.asked.empty());
    EXPECT_TRUE(item.GetProperty("LocalValue", value));
    EXPECT_EQ(value, u"@greet");
    // Three writes gave three notifications. The shadow added by the first and dropped by the
    // second were not announced on their own.
    EXPECT_EQ(recorder.calls.size(), 3u);
    for (const auto& [code, argument] : recorder.calls) {
        EXPECT_EQ(code, UIDataChanged);
        EXPECT_EQ(argument, &item);
    }

    // A language change recomputes every shadow; removing a property takes its shadow along.
    item.SetProperty("Value", u"@greet");
    strings.strings["greet"] = u"Bonjour";
    item.ResetLocalizedStrings();
    EXPECT_TRUE(item.GetProperty("LocalValue", value));
    EXPECT_EQ(value, u"Bonjour");
    item.RemoveProperty("Value");
    EXPECT_FALSE(item.HasProperty("Value"));
    EXPECT_FALSE(item.HasProperty("LocalValue"));
}

TEST_F(UIDataTest, SourcesNotifyAddRemoveAndRelayInOrder)
{
    UIDataSource source;
    Recorder recorder;
    source.Attach(&recorder);
    UIData* a = MakeItem("a");
    UIData* b = MakeItem("b");
    EXPECT_TRUE(source.AddChild(a));
    EXPECT_TRUE(source.AddChild(b));
    EXPECT_FALSE(source.AddChild(nullptr));
    // A data source takes data items as children; another source is refused just as null is, and
    // neither refusal leaves a notification in the list checked below.
    UIDataSource other;
    EXPECT_FALSE(source.AddChild(&other));
    EXPECT_EQ(a->GetParent(), &source);
    // The one reference is the source's own, so removing the item would normally end its life.
    EXPECT_EQ(a->GetReferenceCount(), 1);

    a->SetProperty("Value", u"1");
    // On a source the call returns false although the property is stored and a notification goes
    // out, so the result can't be read as failure here. The same call on an item returns true.
    EXPECT_FALSE(source.SetProperty("Title", u"x"));
    EXPECT_TRUE(source.HasProperty("Title"));

    // The removed item is still alive and readable while its removal is reported.
    UIString seen;
    // Stays installed until the end of the test, so it also runs for the removal made by Clear.
    // That leaves "seen" alone as far as the checks go, since it is compared before then.
    recorder.hook = [&](UIBaseObject* argument, int code) {
        if (code == UIDataItemRemoved)
            argument->GetProperty("Value", seen);
    };
    // Holds the item under a null owner so that it outlives its removal and can be examined. The
    // cast picks the overload that takes a reference instead of the one that adds a notification
    // target.
    a->Attach(static_cast<UIBaseObject*>(nullptr));
    EXPECT_TRUE(source.RemoveChild(a));
    EXPECT_FALSE(source.RemoveChild(a));
    EXPECT_EQ(seen, u"1");
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(a->IsAttached(&source));
    // Gives back the test's own reference, the last one. From here on "a" serves just as an
    // address in the expected list.
    a->Detach(static_cast<UIBaseObject*>(nullptr));

    // An item's change arrives as UIDataItemChanged with the item, the source's own as
    // UIDataChanged with the source. The refused adds and the second removal of "a" have no entry.
    const std::vector<std::pair<int, UIBaseObject*>> expected = {
        {UIDataItemAdded, a},     {UIDataItemAdded, b},   {UIDataItemChanged, a},
        {UIDataChanged, &source}, {UIDataItemRemoved, a},
    };
    EXPECT_EQ(recorder.calls, expected);

    recorder.calls.clear();
    source.Clear();
    // With one item left, clearing gives one removal and no closing UIDataChanged. This differs
    // from a container, whose Clear is checked further down.
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataItemRemoved, b}}));
    EXPECT_EQ(source.GetChildCount(), 0);
}

TEST_F(UIDataTest, SortingIsStableByTextIntegerOrFloat)
{
    UIDataSource source;
    Recorder recorder;
    source.Attach(&recorder);
    // The first pair is spelled out to fix the element type; the braced pairs after it convert to
    // that type.
    for (auto [name, score] : {std::pair{"a", u"5"}, {"b", u"10"}, {"c", u"5"}, {"d", u"-3"}})
        source.AddChild(MakeItem(name, u"Score", score));
    // Has no score at all. In the numeric sorts it ranks below -3 and is not treated as 0, so it
    // comes last when descending and first when ascending.
    source.AddChild(MakeItem("e"));

    recorder.calls.clear();
    // The key is given in lower case while the items use "Score", so the sort must find the
    // property whatever its case.
    source.SetSort(UISortDescending, UISortInteger, "score");
    EXPECT_EQ(Order(source), "bacde");
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataItemsSorted, &source}}));

    // Adding re-sorts (code 8) before reporting the item (code 1); equal keys keep their order.
    recorder.calls.clear();
    UIData* f = MakeItem("f", u"Score", u"5");
    source.AddChild(f);
    EXPECT_EQ(Order(source), "bacfde");
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataItemsSorted, &source},
                                                                          {UIDataItemAdded, f}}));
    // Sorting an already sorted list again must not shuffle a, c and f, which all have 5.
    for (int i = 0; i < 3; ++i)
        source.Resort();
    EXPECT_EQ(Order(source), "bacfde");

    source.SetSort(UISortAscending, UISortFloat, "Score");
    // Not the reverse of the descending order, which would be "edfcab": a, c and f are equal and
    // keep their order in both directions.
    EXPECT_EQ(Order(source), "edacfb");

    // Text compares code units, a missing value and a prefix first: "" < "-3" < "10" < "5".
    source.SetSort(UISortAscending, UISortText, "Score");
    EXPECT_EQ(Order(source), "edbacf");

    // A direct property change is relayed but does not re-sort; UpdateData does, then reports the item.
    recorder.calls.clear();
    UIData* d = source.GetDataAt(1);
    // "99" would put d behind "5" in a text sort, giving "ebacfd", so the unchanged order shows
    // that no sort took place.
    d->SetProperty("Score", u"99");
    EXPECT_EQ(Order(source), "edbacf");
    // Carries the new values for UpdateData and is never added to the source. It repeats the name
    // "d", so the order string reads the same after the update.
    UIData changes;
    changes.SetName("d");
    // "0" lies between "" and "10", which is where d already stands. The order alone therefore
    // can't show the new sort; the last two notifications do.
    changes.SetProperty("Score", u"0");
    source.UpdateData(d, changes);
    EXPECT_EQ(Order(source), "edbacf");
    EXPECT_EQ(recorder.calls.back(), (std::pair<int, UIBaseObject*>{UIDataItemChanged, d}));
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2],
              (std::pair<int, UIBaseObject*>{UIDataItemsSorted, &source}));
}

TEST_F(UIDataTest, MovesAndIndexedOperations)
{
    UIDataSource source;
    for (const char* name : {"a", "b", "c"})
        source.AddChild(MakeItem(name));
    UIData* a = source.GetDataAt(0);
    UIData* c = source.GetDataAt(2);
    // Positions outside 0 to 2 give null, on both sides.
    EXPECT_EQ(source.GetDataAt(-1), nullptr);
    EXPECT_EQ(source.GetDataAt(3), nullptr);

    EXPECT_FALSE(source.CanMoveChild(a, UIMoveTowardFront));
    EXPECT_TRUE(source.CanMoveChild(a, UIMoveToBack));
    EXPECT_FALSE(source.CanMoveChild(c, UIMoveToBack));
    UIData stranger;
    EXPECT_FALSE(source.CanMoveChild(&stranger, UIMoveToBack));

    // Each row gives the item, the direction, the result and the order afterwards. The last two
    // columns hold for the replay loop, where a row starts from the order the previous one left:
    // "abc", then "bac", "cba" and "bac" again. Stepping c toward the back from the last place
    // reports true, while stepping a toward the front from the first reports false. Direction 7 is
    // no known move and is refused.
    const struct {
        const char* item;
        int direction;
        bool result;
        const char* order;
    } moves[] = {
        {"c", UIMoveTowardBack, true, "abc"}, {"a", UIMoveTowardFront, false, "abc"},
        {"a", UIMoveTowardBack, true, "bac"}, {"c", UIMoveToFront, true, "cba"},
        {"c", UIMoveToBack, true, "bac"},     {"b", 7, false, "bac"},
    };
    // This pass checks one thing: calling MoveChild ends sorting in every row, including those
    // whose move is refused.
    for (const auto& m : moves) {
        source.SetSort(UISortAscending, UISortText, "Name");
        source.MoveChild(source.GetChild(m.item), m.direction);
        EXPECT_EQ(source.GetSortOrder(), UISortNone) << m.item << m.direction;
        source.SetSort(UISortNone, UISortText, "");
    }
    // Replay without sorting in between.
    source.Clear();
    for (const char* name : {"a", "b", "c"})
        source.AddChild(MakeItem(name));
    for (const auto& m : moves) {
        EXPECT_EQ(source.MoveChild(source.GetChild(m.item), m.direction), m.result) << m.item << m.direction;
        EXPECT_EQ(Order(source), m.order) << m.item << m.direction;
    }

    UIData* d = MakeItem("d");
    d->id = 42;
    source.SetSort(UISortAscending, UISortText, "Name"); // sorts "bac" at once
    // Under the name sort d would belong at the end. Placing it at index 1 keeps that position and
    // turns sorting off, so that nothing moves it back.
    source.InsertDataAt(d, 1);
    EXPECT_EQ(Order(source), "adbc");
    EXPECT_EQ(source.GetSortOrder(), UISortNone);
    // A negative index appends.
    source.InsertDataAt(MakeItem("e"), -1);
    EXPECT_EQ(Order(source), "adbce");
    // Index 10 is past the end and is cut to the last place, so "adbce" becomes "abced".
    EXPECT_TRUE(source.MoveDataByIdTo(42, 10));
    EXPECT_EQ(Order(source), "abced");
    EXPECT_FALSE(source.MoveDataByIdTo(7, 0));
    EXPECT_EQ(source.FindDataById(42), d);
    EXPECT_TRUE(source.RemoveDataById(42));
    EXPECT_EQ(Order(source), "abce");
    EXPECT_FALSE(source.MoveDataTo(&stranger, 0));

    // A source appends to the list it is given: one entry beforehand plus four items makes five. A
    // container replaces the list instead.
    UIObjectList children{&stranger};
    source.GetChildren(children);
    EXPECT_EQ(children.size(), 5u);
}

TEST_F(UIDataTest, ContainersRelayNestedChangesAndRefuseBadChildren)
{
    // Held by the null-owner reference until the last line of the test, so it is let go while the
    // recorder it reports to still exists.
    auto* outer = new UIDataSourceContainer;
    outer->Attach(static_cast<UIBaseObject*>(nullptr));
    Recorder recorder;
    outer->Attach(static_cast<UINotification*>(&recorder));
    // This container and the sources made below start without a reference; being added to a parent
    // is what keeps them.
    auto* inner = new UIDataSourceContainer;
    auto* column = new UIDataSource;
    UIData* item = MakeItem("x");
    column->AddChild(item);

    // Containers take sources and other containers, so a bare data item is refused.
    UIData loose;
    EXPECT_FALSE(outer->AddChild(&loose));
    EXPECT_TRUE(outer->AddChild(inner));
    EXPECT_TRUE(inner->AddChild(column));
    EXPECT_FALSE(outer->AddChild(inner)); // already listed
    EXPECT_FALSE(inner->AddChild(outer)); // its own holder
    EXPECT_FALSE(inner->AddChild(inner));

    recorder.calls.clear();
    // The change climbs from the item through column and inner to outer. It reaches the recorder
    // once, with the item still as its argument.
    item->SetProperty("Value", u"v");
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataItemChanged, item}}));

    // Moving: only a listed child, and the only child can go nowhere.
    EXPECT_FALSE(outer->MoveChild(inner, UIMoveToBack));
    EXPECT_FALSE(outer->CanMoveChild(column, UIMoveToBack));
    // A second child is needed before a move inside outer can succeed.
    auto* second = new UIDataSource;
    outer->AddChild(second);
    EXPECT_FALSE(outer->MoveChild(column, UIMoveToFront)); // listed in inner, not here
    recorder.calls.clear();
    EXPECT_TRUE(outer->MoveChild(second, UIMoveToFront));
    EXPECT_EQ(outer->GetDataSourceAt(0), second);
    // A move is reported as a change of the container itself, not of the child that moved.
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataChanged, outer}}));

    // Removing a child of another container is refused.
    EXPECT_FALSE(outer->RemoveChild(column));
    EXPECT_EQ(column->GetParent(), inner);
    recorder.calls.clear();
    // Drops the container's reference, so afterwards "second" is just an address to compare.
    EXPECT_TRUE(outer->RemoveChild(second));
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataItemRemoved, second}}));

    // Inserting refuses children with a parent; GetChildren replaces the list.
    outer->InsertDataSourceAt(column, 0);
    EXPECT_EQ(outer->GetChildCount(), 1);
    auto* fresh = new UIDataSource;
    outer->InsertDataSourceAt(fresh, 0);
    UIObjectList children{item, item, item};
    outer->GetChildren(children);
    EXPECT_EQ(children, (UIObjectList{fresh, inner}));

    recorder.calls.clear();
    // Two children go, yet a single UIDataChanged is sent and no removal per child. An empty
    // container sends the same one.
    outer->Clear();
    UIDataSourceContainer empty;
    Recorder emptyRecorder;
    empty.Attach(static_cast<UINotification*>(&emptyRecorder));
    empty.Clear();
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataChanged, outer}}));
    EXPECT_EQ(emptyRecorder.calls, (std::vector<std::pair<int, UIBaseObject*>>{{UIDataChanged, &empty}}));
    outer->Detach(static_cast<UIBaseObject*>(nullptr));
}

} // namespace
