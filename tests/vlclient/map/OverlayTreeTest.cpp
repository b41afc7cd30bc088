// The overlay item tree: child order and its modes, draw and pick order, the shown, enabled and selected
// gates, colours and opacity down the tree, and ownership of children.
#include "vlclient/map/OHI_UIOverlayObject.h"

#include "testkit/FakeTimerClock.h"
#include "testkit/ui/RecordingCanvas.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item that records its drawing and answers hit tests as told.
class Probe : public OHI_UIOverlayObject {
public:
    // The log is borrowed, may be null, and must outlive any drawing of the probe. As with other
    // items, passing a parent attaches the probe on top of that parent's children.
    Probe(OHI_UIOverlayObject* parent, std::string label, std::vector<std::string>* log = nullptr,
          bool enabled = true)
        : OHI_UIOverlayObject(parent, enabled), label(std::move(label)), m_log(log)
    {
    }
    void DrawSelf(UICanvas& canvas, const OverlayContext&) override
    {
        if (m_log)
            m_log->push_back(label);
        // The canvas state is read here because Draw restores it once the item is done; afterwards
        // the item's colour and opacity could no longer be seen from outside.
        drawnOpacity = canvas.GetState().opacity;
        drawnRed = canvas.GetState().colorR;
    }
    // Point and context are ignored, so the tree's own rules alone decide a pick. The distance is
    // written even on a miss, which means a caller has to look at the result first.
    bool HitTest(const OverlayContext&, const OverlayPoint&, float& distance) override
    {
        distance = hitDistance;
        return hit;
    }

    std::string label;
    bool hit = true;
    float hitDistance = 0.0f;
    // Neither -1 can come from a real draw, so a probe that was not drawn cannot pass a check by
    // accident.
    float drawnOpacity = -1.0f;
    int drawnRed = -1;

private:
    std::vector<std::string>* m_log;
};

// Labels come out topmost first, because the first child is the top one. The unchecked cast
// requires every child of the parent to be a Probe.
std::string Order(const OHI_UIOverlayObject& parent)
{
    std::string order;
    for (const OHI_UIOverlayObject* child = parent.GetFirstChild(); child; child = child->GetNextSibling())
        order += static_cast<const Probe*>(child)->label;
    return order;
}

// Probe declares no class name of its own, so Probe::ClassName() gives this same base name and
// both match every item in these tests.
const char* Any()
{
    return OHI_UIOverlayObject::ClassName();
}

// Three probes added as c, b, a give the order "abc". Mode 0 puts d on top and 1 at the bottom; 2
// places it just above the relative and 3 just below. Mode 7 acts like 2. When the relative is
// missing or belongs to another parent, 2 falls back to the bottom and 3 to the top.
TEST(OverlayTreeTest, ChildrenArePlacedByModeAndRelative)
{
    const struct {
        int32_t mode;
        char relative; // '-' none, 'x' a child of another parent
        const char* order;
    } cases[] = {{0, '-', "dabc"}, {1, '-', "abcd"}, {2, 'b', "adbc"}, {3, 'b', "abdc"}, {7, 'b', "adbc"},
                 {2, '-', "abcd"}, {3, '-', "dabc"}, {2, 'x', "abcd"}, {3, 'x', "dabc"}};
    for (const auto& c : cases) {
        OHI_UIOverlayObject parent, other;
        Probe* b = nullptr;
        for (const char* label : {"c", "b", "a"}) {
            Probe* item = new Probe(&parent, label);
            if (item->label == "b")
                b = item;
        }
        Probe* stranger = new Probe(&other, "x");
        Probe* d = new Probe(nullptr, "d");
        OHI_UIOverlayObject* relative = c.relative == 'b' ? b : c.relative == 'x' ? stranger : nullptr;
        EXPECT_EQ(parent.AddChild(d, c.mode, relative), d);
        EXPECT_EQ(Order(parent), c.order) << "mode " << c.mode << " relative " << c.relative;
        EXPECT_EQ(parent.GetChildCount(), 4);
        EXPECT_EQ(d->GetParent(), &parent);
    }
}

