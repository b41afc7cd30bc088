// The key-mapping page's keyboard, mouse and joystick views, which show where each key is bound, and the
// mouse and joystick settings they hold.
#include "vlclient/frontend/KeyMapUIPage.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/Joystick.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"

#include <algorithm>
#include <cmath>

namespace {

// The keyboard is looked up as up to 72 keys in six rows and up to 30 more on the "Large" page.
constexpr int kKeyboardRows = 6;
constexpr int kKeysPerRow = 12;
constexpr int kLargeKeys = 30;
constexpr int kMouseButtons = 8;
// These two bases must equal the ones used by the capture code, or the joystick view would show
// other keys than those the player binds.
constexpr int kJoystickButtonBase = 212;
constexpr int kJoystickHatBase = 232;
// Half opacity marks a key that is not bound in the current mode itself, whether it is free or
// bound in a related mode.
constexpr float kHalfOpacity = 0.5f;

const char* const kMouseCheckNames[5] = {"FreelookCheck", "InvertMouseCheck", "SmoothingCheck", "SteerCheck",
                                         "ReversePilotCheck"};
const char* const kMouseSliderNames[3] = {"MouseSensitivitySlider", "MouseSteerSensitivitySlider",
                                          "MouseAutoCenterSlider"};
const char* const kModifierNames[3] = {"Shift", "Ctrl", "Alt"};
// The bits stand in the same order as kModifierNames, because both are indexed together with
// m_modifierBoxes.
constexpr int32_t kModifierBits[3] = {ModShift, ModCtrl, ModAlt};

// The slider scales: a slider from 0 to 1000 covers each option's range.
constexpr float kMouseSensitivityScale = 357.14285f;
constexpr float kSteeringScale = 335.57047f;
// This is 1000 / 2.6, for options from 0.4 to 3.0; the inverse in SaveDeviceOptions is 0.0026.
constexpr float kJoystickScale = 384.6154f;

// The children of a mode in the mode tree, first child first.
const std::vector<int>& ChildModes(int mode)
{
    // Modes without children share this empty list, which ends the downward search of
    // ShowRelatedBinding.
    static const std::vector<int> kNone;
    static const std::vector<int> kGlobal = {KeyMapOverhead, KeyMapHud};
    static const std::vector<int> kHud = {KeyMapSoldier, KeyMapVehicle};
    static const std::vector<int> kVehicle = {KeyMapGround, KeyMapAir};
    switch (mode) {
    case KeyMapGlobal:
        return kGlobal;
    case KeyMapHud:
        return kHud;
    case KeyMapVehicle:
        return kVehicle;
    default:
        return kNone;
    }
}

// Rounds to the nearest step. A mouse sensitivity of 1.0 gives 0.8 * 357.14285 = 285.7, so the
// slider stands at 286, and saving that gives 1.0008: a round trip is exact only to within half a
// step.
int32_t SliderFromOption(float value, float low, float scale)
{
    return static_cast<int32_t>(std::lround((value - low) * scale));
}

// Accepts null because each check box is looked up by name and may be absent from the page.
void SetBox(UICheckbox* box, bool checked)
{
    if (box != nullptr)
        box->SetChecked(checked);
}

} // namespace

