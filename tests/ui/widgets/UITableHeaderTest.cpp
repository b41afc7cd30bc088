// Table header: buttons only with a table, a style and a model; labels and layout from the table's columns;
// rebuilding on every column layout; sorting on presses; separator drags that move column borders.
#include "ui/widgets/UITableHeader.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UITableModelDefault.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::Message;

// Three text columns of three rows feed a model, a table and a header bound to that table. The
// header is left without a button style, so each test decides when its buttons first appear.
class UITableHeaderTest : public ::testing::Test {
protected:
    UITableHeaderTest()
    {
        root = new UIPage;
        root->Attach(static_cast<UIBaseObject*>(nullptr));
        auto* container = new UIDataSourceContainer;
        container->SetName("Data");
        // The outer index is the column, not the row: column 0 reads "b", "c", "a" from top to
        // bottom.
        const char16_t* values[3][3] = {{u"b", u"c", u"a"}, {u"2", u"1", u"3"}, {u"x", u"y", u"z"}};
        for (int c = 0; c < 3; ++c) {
            auto* column = new UIDataSource;
            column->SetProperty("Type", u"text");
            // Adding c to the character gives an int, so the cast back is needed to append it as
            // one character. The labels come out as ColA, ColB and ColC.
            column->SetProperty("Label", std::u16string(u"Col") + char16_t(u'A' + c));
            for (const char16_t* value : values[c]) {
                auto* item = new UIData;
                item->SetProperty("Value", value);
                column->AddChild(item);
            }
            container->AddChild(column);
        }
        root->AddChild(container);
        model = new UITableModelDefault;
        model->SetName("Model");
        root->AddChild(model);
        model->SetProperty("DataSourceContainer", u"Data");
        style = new UIButtonStyle;
        style->SetName("Look");
        root->AddChild(style);
        table = new UITable;
        table->SetName("Grid");
        root->AddChild(table);
        // Three columns with 1 pixel of padding each leave 93 - 3 = 90 pixels, so every column is
        // 30 wide.
        table->SetSize({93, 60});
        table->SetProperty("TableModel", u"Model");
        header = new UITableHeader;
        root->AddChild(header);
        header->SetSize({93, 12});
        header->SetProperty("Table", u"Grid");
    }
    ~UITableHeaderTest() override { root->Detach(static_cast<UIBaseObject*>(nullptr)); }

    // The header's children mix buttons with separators, so the buttons are picked out by type.
    // Call it again after a layout, because the header may have rebuilt its children.
    std::vector<UIButton*> Buttons() const
    {
        std::vector<UIButton*> buttons;
        UIObjectList children;
        header->GetChildren(children);
        for (UIBaseObject* child : children) {
            if (child->IsA(UITypeButton))
                buttons.push_back(static_cast<UIButton*>(child));
        }
        return buttons;
    }

    UIWidget* Separator(int index) const
    {
        UIObjectList children;
        header->GetChildren(children);
        for (UIBaseObject* child : children) {
            // The count goes down on pages alone, because && skips index-- for other children. For
            // index 1 the first page compares 1 with 0 and the second compares 0 with 0, which is
            // the match; too large an index ends in nullptr.
            if (child->IsA(UITypePage) && index-- == 0)
                return static_cast<UIWidget*>(child);
        }
        return nullptr;
    }

    // Joins the first column in the model's present row order, so a sort shows up as a changed
    // string.
    std::u16string FirstColumn() const
    {
        std::u16string out;
        for (int32_t row = 0; row < 3; ++row) {
            UIString text;
            model->GetValueText(row, 0, text);
            out += text;
        }
        return out;
    }

    testkit::FreshUIManager fresh;
    UIPage* root = nullptr;
    UITableModelDefault* model = nullptr;
    UIButtonStyle* style = nullptr;
    UITable* table = nullptr;
    UITableHeader* header = nullptr;
};

TEST_F(UITableHeaderTest, ButtonsNeedAStyleAndFollowTheColumns)
{
    // Table and model are bound by now; the style is the one thing lacking.
    EXPECT_EQ(header->GetChildCount(), 0);
    ASSERT_TRUE(header->SetProperty("ButtonStyle", u"Look"));
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // Three buttons and two separators: there is none after the last column.
    EXPECT_EQ(header->GetChildCount(), 5);
    EXPECT_EQ(buttons[1]->GetText(), u"ColB");
    // Columns of 30 with padding 1: buttons inset by half a separator, separators between them.
    ASSERT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{30, 30, 30}));
    EXPECT_EQ(buttons[0]->GetLocation(), (UIPoint{0, 0}));
    EXPECT_EQ(buttons[0]->GetSize(), (UIPoint{30, 12}));
    EXPECT_EQ(Separator(0)->GetLocation(), (UIPoint{30, 0}));
    // Column 1 starts at 30 + 1 = 31, and the button stands one pixel inside it at both ends,
    // hence x 32 and a width of 30 - 2 = 28. The separator fills the two pixels from 30 to 32.
    EXPECT_EQ(buttons[1]->GetLocation(), (UIPoint{32, 0}));
    EXPECT_EQ(buttons[1]->GetSize(), (UIPoint{28, 12}));
    EXPECT_TRUE(buttons[1]->IsDragable());

    // A hand-added child disappears at the next layout of the table's columns.
    header->AddChild(new UIButton);
    table->SetSize({120, 60});
    EXPECT_EQ(header->GetChildCount(), 5);
    // The columns are now (120 - 3) / 3 = 39 wide, less 2 for the insets. The header itself is
    // still 93 wide, so the sizes come from the table's columns and not from the header's width.
    EXPECT_EQ(Buttons()[2]->GetSize().x, 37);
}

TEST_F(UITableHeaderTest, PressesSortTheirColumnAlternately)
{
    header->SetProperty("ButtonStyle", u"Look");
    table->SelectRow(0); // "b"
    Buttons()[0]->Press();
    EXPECT_EQ(FirstColumn(), u"abc");
    // "b" moved from row 0 to row 1, and the selection went with the value instead of staying on
    // the row number.
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{1}));
    // Pressing the same column again reverses the order, and a third press returns to ascending.
    // There is no unsorted step in between.
    Buttons()[0]->Press();
    EXPECT_EQ(FirstColumn(), u"cba");
    Buttons()[0]->Press();
    EXPECT_EQ(FirstColumn(), u"abc");
}

TEST_F(UITableHeaderTest, DraggingASeparatorMovesTheColumnBorder)
{
    header->SetProperty("ButtonStyle", u"Look");
    // This pointer is used throughout the drag and even after the release, so the column layouts
    // caused by the drag must not destroy the separator being dragged.
    UIWidget* separator = Separator(0);
    ASSERT_NE(separator, nullptr);
    separator->ProcessMessage(Message(UIMessageLeftDown, 1, 5));
    EXPECT_TRUE(header->IsResizing());
    separator->ProcessMessage(Message(UIMessageMouseMove, 11, 5));
    // What counts is the distance from the press, 11 - 1 = 10: column 0 gains 10 and column 1
    // loses 10, so column 2 doesn't move.
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{40, 20, 30}));
    EXPECT_EQ(Separator(0)->GetLocation(), (UIPoint{40, 0}));
    separator->ProcessMessage(Message(UIMessageLeftUp, 11, 5));
    EXPECT_FALSE(header->IsResizing());
    // The release ended the drag, so this further move must leave the widths alone.
    separator->ProcessMessage(Message(UIMessageMouseMove, 30, 5));
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{40, 20, 30}));
}

} // namespace