TEST(OverlayTreeTest, TheTreeIsNeverBentIntoACycleAndMovesKeepOrder)
{
    OHI_UIOverlayObject parent, target;
    Probe* a = new Probe(&parent, "a");
    new Probe(&parent, "b");
    // Adding an item to itself must do nothing, or walks along the parent links would never end.
    parent.AddChild(&parent);
    parent.AddChild(a); // already a child: nothing happens
    parent.AddChild(nullptr);
    EXPECT_EQ(Order(parent), "ba");
    a->BringToFront();
    EXPECT_EQ(Order(parent), "ab");
    a->SendToBack();
    EXPECT_EQ(Order(parent), "ba");
    a->SetParent(&parent, OHI_UIOverlayObject::kOnTop);
    EXPECT_EQ(Order(parent), "ba") << "the same parent: nothing, whatever the mode";

    new Probe(&target, "t");
    // The moved children stay in their own order as a block: "ba" put on top of "t" gives "bat",
    // not "abt".
    parent.MoveChildrenTo(&target, OHI_UIOverlayObject::kOnTop);
    EXPECT_EQ(Order(target), "bat");
    target.MoveChildrenTo(&parent, OHI_UIOverlayObject::kAtBottom);
    EXPECT_EQ(Order(parent), "bat");
    EXPECT_EQ(target.GetChildCount(), 0);
    // Removing detaches without deleting. From here the test owns the item, hence the delete at
    // the end.
    parent.RemoveChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(Order(parent), "bt");
    delete a;
}

// The root is a plain item and logs nothing, so the recorded list starts with the layer. Drawing
// goes parent first and then children from last to first; picking tries the parent and then
// children from first to last.
TEST(OverlayTreeTest, DrawingRunsBottomToTopAndPickingTopFirstAndHiddenLayersHideBoth)
{
    std::vector<std::string> drawn;
    OHI_UIOverlayObject root;
    Probe* layer = new Probe(&root, "layer", &drawn);
    new Probe(layer, "old", &drawn);
    Probe* fresh = new Probe(layer, "new", &drawn);
    testkit::RecordingCanvas canvas;
    const OverlayContext context;
    root.Draw(canvas, context);
    EXPECT_EQ(drawn, (std::vector<std::string>{"layer", "old", "new"}));
    EXPECT_EQ(canvas.GetStateDepth(), 0) << "each item's state is restored";
    EXPECT_EQ(root.FindItemAt({1, 1}, false, Probe::ClassName()), layer) << "the parent is tested first";
    // A miss on the layer itself does not end the search: its children are still tried.
    layer->hit = false;
    EXPECT_EQ(root.FindItemAt({1, 1}, false, Any()), fresh) << "the newest child is on top";

    layer->SetShown(false);
    drawn.clear();
    root.Draw(canvas, context);
    // Drawing or picking straight from a child still checks its parents, so a hidden layer cannot
    // be bypassed by starting below it.
    fresh->Draw(canvas, context);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(root.FindItemAt({1, 1}, false, Any()), nullptr);
    EXPECT_EQ(fresh->FindItemAt({1, 1}, false, Any()), nullptr);
    EXPECT_TRUE(fresh->IsShown()) << "the children keep their own bits";
}