// Looks up the widgets of all device views by name and registers for their events. Key boxes that
// are not found are left out of the keyboard and mouse lists, while the fixed arrays keep a null
// entry that their users have to test for.
void KeyMapUIPage::AttachDeviceViews()
{
    UIPage* page = m_page;
    m_keyboardBox = Find<UICheckbox>(page, "KeyboardCheckbox", UITypeCheckbox);
    Listen(m_keyboardBox);
    m_mouseBox = Find<UICheckbox>(page, "MouseCheckbox", UITypeCheckbox);
    Listen(m_mouseBox);
    for (int j = 0; j < kJoysticks; ++j) {
        m_joystickBoxes[j] =
            Find<UICheckbox>(page, "Joy" + std::to_string(j + 1) + "Checkbox", UITypeCheckbox);
        Listen(m_joystickBoxes[j]);
    }
    m_keyboardView = Find<UIPage>(page, "KeyboardPage", UITypePage);
    for (int row = 1; row <= kKeyboardRows; ++row) {
        auto* rowPage = Find<UIPage>(m_keyboardView, "Row" + std::to_string(row), UITypePage);
        for (int key = 1; key <= kKeysPerRow; ++key)
            if (auto* box = Find<UICheckbox>(rowPage, "K" + std::to_string(key), UITypeCheckbox)) {
                Listen(box);
                m_keyboardKeys.push_back(box);
            }
    }
    auto* large = Find<UIPage>(m_keyboardView, "Large", UITypePage);
    // The joystick layouts use "J" names as well; the lookups stay apart because each one starts
    // from its own page.
    for (int key = 1; key <= kLargeKeys; ++key)
        if (auto* box = Find<UICheckbox>(large, "J" + std::to_string(key), UITypeCheckbox)) {
            Listen(box);
            m_keyboardKeys.push_back(box);
        }
    auto* modes = Find<UIPage>(m_keyboardView, "Mode", UITypePage);
    for (int i = 0; i < 3; ++i) {
        m_modifierBoxes[i] = Find<UICheckbox>(modes, kModifierNames[i], UITypeCheckbox);
        Listen(m_modifierBoxes[i]);
    }

    m_mouseView = Find<UIPage>(page, "MousePage", UITypePage);
    for (int i = 0; i < 5; ++i) {
        m_mouseChecks[i] = Find<UICheckbox>(m_mouseView, kMouseCheckNames[i], UITypeCheckbox);
        Listen(m_mouseChecks[i]);
    }
    for (int i = 0; i < 3; ++i) {
        m_mouseSliders[i] = Find<UISliderbar>(m_mouseView, kMouseSliderNames[i], UITypeSliderbar);
        Listen(m_mouseSliders[i]);
    }
    // The mouse view has "M1" to "M8" for the buttons and two more boxes for the wheel. All of
    // them go into one list, which RefreshKeyBoxes treats just like the keyboard's.
    std::vector<std::string> mouseNames;
    for (int i = 1; i <= kMouseButtons; ++i)
        mouseNames.push_back("M" + std::to_string(i));
    mouseNames.push_back("MUp");
    mouseNames.push_back("MDown");
    for (const std::string& name : mouseNames)
        if (auto* box = Find<UICheckbox>(m_mouseView, name, UITypeCheckbox)) {
            Listen(box);
            m_mouseKeys.push_back(box);
        }

    m_joystickView = Find<UIPage>(page, "JoystickPage", UITypePage);
    m_joystickName = Find<UIText>(m_joystickView, "JoyLayout.Name", UITypeText);
    m_joystickReverse = Find<UICheckbox>(m_joystickView, "JoyLayout.ReversePilotChecked", UITypeCheckbox);
    Listen(m_joystickReverse);
    m_joystickSensitivity =
        Find<UISliderbar>(m_joystickView, "JoyLayout.JoystickSensitivitySlider", UITypeSliderbar);
    Listen(m_joystickSensitivity);
    // Ties each layout to its presence flag and its page path, so that one loop can fill all
    // three.
    struct LayoutName {
        JoystickLayout* layout;
        bool* present;
        const char* path;
    };
    for (const LayoutName& entry : {LayoutName{&m_normal, &m_hasNormal, "JoyLayout.Normal"},
                                    LayoutName{&m_shifted, &m_hasShifted, "JoyLayout.Shifted"},
                                    LayoutName{&m_hats, &m_hasHats, "JoyLayout.POV"}}) {
        entry.layout->page = Find<UIPage>(m_joystickView, entry.path, UITypePage);
        *entry.present = entry.layout->page != nullptr;
        // A layout without a page keeps its flag false, and RefreshJoystickBindings then leaves it
        // alone.
        if (!*entry.present)
            continue;
        for (int i = 0; i < kJoystickPositions; ++i) {
            const std::string number = std::to_string(i + 1);
            entry.layout->boxes[i] = Find<UICheckbox>(entry.layout->page, "J" + number, UITypeCheckbox);
            Listen(entry.layout->boxes[i]);
            entry.layout->texts[i] = Find<UIText>(entry.layout->page, "J" + number + "Text", UITypeText);
        }
    }
    // Without a joystick object the count is 0 and every joystick box is disabled; with one device
    // only the first box can be chosen.
    const int joysticks = m_joystick != nullptr ? m_joystick->GetDeviceCount() : 0;
    for (int j = 0; j < kJoysticks; ++j)
        if (m_joystickBoxes[j] != nullptr)
            m_joystickBoxes[j]->SetEnabled(j < joysticks);
}

