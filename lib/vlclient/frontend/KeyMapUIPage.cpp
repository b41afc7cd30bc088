// The key-mapping page: its widgets, the modes and their binding lists, deletion and the key-map files.
#include "vlclient/frontend/KeyMapUIPage.h"

#include "platform/sys/FileSystem.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIScrollbar.h"
#include "utils/DebugTrace.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>

namespace {

// The index is the mode number that m_maps, m_modes and kModeParents share, so a new mode needs
// its entry at the same place in each. Attach also builds widget names from these strings: mode 4
// looks for "VehicleTab" and "VehicleModePage", so a changed spelling here loses the widgets.
const char* const kModeNames[KeyMapUIPage::kModeCount] = {"Global",  "Overhead", "HUD", "Soldier",
                                                          "Vehicle", "Ground",   "Air", "Betty"};
// Entries are indexes into kModeNames, and -1 marks a mode without a parent. Air is 6, so its
// chain runs 6, 4, 2, 0: Air, Vehicle, HUD, Global.
const int kModeParents[KeyMapUIPage::kModeCount] = {-1, 0, 0, 2, 2, 4, 4, -1};

// Localised texts are cut to this many units, as the status line and the dialog show them.
constexpr size_t kMaxMessageUnits = 1024;

// SetCapture writes these into the row's "color1" or "color2" property, the capture colour while a
// key is awaited and the normal one when the wait ends.
const char16_t* const kNormalColor = u"#ffffff";
const char16_t* const kCaptureColor = u"#000000";

// The row property that keeps the action's name as the key maps know it, while "ActionName" shows the
// localised text.
constexpr const char* kActionKey = "KeyMapAction";

// A null item, a missing property and an empty text all come back as an empty string, so callers
// that must tell a missing property apart ask HasProperty first.
std::string RowText(const UIData* item, std::string_view name)
{
    UIString value;
    if (item == nullptr || !item->GetProperty(name, value))
        return {};
    return UIWideToNarrow(value);
}

} // namespace

// An unknown mode gives an empty string and not null, so the result can go straight into a
// std::string.
const char* KeyMapUIPage::ModeName(int mode)
{
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : "";
}

// A mode out of range gives the same -1 as a mode without a parent, so a walk up the chain stops
// on either.
int KeyMapUIPage::ParentMode(int mode)
{
    return mode >= 0 && mode < kModeCount ? kModeParents[mode] : -1;
}

KeyMapUIPage::KeyMapUIPage(Joystick* joystick) : m_joystick(joystick)
{
}

KeyMapUIPage::~KeyMapUIPage()
{
    // Widgets hold this object as a raw callback pointer, so it must be taken off them before the
    // object goes away.
    Detach();
}

KeyMapManager* KeyMapUIPage::Manager() const
{
    return KeyMapManager::Instance();
}

UserOptions* KeyMapUIPage::Options() const
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetUserOptions() : nullptr;
}

// The pointer stays owned by m_maps. It is null for a mode out of range and until LoadKeymaps has
// first created the maps.
KeyMap* KeyMapUIPage::WorkingMap(int mode) const
{
    return mode >= 0 && mode < kModeCount ? m_maps[mode].get() : nullptr;
}

// m_listened is the record Detach works from. Registering a widget a second time is refused, so
// one AddCallback stands against one RemoveCallback even if the same widget turns up under two
// names.
void KeyMapUIPage::Listen(UIWidget* widget)
{
    if (widget == nullptr || std::find(m_listened.begin(), m_listened.end(), widget) != m_listened.end())
        return;
    widget->AddCallback(this);
    m_listened.push_back(widget);
}