// Colours are packed as alpha, red, green, blue, so the red byte tells which one was used: 0x40
// for the normal colour, 0xFF for the selected one.
TEST(OverlayTreeTest, ADisabledItemDrawsInItsNormalColourAndIsSkippedByEnabledPicks)
{
    OHI_UIOverlayObject root;
    Probe* item = new Probe(&root, "item", nullptr, false);
    item->SetColor(0xFF400000);
    item->SetSelectedColor(0xFFFF0000);
    item->SetSelected(true);
    testkit::RecordingCanvas canvas;
    root.Draw(canvas, OverlayContext());
    EXPECT_EQ(item->drawnRed, 0x40) << "drawn although disabled, in its normal colour";
    EXPECT_EQ(root.FindItemAt({1, 1}, true, Any()), nullptr);
    EXPECT_EQ(root.FindItemAt({1, 1}, false, Any()), item);

    item->SetEnabled(true);
    // Switching to enabled drops the selection, so it has to be set after SetEnabled, not before.
    item->SetSelected(true);
    root.Draw(canvas, OverlayContext());
    EXPECT_EQ(item->drawnRed, 0xFF);
    EXPECT_EQ(root.FindItemAt({1, 1}, true, Any()), item);
}

// Probes start enabled, so the first SetEnabled(true) changes nothing and the selection survives.
// The change to false clears the layer and everything below it, down to the grandchild.
TEST(OverlayTreeTest, EnablingChangesDeselectTheSubtreeButTheSameValueDoesNot)
{
    OHI_UIOverlayObject root;
    Probe* layer = new Probe(&root, "layer");
    Probe* child = new Probe(layer, "child");
    Probe* grandchild = new Probe(child, "grandchild");
    layer->SelectDescendants(true, Any());
    layer->SetSelected(true);
    EXPECT_TRUE(child->IsSelected());
    EXPECT_TRUE(grandchild->IsSelected());
    layer->SetEnabled(true);
    EXPECT_TRUE(layer->IsSelected() && grandchild->IsSelected()) << "no change, no deselection";
    layer->SetEnabled(false);
    EXPECT_FALSE(layer->IsSelected() || child->IsSelected() || grandchild->IsSelected());
}

// The upper probe is newer and is tried first. With both at 2.0 the lower one does not replace it;
// at 1.0 the lower one is strictly nearer and wins.
TEST(OverlayTreeTest, PicksKeepTheFirstOnTiesAndASmallerDistanceReplaces)
{
    OHI_UIOverlayObject root;
    Probe* lower = new Probe(&root, "lower");
    Probe* upper = new Probe(&root, "upper");
    lower->hitDistance = upper->hitDistance = 2.0f;
    EXPECT_EQ(root.FindItemAt({0, 0}, false, Any()), upper);
    lower->hitDistance = 1.0f;
    EXPECT_EQ(root.FindItemAt({0, 0}, false, Any()), lower);

    // Without recursion a search sees the item it starts on and its direct children only.
    Probe* deep = new Probe(lower, "deep");
    deep->hitDistance = 0.5f;
    OHI_UIOverlayObject* best = nullptr;
    // Zero is smaller than the 1.0 and 2.0 of the hits, yet a hit is still taken: while best is
    // null there is nothing to beat, so the starting distance must not count.
    float distance = 0.0f;
    root.FindAt(OverlayContext(), {0, 0}, false, false, Any(), best, distance);
    EXPECT_EQ(best, lower);
    EXPECT_EQ(root.FindItemAt({0, 0}, false, Any()), deep) << "always recursive";
    std::vector<OHI_UIOverlayObject*> none;
    EXPECT_EQ(root.CollectItemsInRect({0, 0, 10, 10}, none, false, Any()), 0)
        << "the base meets no rectangle";
}

