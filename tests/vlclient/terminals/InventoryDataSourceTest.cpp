// An avatar's inventory, shortcut and favourite rows kept in step with its children, shortcuts, implants and
// favourites.
#include "vlclient/terminals/InventoryDataSource.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/InventoryObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "testkit/vlclient/StringTableFixture.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/AsciiCase.h"
#include "utils/TextConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives an avatar to an InventoryDataSource and checks the rows it writes into three plain data
// sources: carried items, shortcuts and favourites. SetAvatar fills the rows and starts the
// watching; after that the tests change the avatar or its items and read the rows again, with no
// call to the row keeper in between. Item rows are found by guid, shortcut rows by index and
// favourites by position. The fixture defines the classes before it makes the object manager, and
// takes the rows down before the objects they watch and the sources they fill.
class InventoryDataSourceTest : public ::testing::Test {
protected:
    InventoryDataSourceTest()
    {
        definitions.Define("thing").Set("type", "generic");
        testkit::ObjectBuilder::DefineSoldier(definitions, "trmdef");
        definitions.Define("surge");
        definitions.Define("personal_shield");
        definitions.Define("rifle")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "3");
        definitions.Define("ammo").Set("type", "inventoryobject").Set("stack_size_max", "50");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*manager);
        // The sources hang in no page here, so the fixture attaches each one with a null parent
        // and pairs that with the Detach in the destructor.
        for (UIDataSource* source : {inventory, shortcuts, favorites})
            source->UIBaseObject::Attach(nullptr);
    }
    ~InventoryDataSourceTest() override
    {
        // The rows go first, as they watch the manager's objects and write into the sources; the
        // builder goes before the manager it refers to. Leaving this to the members' own
        // destruction would be too late, after the Detach calls below.
        rows.reset();
        build.reset();
        manager.reset();
        for (UIDataSource* source : {inventory, shortcuts, favorites})
            source->UIBaseObject::Detach(nullptr);
    }

    // A soldier in lite armour: a 9 x 6 backpack from slot 6.
    Avatar* Soldier() { return build->Soldier({.className = "trmdef", .guid = 20}); }
    // Two kinds of miss get two texts: "-" when there is no such row, "none" when the row lacks
    // the property. An expected "none" therefore also proves that the row exists.
    static std::string Text(const UIData* row, const char* name)
    {
        UIString value;
        if (row == nullptr)
            return "-";
        if (!row->GetProperty(name, value))
            return "none";
        std::string narrow;
        WideToNarrow(value, narrow);
        return narrow;
    }
    std::string Inventory(int32_t id, const char* name) const
    {
        return Text(inventory->FindDataById(id), name);
    }
    std::string Shortcut(int32_t id, const char* name) const
    {
        return Text(shortcuts->FindDataById(id), name);
    }
    // The kind decides how the name is read: in these tests 0 goes with an item's class, 1 with a
    // macro and 2 with an implant. The second text is what a macro shows as its label.
    static void SetShortcut(Avatar* avatar, int32_t index, int32_t kind, const char* name,
                            const char* second = "")
    {
        Avatar::Shortcut shortcut;
        shortcut.kind = kind;
        shortcut.text1 = name;
        shortcut.text2 = second;
        avatar->SetShortcut(shortcut, index);
    }

    testkit::StringTableFixture strings{"@FavoriteInventorySlot=Slot %d\n"
                                        "@FavoriteInventorySlotEmpty=Empty\n"
                                        "@Rifles=Rifles\n"};
    testkit::CapturingLogSink log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::optional<testkit::ObjectBuilder> build;
    testkit::FreshUIManager fresh;
    UIDataSource* inventory = new UIDataSource;
    UIDataSource* shortcuts = new UIDataSource;
    UIDataSource* favorites = new UIDataSource;
    std::unique_ptr<InventoryDataSource> rows =
        std::make_unique<InventoryDataSource>(inventory, shortcuts, favorites);
};

