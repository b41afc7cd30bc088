// A container's grid rows kept in step with live objects: cells, extents, icons, quantities and trade marks.
#include "vlclient/terminals/ContainerDataSource.h"

#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/AsciiCase.h"
#include "utils/TextConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ContainerDataSourceTest : public ::testing::Test {
protected:
    // The medkit keeps the default icon size of one cell, while the rifle takes two columns and
    // three rows, so a swapped width and height would show. "thing" is a plain object and no
    // inventory item.
    ContainerDataSourceTest()
    {
        definitions.Define("locker_box").Set("type", "locker_container");
        definitions.Define("medkit").Set("type", "inventoryobject").Set("stack_size_max", "5");
        definitions.Define("rifle")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "3");
        definitions.Define("thing").Set("type", "generic");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The fixture holds the data source with its own Attach, matched by the Detach in the
        // destructor.
        source->UIBaseObject::Attach(nullptr);
    }
    ~ContainerDataSourceTest() override
    {
        // The rows go first because they watch the objects and write to the source; both must
        // still be there while they let go.
        rows.reset();
        objects.reset();
        source->UIBaseObject::Detach(nullptr);
    }
    GameObject* Make(const char* className, uint16_t guid)
    {
        return objects->CreateGameObject(InternedName(className), guid, 0);
    }
    // The property of the row of that id; "-" without the row, "none" without the property.
    std::string Property(int32_t id, const char* name) const
    {
        UIData* row = source->FindDataById(id);
        if (row == nullptr)
            return "-";
        UIString value;
        if (!row->GetProperty(name, value))
            return "none";
        std::string narrow;
        WideToNarrow(value, narrow);
        return narrow;
    }

    testkit::FreshUIManager fresh;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    // Declared before rows, because members are initialised in order and the initialiser of rows
    // takes this pointer.
    UIDataSource* source = new UIDataSource;
    std::unique_ptr<ContainerDataSource> rows = std::make_unique<ContainerDataSource>(source);
};

TEST_F(ContainerDataSourceTest, RowsPlaceEachItemAtItsCellAndFollowItsChanges)
{
    GameObject* locker = Make("locker_box", 1);
    ASSERT_NE(locker, nullptr);
    auto* medkit = static_cast<InventoryObject*>(Make("medkit", 2));
    auto* rifle = static_cast<InventoryObject*>(Make("rifle", 3));
    // The grid has 30 columns, so cell 31 is column 1 of row 1 and shows as "1,1"; cell 2 is "2,0"
    // and cell 65, used below, is "5,2".
    ASSERT_TRUE(locker->AddChild(medkit, 31));
    ASSERT_TRUE(locker->AddChild(rifle, 2));
    // Set before the rows are attached, so the quantity has to be read from the object when its
    // row is first built.
    rifle->SetQuantity(3);
    rows->Attach(locker, locker->GetInventoryGrid());
    ASSERT_EQ(source->GetChildCount(), 2);

    struct Case {
        int32_t id;
        const char* name;
        const char* value;
    };
    // L and E give column before row, but the icon's name puts the height first: the rifle's
    // extent is "2,3" and its icon "3x2". An untouched single medkit has no qty property at all.
    for (const Case& c :
         {Case{2, "L", "1,1"}, Case{2, "E", "1,1"}, Case{2, "T", "/Icons.1x1"}, Case{2, "qty", "none"},
          Case{2, "guid", "2"}, Case{2, "handvisible", "false"}, Case{3, "L", "2,0"}, Case{3, "E", "2,3"},
          Case{3, "T", "/Icons.3x2"}, Case{3, "qty", "3"}})
        EXPECT_EQ(Property(c.id, c.name), c.value) << c.id << " " << c.name;
    // Class names are interned: the first spelling met in the process wins.
    EXPECT_TRUE(AsciiEqualsNoCase(source->FindDataById(3)->GetName(), "rifle"));

    // A quantity change shows even a single item; a trade offer dims the row.
    medkit->SetQuantity(2);
    EXPECT_EQ(Property(2, "qty"), "2");
    medkit->SetQuantity(1);
    EXPECT_EQ(Property(2, "qty"), "1");
    rifle->SetInTrade(true);
    EXPECT_EQ(Property(3, "opacity"), "0.500000");
    rifle->SetInTrade(false);
    EXPECT_EQ(Property(3, "opacity"), "1.000000");

    // Items come and go one row at a time; a child that is no item gets none.
    auto* more = static_cast<InventoryObject*>(Make("medkit", 4));
    ASSERT_TRUE(locker->AddChild(more, 65));
    EXPECT_EQ(Property(4, "L"), "5,2");
    ASSERT_TRUE(locker->AddChild(Make("thing", 5), 100));
    // The three rows are the first medkit, the rifle and the second medkit; the plain object in
    // cell 100 adds none.
    EXPECT_EQ(source->GetChildCount(), 3);
    locker->RemoveChild(medkit);
    EXPECT_EQ(Property(2, "L"), "-");
    // The medkit still exists after its removal, so this change would bring its row back if the
    // rows were still listening to it.
    medkit->SetQuantity(4); // no longer watched
    EXPECT_EQ(source->GetChildCount(), 2);
}

TEST_F(ContainerDataSourceTest, AGridWithoutColumnsGivesNoRowsAndADeletedContainerIsNoLongerWatched)
{
    GameObject* locker = Make("locker_box", 1);
    ASSERT_TRUE(locker->AddChild(Make("medkit", 2), 3));
    // A default grid has no columns, so a cell number cannot be split into column and row. Items
    // that are already there and items added later are both left out.
    InventoryGrid empty;
    rows->Attach(locker, &empty);
    EXPECT_EQ(source->GetChildCount(), 0);
    ASSERT_TRUE(locker->AddChild(Make("medkit", 3), 4));
    EXPECT_EQ(source->GetChildCount(), 0);
    // The container is destroyed while the rows are still attached to it, and Update lets the
    // manager finish the work.
    objects->DestroyGameObject(locker, true);
    objects->Update();
    EXPECT_EQ(source->GetChildCount(), 0);
    // Released here, while the local grid still exists and the container is already gone, to show
    // that letting go does not reach for the deleted object. The reset in the destructor then
    // finds nothing to do.
    rows.reset();
}

} // namespace
