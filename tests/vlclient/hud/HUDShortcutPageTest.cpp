// The shortcut page on the shipped markup over the object model: slots filled as the soldier gains items
// and implants, clicks on the grid with what the drag-and-drop manager holds, the highlight and the key
// labels.
#include "ActiveItemsHarness.h"

#include "game_objects/definitions/ImplantTable.h"
#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UIMessage.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDShortcutPage.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

// A manager that drags what the test puts in its hand and notes the shortcuts it is asked to drag.
class HandDragAndDrop final : public HUDDragAndDropManager {
public:
    GameObject* GetDraggedObject() const override { return item; }
    const Avatar::Shortcut& GetShortcut() const override { return shortcut; }
    void StartShortcutDrag(const Avatar::Shortcut& next) override
    {
        shortcut = next;
        started.push_back(next.kind < 0 ? "none" : next.text1);
    }
    GameObject* item = nullptr;
    Avatar::Shortcut shortcut;
    std::vector<std::string> started;
};

class HUDShortcutPageTest : public ActiveItemsHarness {
protected:
    HUDShortcutPageTest()
    {
        for (const char* kit : {"kit1", "kit2", "kit3", "kit4", "kit5", "kit6", "kit7", "kit8", "kit9"})
            definitions.Define(kit).Set("type", "medkit").Set("can_have_shortcut", "true");
        definitions.Define("rock").Set("type", "medkit");
        definitions.Define("darklight_vision");
        definitions.Define("surge").Set("automatic", "true");
    }
    void AddClasses(HUDClasses& classes) override
    {
        ActiveItemsHarness::AddClasses(classes);
        classes.shortcuts = [this](HUD& owner) {
            auto made = std::make_unique<HUDShortcutPage>(&owner);
            page = made.get();
            return made;
        };
        classes.dragAndDrop = [this](HUD&) {
            auto made = std::make_unique<HandDragAndDrop>();
            hand = made.get();
            return made;
        };
    }
    void SetUp() override
    {
        ActiveItemsHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(page, nullptr);
        ASSERT_NE(hand, nullptr);
        grid = Find<UIGrid>("ActiveItems.ShortcutPage.Shortcuts");
        ASSERT_NE(grid, nullptr);
        hud->keyNames = {{33, "F1"}, {35, "F3"}};
        soldier = MakeSoldier();
        frontEndParts.game->player = soldier;
        Control(soldier);
    }

    // The slots' first texts, "-" for an empty one.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> names;
        for (int32_t slot = 0; slot < Avatar::kShortcutCount; ++slot) {
            const Avatar::Shortcut* shortcut = soldier->GetShortcut(slot);
            names.push_back(shortcut->kind < 0 ? "-" : shortcut->text1);
        }
        return names;
    }
    void Put(int32_t slot, const std::string& name, int32_t kind = HUDShortcutPage::kKindItem)
    {
        Avatar::Shortcut shortcut;
        shortcut.kind = kind;
        shortcut.text1 = name;
        soldier->SetShortcut(shortcut, slot);
    }
    // A message at the slot, through the UI manager.
    void At(int32_t type, int32_t slot)
    {
        const UIPoint cell = grid->GetCellSize();
        // The cell rule rounds, so a cell answers from a quarter of it to the left of its left edge on.
        SendAt(type, "hud.ActiveItems.ShortcutPage.Shortcuts", cell.x * slot + cell.x / 4, cell.y / 2);
    }
    UIWidget* Highlight() const { return Find("ActiveItems.ShortcutPage.Highlight"); }

    testkit::CapturingUILog log;
    HUDShortcutPage* page = nullptr;
    HandDragAndDrop* hand = nullptr;
    UIGrid* grid = nullptr;
    Avatar* soldier = nullptr;
    uint32_t nextSlot = 10;
};

TEST_F(HUDShortcutPageTest, GainedItemsTakeTheFirstFreeSlotOncePerClassAndOnlyWhileOneIsFree)
{
    Put(0, "pistol");
    for (const char* kit : {"kit1", "kit2", "kit1", "rock"})
        build->Carry(soldier, kit, nextSlot++);
    // A second kit of a class and an item that can't be a shortcut add nothing.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"pistol", "kit1", "kit2", "-", "-", "-", "-", "-"}));
    for (const char* kit : {"kit3", "kit4", "kit5", "kit6", "kit7", "kit8", "kit9"})
        build->Carry(soldier, kit, nextSlot++);
    // The ninth shortcut finds no slot.
    EXPECT_EQ(Slots(),
              (std::vector<std::string>{"pistol", "kit1", "kit2", "kit3", "kit4", "kit5", "kit6", "kit7"}));
}