TEST_F(InventoryDataSourceTest, RowsLieOnTheSharedGridSpace)
{
    Avatar* avatar = Soldier();
    struct Case {
        const char* className;
        uint16_t guid;
        uint32_t slot;
        const char* location;
    };
    // The backpack counts from slot 6, nine cells to a row: slot 16 is cell 10, so 10 % 9 = 1 and
    // 10 / 9 = 1. Slots 0, 2 and 5 lie in column 0 at row 15 + 3 * slot, which gives 15, 21 and
    // 30. Slot 60 is cell 54, one row past the backpack's six, and still gets a row at 0,6.
    const Case cases[] = {
        {"ammo", 30, 0, "0,15"},   {"ammo", 31, 2, "0,21"},   {"ammo", 32, 5, "0,30"},
        {"ammo", 33, 6, "0,0"},    {"rifle", 34, 16, "1,1"},  {"ammo", 35, 249, "0,27"},
        {"ammo", 36, 250, "0,33"}, {"ammo", 37, 251, "0,43"}, {"thing", 38, 60, "0,6"},
    };
    for (const Case& c : cases)
        build->Carry(avatar, c.className, c.slot, c.guid);
    rows->SetAvatar(avatar);
    ASSERT_EQ(inventory->GetChildCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases)
        EXPECT_EQ(Inventory(c.guid, "L"), c.location) << c.slot;

    // An item's cells, icon template and stack; anything else is one plain cell.
    EXPECT_EQ(Inventory(34, "E"), "2,3");
    // The extent puts the width first and the template's name the height: width 2 and height 3
    // give 2,3 but 3x2.
    EXPECT_EQ(Inventory(34, "T"), "/Icons.3x2");
    EXPECT_EQ(Inventory(34, "guid"), "34");
    // Class names are interned: the first spelling met in the process wins.
    EXPECT_TRUE(AsciiEqualsNoCase(inventory->FindDataById(34)->GetName(), "rifle"));
    EXPECT_EQ(Inventory(34, "handvisible"), "false");
    EXPECT_EQ(Inventory(30, "qty"), "none"); // a stack of one
    EXPECT_EQ(Inventory(38, "E"), "1,1");
    EXPECT_EQ(Inventory(38, "T"), "/Icons.1x1");
    EXPECT_EQ(Inventory(38, "qty"), "none");
}

TEST_F(InventoryDataSourceTest, ChildrenComingGoingAndChangingRebuildTheRows)
{
    Avatar* avatar = Soldier();
    auto* ammo = static_cast<InventoryObject*>(build->Carry(avatar, "ammo", 6, 30));
    rows->SetAvatar(avatar);
    EXPECT_EQ(Inventory(30, "qty"), "none");

    ammo->SetQuantity(2);
    EXPECT_EQ(Inventory(30, "qty"), "2");
    GameObject* rifle = build->Carry(avatar, "rifle", 8, 31);
    EXPECT_EQ(Inventory(31, "L"), "2,0");
    // A move within the avatar also reaches the rows: slot 9 is cell 9 - 6 = 3 of the first line.
    avatar->ChangeChildSlotIndex(rifle, 9);
    EXPECT_EQ(Inventory(31, "L"), "3,0");

    // The removed child is still in its slot while its removal is told, yet its row is gone.
    avatar->RemoveChild(ammo);
    EXPECT_EQ(Inventory(30, "L"), "-");
    EXPECT_EQ(inventory->GetChildCount(), 1);
    ammo->SetQuantity(7); // no longer watched: nothing is rebuilt with it
    EXPECT_EQ(Inventory(30, "L"), "-");
}

TEST_F(InventoryDataSourceTest, ShortcutRowsByKind)
{
    Avatar* avatar = Soldier();
    avatar->SetImplantSlotCount(2);
    // Surge alone is put into a slot, so the implant shortcuts below cover three cases: fitted,
    // known but not fitted, and unknown. Each starts at half opacity.
    ASSERT_TRUE(avatar->SetImplant(1, GetImplantTypeByName(InternedName("surge"))));
    SetShortcut(avatar, 0, 0, "ammo");
    SetShortcut(avatar, 2, 1, "macro", "7");
    SetShortcut(avatar, 3, 2, "surge");
    SetShortcut(avatar, 4, 2, "personal_shield"); // in no slot
    SetShortcut(avatar, 5, 2, "no_such_implant");
    SetShortcut(avatar, 6, 7, "other");
    rows->SetAvatar(avatar);
    // A row keeps its shortcut's index as id and column, gaps included: index 1 is unset, so the
    // six rows are 0 and 2 to 6, and row 2 lies at 2,0.
    ASSERT_EQ(shortcuts->GetChildCount(), 6); // unset entries make no row
    // An empty label or armour name is set as the empty text, which a row keeps as no property at all.

    struct Case {
        int32_t id;
        const char* name;
        const char* value;
    };
    const auto expect = [this](std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(Shortcut(c.id, c.name), c.value) << c.id << " " << c.name;
    };
    // Half opacity marks what cannot be used now: no ammo is carried yet and no implant is
    // enabled. The macro and the entry of kind 7 depend on neither and show in full.
    expect({{0, "L", "0,0"},
            {0, "E", "1,1"},
            {0, "T", "/Icons.shortcut"},
            {0, "guid", "0"},
            {0, "name", "ammo"},
            {0, "label", "none"},
            {0, "opacity", "0.500000"},
            {0, "textcolor", "#000000"},
            {0, "imagecolor", "#FFFFFF"},
            {2, "L", "2,0"},
            {2, "label", "  7"},
            {2, "opacity", "1.000000"},
            {2, "textcolor", "#ffffff"},
            {3, "opacity", "0.500000"}, // not enabled
            {4, "opacity", "0.500000"},
            {5, "opacity", "0.500000"},
            {6, "opacity", "1.000000"},
            {6, "label", "none"}});

    // Carrying the item counts it; an enabled, active implant shows green.
    build->Carry(avatar, "ammo", 6, 30);
    // A second object of one piece brings the label to 2, so the count runs over separate objects
    // of the class.
    build->Carry(avatar, "ammo", 7, 31);
    expect({{0, "label", "2"}, {0, "opacity", "1.000000"}});
    ASSERT_TRUE(avatar->SetImplantEnabled(1, true));
    expect({{3, "opacity", "1.000000"}, {3, "imagecolor", "#FFFFFF"}});
    ASSERT_TRUE(avatar->SetImplantActive(1, true));
    expect({{3, "imagecolor", "#008800"}});
}