// Makes one device view the shown one and lets the device boxes act as a group in which only the
// given box is checked. The joystick view is refilled here, but the keyboard and mouse views are
// not, so callers refresh those themselves when their contents may be out of date.
void KeyMapUIPage::ShowDeviceView(int index, UICheckbox* box, UIWidget* view)
{
    m_deviceView = index;
    m_shownView = view;
    for (UICheckbox* other :
         {m_keyboardBox, m_mouseBox, m_joystickBoxes[0], m_joystickBoxes[1], m_joystickBoxes[2]})
        SetBox(other, other != nullptr && other == box);
    if (m_keyboardView != nullptr)
        m_keyboardView->SetVisible(m_keyboardView == view);
    if (m_mouseView != nullptr)
        m_mouseView->SetVisible(m_mouseView == view);
    if (m_joystickView != nullptr) {
        // Refilled before it becomes visible. For the keyboard and the mouse the index is -2 or
        // -1, which RefreshJoystickView ignores.
        RefreshJoystickView(index - 2);
        m_joystickView->SetVisible(m_joystickView == view);
    }
}

void KeyMapUIPage::RefreshShownDeviceView()
{
    if (m_deviceView == 0)
        RefreshKeyboardView();
    else if (m_deviceView == 1)
        RefreshMouseView();
    else
        RefreshJoystickView(m_deviceView - 2);
}

// Stores the selection and sets the three boxes to match, but does not redraw the keys; the key
// handlers call RefreshKeyboardView right after it.
void KeyMapUIPage::SetModifierSelection(int32_t selection)
{
    m_modifierSelection = selection;
    for (int i = 0; i < 3; ++i)
        SetBox(m_modifierBoxes[i], (selection & kModifierBits[i]) != 0);
}

// Writes the name of the bound action into the box's tooltip. The tooltip is more than a hint:
// OnCheckboxSet takes an empty one as "not bound", and SelectActionByName uses its text to find
// the row. The box must not be null.
bool KeyMapUIPage::ShowBinding(UICheckbox* box, KeyMap* map, uint8_t code)
{
    if (map == nullptr)
        return false;
    int action = 0;
    if (!map->FindAction(code, action, -1, true))
        return false;
    std::string name;
    KeyMap::GetActionName(action, name);
    box->SetTooltip(UINarrowToWide(name));
    return true;
}

// Searches the mode itself, then its ancestors, then its descendants, and stops at the first
// binding. The upward calls never go down and the downward calls never go up, so the recursion
// ends and siblings are not visited: from Vehicle it reaches Ground and Air, but not Soldier.
bool KeyMapUIPage::ShowRelatedBinding(UICheckbox* box, int mode, uint8_t code, bool up, bool down)
{
    if (ShowBinding(box, WorkingMap(mode), code))
        return true;
    if (up) {
        const int parent = ParentMode(mode);
        if (parent >= 0 && ShowRelatedBinding(box, parent, code, true, false))
            return true;
    }
    if (down)
        for (int child : ChildModes(mode))
            if (ShowRelatedBinding(box, child, code, false, true))
                return true;
    return false;
}