void KeyMapUIPage::Attach(UIPage* page)
{
    // Dropping the old widgets first makes a second Attach start from cleared members; with a null
    // page the call amounts to a plain Detach.
    Detach();
    if (page == nullptr)
        return;
    m_page = page;
    Listen(page);
    // The window's page: showing the window shows this tab without a show event of its own.
    m_windowPage = page->GetParentWidget();
    Listen(m_windowPage);
    m_status = Find<UIText>(page, "StatusMessage", UITypeText);
    Listen(m_status);
    if (m_status != nullptr)
        m_status->SetLocalText(UIString());
    m_deleteButton = Find<UIButton>(page, "DeleteBinding", UITypeButton);
    Listen(m_deleteButton);
    m_changeButton = Find<UIButton>(page, "ChangeBinding", UITypeButton);
    Listen(m_changeButton);
    AttachDeviceViews();
    for (int mode = 0; mode < kModeCount; ++mode) {
        ModeWidgets& widgets = m_modes[mode];
        widgets.tab = Find<UICheckbox>(page, std::string(kModeNames[mode]) + "Tab", UITypeCheckbox);
        Listen(widgets.tab);
        widgets.page = Find<UIPage>(page, std::string(kModeNames[mode]) + "ModePage", UITypePage);
        Listen(widgets.page);
        widgets.rows = Find<UIDataSource>(widgets.page, "PageData", UITypeDataSource);
        widgets.commands = Find<UIListbox>(widgets.page, "CommandList", UITypeListbox);
        Listen(widgets.commands);
        widgets.keys1 = Find<UIListbox>(widgets.page, "KeyList1", UITypeListbox);
        Listen(widgets.keys1);
        widgets.keys2 = Find<UIListbox>(widgets.page, "KeyList2", UITypeListbox);
        Listen(widgets.keys2);
        widgets.scroll = Find<UIScrollbar>(widgets.page, "Scroll", UITypeScrollbar);
        Listen(widgets.scroll);
        if (widgets.scroll != nullptr)
            widgets.scroll->SetContinuousChange(true);
        LocalizeRows(widgets.rows);
    }
    // This sets just the lists and the scrollbar of mode 0. m_currentRows and m_currentMap stay
    // null until SelectMode runs, so the SyncSelection below finds no selected item and leaves
    // both buttons enabled.
    m_currentCommands = m_modes[0].commands;
    m_currentKeys1 = m_modes[0].keys1;
    m_currentKeys2 = m_modes[0].keys2;
    m_currentScroll = m_modes[0].scroll;
    if (m_currentCommands != nullptr) {
        // The flag makes OnListboxSelectionChanged return at once if the list reports this change;
        // the explicit SyncSelection afterwards does that work one time.
        m_inSelection = true;
        m_currentCommands->SetSelectedIndex(0);
        m_inSelection = false;
        SyncSelection(m_currentCommands);
    }
    // The window attaches the page again each time it is shown.
    if (IsShownOnScreen())
        ShowPage();
}

bool KeyMapUIPage::IsShownOnScreen() const
{
    // A widget can be marked visible inside a hidden parent, so the whole chain up to the root has
    // to be visible. With no page the loop does not run and the result is false.
    for (const UIWidget* widget = m_page; widget != nullptr; widget = widget->GetParentWidget())
        if (!widget->IsVisible())
            return false;
    return m_page != nullptr;
}

// Keeps two names per row: the original under kActionKey, which the key maps can look up, and the
// translated one under "ActionName" for display. FillBindings, CanEditSelection and ClearKeyCell
// rely on the first.
void KeyMapUIPage::LocalizeRows(UIDataSource* rows)
{
    if (rows == nullptr)
        return;
    const VorlaneStringMap* strings = VorlaneStringMap::Instance();
    for (UIData* item : rows->GetItems()) {
        UIString name;
        if (!item->GetProperty("ActionName", name))
            continue;
        // A page attached again finds its rows localised already.
        UIString kept;
        if (item->GetProperty(kActionKey, kept))
            continue;
        const std::string narrow = UIWideToNarrow(name);
        // The original name has to be stored before "ActionName" is overwritten, or the row could
        // no longer be matched to its action. Its presence also tells a later pass that the row is
        // done.
        item->SetProperty(kActionKey, name);
        // Action names hold blanks, which string-table keys cannot: the name itself is the English text.
        const UIString* text = strings != nullptr ? strings->Find(narrow) : nullptr;
        if (text != nullptr)
            item->SetProperty("ActionName", *text);
    }
}