TEST_F(InventoryDataSourceTest, TenFavouriteRowsInSlotOrder)
{
    Avatar* avatar = Soldier();
    avatar->mDefaultFavorite = 2;
    // A name may hold a string table key: @Rifles is looked up and the rest kept, which gives
    // "Rifles kit". The other nine slots stay unset and show the Empty text.
    avatar->SetFavorite(2, u"@Rifles kit", "contents", Avatar::kArmorLite, 0);
    rows->SetAvatar(avatar);
    ASSERT_EQ(favorites->GetChildCount(), 10);
    const std::vector<UIData*>& items = favorites->GetItems();
    // Slots count from 0 while the shown text counts from 1, so slot 9 reads "Slot 10".
    for (int32_t slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(Text(items[slot], "slotIndex"), std::to_string(slot));
        EXPECT_EQ(Text(items[slot], "slot"), "Slot " + std::to_string(slot + 1));
        EXPECT_EQ(Text(items[slot], "textcolor"), "#ffffff");
        EXPECT_EQ(Text(items[slot], "isdefault"), slot == 2 ? "true" : "false");
        EXPECT_EQ(Text(items[slot], "isEmpty"), slot == 2 ? "false" : "true");
    }
    EXPECT_EQ(Text(items[0], "name"), "Empty");
    EXPECT_EQ(Text(items[0], "armorType"), "none");
    EXPECT_EQ(Text(items[2], "name"), "Rifles kit");
    EXPECT_EQ(Text(items[2], "armorType"), "trmlite");

    // Only a favourite change rebuilds them; the slot text is cut.
    strings.Add("@FavoriteInventorySlot=%d" + std::string(40, '.') + "\n");
    avatar->SetShortcut(Avatar::Shortcut{0, 1, "x", "y", ""}, 1);
    EXPECT_EQ(Text(favorites->GetItems()[0], "slot"), "Slot 1");
    avatar->SetFavorite(5, u"Other", "", Avatar::kArmorLite, 0);
    EXPECT_EQ(Text(favorites->GetItems()[0], "slot"), "1" + std::string(31, '.'));
    EXPECT_EQ(Text(favorites->GetItems()[5], "name"), "Other");
}

TEST_F(InventoryDataSourceTest, ADeletedAvatarLeavesItsRowsAndIsNoLongerWatched)
{
    Avatar* avatar = Soldier();
    build->Carry(avatar, "ammo", 6, 30);
    rows->SetAvatar(avatar);
    EXPECT_FALSE(rows->mObservationRecords.empty());
    manager->DestroyGameObject(avatar, true);
    manager->Update();
    // Its children left it first, each rebuilding the rows; the avatar's own deletion rebuilds nothing.
    EXPECT_EQ(rows->GetAvatar(), nullptr);
    EXPECT_EQ(inventory->GetChildCount(), 0);
    // The ten favourite rows outlive the avatar, so having rows does not mean that an avatar is
    // set; GetAvatar tells that.
    EXPECT_EQ(favorites->GetChildCount(), 10);
    EXPECT_TRUE(rows->mObservationRecords.empty());
}

TEST_F(InventoryDataSourceTest, MissingSourcesAndAMissingGridAreSkipped)
{
    Avatar* avatar = build->MakeAvatar("trmdef", 20); // no armour: a backpack grid without columns
    build->Carry(avatar, "ammo", 1, 30);
    build->Carry(avatar, "ammo", 6, 31);
    build->Carry(avatar, "ammo", 7, 32);
    InventoryDataSource alone(inventory, nullptr, nullptr);
    alone.SetAvatar(avatar);
    // Slot 1 lies outside the backpack and needs no grid: 15 + 3 * 1 = 18. Slots 6 and 7 need the
    // column count, which is missing here and could not be divided by, so those items get no row
    // and the log says why.
    EXPECT_EQ(Inventory(30, "L"), "0,18");
    EXPECT_EQ(Inventory(31, "L"), "-");
    EXPECT_EQ(inventory->GetChildCount(), 1);
    EXPECT_TRUE(log.Contains("has no inventory grid"));
}

} // namespace