void KeyMapUIPage::RefreshKeyBoxes(const std::vector<UICheckbox*>& boxes)
{
    // The prefix can hold several modifiers: selection 3 with a box value of "X" asks for
    // "SHIFT+CTRL+X".
    std::string prefix;
    if (m_modifierSelection & ModShift)
        prefix += "SHIFT+";
    if (m_modifierSelection & ModCtrl)
        prefix += "CTRL+";
    if (m_modifierSelection & ModAlt)
        prefix += "ALT+";
    KeyMapManager* manager = Manager();
    if (boxes.empty() || m_currentMap == nullptr || manager == nullptr)
        return;
    // KeyCodeForName yields a code only if the name's modifiers equal the manager's frame
    // modifiers, so these must be set to the selection before any name is looked up.
    manager->BeginFrame(m_modifierSelection);
    m_currentMap->SetFrameModifiers(m_modifierSelection);
    for (UICheckbox* box : boxes) {
        // Each box is reset first, so that no tooltip from another mode or modifier selection
        // survives. A box without a "value" property stays in this state.
        box->SetTooltip(UIString());
        box->SetOpacity(kHalfOpacity);
        box->SetChecked(false);
        UIString value;
        if (!box->GetProperty("value", value))
            continue;
        const uint8_t code = manager->KeyCodeForName(prefix + UIWideToNarrow(value));
        // A checked box at full opacity is bound in the current mode, and a checked one at half
        // opacity in a related mode. An unchecked box is bound in neither and keeps its empty
        // tooltip.
        if (ShowBinding(box, m_currentMap, code)) {
            box->SetChecked(true);
            box->SetOpacity(1.0f);
        } else if (ShowRelatedBinding(box, m_currentMode, code, true, true)) {
            box->SetChecked(true);
        }
    }
}

void KeyMapUIPage::RefreshKeyboardView()
{
    RefreshKeyBoxes(m_keyboardKeys);
}

void KeyMapUIPage::RefreshMouseView()
{
    RefreshKeyBoxes(m_mouseKeys);
}

// One check box and one slider serve all joysticks, and m_lastJoystick tells whose values they
// hold now. This copies them into that joystick's array entries and has to run before the widgets
// are filled for another one.
void KeyMapUIPage::StoreShownJoystickSettings()
{
    if (m_lastJoystick < 0 || m_lastJoystick >= kJoysticks)
        return;
    if (m_joystickReverse != nullptr)
        m_reversePilot[m_lastJoystick] = m_joystickReverse->IsChecked() ? 1 : 0;
    if (m_joystickSensitivity != nullptr)
        m_sensitivity[m_lastJoystick] = m_joystickSensitivity->GetValue();
}

void KeyMapUIPage::ShowJoystickSettings(int joystick)
{
    if (joystick < 0 || joystick >= kJoysticks)
        return;
    SetBox(m_joystickReverse, m_reversePilot[joystick] != 0);
    if (m_joystickSensitivity != nullptr)
        m_joystickSensitivity->SetValue(m_sensitivity[joystick], false);
}

// Callers pass m_deviceView - 2 without a test, so a negative index is expected here and means
// that no joystick view is shown.
void KeyMapUIPage::RefreshJoystickView(int joystick)
{
    if (joystick < 0 || joystick >= kJoysticks)
        return;
    const char* name = m_joystick != nullptr ? m_joystick->GetDeviceName(joystick) : nullptr;
    if (m_joystickName != nullptr)
        m_joystickName->SetLocalText(UINarrowToWide(name != nullptr ? name : ""));
    const bool shift = m_joystick != nullptr && m_joystick->HasShiftButton(joystick);
    const int buttons = m_joystick != nullptr ? m_joystick->GetButtonCount(joystick) : 0;
    const int hats = m_joystick != nullptr ? m_joystick->GetPovCount(joystick) : 0;
    if (m_shifted.page != nullptr)
        m_shifted.page->SetVisible(shift);
    if (m_hats.page != nullptr)
        m_hats.page->SetVisible(hats > 0);
    // The order matters: when going from joystick 0 to 1, the widgets are first saved to entry 0
    // and then filled from entry 1, and m_lastJoystick becomes 1 only at the end. Setting it
    // earlier would store joystick 0's values under joystick 1.
    StoreShownJoystickSettings();
    ShowJoystickSettings(joystick);
    for (JoystickLayout* layout : {&m_normal, &m_shifted}) {
        // The shifted layout is the last of the two, so leaving the loop skips nothing else.
        if (layout == &m_shifted && !shift)
            break;
        for (int i = 0; i < kJoystickPositions; ++i) {
            UIText* text = layout->texts[i];
            if (text == nullptr)
                continue;
            // Texts beyond the device's button count are hidden; without a joystick object the
            // count is 0 and all of them are.
            text->SetVisible(i < buttons);
            const char* button = m_joystick != nullptr ? m_joystick->GetButtonName(joystick, i) : nullptr;
            text->SetLocalText(UINarrowToWide(button != nullptr ? button : ""));
        }
    }
    RefreshJoystickBindings(joystick);
    m_lastJoystick = joystick;
}