// An alpha of 0x80 is 128 / 255, about 0.502. The plain child multiplies that by its own full
// opacity, while the child with kReplaceOpacity starts again from its own value of 1.
TEST(OverlayTreeTest, OpacityMultipliesDownTheTreeUnlessReplaced)
{
    OHI_UIOverlayObject root;
    Probe* layer = new Probe(&root, "layer");
    layer->SetColor(0x80FFFFFF);
    Probe* plain = new Probe(layer, "plain");
    Probe* opaque = new Probe(layer, "opaque");
    opaque->SetFlag(OHI_UIOverlayObject::kReplaceOpacity, true);
    testkit::RecordingCanvas canvas;
    root.Draw(canvas, OverlayContext());
    EXPECT_NEAR(plain->drawnOpacity, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(opaque->drawnOpacity, 1.0f);
}

TEST(OverlayTreeTest, ColoursAnimateAndModifiersMultiply)
{
    testkit::FakeTimerClock clock;
    // The clock is set before the old timer is destroyed, so that the next Instance() is created
    // on the fake clock.
    Timer::SetInstanceClock(&clock);
    Timer::Destroy();
    Timer::Instance()->SetMilliseconds(500);
    OHI_UIOverlayObject item;
    // Red for 100 ms, then blue for 100 ms, counted from 500.
    item.BlinkStateColor(0xFFFF0000, 100, 0xFF0000FF, 100, 0, false);
    const OverlayColor half(0x80808080);
    item.AddColorModifier(&half, false);
    item.AddColorModifier(nullptr, false);
    // Each channel is multiplied as a fraction of 255: 0xFF by 0x80 gives 0x80 and 0 stays 0, so
    // opaque red becomes 0x80800000. The null modifier changes nothing.
    EXPECT_EQ(item.GetColor(), 0x80800000u);
    // 150 ms after the start is halfway through the second colour, so the result is blue, halved
    // by the same modifier.
    Timer::Instance()->SetMilliseconds(650);
    EXPECT_EQ(item.GetCurrentColor(), 0x80000080u);
    // The timer goes first and then the pointer to the clock, which is a local of this test; later
    // tests would otherwise read a clock that no longer exists.
    Timer::Destroy();
    Timer::SetInstanceClock(nullptr);
}

TEST(OverlayTreeTest, AnItemThatDoesNotOwnItsChildrenLeavesThemAliveAndParentless)
{
    OHI_UIOverlayObject keeper;
    auto* holder = new OHI_UIOverlayObject(&keeper);
    // Needed because the child below lives on the stack: a holder that owned its children would
    // delete it.
    holder->SetFlag(OHI_UIOverlayObject::kOwnsChildren, false);
    OHI_UIOverlayObject child(holder);
    Probe* owned = new Probe(&keeper, "owned");
    delete holder;
    EXPECT_EQ(child.GetParent(), nullptr);
    // Deleting the holder also takes it out of the keeper's list, leaving the other child in
    // place.
    EXPECT_EQ(keeper.GetChildCount(), 1);
    EXPECT_EQ(keeper.GetFirstChild(), owned);
    keeper.DeleteChildren();
    EXPECT_EQ(keeper.GetChildCount(), 0);
}

// Since b was added last it is the first child, and a is the last. Searches for siblings start
// after the item they are called on, not at the item itself.
TEST(OverlayTreeTest, FindersMatchNamesIdsAndClasses)
{
    OHI_UIOverlayObject root;
    Probe* a = new Probe(&root, "a");
    Probe* b = new Probe(&root, "b");
    a->name = InternedName("alpha");
    b->id = 7;
    EXPECT_EQ(root.FindChildByName(InternedName("alpha")), a);
    EXPECT_EQ(b->FindNextSiblingByName(InternedName("alpha")), a);
    EXPECT_EQ(root.FindChildById(7), b);
    EXPECT_EQ(root.FindChildById(8), nullptr);
    EXPECT_EQ(root.FindFirstChildOfClass(Any()), b);
    EXPECT_EQ(root.FindLastChildOfClass(Any()), a);
    EXPECT_EQ(b->FindNextSiblingOfClass(Any()), a);
    EXPECT_EQ(a->FindPrevSiblingOfClass(Any()), b);
    // The copy has the same text at another address and finds nothing, so callers must pass the
    // pointer that ClassName() returns.
    const std::string copy = OHI_UIOverlayObject::ClassName();
    EXPECT_EQ(root.FindFirstChildOfClass(copy.c_str()), nullptr) << "class names compare by address";
}

} // namespace