TEST_F(HUDShortcutPageTest, ActiveImplantsGetShortcutsThatGoWhenTheImplantGoes)
{
    const int32_t darklight = GetImplantTypeByName(InternedName("darklight_vision"));
    const int32_t surge = GetImplantTypeByName(InternedName("surge"));
    ASSERT_TRUE(soldier->SetImplantSlotCount(2));
    // The automatic surge gets no shortcut.
    ASSERT_TRUE(soldier->SetImplant(0, darklight));
    ASSERT_TRUE(soldier->SetImplant(1, surge));
    EXPECT_EQ(Slots()[0], "darklight_vision");
    EXPECT_EQ(Slots()[1], "-");

    ASSERT_TRUE(soldier->RemoveImplant(0));
    EXPECT_EQ(Slots()[0], "-");
}

TEST_F(HUDShortcutPageTest, ClicksPutTakeAndClearSlots)
{
    Put(3, "kit3");
    // A right click clears slot 3.
    At(UIMessageRightDown, 3);
    EXPECT_EQ(Slots()[3], "-");

    // A left click on an empty slot with nothing in hand stores the empty shortcut and starts no drag.
    At(UIMessageLeftDown, 2);
    EXPECT_EQ(Slots()[2], "-");
    EXPECT_EQ(hand->started, std::vector<std::string>{"none"});
    EXPECT_EQ(hand->shortcut.kind, -1);

    // A click on an occupied slot picks its shortcut up; a click on another slot puts it down there and
    // picks that slot's up.
    Put(1, "kit1");
    Put(5, "kit5");
    At(UIMessageLeftDown, 1);
    EXPECT_EQ(Slots()[1], "-");
    EXPECT_EQ(hand->shortcut.text1, "kit1");
    At(UIMessageLeftDown, 5);
    EXPECT_EQ(Slots()[5], "kit1");
    EXPECT_EQ(hand->shortcut.text1, "kit5");

    // A dragged item that can be a shortcut is named in the slot and stays in hand; one that can't is not.
    hand->item = build->Make("kit7");
    At(UIMessageLeftDown, 6);
    EXPECT_EQ(Slots()[6], "kit7");
    hand->item = build->Make("rock");
    At(UIMessageLeftDown, 7);
    EXPECT_EQ(Slots()[7], "-");
    // The grid keeps no selection.
    EXPECT_EQ(grid->GetSelectedItem(), nullptr);
}

TEST_F(HUDShortcutPageTest, OnlyOccupiedSlotsHighlightGreenForWhatFitsAndRedForWhatNot)
{
    Put(4, "kit4");
    // Nothing in hand: no highlight anywhere.
    At(UIMessageMouseMove, 4);
    EXPECT_FALSE(Highlight()->IsVisible());

    hand->item = build->Make("rock");
    At(UIMessageMouseMove, 2);
    EXPECT_FALSE(Highlight()->IsVisible());
    At(UIMessageMouseMove, 4);
    ASSERT_TRUE(Highlight()->IsVisible());
    EXPECT_EQ(Highlight()->GetColor(), (UIColor{255, 0, 0, 255}));
    const UIPoint cell = grid->GetCellSize();
    EXPECT_EQ(Highlight()->GetLocation(),
              (UIPoint{grid->GetLocation().x + cell.x * 4 + 1, grid->GetLocation().y + 1}));
    EXPECT_EQ(Highlight()->GetSize(), (UIPoint{cell.x - 1, cell.y - 1}));

    hand->item = build->Make("kit1");
    At(UIMessageMouseMove, 3);
    At(UIMessageMouseMove, 4);
    EXPECT_EQ(Highlight()->GetColor(), (UIColor{0, 255, 0, 255}));
    // Leaving the grid hides it.
    At(UIMessageMouseLeave, 4);
    EXPECT_FALSE(Highlight()->IsVisible());
}

TEST_F(HUDShortcutPageTest, LabelsShowTheFirstBoundKeyOrNothing)
{
    EXPECT_EQ(Shown("ActiveItems.ShortcutPage.F1"), "F1");
    EXPECT_EQ(Shown("ActiveItems.ShortcutPage.F2"), "");
    EXPECT_EQ(Shown("ActiveItems.ShortcutPage.F3"), "F3");
}

TEST_F(HUDShortcutPageTest, CellAtRoundsToTheNearestCellBoundary)
{
    const int32_t w = grid->GetCellSize().x;
    UIPoint cell;
    // 0.4 of the way into a cell stays in it; 0.6 gives the next one (the cell rule rounds).
    ASSERT_TRUE(HUDShortcutPage::CellAt(*grid, {w * 2 + w * 4 / 10, 1}, cell));
    EXPECT_EQ(cell.x, 2);
    ASSERT_TRUE(HUDShortcutPage::CellAt(*grid, {w * 2 + w * 6 / 10, 1}, cell));
    EXPECT_EQ(cell.x, 3);
}

} // namespace
} // namespace hudtest
