// The key-mapping page's capture of a new key: raw keyboard, mouse and joystick input named into the
// selected cell, and the change applied to the working key maps once the input has settled.
#include "vlclient/frontend/KeyMapUIPage.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIString.h"
#include "utils/Joystick.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"

#include <algorithm>

namespace {

// Escape is never entered into m_pressed, so it cannot become part of a captured key name.
constexpr uint8_t kEscapeCode = 1;
// Each modifier has two codes, one per side of the keyboard. m_pressed keeps the two sides apart,
// so every test has to look at both entries.
constexpr uint8_t kShiftCodes[2] = {42, 54};
constexpr uint8_t kCtrlCodes[2] = {29, 157};
constexpr uint8_t kAltCodes[2] = {56, 184};
// Mouse buttons count downwards: button 0 is 255 and button 7 is 248, just above the two wheel
// codes.
constexpr uint8_t kFirstMouseButtonCode = 255;
constexpr uint8_t kWheelDownCode = 246;
constexpr uint8_t kWheelUpCode = 247;
// A joystick button's code is 212 plus its id and a hat direction's code is 232 plus four per hat
// id, so button ids 0 to 19 stay below the hat codes.
constexpr int kJoystickButtonFirst = 212;
constexpr int kJoystickHatFirst = 232;
constexpr int kMaskBits = 32;

bool IsModifierKey(int code)
{
    for (const uint8_t* codes : {kShiftCodes, kCtrlCodes, kAltCodes})
        if (code == codes[0] || code == codes[1])
            return true;
    return false;
}

// The modes freed besides the current one and the Global mode when a key is bound, by the current mode.
const std::vector<int>& FreedModes(int mode)
{
    // The lists are static because the function returns references to them.
    static const std::vector<int> kNone;
    static const std::vector<int> kFromGlobal = {KeyMapOverhead, KeyMapHud,    KeyMapSoldier,
                                                 KeyMapVehicle,  KeyMapGround, KeyMapAir};
    static const std::vector<int> kFromHud = {KeyMapSoldier, KeyMapVehicle, KeyMapGround, KeyMapAir};
    static const std::vector<int> kHudOnly = {KeyMapHud};
    // Ground and Air lie below Vehicle, which lies below Hud, so a key bound there is freed in
    // both of these ancestors.
    static const std::vector<int> kFromVehicleKind = {KeyMapVehicle, KeyMapHud};
    switch (mode) {
    case KeyMapGlobal:
        return kFromGlobal;
    case KeyMapHud:
        return kFromHud;
    case KeyMapSoldier:
    case KeyMapVehicle:
        return kHudOnly;
    case KeyMapGround:
    case KeyMapAir:
        return kFromVehicleKind;
    default:
        return kNone;
    }
}

// A null item and a missing property both give an empty string, so callers need no separate test.
std::string ItemText(const UIData* item, std::string_view name)
{
    UIString value;
    if (item == nullptr || !item->GetProperty(name, value))
        return {};
    return UIWideToNarrow(value);
}

} // namespace

// The target cell itself holds the captured name until Update reads it back. An empty name leaves
// the cell as it is, so input that cannot be named does not erase an earlier key.
void KeyMapUIPage::SetCapturedKeyName(const std::string& name)
{
    if (m_countdown >= 1 && !name.empty())
        SetTargetCellText(UINarrowToWide(name));
}

// Builds the name from all keys held at the moment. At most one modifier is named, Shift before
// Ctrl before Alt: with code 42 held and another key that the manager names X, the result is
// "Shift+X". A modifier held alone gives just its own name.
std::string KeyMapUIPage::BuildCapturedKeyName() const
{
    std::string name;
    auto pressed = [this](const uint8_t* codes) {
        return m_pressed[codes[0]] != 0 || m_pressed[codes[1]] != 0;
    };
    if (pressed(kShiftCodes))
        name = "Shift";
    else if (pressed(kCtrlCodes))
        name = "Ctrl";
    else if (pressed(kAltCodes))
        name = "Alt";
    KeyMapManager* manager = Manager();
    // Keys are appended in the order of their codes, not of their presses. Modifier codes are
    // skipped here because the prefix has already named them.
    for (int code = 1; code < 256; ++code) {
        if (m_pressed[code] == 0 || IsModifierKey(code))
            continue;
        std::string key;
        if (manager == nullptr || !manager->KeyCodeToName(static_cast<uint8_t>(code), key) || key.empty())
            continue;
        if (!name.empty())
            name += "+";
        name += key;
    }
    return name;
}

