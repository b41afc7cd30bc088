// Row widgets: each takes only its own kind of style and its own kind of row source by path, and a path that
// does not resolve keeps what was set.
#include "ui/widgets/UIRowWidget.h"

#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UINamespace.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UITreeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// One row of the parameter table. The own and other names let one test body run for both widgets,
// and source reads the row source back through the base class, which has no common getter in use
// here.
struct RowWidgetCase {
    const char* name;
    std::function<UIRowWidget*()> make;
    const char* ownStyle;
    const char* otherStyle;
    const char* sourceProperty;
    const char* ownSource;
    const char* otherSource;
    std::function<UIBaseObject*(const UIRowWidget&)> source;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowWidgetCase. Failures then show the case name instead of raw bytes.
void PrintTo(const RowWidgetCase& c, std::ostream* os)
{
    *os << c.name;
}

class UIRowWidgetTest : public ::testing::TestWithParam<RowWidgetCase> {
protected:
    // All four objects exist for each widget, so a path of the wrong kind still names a real
    // object and its refusal must come from the kind, not from a missing name.
    UIRowWidgetTest()
    {
        Add(new UIListStyle, "ListLook");
        Add(new UITreeViewStyle, "TreeLook");
        Add(new UIDataSource, "Items");
        Add(new UIDataSourceContainer, "Tree");
        widget = GetParam().make();
        widget->Attach(nullptr);
        widget->SetParent(&root);
    }
    // The body runs before the members are destroyed, so root is still alive when the widget
    // leaves it. The steps undo the constructor's in reverse.
    ~UIRowWidgetTest() override
    {
        widget->SetParent(nullptr);
        widget->Detach(nullptr);
    }

    void Add(UIBaseObject* object, const char* name)
    {
        object->SetName(name);
        root.AddChild(object);
    }
    UIBaseObject* Named(const char* name) const { return root.GetObjectFromPath(std::string_view(name), 0); }
    // Returns a marker that cannot be taken for a path when the property is not readable. Copying
    // unit by unit is enough for the ASCII names used here.
    std::string Read(const char* property) const
    {
        UIString value;
        if (!widget->GetProperty(property, value))
            return "<none>";
        return std::string(value.begin(), value.end());
    }
    static UIString Wide(const char* text)
    {
        return UIString(text, text + std::char_traits<char>::length(text));
    }

    // Declared first, so it is built before the log and the namespace and destroyed after them.
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UINamespace root;
    UIRowWidget* widget = nullptr;
};

} // namespace

TEST_P(UIRowWidgetTest, StyleTakesOnlyItsOwnKind)
{
    const RowWidgetCase& c = GetParam();
    // The result is left unchecked; what counts is that an unset style stays null.
    widget->SetProperty("Style", Wide(c.otherStyle));
    EXPECT_EQ(widget->GetWidgetStyle(), nullptr);
    EXPECT_TRUE(widget->SetProperty("Style", Wide(c.ownStyle)));
    EXPECT_EQ(widget->GetWidgetStyle(), Named(c.ownStyle));
    // The same refusal with a style in place: the old one must be kept, not cleared.
    widget->SetProperty("Style", Wide(c.otherStyle));
    EXPECT_EQ(widget->GetWidgetStyle(), Named(c.ownStyle));
    // An empty path is a valid value that clears the style, unlike a path to the wrong kind.
    EXPECT_TRUE(widget->SetProperty("Style", u""));
    EXPECT_EQ(widget->GetWidgetStyle(), nullptr);
}

TEST_P(UIRowWidgetTest, RowSourceTakesOnlyItsOwnKind)
{
    const RowWidgetCase& c = GetParam();
    widget->SetProperty(c.sourceProperty, Wide(c.otherSource));
    EXPECT_EQ(c.source(*widget), nullptr);
    EXPECT_TRUE(widget->SetProperty(c.sourceProperty, Wide(c.ownSource)));
    EXPECT_EQ(c.source(*widget), Named(c.ownSource));
    // The source was set by its bare name but reads back as a path from the root, for example
    // "/Items" for the list.
    EXPECT_EQ(Read(c.sourceProperty), std::string("/") + c.ownSource);
    widget->SetProperty(c.sourceProperty, Wide(c.otherSource));
    EXPECT_EQ(c.source(*widget), Named(c.ownSource));
    EXPECT_TRUE(widget->SetProperty(c.sourceProperty, u""));
    EXPECT_EQ(c.source(*widget), nullptr);
}

// The cast is unchecked, so this function may stand only in the row whose factory makes a UIList.
UIBaseObject* ListSource(const UIRowWidget& widget)
{
    return static_cast<const UIList&>(widget).GetDataSource();
}

// The counterpart for the row that makes a UITreeView, under the same condition.
UIBaseObject* TreeSource(const UIRowWidget& widget)
{
    return static_cast<const UITreeView&>(widget).GetDataSourceContainer();
}

// The two rows mirror each other: what is own for one is other for the next. The last argument
// turns the case name into the test suffix, which GoogleTest requires to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Widgets, UIRowWidgetTest,
    ::testing::Values(RowWidgetCase{"List", [] { return new UIList; }, "ListLook", "TreeLook", "DataSource",
                                    "Items", "Tree", ListSource},
                      RowWidgetCase{"TreeView", [] { return new UITreeView; }, "TreeLook", "ListLook",
                                    "DataSourceContainer", "Tree", "Items", TreeSource}),
    [](const auto& info) { return std::string(info.param.name); });