// Lets go of the widgets but leaves m_maps and m_dirty alone, so unsaved edits outlast a page that
// is detached and attached again.
void KeyMapUIPage::Detach()
{
    // The capture ends while the row and list pointers are still set, because it has to put the
    // old cell text and colour back and enable the lists again.
    if (m_page != nullptr)
        SetCapture(false);
    // The dialog's buttons get their callbacks directly and are not in m_listened, so the loop
    // below would miss them.
    ForgetDialog();
    for (UIWidget* widget : m_listened)
        widget->RemoveCallback(this);
    m_listened.clear();
    m_page = nullptr;
    m_windowPage = nullptr;
    m_status = nullptr;
    m_deleteButton = m_changeButton = nullptr;
    m_modes.fill(ModeWidgets{});
    m_currentMode = -1;
    m_currentPage = nullptr;
    m_currentRows = nullptr;
    m_currentCommands = m_currentKeys1 = m_currentKeys2 = nullptr;
    m_currentScroll = nullptr;
    m_currentMap = nullptr;
    m_countdown = 0;
    m_shownView = nullptr;
    m_keyboardBox = m_mouseBox = nullptr;
    m_joystickBoxes.fill(nullptr);
    m_keyboardView = m_mouseView = m_joystickView = nullptr;
    m_modifierBoxes.fill(nullptr);
    m_keyboardKeys.clear();
    m_mouseKeys.clear();
    m_normal = m_shifted = m_hats = JoystickLayout{};
    m_hasNormal = m_hasShifted = m_hasHats = false;
    m_joystickName = nullptr;
    m_joystickReverse = nullptr;
    m_joystickSensitivity = nullptr;
    m_mouseChecks.fill(nullptr);
    m_mouseSliders.fill(nullptr);
}

bool KeyMapUIPage::IsPageVisible() const
{
    return m_page != nullptr && m_page->IsVisible();
}

void KeyMapUIPage::OnShow(UIWidget* widget)
{
    // Either the page or its window may be the one that reports being shown, and the other may
    // still be hidden at that moment. The check on the whole chain holds the work back until both
    // are visible.
    if (widget == nullptr || (widget != m_page && widget != m_windowPage) || !IsShownOnScreen())
        return;
    ShowPage();
}

void KeyMapUIPage::ShowPage()
{
    // With unsaved edits the working maps are kept; loading here would overwrite them with the
    // live bindings.
    if (!m_dirty)
        LoadKeymaps();
    SetModifierSelection(0);
    RefreshKeyboardView();
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
}

void KeyMapUIPage::OnHide(UIWidget* widget)
{
    // No check of the whole chain is needed here: once either widget is hidden the page is out of
    // sight, and the keyboard taken by ShowPage has to be given back.
    if (widget == nullptr || (widget != m_page && widget != m_windowPage))
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
}

// Refills the working maps from the manager's live ones. Edits go into these copies, so the live
// maps stay as they were until Save has written the files and asked for a reload. Unsaved changes
// are dropped, which is why m_dirty is cleared.
void KeyMapUIPage::LoadKeymaps()
{
    m_dirty = false;
    KeyMapManager* manager = Manager();
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (!m_maps[mode])
            m_maps[mode] = std::make_unique<KeyMap>();
        const KeyMap* live = manager != nullptr ? manager->GetKeyMap(mode) : nullptr;
        // A mode without a live map still has its working map object, but its bindings and rows
        // are left as they were.
        if (live == nullptr)
            continue;
        m_maps[mode]->ClearBindings();
        m_maps[mode]->CopyBindingsFrom(*live);
        if (m_modes[mode].page != nullptr) {
            // FillBindings works on the m_current members, so the mode has to be selected before
            // its rows can be filled. The last SelectMode brings the page back to mode 0.
            SelectMode(mode);
            FillBindings();
        }
    }
    SelectMode(0);
}

