// Table models: column types and cells read from a container, the sort history and its replay on every
// change, identity and float keys, and late binding of the container.
#include "ui/core/UITableModelDefault.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds a table model from a container whose children are columns and whose grandchildren are
// cells, and reads the result back through the model. Tests build the columns with AddColumn, bind
// the container, then sort or add cells and look at the rows in display order. The recorder keeps
// only the code of each notification, in order of arrival, which is enough to check what was
// announced and how often. The last two tests also place the container or the model in an object
// tree, where names are resolved as paths.
class Recorder : public UINotification {
public:
    void Notify(UINotificationServer*, UIBaseObject*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// The column is complete, cells included, before the container receives it. The type is passed on
// as raw text, so a test can hand in a name the model does not know.
UIDataSource* AddColumn(UIDataSourceContainer& container, const char* name, const char16_t* type,
                        std::vector<std::u16string> values)
{
    auto* column = new UIDataSource;
    column->SetName(name);
    column->SetProperty("Type", type);
    column->SetProperty("Label", UINarrowToWide(name));
    // An empty string still makes an item, so it takes up a row whose cell has no value; the sort
    // tests rely on that.
    for (const auto& value : values) {
        auto* item = new UIData;
        item->SetProperty("Value", value);
        column->AddChild(item);
    }
    container.AddChild(column);
    return column;
}

class UITableModelTest : public ::testing::Test {
protected:
    // Both objects get a reference of the fixture's own. The cast picks one of the Attach
    // overloads, since a bare nullptr would fit more than one pointer type.
    UITableModelTest()
    {
        container->Attach(static_cast<UIBaseObject*>(nullptr));
        model.Attach(static_cast<UIBaseObject*>(nullptr));
    }
    // Returns the reference taken in the constructor. This body runs before the members are
    // destroyed, so the model still exists here and may still be bound to the container.
    ~UITableModelTest() override { container->Detach(static_cast<UIBaseObject*>(nullptr)); }

    // The text of column c at every display row.
    std::u16string Column(int32_t column)
    {
        std::u16string out;
        // The text starts empty for every row and the result of the read is ignored, so a cell
        // that can't be read as text adds nothing to the string.
        for (int32_t row = 0; row < model.GetRowCount(); ++row) {
            UIString text;
            model.GetValueText(row, column, text);
            out += text;
        }
        return out;
    }

    // First member, so it is constructed before the container and the model and destroyed after
    // them.
    testkit::FreshUIManager manager;
    UIDataSourceContainer* container = new UIDataSourceContainer;
    UITableModelDefault model;
};

// "Integer" and "FLOAT" are recognised whatever their case, while "int" and an empty type give
// UITableCellNone. Column 9 does not exist and gives the same answer.
TEST_F(UITableModelTest, ColumnTypesNameCellKindsAndGateTheAccessors)
{
    AddColumn(*container, "a", u"Integer", {u"7"});
    AddColumn(*container, "b", u"int", {u"7"});
    AddColumn(*container, "c", u"", {u"7"});
    AddColumn(*container, "d", u"FLOAT", {u"1.5"});
    AddColumn(*container, "e", u"bool", {u"true"});
    model.SetDataSourceContainer(container);

    ASSERT_EQ(model.GetCachedColumnCount(), 5);
    EXPECT_EQ(model.GetCachedColumnType(0), UITableCellInteger);
    EXPECT_EQ(model.GetCachedColumnType(1), UITableCellNone);
    EXPECT_EQ(model.GetCachedColumnType(2), UITableCellNone);
    EXPECT_EQ(model.GetCachedColumnType(3), UITableCellFloat);
    EXPECT_EQ(model.GetCachedColumnType(9), UITableCellNone);
    int32_t number = 0;
    EXPECT_TRUE(model.GetValueInteger(0, 0, number));
    EXPECT_EQ(number, 7);
    // The cell holds "7" just like the one in column 0; the read fails because of the column's
    // type, not its content.
    EXPECT_FALSE(model.GetValueInteger(0, 1, number));
    UIString text;
    // There is no conversion either: an integer cell is not readable as text.
    EXPECT_FALSE(model.GetValueText(0, 0, text));
    bool on = false;
    EXPECT_TRUE(model.GetValueBool(0, 4, on));
    EXPECT_TRUE(on);
    UIString label;
    EXPECT_TRUE(model.GetColumnLabel(3, label));
    EXPECT_EQ(label, u"d");
}

// Column a has three cells and column b one, so row 2 exists but has no cell in b, while row 3
// lies past the end altogether.
TEST_F(UITableModelTest, RowCountIsColumnZerosLengthAndShortColumnsReadAbsent)
{
    AddColumn(*container, "a", u"text", {u"x", u"y", u"z"});
    AddColumn(*container, "b", u"text", {u"1"});
    model.SetDataSourceContainer(container);
    EXPECT_EQ(model.GetRowCount(), 3);
    UIString text;
    EXPECT_TRUE(model.GetValueText(0, 1, text));
    EXPECT_FALSE(model.GetValueText(2, 1, text));
    EXPECT_FALSE(model.GetValueText(3, 0, text));
    EXPECT_EQ(model.GetModelRow(-1), -1);
}

// A sort argument of 2 flips the column's direction on each call, beginning with ascending; the
// other tests pass 0 for a plain ascending sort.
TEST_F(UITableModelTest, RepeatedHeadingPressesAlternateStartingAscending)
{
    AddColumn(*container, "a", u"text", {u"b", u"c", u"a"});
    model.SetDataSourceContainer(container);
    Recorder recorder;
    model.UINotificationServer::Attach(&recorder);
    model.SortByColumn(0, 2);
    EXPECT_EQ(Column(0), u"abc");
    model.SortByColumn(0, 2);
    EXPECT_EQ(Column(0), u"cba");
    model.SortByColumn(0, 2);
    EXPECT_EQ(Column(0), u"abc");
    EXPECT_EQ(recorder.codes, (std::vector<int>{6, 6, 6}));
    // Three presses on the same column leave one history entry, not three.
    ASSERT_EQ(model.GetSortHistory().size(), 1u);
    // The recorder is a local and the model a fixture member that outlives it, so it must be
    // detached before the test returns.
    model.UINotificationServer::Detach(&recorder);
}

TEST_F(UITableModelTest, TwoKeyOrderSurvivesAddsThroughTheReplay)
{
    AddColumn(*container, "key", u"integer", {u"1", u"0", u"1", u"0"});
    AddColumn(*container, "name", u"text", {u"a", u"b", u"c", u"d"});
    AddColumn(*container, "tie", u"text", {u"2", u"1", u"1", u"2"});
    model.SetDataSourceContainer(container);
    // The less important key is sorted first. By tie the names run b, c, a, d; the sort by key
    // then keeps that order among equals, giving b, d for key 0 and c, a for key 1.
    model.SortByColumn(2, 0);
    model.SortByColumn(0, 0);
    EXPECT_EQ(Column(1), u"bdca");

    Recorder recorder;
    model.UINotificationServer::Attach(&recorder);
    // The new row (key 0, tie 0) goes first; the rest keep their two-key order.
    model.AddCell(1, "", u"e");
    model.AddCell(2, "", u"0");
    // Column 0 comes last because its length is the row count: only this call makes the new row
    // appear, with its other two cells already in place.
    model.AddCell(0, "", u"0");
    EXPECT_EQ(Column(1), u"ebdca");
    EXPECT_EQ(recorder.codes.back(), UITableRowsReset);
    // The added row is model row 4, the fifth one, and it is shown at the top.
    EXPECT_EQ(model.GetDisplayRow(4), 0);
    model.UINotificationServer::Detach(&recorder);
}

TEST_F(UITableModelTest, IntegerKeysOfBoolAndFloatCells)
{
    AddColumn(*container, "b", u"bool", {u"true", u"", u"false"});
    AddColumn(*container, "f", u"float", {u"0.00004", u"0.00003", u"-300000"});
    AddColumn(*container, "n", u"text", {u"x", u"y", u"z"});
    model.SetDataSourceContainer(container);

    // Keys are 32-bit integers. A bool gives 1, 0 or, without a value, -1. Float keys are scaled
    // and clamped: -300000 would fit as it stands but comes out as INT32_MIN, while 0.00004 and
    // 0.00003 both end up as 0.
    int32_t key = 0;
    const struct {
        int32_t row, column, type, key;
    } cases[] = {
        {0, 0, UITableCellBool, 1},  {1, 0, UITableCellBool, -1}, {2, 0, UITableCellBool, 0},
        {0, 1, UITableCellFloat, 0}, {1, 1, UITableCellFloat, 0}, {2, 1, UITableCellFloat, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(model.GetSortInteger(c.row, c.column, c.type, key)) << c.row << "," << c.column;
        EXPECT_EQ(key, c.key) << c.row << "," << c.column;
    }
    // Text columns have no integer key, so the call reports failure.
    EXPECT_FALSE(model.GetSortInteger(0, 2, UITableCellText, key));

    // Rows without a value come before false ones; equal float keys keep their order.
    model.SortByColumn(0, 0);
    EXPECT_EQ(Column(2), u"yzx");
    // Row z has the lowest key. Rows x and y tie on 0, and y stays ahead because the bool sort had
    // put it there.
    model.SortByColumn(1, 0);
    EXPECT_EQ(Column(2), u"zyx");
}

TEST_F(UITableModelTest, WidgetCellsSortByWidgetValueElseByIdentitySerial)
{
    auto* root = new UIPage;
    root->Attach(static_cast<UIBaseObject*>(nullptr));
    auto* page = new UIPage;
    page->SetName("w");
    root->AddChild(page);
    for (const char* name : {"p", "q", "v"}) {
        auto* widget = new testkit::TestWidget;
        widget->SetName(name);
        page->AddChild(widget);
    }
    page->GetChild("v")->SetProperty("WidgetValue", u"42");
    // The container joins the tree that holds the widgets before the model is bound, since its
    // cells name them by path, such as w.q.
    root->AddChild(container);
    AddColumn(*container, "cell", u"widget", {u"w.q", u"", u"w.p", u"w.q", u"/missing", u"w.v"});
    model.SetDataSourceContainer(container);

    // Row by row: w.q is the first widget used and gets 1, the empty cell -1, w.p gets 2, w.q
    // again 1, the unresolved path -1, and w.v its own WidgetValue of 42.
    std::vector<int32_t> keys;
    for (int32_t row = 0; row < 6; ++row) {
        int32_t key = 0;
        EXPECT_TRUE(model.GetSortInteger(row, 0, UITableCellWidget, key));
        keys.push_back(key);
    }
    // Serials are handed out in order of first use: the same widget gets the same key, never an address.
    EXPECT_EQ(keys, (std::vector<int32_t>{1, -1, 2, 1, -1, 42}));
    UIWidget* widget = nullptr;
    // The unresolved path still had a sort key, but there is no widget to return for it.
    EXPECT_FALSE(model.GetValueWidget(4, 0, widget));
    // Unbinds the model before the tree is taken apart; the container itself lives on through the
    // fixture's reference.
    model.SetDataSourceContainer(nullptr);
    root->RemoveChild(container);
    root->Detach(static_cast<UIBaseObject*>(nullptr));
}

TEST_F(UITableModelTest, ContainerBindsLateThroughLinkAndModelEmptiesOnDestruction)
{
    auto* root = new UINamespace;
    root->Attach(static_cast<UIBaseObject*>(nullptr));
    auto* lateModel = new UITableModelDefault;
    root->AddChild(lateModel);
    // Accepted although nothing called "table" exists yet: the name is kept, and Link resolves it
    // once the container is in the tree. From then on the property reads back as the absolute
    // path.
    EXPECT_TRUE(lateModel->SetProperty("DataSourceContainer", u"table"));
    EXPECT_EQ(lateModel->GetDataSourceContainer(), nullptr);

    auto* table = new UIDataSourceContainer;
    table->SetName("table");
    AddColumn(*table, "a", u"text", {u"x", u"y"});
    root->AddChild(table);
    root->Link();
    ASSERT_EQ(lateModel->GetDataSourceContainer(), table);
    EXPECT_EQ(lateModel->GetRowCount(), 2);
    UIString path;
    EXPECT_TRUE(lateModel->GetProperty("DataSourceContainer", path));
    EXPECT_EQ(path, u"/table");

    Recorder recorder;
    lateModel->UINotificationServer::Attach(&recorder);
    // The tree held the model, so removing it destroys it. It announces the lost columns before
    // the lost rows, and the pointer must not be used afterwards, not even to detach the recorder.
    root->RemoveChild(lateModel);
    EXPECT_EQ(recorder.codes, (std::vector<int>{UITableColumnsChanged, UITableRowsReset}));
    root->Detach(static_cast<UIBaseObject*>(nullptr));
}

} // namespace