// Here kind is 0 for the normal buttons, 1 for the shifted ones and 2 for the hats. m_joystick
// must not be null, which RefreshJoystickBindings checks before calling.
void KeyMapUIPage::RefreshJoystickLayout(JoystickLayout& layout, int joystick, int kind)
{
    const int buttons = m_joystick->GetButtonCount(joystick);
    const int hats = m_joystick->GetPovCount(joystick);
    int hatBase = -1;
    if (kind == 2) {
        hatBase = m_joystick->GetPovId(joystick, 0);
        // Without an id for the first hat no code can be formed, so the boxes stay as they are.
        if (hatBase < 0)
            return;
    }
    for (int i = 0; i < kJoystickPositions; ++i) {
        UICheckbox* box = layout.boxes[i];
        if (box == nullptr)
            continue;
        box->SetTooltip(UIString());
        box->SetOpacity(kHalfOpacity);
        box->SetVisible(kind == 2 ? hats > 0 : i < buttons);
        int code = -1;
        if (kind == 2) {
            // Positions run on from the first hat's codes, four to a hat. With hatBase 0, position
            // 5 gives 237, the code that the capture builds for hat id 1 at 9000.
            code = kJoystickHatBase + 4 * hatBase + i;
        } else {
            // The last argument asks for the shifted id, so the same physical button can show one
            // binding in each layout.
            const int32_t id = m_joystick->GetButtonId(joystick, i, kind == 1);
            if (id >= 0)
                code = kJoystickButtonBase + id;
        }
        bool checked = false;
        // A missing id leaves the code at -1, and the box then ends up unchecked with an empty
        // tooltip.
        if (code >= 0 && code <= 255 && m_currentMap != nullptr) {
            const auto key = static_cast<uint8_t>(code);
            if (ShowBinding(box, m_currentMap, key)) {
                checked = true;
                box->SetOpacity(1.0f);
            } else {
                checked = ShowRelatedBinding(box, m_currentMode, key, true, true);
            }
        }
        box->SetChecked(checked);
    }
}

void KeyMapUIPage::RefreshJoystickBindings(int joystick)
{
    if (m_joystick == nullptr || joystick < 0 || joystick >= kJoysticks)
        return;
    // The device is updated first, since the layouts then read its button counts and ids.
    m_joystick->Update(joystick);
    if (m_hasNormal)
        RefreshJoystickLayout(m_normal, joystick, 0);
    if (m_hasShifted && m_joystick->HasShiftButton(joystick))
        RefreshJoystickLayout(m_shifted, joystick, 1);
    if (m_hasHats)
        RefreshJoystickLayout(m_hats, joystick, 2);
}

// A true result also tells OnCheckboxSet that the widget may be cast to a check box. The joystick
// arrays can hold null entries, which do not match because the caller has already turned away a
// null widget.
bool KeyMapUIPage::IsKeyBox(UIWidget* widget) const
{
    auto in = [widget](const auto& boxes) {
        return std::find(boxes.begin(), boxes.end(), widget) != boxes.end();
    };
    return in(m_keyboardKeys) || in(m_mouseKeys) || in(m_normal.boxes) || in(m_shifted.boxes) ||
           in(m_hats.boxes);
}