// Points the m_current members at one mode's widgets and working map, on which the selection,
// capture and deletion code then works. Pages and tabs are first switched off together, so that
// one mode is left showing. An index out of range changes nothing.
void KeyMapUIPage::SelectMode(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    for (ModeWidgets& widgets : m_modes) {
        if (widgets.page != nullptr)
            widgets.page->SetVisible(false);
        if (widgets.tab != nullptr)
            widgets.tab->SetChecked(false);
    }
    const ModeWidgets& widgets = m_modes[mode];
    m_currentMode = mode;
    m_currentPage = widgets.page;
    m_currentRows = widgets.rows;
    m_currentCommands = widgets.commands;
    m_currentKeys1 = widgets.keys1;
    m_currentKeys2 = widgets.keys2;
    m_currentScroll = widgets.scroll;
    m_currentMap = m_maps[mode].get();
    // A list that already has a selection keeps it, so coming back to a mode finds the same row. A
    // list without one starts at row 0, scrolled to the top.
    if (m_currentCommands != nullptr && m_currentCommands->GetSelectedIndex() < 0) {
        m_currentCommands->SetScrollLocation(UIPoint{0, 0});
        m_inSelection = true;
        m_currentCommands->SetSelectedIndex(0);
        m_inSelection = false;
    }
    // Passing the command list sets m_column to 0 and takes m_row from this mode's list, replacing
    // the values left by the previous mode.
    SyncSelection(m_currentCommands);
    if (m_currentPage != nullptr)
        m_currentPage->SetVisible(true);
    if (widgets.tab != nullptr)
        widgets.tab->SetChecked(true);
    if (m_status != nullptr)
        m_status->SetVisible(true);
    RefreshKeyboardView();
    RefreshMouseView();
    RefreshJoystickView(m_deviceView - 2);
}

// Writes the working map's keys into the three cells of each row of the current mode. Rows whose
// action is unknown or has no keys get blank cells, which also wipes text from an earlier fill.
void KeyMapUIPage::FillBindings()
{
    if (m_currentPage == nullptr || m_currentRows == nullptr || m_currentMap == nullptr)
        return;
    std::vector<std::string> keys;
    for (UIData* item : m_currentRows->GetItems()) {
        std::array<std::string, 3> cells;
        int action = 0;
        if (item->HasProperty(kActionKey) && KeyMap::FindActionByName(RowText(item, kActionKey), action) &&
            m_currentMap->GetKeysForAction(action, keys)) {
            // The first two keys have their own cells and later ones share the third, where the
            // last one stays: keys A, B, C, D show as A, B, D.
            for (size_t i = 0; i < keys.size(); ++i)
                cells[std::min<size_t>(i, 2)] = keys[i];
        }
        item->SetProperty("Key1", UINarrowToWide(cells[0]));
        item->SetProperty("Key2", UINarrowToWide(cells[1]));
        item->SetProperty("Key3", UINarrowToWide(cells[2]));
    }
}

// Records which cell is selected and mirrors the row into the other lists. Column 0 is the command
// list, 1 and 2 are the key lists. A command or first-key selection highlights the command and its
// first key and clears the second list; a second-key selection clears the first. A null or
// unrelated list leaves row and column unchanged.
void KeyMapUIPage::SelectRows(UIListbox* changed)
{
    m_inSelection = true;
    if (changed == m_currentCommands && changed != nullptr) {
        m_column = 0;
        m_row = changed->GetSelectedIndex();
        if (m_currentKeys1 != nullptr)
            m_currentKeys1->SetSelectedIndex(m_row);
        if (m_currentKeys2 != nullptr)
            m_currentKeys2->SetSelectedIndex(-1);
    } else if (changed == m_currentKeys1 && changed != nullptr) {
        m_column = 1;
        m_row = changed->GetSelectedIndex();
        if (m_currentCommands != nullptr)
            m_currentCommands->SetSelectedIndex(m_row);
        if (m_currentKeys2 != nullptr)
            m_currentKeys2->SetSelectedIndex(-1);
    } else if (changed == m_currentKeys2 && changed != nullptr) {
        m_column = 2;
        m_row = changed->GetSelectedIndex();
        if (m_currentCommands != nullptr)
            m_currentCommands->SetSelectedIndex(m_row);
        if (m_currentKeys1 != nullptr)
            m_currentKeys1->SetSelectedIndex(-1);
    }
    m_inSelection = false;
}

void KeyMapUIPage::SyncSelection(UIListbox* changed)
{
    // SetCapture finds the cell to restore through m_row and m_column, so it has to run before
    // SelectRows changes them; otherwise the saved text would land in the newly selected cell.
    SetCapture(false);
    SelectRows(changed);
    // The three lists form one table, so they take the scroll position of the list that changed. A
    // list that is not among them sends the table to the top.
    UIPoint location{0, 0};
    if (changed != nullptr &&
        (changed == m_currentCommands || changed == m_currentKeys1 || changed == m_currentKeys2))
        location = changed->GetScrollLocation();
    for (UIListbox* list : {m_currentCommands, m_currentKeys1, m_currentKeys2})
        if (list != nullptr)
            list->SetScrollLocation(location);
    RefreshButtons();
}

