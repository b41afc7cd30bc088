// Composite tests: the fill, spread and constant layouts along the axis, hidden children and the properties.
#include "ui/widgets/UIComposite.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"

#include <gtest/gtest.h>

#include <vector>

using testkit::TestWidget;

namespace {

// Lays out rows of fixed-size test widgets in a composite and compares the positions and sizes
// that Pack gives them with numbers worked out by hand. A test sets the composite's size and
// properties by text, adds children, calls Pack, then reads the children back through Tops and
// Heights; the checks follow a Pack because that is the call that applies changed settings. The
// fixture holds one reference to the heap-allocated composite from constructor to destructor, and
// declares the manager first so that it outlives the composite.
class UICompositeTest : public ::testing::Test {
protected:
    UICompositeTest() : composite(*new UIComposite) { composite.Attach(nullptr); }
    ~UICompositeTest() override { composite.Detach(nullptr); }

    // A failed ASSERT returns from this helper only, so the calling test goes on with the old
    // setting.
    void Set(const char* name, const char* value)
    {
        ASSERT_TRUE(composite.SetProperty(name, UINarrowToWide(value)));
    }

    // The returned pointers are in layout order and own nothing. The width of 20 is what counts
    // along the axis once the orientation is horizontal.
    std::vector<TestWidget*> AddChildren(int count, int32_t height)
    {
        std::vector<TestWidget*> children;
        for (int i = 0; i < count; ++i) {
            auto* child = new TestWidget;
            child->SetSize({20, height});
            composite.AddChild(child);
            children.push_back(child);
        }
        return children;
    }

    static std::vector<int32_t> Tops(const std::vector<TestWidget*>& children)
    {
        std::vector<int32_t> tops;
        for (const TestWidget* child : children)
            tops.push_back(child->GetLocation().y);
        return tops;
    }
    static std::vector<int32_t> Heights(const std::vector<TestWidget*>& children)
    {
        std::vector<int32_t> heights;
        for (const TestWidget* child : children)
            heights.push_back(child->GetHeight());
        return heights;
    }

    testkit::FreshUIManager fresh;
    UIComposite& composite;
};

} // namespace

TEST_F(UICompositeTest, FillSharesTheHeightAndGivesTheRemainderToTheLastChild)
{
    composite.SetSize({50, 100});
    Set("SpacingType", "Fill");
    const auto children = AddChildren(3, 5);
    composite.Pack();
    // 100 / 3 is 33, and the 1 left over goes to the last child.
    EXPECT_EQ(Heights(children), (std::vector<int32_t>{33, 33, 34}));
    EXPECT_EQ(Tops(children), (std::vector<int32_t>{0, 33, 66}));

    Set("Spacing", "10");
    Set("Padding", "Both");
    composite.Pack();
    // Both puts half a gap at each end: 5 + 10 + 10 + 5 takes 30, and the remaining 70 gives 23,
    // 23 and 24.
    EXPECT_EQ(Heights(children), (std::vector<int32_t>{23, 23, 24}));
    EXPECT_EQ(Tops(children), (std::vector<int32_t>{5, 38, 71}));
}

TEST_F(UICompositeTest, FillGivesWhatClampedChildrenCannotTakeToTheOthers)
{
    composite.SetSize({50, 100});
    Set("SpacingType", "Fill");
    const auto children = AddChildren(3, 5);
    // The maximum height of 10 stops the first child well short of its share of 33.
    children[0]->SetMaximumSize({100, 10});
    composite.Pack();
    // 10 + 33 + 34 = 77 leaves 23 for the two children that took their share: 11 each, no remainder given.
    EXPECT_EQ(Heights(children), (std::vector<int32_t>{10, 44, 45}));
    EXPECT_EQ(Tops(children), (std::vector<int32_t>{0, 10, 54}));
}

TEST_F(UICompositeTest, SpreadAndConstantPlaceNaturalSizesAndShareTheLeftover)
{
    composite.SetSize({50, 200});
    // No spacing type or padding is set, so this part relies on the defaults Spread and Internal,
    // which the last test pins.
    const auto spread = AddChildren(3, 20);
    composite.Pack();
    // The children take 60 of 200; Internal splits the other 140 over the two inner gaps, 70 each.
    EXPECT_EQ(Tops(spread), (std::vector<int32_t>{0, 90, 180}));

    Set("Padding", "External");
    composite.Pack();
    // External moves the same 140 to the two ends, so the children touch each other from 70 on.
    EXPECT_EQ(Tops(spread), (std::vector<int32_t>{70, 90, 110}));

    Set("Padding", "Both");
    composite.Pack();
    // share 140 / 3 = 46: lead 23, a gap of 46 before each later child
    EXPECT_EQ(Tops(spread), (std::vector<int32_t>{23, 89, 155}));

    for (TestWidget* child : spread)
        composite.RemoveChild(child);
    composite.SetSize({50, 100});
    Set("Padding", "Internal");
    Set("SpacingType", "Constant");
    Set("Alignment", "Center");
    Set("Spacing", "4");
    const auto constant = AddChildren(2, 10);
    composite.Pack();
    // The content is 10 + 4 + 10 = 24 long; centred it starts at (100 - 24) / 2 = 38, and at the
    // back at 100 - 24 = 76.
    EXPECT_EQ(Tops(constant), (std::vector<int32_t>{38, 52}));
    Set("Alignment", "Back");
    composite.Pack();
    EXPECT_EQ(Tops(constant), (std::vector<int32_t>{76, 90}));
}

TEST_F(UICompositeTest, ContentLongerThanTheCompositeBecomesItsScrollExtent)
{
    composite.SetSize({50, 30});
    Set("Orientation", "horizontal");
    Set("SpacingType", "Constant");
    Set("Spacing", "6");
    auto children = AddChildren(3, 10);
    children[1]->SetVisible(false); // takes no room
    composite.Pack();
    EXPECT_EQ(children[0]->GetLocation().x, 0);
    // The hidden middle child costs neither its 20 nor a second gap: 20 + 6 = 26.
    EXPECT_EQ(children[2]->GetLocation().x, 26);
    EXPECT_EQ(composite.GetScrollExtent(), (UIPoint{50, 30}));
    composite.SetSize({30, 30});
    composite.Pack();
    // The extent is the larger of content and composite: 46 fits in 50 but exceeds 30.
    EXPECT_EQ(composite.GetScrollExtent(), (UIPoint{46, 30}));
}

TEST_F(UICompositeTest, PropertiesReadBackAndRefuseUnknownWords)
{
    UIString value;
    for (const char* name : {"Orientation", "SpacingType", "Alignment", "Padding"})
        EXPECT_FALSE(composite.SetProperty(name, u"Sideways")) << name;
    const std::pair<const char*, const char16_t*> defaults[] = {
        {"Orientation", u"Vertical"}, {"Spacing", u"0"},        {"SpacingType", u"Spread"},
        {"Alignment", u"Front"},      {"Padding", u"Internal"},
    };
    // Reading the defaults after the refused words also shows that a refusal changes nothing.
    for (const auto& [name, expected] : defaults) {
        ASSERT_TRUE(composite.GetProperty(name, value)) << name;
        EXPECT_EQ(value, expected) << name;
    }
    // Names and words match in any case, and reading gives back the standard spelling.
    Set("padding", "both");
    ASSERT_TRUE(composite.GetProperty("Padding", value));
    EXPECT_EQ(value, u"Both");
    EXPECT_TRUE(composite.IsA(UITypePage));
    EXPECT_STREQ(composite.GetTypeName(), "Composite");
}