void KeyMapUIPage::OnKeyDown(uint8_t code, int32_t modifiers)
{
    // A countdown below 1 means that no capture is running. Key events then only make the keyboard
    // view follow the held modifiers, and the comparison avoids a full refresh for keys that do
    // not change them.
    if (m_countdown < 1) {
        if (modifiers != m_modifierSelection) {
            SetModifierSelection(modifiers);
            RefreshKeyboardView();
            ShowDeviceView(0, m_keyboardBox, m_keyboardView);
        }
        return;
    }
    if (m_deviceView != 0)
        ShowDeviceView(0, m_keyboardBox, m_keyboardView);
    // The first input cuts the remaining wait down to the settle time. Since the minimum is taken,
    // further keys never lengthen it.
    m_countdown = std::min(m_countdown, kCaptureSettleMs);
    if (code != kEscapeCode)
        m_pressed[code] = 1;
    SetCapturedKeyName(BuildCapturedKeyName());
}

// Releasing a key during a capture clears its flag but does not rebuild the name, so the cell
// keeps the full combination when the keys are let go before the countdown ends.
void KeyMapUIPage::OnKeyUp(uint8_t code, int32_t modifiers)
{
    if (m_countdown < 1) {
        if (modifiers != m_modifierSelection) {
            SetModifierSelection(modifiers);
            RefreshKeyboardView();
            ShowDeviceView(0, m_keyboardBox, m_keyboardView);
        }
        return;
    }
    if (code != kEscapeCode)
        m_pressed[code] = 0;
}

void KeyMapUIPage::OnMouseInput(const MouseState& state)
{
    if (m_countdown < 1)
        return;
    const int32_t buttons = state.buttons & 0xff;
    // While m_mouseSuppression is set, states with a button held are dropped; the first state
    // without buttons lifts it. A button that was already down therefore does not name itself as
    // the new key.
    if (buttons == 0 && m_mouseSuppression != 0)
        m_mouseSuppression = 0;
    int code = -1;
    if (buttons != 0) {
        if (m_mouseSuppression != 0)
            return;
        m_countdown = std::min(m_countdown, kCaptureSettleMs);
        // The lowest set bit wins: buttons 6 has bits 1 and 2 set, so i is 1 and the code 254.
        for (int i = 0; i < 8; ++i)
            if ((buttons & (1 << i)) != 0) {
                code = kFirstMouseButtonCode - i;
                break;
            }
    }
    // Tested after the buttons, so a wheel movement in the same state replaces the button's code.
    if (state.wheel != 0) {
        m_countdown = std::min(m_countdown, kCaptureSettleMs);
        code = state.wheel < 0 ? kWheelDownCode : kWheelUpCode;
    }
    if (code < 0)
        return;
    std::string name;
    KeyMapManager* manager = Manager();
    if (manager != nullptr && manager->KeyCodeToName(static_cast<uint8_t>(code), name) && !name.empty()) {
        ShowDeviceView(1, m_mouseBox, m_mouseView);
        SetCapturedKeyName(name);
    }
}

// Device views are numbered 0 for the keyboard, 1 for the mouse and 2 onwards for the joysticks.
// The comparison keeps a stream of joystick events from rebuilding a view that is already shown.
void KeyMapUIPage::ShowJoystickViewIfNeeded(int joystick)
{
    if (joystick < 0 || joystick >= kJoysticks)
        return;
    if (m_deviceView != 2 + joystick)
        ShowDeviceView(2 + joystick, m_joystickBoxes[joystick], m_joystickView);
}

// Joystick input brings up the view of its device even when no capture runs; a key code is
// produced only during a capture. Axes and sliders can only switch the view, as they never set a
// code.
void KeyMapUIPage::OnJoystickInput(const JoystickEvent& event)
{
    int code = -1;
    switch (event.kind) {
    case JoystickEvent::kButtons: {
        if (m_joystick == nullptr)
            break;
        const auto mask = static_cast<uint32_t>(event.values[0]);
        const bool shifted = m_joystick->IsShiftDown();
        for (int button = 0; button < kMaskBits; ++button) {
            if (((mask >> button) & 1) == 0)
                continue;
            // The id depends on the joystick's shift state, so one physical button can stand for
            // two keys. Buttons with a negative id are passed over, and the first usable one ends
            // the search.
            const int32_t id = m_joystick->GetButtonId(event.device, button, shifted);
            if (id < 0)
                continue;
            ShowJoystickViewIfNeeded(event.device);
            if (m_countdown >= 1) {
                m_countdown = std::min(m_countdown, kCaptureSettleMs);
                code = kJoystickButtonFirst + id;
            }
            break;
        }
        break;
    }
    case JoystickEvent::kHats: {
        if (m_joystick == nullptr)
            break;
        for (int hat = 0; hat < 3; ++hat) {
            const int32_t id = m_joystick->GetPovId(event.device, hat);
            const int32_t position = event.values[hat];
            // Only the four straight directions count, given in hundredths of a degree; diagonals
            // and the centred position are skipped.
            if (id < 0 || (position != 0 && position != 9000 && position != 18000 && position != 27000))
                continue;
            ShowJoystickViewIfNeeded(event.device);
            if (m_countdown >= 1) {
                m_countdown = std::min(m_countdown, kCaptureSettleMs);
                // Hat id 1 at position 18000 gives 232 + 4 + 2 = 238. The loop goes on, so a later
                // hat with a valid direction replaces an earlier one.
                code = kJoystickHatFirst + 4 * id + position / 9000;
            }
        }
        break;
    }
    case JoystickEvent::kAxes:
        if (m_joystick != nullptr && m_joystick->HasChanged(Joystick::kAxesChanged))
            ShowJoystickViewIfNeeded(event.device);
        break;
    case JoystickEvent::kSliders:
        ShowJoystickViewIfNeeded(event.device);
        break;
    default:
        break;
    }
    // The range is checked before the cast to eight bits, which would otherwise wrap a large code
    // onto an unrelated key.
    if (m_countdown < 1 || code < 0 || code > 255)
        return;
    std::string name;
    KeyMapManager* manager = Manager();
    if (manager != nullptr && manager->KeyCodeToName(static_cast<uint8_t>(code), name))
        SetCapturedKeyName(name);
}