// The delete check does more than answer: it also stores the selected code, modifiers and action.
// The change check that follows leaves those three alone, and both may rewrite the status line.
void KeyMapUIPage::RefreshButtons()
{
    if (m_deleteButton != nullptr)
        m_deleteButton->SetEnabled(CanEditSelection(true));
    if (m_changeButton != nullptr)
        m_changeButton->SetEnabled(CanEditSelection(false));
}

void KeyMapUIPage::OnListboxSelectionChanged(UIWidget* widget)
{
    // Selections made from code arrive here too. Without this test, SelectRows setting the other
    // lists could call back into itself.
    if (m_inSelection)
        return;
    m_inSelection = true;
    SyncSelection(dynamic_cast<UIListbox*>(widget));
    m_inSelection = false;
}

bool KeyMapUIPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageWheel || widget == nullptr || m_currentCommands == nullptr ||
        (widget != m_currentCommands && widget != m_currentKeys1 && widget != m_currentKeys2))
        return true;
    // A wheel turn over the command list is treated as one over the first key list, so it leaves
    // m_column at 1 and not 0. Over the second key list the column becomes 2.
    UIListbox* under = widget == m_currentCommands ? m_currentKeys1 : static_cast<UIListbox*>(widget);
    // Wheel movement counts from row 0 when nothing is selected: from -1, a turn down gives row 1
    // and a turn up gives max(0, -1), which is row 0.
    if (m_row < 0)
        m_row = 0;
    if (message.wheel > 0)
        m_row = std::max(0, m_row - 1);
    else
        ++m_row;
    m_inSelection = true;
    m_currentCommands->SetSelectedIndex(m_row);
    if (under != nullptr)
        under->SetSelectedIndex(m_row);
    // SelectRows, called from here, reads m_row back from the list, so the index the list really
    // accepted replaces the one computed above.
    SyncSelection(under);
    m_inSelection = false;
    return false;
}

void KeyMapUIPage::OnScrollbarChanged(UIWidget* widget)
{
    if (widget == nullptr || widget != m_currentScroll || m_currentCommands == nullptr)
        return;
    // The command list's position is the reference, copied to the key lists so that the three
    // columns stay level.
    const UIPoint location = m_currentCommands->GetScrollLocation();
    for (UIListbox* list : {m_currentCommands, m_currentKeys1, m_currentKeys2})
        if (list != nullptr)
            list->SetScrollLocation(location);
}

// Null stands for no rows, no selection and a row past the end alike. Callers have to test for it,
// since m_row can outlast the rows it was taken from.
UIData* KeyMapUIPage::SelectedItem() const
{
    if (m_currentRows == nullptr || m_row < 0)
        return nullptr;
    const auto& items = m_currentRows->GetItems();
    return static_cast<size_t>(m_row) < items.size() ? items[m_row] : nullptr;
}

const char* KeyMapUIPage::TargetCell() const
{
    // Columns 0 and 1 share the first key cell, so a change started from the command list edits
    // the first key.
    return m_column == 2 ? "key2" : "key1";
}

UIString KeyMapUIPage::TargetCellText() const
{
    UIString text;
    if (const UIData* item = SelectedItem())
        item->GetProperty(TargetCell(), text);
    return text;
}

void KeyMapUIPage::SetTargetCellText(const UIString& text)
{
    if (UIData* item = SelectedItem())
        item->SetProperty(TargetCell(), text);
}

// Without a string table the text stays empty, which clears the status line and so removes an
// older message.
void KeyMapUIPage::ShowStatus(const char* key)
{
    UIString text;
    if (const VorlaneStringMap* strings = VorlaneStringMap::Instance())
        strings->LookupInto(key, text);
    ShowStatusText(text);
}

void KeyMapUIPage::ShowStatusText(const UIString& text)
{
    if (m_status != nullptr)
        m_status->SetLocalText(text);
}