// Finds the rows whose action is the one named in the box's tooltip and selects them. The search
// does not stop at the first mode with such a row, so if several modes list the action, the last
// of them ends up as the current mode.
void KeyMapUIPage::SelectActionByName(UICheckbox* box)
{
    const std::string wanted = UIWideToNarrow(box->GetTooltip());
    for (int mode = 0; mode < kModeCount; ++mode) {
        const ModeWidgets& widgets = m_modes[mode];
        if (widgets.rows == nullptr || widgets.rows->GetItems().empty())
            continue;
        const auto& items = widgets.rows->GetItems();
        int found = -1;
        for (size_t row = 0; row < items.size(); ++row) {
            UIString name;
            if (items[row]->GetProperty("KeyMapAction", name) && UIWideToNarrow(name) == wanted) {
                found = static_cast<int>(row);
                break;
            }
        }
        if (found < 0)
            continue;
        if (UIListbox* list = widgets.commands) {
            // The flag is raised only around this call, marking the selection as made by the code
            // and not by the player.
            m_inSelection = true;
            list->SetSelectedIndex(found);
            m_inSelection = false;
            UIPoint page;
            UIPoint line;
            list->GetScrollSizes(page, line);
            const int32_t limit = list->GetScrollExtent().y - list->GetHeight();
            list->SetScrollLocation(UIPoint{0, std::max(0, std::min(found * line.y, limit))});
        }
        SelectMode(mode);
        SyncSelection(widgets.commands);
    }
}

// Handles the check boxes by comparing pointers, in the order mode tabs, device boxes, modifier
// boxes, mouse options and finally key boxes. Null is turned away first, because it would match a
// widget that was not found.
void KeyMapUIPage::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (widget != m_modes[mode].tab)
            continue;
        if (m_currentPage != nullptr) {
            // A running capture is dropped before the mode changes; otherwise Update could later
            // apply the key to a row of the newly chosen mode.
            SetCapture(false);
            m_countdown = 0;
            m_currentPage->SetVisible(false);
        }
        SelectMode(mode);
        // SelectMode may have changed m_currentPage, so the pointer is tested again.
        if (m_currentPage != nullptr)
            m_currentPage->SetVisible(true);
        return;
    }
    if (widget == m_keyboardBox) {
        ShowDeviceView(0, m_keyboardBox, m_keyboardView);
        RefreshKeyboardView();
        return;
    }
    if (widget == m_mouseBox) {
        ShowDeviceView(1, m_mouseBox, m_mouseView);
        RefreshMouseView();
        return;
    }
    for (int j = 0; j < kJoysticks; ++j)
        if (widget == m_joystickBoxes[j]) {
            // No separate refresh is needed here, as ShowDeviceView refills the joystick view
            // itself.
            ShowDeviceView(j + 2, m_joystickBoxes[j], m_joystickView);
            return;
        }
    for (int i = 0; i < 3; ++i)
        if (widget == m_modifierBoxes[i]) {
            // The selection is put together from all three boxes, not by flipping one bit, so it
            // always agrees with what they show.
            int32_t selection = 0;
            for (int b = 0; b < 3; ++b)
                if (m_modifierBoxes[b] != nullptr && m_modifierBoxes[b]->IsChecked())
                    selection |= kModifierBits[b];
            m_modifierSelection = selection;
            RefreshKeyboardView();
            return;
        }
    for (UICheckbox* check : m_mouseChecks)
        if (widget == check) {
            m_dirty = true;
            return;
        }
    if (IsKeyBox(widget)) {
        auto* box = static_cast<UICheckbox*>(widget);
        // A key box displays a binding and is no switch, so one without a binding is unchecked
        // again at once, while a bound one leads to its action's row.
        if (box->GetTooltip().empty())
            box->SetChecked(false);
        else
            SelectActionByName(box);
    }
}