void KeyMapUIPage::Update(uint32_t milliseconds)
{
    // Unsigned differences of the timer's milliseconds stay right across its wrap.
    const uint32_t elapsed = m_lastUpdate != 0 ? milliseconds - m_lastUpdate : 0;
    // Stored even when no capture runs, so that the first step of a new capture does not count the
    // idle time before it.
    m_lastUpdate = milliseconds;
    if (m_countdown < 1)
        return;
    // The step is limited before the conversion to a signed value, so a long stall ends the
    // countdown and cannot turn into a negative step.
    m_countdown -= static_cast<int32_t>(std::min<uint32_t>(elapsed, kCaptureWaitMs));
    if (m_countdown > 0) {
        ShowStatus("@KeymapChangeBinding");
        return;
    }
    const std::string oldName = UIWideToNarrow(m_savedCellText);
    const std::string newName = UIWideToNarrow(TargetCellText());
    if (ApplyCapturedBinding(oldName, newName)) {
        m_dirty = true;
        SetCapture(false);
        RefreshShownDeviceView();
        RefreshButtons();
        // After the buttons' check, which shows the selected action's name, so that the player sees it.
        ShowStatus("@KeymapChangeDone");
        return;
    }
    ShowStatus("@KeymapRemapError");
    m_countdown = 1;
    SetCapture(false);
}

// Takes a key away from whatever action holds it in one mode, in both the working map and the list
// row. The action is looked up before the binding is removed, because its name is needed to find
// the row.
void KeyMapUIPage::FreeKey(int mode, uint8_t code, int32_t modifiers)
{
    KeyMap* map = WorkingMap(mode);
    if (map == nullptr)
        return;
    int action = 0;
    if (!map->FindAction(code, action, modifiers, false))
        return;
    std::string actionName;
    KeyMap::GetActionName(action, actionName);
    map->RemoveBinding(code, modifiers);
    std::string keyName;
    KeyBinding{code, modifiers}.ToString(keyName);
    ClearKeyCell(m_modes[mode].rows, actionName, keyName);
}

// Every test that can fail comes before the first change, so a false result leaves the working
// maps and the rows untouched.
bool KeyMapUIPage::ApplyCapturedBinding(const std::string& oldName, const std::string& newName)
{
    UIData* item = SelectedItem();
    if (item == nullptr || m_currentMap == nullptr)
        return false;
    // Every row of the shipped markup names its action; a row without one has nothing to bind.
    if (!item->HasProperty("KeyMapAction"))
        return false;
    int action = 0;
    if (!KeyMap::FindActionByName(ItemText(item, "KeyMapAction"), action)) {
        ShowStatus("@KeymapActionError");
        return false;
    }
    uint8_t oldCode = 0;
    int32_t oldModifiers = 0;
    const bool hadOld = !oldName.empty() && KeyMap::ParseKeyName(oldName, oldCode, oldModifiers);
    uint8_t newCode = 0;
    int32_t newModifiers = 0;
    if (!KeyMap::ParseKeyName(newName, newCode, newModifiers))
        return false;
    // Codes and modifiers are compared instead of the texts, so another spelling of the same key
    // also counts as no change.
    if (hadOld && oldCode == newCode && oldModifiers == newModifiers)
        return false;

    // The new key is freed before it is bound; in the opposite order FreeKey would find the new
    // binding and remove it again.
    FreeKey(m_currentMode, newCode, newModifiers);
    if (m_currentMode != KeyMapGlobal)
        FreeKey(KeyMapGlobal, newCode, newModifiers);
    for (int mode : FreedModes(m_currentMode))
        FreeKey(mode, newCode, newModifiers);

    if (hadOld)
        m_currentMap->RemoveBinding(oldCode, oldModifiers);
    m_currentMap->AddBinding(action, newCode, newModifiers);
    // Written after the FreeKey calls, since they may clear a cell that shows this same key name.
    item->SetProperty(m_column == 2 ? "Key2" : "Key1", UINarrowToWide(newName));
    RefreshKeyboardView();
    RefreshMouseView();
    // With the keyboard or mouse shown the index is negative, and RefreshJoystickView returns at
    // once.
    RefreshJoystickView(m_deviceView - 2);
    return true;
}