// Besides answering, this shows the action's name or an error in the status line. A change needs
// just a known action. A deletion also needs a filled key cell whose text parses and is bound in
// the current map, and it leaves the binding in m_selectedCode, m_selectedModifiers and
// m_selectedAction for ConfirmDelete and DeleteSelectedBinding.
bool KeyMapUIPage::CanEditSelection(bool deletion)
{
    UIData* item = SelectedItem();
    // With nothing to check the buttons stay usable; Delete and Change then find nothing to act on.
    if (m_currentMap == nullptr || item == nullptr)
        return true;
    if (!item->HasProperty(kActionKey))
        return true;
    int action = 0;
    if (!KeyMap::FindActionByName(RowText(item, kActionKey), action)) {
        ShowStatus("@KeymapActionError");
        return false;
    }
    UIString shown;
    item->GetProperty("ActionName", shown);
    ShowStatusText(shown);
    if (!deletion)
        return true;
    const std::string cell = RowText(item, m_column == 2 ? "Key2" : "Key1");
    if (cell.empty())
        return false;
    if (!KeyMap::ParseKeyName(cell, m_selectedCode, m_selectedModifiers))
        return false;
    int found = 0;
    if (!m_currentMap->FindAction(m_selectedCode, found, m_selectedModifiers, false))
        return false;
    // The action comes from the map's lookup of the key and not from the row's name, so the dialog
    // and the removal speak of what the key is really bound to.
    m_selectedAction = found;
    return true;
}

void KeyMapUIPage::SetCapture(bool on)
{
    // Without a row there is no cell to capture into, and nothing to restore: a capture ends all the same.
    if (SelectedItem() == nullptr) {
        if (!on)
            m_countdown = 0;
        return;
    }
    // The lists are switched off during a capture so that the input being captured does not also
    // move the selection.
    for (UIListbox* list : {m_currentCommands, m_currentKeys1, m_currentKeys2})
        if (list != nullptr)
            list->SetEnabled(!on);
    if (m_changeButton != nullptr)
        m_changeButton->SetFocus();
    const char* color = m_column == 2 ? "color2" : "color1";
    if (on) {
        // A capture still running is ended first, which puts the old text back; otherwise the text
        // saved below could be something the capture had written.
        if (m_countdown >= 1)
            SetCapture(false);
        if (UIData* item = SelectedItem())
            item->SetProperty(color, kCaptureColor);
        // Kept so that an abandoned capture can restore the cell. The countdown is not started
        // here but in StartCapture.
        m_savedCellText = TargetCellText();
        m_pressed.fill(0);
        return;
    }
    // A positive countdown is the sign of a running capture. Ordinary selection changes come
    // through here as well, and without the test they would write an old saved text into the cell.
    if (m_countdown >= 1)
        SetTargetCellText(m_savedCellText);
    if (UIData* item = SelectedItem())
        item->SetProperty(color, kNormalColor);
    m_countdown = 0;
}

void KeyMapUIPage::StartCapture()
{
    // With no row selected there is no cell to change.
    if (SelectedItem() == nullptr)
        return;
    SetCapture(true);
    // Set after SetCapture(true), which reads a positive countdown as an earlier capture that it
    // must end first.
    m_countdown = kCaptureWaitMs;
    ++m_mouseSuppression;
}

void KeyMapUIPage::OnButtonPressed(UIWidget* widget)
{
    // Needed because the button members may be null, for instance m_dialogOk while no dialog is
    // open, and a null widget would then match one of them.
    if (widget == nullptr)
        return;
    if (widget == m_changeButton) {
        // A click on the button while a capture runs is input to capture (the capture has named its
        // button already), not a new start.
        if (m_countdown < 1)
            StartCapture();
    } else if (widget == m_deleteButton) {
        // Ending the capture puts the saved key text back, so ConfirmDelete parses the cell's real
        // binding.
        SetCapture(false);
        ConfirmDelete();
    } else if (widget == m_dialogOk) {
        // The removal changes the working map alone. Setting m_dirty keeps the next ShowPage from
        // loading the live map over it, and the buttons are checked again because the cell may now
        // be empty.
        DeleteSelectedBinding();
        m_dirty = true;
        ForgetDialog();
        RefreshShownDeviceView();
        RefreshButtons();
    } else if (widget == m_dialogCancel) {
        ForgetDialog();
    }
}