void KeyMapUIPage::OnSliderbarChanged(UIWidget* widget)
{
    if (widget != nullptr)
        m_dirty = true;
}

void KeyMapUIPage::LoadDeviceOptions()
{
    UserOptions* options = Options();
    if (options == nullptr)
        return;
    const OptionSettings& current = options->Current();
    // The order must follow kMouseCheckNames, since both are indexed by the same i.
    // SaveDeviceOptions relies on that order too.
    const bool flags[5] = {current.mouseFreelook, current.mouseInvert, current.mouseSmooth,
                           current.mouseSteer, current.mouseReversePilot};
    for (int i = 0; i < 5; ++i)
        SetBox(m_mouseChecks[i], flags[i]);
    // The low ends 0.2, 0.02 and 0.4 are the values that SaveDeviceOptions adds back.
    const int32_t sliders[3] = {
        SliderFromOption(current.mouseSensitivity, 0.2f, kMouseSensitivityScale),
        SliderFromOption(current.mouseSteeringSensitivity, 0.02f, kSteeringScale),
        SliderFromOption(current.mouseSteeringAutoCenter, 0.02f, kSteeringScale),
    };
    for (int i = 0; i < 3; ++i)
        if (m_mouseSliders[i] != nullptr)
            m_mouseSliders[i]->SetValue(sliders[i], false);
    for (int j = 0; j < kJoysticks; ++j) {
        m_reversePilot[j] = current.joystickReversePilot[j] ? 1 : 0;
        m_sensitivity[j] = SliderFromOption(current.joystickSensitivity[j], 0.4f, kJoystickScale);
    }
    // Brings the shared widgets in line with the newly loaded arrays. Without it the next
    // StoreShownJoystickSettings would write the old widget values over them.
    ShowJoystickSettings(m_lastJoystick);
}

void KeyMapUIPage::SaveDeviceOptions()
{
    UserOptions* options = Options();
    if (options == nullptr)
        return;
    // An option whose check box was not found keeps its stored value.
    auto checked = [this](int i, auto set) {
        if (m_mouseChecks[i] != nullptr)
            set(m_mouseChecks[i]->IsChecked());
    };
    checked(0, [options](bool on) { options->SetMouseFreelook(on); });
    checked(1, [options](bool on) { options->SetMouseInvert(on); });
    checked(2, [options](bool on) { options->SetMouseSmooth(on); });
    checked(3, [options](bool on) { options->SetMouseSteer(on); });
    checked(4, [options](bool on) { options->SetMouseReversePilot(on); });
    // A missing slider, or one whose upper limit is 0, gives no usable value, so its option is
    // left unchanged.
    auto usable = [](const UISliderbar* slider) { return slider != nullptr && slider->GetUpperLimit() != 0; };
    // The inverse of the scale used when loading: slider 0 gives 0.2, 500 gives 1.6 and 1000 gives
    // 3.0.
    if (usable(m_mouseSliders[0]))
        options->SetMouseSensitivity(static_cast<float>(m_mouseSliders[0]->GetValue()) * 0.0028f + 0.2f);
    if (usable(m_mouseSliders[1]))
        options->SetMouseSteeringSensitivity(static_cast<float>(m_mouseSliders[1]->GetValue()) * 0.00298f +
                                             0.02f);
    if (usable(m_mouseSliders[2]))
        options->SetMouseSteeringAutoCenter(static_cast<float>(m_mouseSliders[2]->GetValue()) * 0.00298f +
                                            0.02f);
    // The arrays receive the shown joystick's values only when the view is refreshed or here, so
    // its latest changes must be fetched before the loop writes all joysticks.
    StoreShownJoystickSettings();
    for (int j = 0; j < kJoysticks; ++j) {
        options->SetJoystickReversePilot(m_reversePilot[j] != 0, j);
        // Slider 500 gives 500 * 0.0026 + 0.4 = 1.7.
        options->SetJoystickSensitivity(static_cast<float>(m_sensitivity[j]) * 0.0026f + 0.4f, j);
    }
}
