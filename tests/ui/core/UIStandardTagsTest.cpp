// The standard markup tag table: every tag of the library, in its fixed registration order, creating an
// object of its own class.
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIBaseObject.h"
#include "ui/core/UITagTable.h"
#include "ui/core/UITypeIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the standard tag table with a hand-written list of tag and type id pairs. The one test
// first matches the whole sequence of tags, so a missing, extra or moved tag fails, and then looks
// up the extension for each listed tag, creates an object through it and asks the object what it
// is. Both steps read the same rows, so adding a tag to the library means adding a row here at the
// same position.
struct StandardTag {
    // Compared exactly, case included, with the table's tag and with the object's own type name.
    // It can't be derived from the id: UITypeTabSet goes with "UITabSet", but UITypeTabbedPane
    // with "TabbedPane".
    const char* tag;
    int typeId;
};

// Data, cursors, tables and looks first; then pages, widgets and effectors.
constexpr StandardTag kStandardTags[] = {
    {"Namespace", UITypeNamespace},
    {"Cursor", UITypeCursor},
    {"ImageFragment", UITypeImageFragment},
    {"ImageFrame", UITypeImageFrame},
    {"DataSource", UITypeDataSource},
    {"Data", UITypeData},
    {"DataSourceContainer", UITypeDataSourceContainer},
    {"Template", UITypeTemplate},
    {"CursorSet", UITypeCursorSet},
    {"Table", UITypeTable},
    {"TableModelDefault", UITypeTableModelDefault},
    {"TableHeader", UITypeTableHeader},
    {"ButtonStyle", UITypeButtonStyle},
    {"CheckboxStyle", UITypeCheckboxStyle},
    {"DropdownboxStyle", UITypeDropdownboxStyle},
    {"FontCharacter", UITypeFontCharacter},
    {"GridStyle", UITypeGridStyle},
    {"ImageStyle", UITypeImageStyle},
    {"ListboxStyle", UITypeListboxStyle},
    {"ListStyle", UITypeListStyle},
    {"PopupMenuStyle", UITypePopupMenuStyle},
    {"ProgressbarStyle", UITypeProgressbarStyle},
    {"RadialMenuStyle", UITypeRadialMenuStyle},
    {"RectangleStyle", UITypeRectangleStyle},
    {"ScrollbarStyle", UITypeScrollbarStyle},
    {"ShadowStyle", UITypeShadowStyle},
    {"SliderbarStyle", UITypeSliderbarStyle},
    {"TabbedPaneStyle", UITypeTabbedPaneStyle},
    {"UITabSetStyle", UITypeTabSetStyle},
    {"TextboxStyle", UITypeTextboxStyle},
    {"TextStyle", UITypeTextStyle},
    {"TooltipStyle", UITypeTooltipStyle},
    {"TreeViewStyle", UITypeTreeViewStyle},
    {"Page", UITypePage},
    {"Composite", UITypeComposite},
    {"Text", UITypeText},
    {"Image", UITypeImage},
    {"Textbox", UITypeTextbox},
    {"Button", UITypeButton},
    {"Checkbox", UITypeCheckbox},
    {"Scrollbar", UITypeScrollbar},
    {"Listbox", UITypeListbox},
    {"Dropdownbox", UITypeDropdownbox},
    {"Progressbar", UITypeProgressbar},
    {"Sliderbar", UITypeSliderbar},
    {"Sliderplane", UITypeSliderplane},
    {"Grid", UITypeGrid},
    {"UITabSet", UITypeTabSet},
    {"Ellipse", UITypeEllipse},
    {"TabbedPane", UITypeTabbedPane},
    {"PopupMenu", UITypePopupMenu},
    {"RadialMenu", UITypeRadialMenu},
    {"VolumePage", UITypeVolumePage},
    {"Rectangle", UITypeRectangle},
    {"PolyLine", UITypePolyLine},
    {"ComboBox", UITypeComboBox},
    {"List", UITypeList},
    {"TreeView", UITypeTreeView},
    {"LocationEffector", UITypeLocationEffector},
    {"ScrollLocationEffector", UITypeScrollLocationEffector},
    {"SizeEffector", UITypeSizeEffector},
    {"OpacityEffector", UITypeOpacityEffector},
    {"ColorEffector", UITypeColorEffector},
    {"RotationEffector", UITypeRotationEffector},
};

TEST(UIStandardTags, EveryTagInItsOrderCreatesItsOwnClass)
{
    // Declared first, so it is destroyed last, after everything else the test declares.
    testkit::FreshUIManager fresh;
    const UITagTable& table = UITagTable::Standard();
    std::vector<std::string> expected;
    for (const StandardTag& entry : kStandardTags)
        expected.push_back(entry.tag);
    // Pins the length of the list itself. If a tag were dropped from both the list and the table,
    // the comparison below would still pass.
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(table.GetTags(), expected);

    for (const StandardTag& entry : kStandardTags) {
        UILoaderExtension* extension = table.Find(entry.tag);
        // The asserts end the test at once, because the following lines dereference the pointer;
        // the streamed tag tells which row failed.
        ASSERT_NE(extension, nullptr) << entry.tag;
        UIBaseObject* object = extension->Create();
        ASSERT_NE(object, nullptr) << entry.tag;
        EXPECT_TRUE(object->IsA(entry.typeId)) << entry.tag;
        EXPECT_STREQ(object->GetTypeName(), entry.tag);
        // Nothing else takes over the created object, so each round has to dispose of its own.
        object->Destroy();
    }
}

} // namespace