void KeyMapUIPage::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget == nullptr || (widget != m_currentKeys1 && widget != m_currentKeys2))
        return;
    // StartCapture adds one more when a row is selected, so a double click raises the counter by
    // 4, where the change button raises it by 1.
    m_mouseSuppression += 3;
    StartCapture();
}

// Deletes nothing itself: it asks, and OnButtonPressed does the removal when the OK button
// reports. The check at the top fills the m_selected members that both the message and the later
// removal use.
void KeyMapUIPage::ConfirmDelete()
{
    if (!CanEditSelection(true) || m_currentMap == nullptr)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    std::string binding;
    KeyBinding{m_selectedCode, m_selectedModifiers}.ToString(binding);
    std::string action;
    KeyMap::GetActionName(m_selectedAction, action);
    UIString format;
    if (const VorlaneStringMap* strings = VorlaneStringMap::Instance())
        strings->LookupInto("@KeymapDeleteBinding", format);
    const UIString first = UINarrowToWide(binding);
    const UIString second = UINarrowToWide(action);
    UIString message;
    FormatLocalizedText(message, format.c_str(), first.c_str(), second.c_str());
    if (message.size() > kMaxMessageUnits)
        message.resize(kMaxMessageUnits);
    // The pointers are about to be overwritten, so callbacks on an earlier dialog's buttons have
    // to be removed now, while those buttons are still known.
    ForgetDialog();
    UIText* text = nullptr;
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    ui->ShowDialog(0x3, UIString(), nullptr, nullptr, nullptr, &text, &ok, &cancel);
    m_dialogOk = ok;
    m_dialogCancel = cancel;
    if (m_dialogOk != nullptr)
        m_dialogOk->AddCallback(this);
    if (m_dialogCancel != nullptr)
        m_dialogCancel->AddCallback(this);
    if (text != nullptr)
        text->SetLocalText(message);
}

// Stops listening to the buttons and forgets them; it does not close the dialog. With both
// pointers null it does nothing, so it can be called at any time.
void KeyMapUIPage::ForgetDialog()
{
    if (m_dialogOk != nullptr)
        m_dialogOk->RemoveCallback(this);
    if (m_dialogCancel != nullptr)
        m_dialogCancel->RemoveCallback(this);
    m_dialogOk = m_dialogCancel = nullptr;
}

// Works on the binding stored by the last successful delete check. Map and row are changed
// together, so that the table still agrees with the working map without a full FillBindings.
void KeyMapUIPage::DeleteSelectedBinding()
{
    if (m_currentMap == nullptr)
        return;
    m_currentMap->RemoveBinding(m_selectedCode, m_selectedModifiers);
    std::string action;
    KeyMap::GetActionName(m_selectedAction, action);
    std::string binding;
    KeyBinding{m_selectedCode, m_selectedModifiers}.ToString(binding);
    ClearKeyCell(m_currentRows, action, binding);
    RefreshKeyboardView();
    RefreshMouseView();
    RefreshJoystickView(m_deviceView - 2);
}

// Removes one key from an action's row and moves later keys left, so no gap stays: A, B, C without
// A becomes B, C, blank. The row is matched by its kept original name, since the shown one may be
// translated.
void KeyMapUIPage::ClearKeyCell(UIDataSource* rows, const std::string& actionName, const std::string& keyName)
{
    if (rows == nullptr)
        return;
    for (UIData* item : rows->GetItems()) {
        if (!item->HasProperty(kActionKey) || RowText(item, kActionKey) != actionName)
            continue;
        // The three texts are read before any cell is written, so the shift copies the old values.
        // Comparing from the third cell backwards clears the later one if two cells hold the same
        // name.
        const std::string key1 = RowText(item, "Key1");
        const std::string key2 = RowText(item, "Key2");
        const std::string key3 = RowText(item, "Key3");
        if (key3 == keyName) {
            item->SetProperty("Key3", UIString());
        } else if (key2 == keyName) {
            item->SetProperty("Key2", UINarrowToWide(key3));
            item->SetProperty("Key3", UIString());
        } else if (key1 == keyName) {
            item->SetProperty("Key1", UINarrowToWide(key2));
            item->SetProperty("Key2", UINarrowToWide(key3));
            item->SetProperty("Key3", UIString());
        }
        return;
    }
}

