// The library's standard markup tags: one line per class. A class that gets a tag adds its line here.
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UIEffectors.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITableModelDefault.h"
#include "ui/core/UITagTable.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UICheckboxStyle.h"
#include "ui/widgets/UIComboBox.h"
#include "ui/widgets/UIComposite.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UICursorSet.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIDropdownboxStyle.h"
#include "ui/widgets/UIEllipse.h"
#include "ui/widgets/UIFontCharacter.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIGridStyle.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageFragment.h"
#include "ui/widgets/UIImageFrame.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UIListStyle.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIListboxStyle.h"
#include "ui/widgets/UIPolyLine.h"
#include "ui/widgets/UIPopupMenu.h"
#include "ui/widgets/UIPopupMenuStyle.h"
#include "ui/widgets/UIProgressbar.h"
#include "ui/widgets/UIProgressbarStyle.h"
#include "ui/widgets/UIRadialMenu.h"
#include "ui/widgets/UIRadialMenuStyle.h"
#include "ui/widgets/UIRectangle.h"
#include "ui/widgets/UIRectangleStyle.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/UIScrollbarStyle.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UISliderbar.h"
#include "ui/widgets/UISliderbarStyle.h"
#include "ui/widgets/UISliderplane.h"
#include "ui/widgets/UITabSet.h"
#include "ui/widgets/UITabSetStyle.h"
#include "ui/widgets/UITabbedPane.h"
#include "ui/widgets/UITabbedPaneStyle.h"
#include "ui/widgets/UITable.h"
#include "ui/widgets/UITableHeader.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UITextboxStyle.h"
#include "ui/widgets/UITooltipStyle.h"
#include "ui/widgets/UITreeView.h"
#include "ui/widgets/UITreeViewStyle.h"
#include "ui/widgets/UIVolumePage.h"

// The fixed registration order: data, cursors, tables and looks first, then pages, widgets and effectors.
// A new class takes its place in this order.
void UIRegisterStandardTags(UITagTable& table)
{
    // The class in angle brackets and the tag in quotes are independent of each other: the
    // compiler checks the class, but a misspelt tag still builds. The tags here are the class name
    // without its leading "UI", so UINamespace becomes "Namespace"; the two tab set lines below
    // are the exceptions. Changing a string changes what markup has to write for that class.
    table.Register<UINamespace>("Namespace");
    table.Register<UICursor>("Cursor");
    table.Register<UIImageFragment>("ImageFragment");
    table.Register<UIImageFrame>("ImageFrame");
    // DataSource, Data and DataSourceContainer are three separate classes with similar tags, so
    // check the class against the string when touching one of these lines.
    table.Register<UIDataSource>("DataSource");
    table.Register<UIData>("Data");
    table.Register<UIDataSourceContainer>("DataSourceContainer");
    table.Register<UITemplate>("Template");
    table.Register<UICursorSet>("CursorSet");
    // Table and TableHeader are registered among the data classes although their headers lie in
    // ui/widgets; the place in this order does not follow the include directory.
    table.Register<UITable>("Table");
    table.Register<UITableModelDefault>("TableModelDefault");
    table.Register<UITableHeader>("TableHeader");
    // From here to TreeViewStyle the lines run alphabetically by tag, ignoring case and the prefix
    // of UITabSetStyle: ListboxStyle comes before ListStyle because b sorts before s.
    // FontCharacter belongs to this run too, between DropdownboxStyle and GridStyle, though it is
    // no style tag.
    table.Register<UIButtonStyle>("ButtonStyle");
    table.Register<UICheckboxStyle>("CheckboxStyle");
    table.Register<UIDropdownboxStyle>("DropdownboxStyle");
    table.Register<UIFontCharacter>("FontCharacter");
    table.Register<UIGridStyle>("GridStyle");
    // Image cells of a UITableModel hold pointers to this class, not to UIImage, which has its own
    // tag further down.
    table.Register<UIImageStyle>("ImageStyle");
    table.Register<UIListboxStyle>("ListboxStyle");
    table.Register<UIListStyle>("ListStyle");
    table.Register<UIPopupMenuStyle>("PopupMenuStyle");
    table.Register<UIProgressbarStyle>("ProgressbarStyle");
    table.Register<UIRadialMenuStyle>("RadialMenuStyle");
    // The slots of UIStateRectangleStyles, set through properties such as RStyleDefault, hold
    // objects of this class; the Rectangle tag further down belongs to a different class.
    table.Register<UIRectangleStyle>("RectangleStyle");
    table.Register<UIScrollbarStyle>("ScrollbarStyle");
    // ShadowStyle, like TooltipStyle below, has no widget tag of the same stem in this function,
    // whereas ButtonStyle, for example, pairs with Button.
    table.Register<UIShadowStyle>("ShadowStyle");
    table.Register<UISliderbarStyle>("SliderbarStyle");
    table.Register<UITabbedPaneStyle>("TabbedPaneStyle");
    // This tag keeps the "UI" prefix, as UITabSet does further down, so markup has to write it in
    // full: no "TabSetStyle" is registered here.
    table.Register<UITabSetStyle>("UITabSetStyle");
    table.Register<UITextboxStyle>("TextboxStyle");
    table.Register<UITextStyle>("TextStyle");
    table.Register<UITooltipStyle>("TooltipStyle");
    table.Register<UITreeViewStyle>("TreeViewStyle");
    table.Register<UIPage>("Page");
    table.Register<UIComposite>("Composite");
    table.Register<UIText>("Text");
    table.Register<UIImage>("Image");
    table.Register<UITextbox>("Textbox");
    table.Register<UIButton>("Button");
    table.Register<UICheckbox>("Checkbox");
    table.Register<UIScrollbar>("Scrollbar");
    // Not to be confused with List below: the two are separate classes, each with its own style
    // tag, ListboxStyle and ListStyle.
    table.Register<UIListbox>("Listbox");
    table.Register<UIDropdownbox>("Dropdownbox");
    table.Register<UIProgressbar>("Progressbar");
    table.Register<UISliderbar>("Sliderbar");
    table.Register<UISliderplane>("Sliderplane");
    table.Register<UIGrid>("Grid");
    table.Register<UITabSet>("UITabSet");
    table.Register<UIEllipse>("Ellipse");
    table.Register<UITabbedPane>("TabbedPane");
    table.Register<UIPopupMenu>("PopupMenu");
    table.Register<UIRadialMenu>("RadialMenu");
    table.Register<UIVolumePage>("VolumePage");
    table.Register<UIRectangle>("Rectangle");
    table.Register<UIPolyLine>("PolyLine");
    // Spelt with a capital B, unlike Checkbox, Listbox, Dropdownbox and Textbox. No ComboBoxStyle
    // is registered here.
    table.Register<UIComboBox>("ComboBox");
    table.Register<UIList>("List");
    table.Register<UITreeView>("TreeView");
    // The effectors share one header, UIEffectors.h, where the widgets have one each, so a further
    // effector declared there needs its line here but no new include.
    table.Register<UILocationEffector>("LocationEffector");
    table.Register<UIScrollLocationEffector>("ScrollLocationEffector");
    table.Register<UISizeEffector>("SizeEffector");
    table.Register<UIOpacityEffector>("OpacityEffector");
    table.Register<UIColorEffector>("ColorEffector");
    table.Register<UIRotationEffector>("RotationEffector");
}