// Turns one working map into script lines and replaces the user's file with them. The mode is used
// as an index unchecked, so the caller must keep it from 0 to kModeCount - 1.
bool KeyMapUIPage::WriteKeymap(int mode)
{
    KeyMapManager* manager = Manager();
    const std::string name = manager != nullptr ? manager->GetUserKeymapPath(mode) : std::string();
    if (!m_maps[mode] || name.empty()) {
        DebugMessage("KeyMapUI::Save(): Keymap # %d does not exist.\n", mode);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> bindings;
    m_maps[mode]->ListBindings(bindings);
    std::string text;
    // The quotes hold names with blanks together: key K and action Fire Main give km_addbinding
    // "K" "Fire Main". A map without bindings gives an empty text, which is still written.
    for (const auto& [key, action] : bindings)
        text += "km_addbinding \"" + key + "\" \"" + action + "\"\n";
    // A read-only file is replaced all the same; the file holds either its old lines or all the new ones.
    platform::MakeWritable(name);
    if (platform::WriteFileReplacing(name, text.data(), text.size()))
        return true;
    DebugMessage("KeyMapUI::Save(): Could not write keymap '%s'.\n", name.c_str());
    UIString format;
    if (const VorlaneStringMap* strings = VorlaneStringMap::Instance())
        strings->LookupInto("@KeymapSaveError", format);
    const UIString wideName = UINarrowToWide(name);
    UIString message;
    FormatLocalizedText(message, format.c_str(), wideName.c_str(), nullptr);
    if (message.size() > kMaxMessageUnits)
        message.resize(kMaxMessageUnits);
    ShowStatusText(message);
    return false;
}

// A failed mode does not stop the others from being written. With 7 of 8 written the result is
// false, m_dirty keeps its value and the live maps are not reloaded, though the 7 new files stay.
bool KeyMapUIPage::Save()
{
    SetCapture(false);
    int written = 0;
    for (int mode = 0; mode < kModeCount; ++mode)
        if (WriteKeymap(mode))
            ++written;
    if (written < kModeCount)
        return false;
    m_dirty = false;
    KeyMapManager* manager = Manager();
    // The live maps take up the edits here, by reading the key maps again after the files are
    // complete. The labels are refreshed after that and are told whether the reload worked.
    const bool reloaded = manager != nullptr && manager->ReloadKeymaps();
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->RefreshKeyLabels(reloaded);
    return true;
}

// Removes the user's files, while the working maps, the rows and m_dirty stay as they are. A mode
// without a map or a path is logged and skipped.
bool KeyMapUIPage::Delete()
{
    SetCapture(false);
    KeyMapManager* manager = Manager();
    for (int mode = 0; mode < kModeCount; ++mode) {
        const std::string name = manager != nullptr ? manager->GetUserKeymapPath(mode) : std::string();
        if (m_maps[mode] && !name.empty())
            platform::RemoveFile(name);
        else
            DebugMessage("KeyMapUI::Delete(): Keymap # %d does not exist.\n", mode);
    }
    return true;
}

bool KeyMapUIPage::Reload()
{
    // Ends the capture while the m_current members still name the mode it began in; LoadKeymaps
    // steps through the modes and changes them.
    SetCapture(false);
    LoadKeymaps();
    return true;
}

bool KeyMapUIPage::Revert()
{
    LoadKeymaps();
    m_dirty = false;
    return true;
}

bool KeyMapUIPage::RestoreDefaults()
{
    // The defaults go into the working maps alone and count as unsaved edits, so showing the page
    // again keeps them and Save is what makes them last.
    m_dirty = true;
    SetCapture(false);
    for (auto& map : m_maps)
        if (map)
            map->ClearBindings();
    KeyMapManager* manager = Manager();
    if (manager == nullptr)
        return true;
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (!m_maps[mode])
            continue;
        // The default script runs into the working map emptied above, so no earlier binding of
        // that mode is left beside the defaults.
        manager->RunScriptInto(*m_maps[mode], manager->GetDefaultKeymapPath(mode));
        if (m_modes[mode].page != nullptr) {
            SelectMode(mode);
            FillBindings();
        }
    }
    SelectMode(0);
    return true;
}
