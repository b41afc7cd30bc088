// The joysticks: up to five game controllers, their state, changes and global button and hat ids.
#include "vlclient/shell/DirectInputJoystick.h"

#include "platform/input/InputSystem.h"
#include "platform/sys/Debugger.h"
#include "vlclient/shell/InputDevices.h"

#include <cmath>
#include <strings.h>

namespace {

// Failed reads and polls are retried at most this often in one call.
constexpr int kRetryAttempts = 3;

// Owns the one instance; resetting it also destroys the slots and, through their unique_ptrs, the
// open devices.
std::unique_ptr<DirectInputJoystick> g_joystick;

// At most kNameLength bytes, not cutting a UTF-8 sequence.
std::string CutName(const std::string& name)
{
    if (name.size() <= DirectInputJoystick::kNameLength)
        return name;
    // Tests the first byte that would be cut off: a continuation byte (10xxxxxx) there means the
    // cut falls inside a character, so it moves back to that character's lead byte. With a
    // two-byte character at bytes 49 and 50, end goes from 50 to 49 and the whole character is
    // dropped.
    size_t end = DirectInputJoystick::kNameLength;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

DirectInputJoystick* DirectInputJoystick::Instance()
{
    // The window and input object are read only at this moment. An instance made while the input
    // object is null has no devices and stays that way until Destroy lets a later call build a new
    // one.
    if (!g_joystick)
        g_joystick = std::make_unique<DirectInputJoystick>(GetInputWindow(), GetInputObject());
    return g_joystick.get();
}

void DirectInputJoystick::Destroy()
{
    g_joystick.reset();
}

DirectInputJoystick::DirectInputJoystick(void* window, platform::InputSystem* input) : m_window(window)
{
    platform::JoystickDevices* devices = input ? input->Joysticks() : nullptr;
    if (!devices)
        return;
    const int32_t attached = devices->CountAttached();
    // index counts the attached controllers and m_count the filled slots. A controller that fails
    // to set up uses up no slot, so later ones move down and device numbers have no gaps.
    for (int32_t index = 0; index < attached && m_count < kMaxDevices; ++index)
        AddDevice(*devices, index);
}

void DirectInputJoystick::AddDevice(platform::JoystickDevices& devices, int32_t index)
{
    Slot& slot = m_slots[size_t(m_count)];
    slot.device = devices.Open(index);
    if (!slot.device) {
        platform::OutputToDebugger(
            "DirectInputJoystick::DeviceEnumCallback: IDirectInput8::CreateDeviceEx failed.\n");
        return;
    }
    // Clears the half-filled slot, closing its device, so that the next controller starts from
    // defaults; m_count has not grown yet, so that controller reuses the same slot.
    const auto drop = [&slot](const char* text) {
        platform::OutputToDebugger(text);
        slot = Slot{};
    };
    platform::JoystickCaps caps;
    if (!slot.device->GetCapabilities(caps))
        return drop(
            "DirectInputJoystick::DeviceEnumCallback: IDirectInputDevice8::GetCapabilities failed.\n");
    // A device with more buttons is taken as having 32.
    slot.buttons = std::clamp(caps.buttons, 0, kMaxButtons);
    slot.hats = std::clamp(caps.hats, 0, int32_t(slot.state.hats.size()));
    std::string name;
    if (!slot.device->GetProductName(name))
        return drop("DirectInputJoystick::DeviceEnumCallback: IDirectInputDevice8::GetDeviceInfo failed.\n");
    slot.name = CutName(name);

    // Counts the buttons of this device only, so that a button's place in the enumeration becomes
    // its index in buttonNames and shiftButton.
    m_objectCounter = 0;
    for (const platform::JoystickObject& object : slot.device->EnumObjects()) {
        if (!AddObject(slot, object))
            break;
    }

    for (platform::JoystickAxis axis :
         {platform::JoystickAxis::X, platform::JoystickAxis::Y, platform::JoystickAxis::Z}) {
        // An axis that refuses the range is passed over without a dead zone, but one that takes
        // the range and then refuses the dead zone drops the whole controller.
        if (!slot.device->SetAxisRange(axis, -kAxisRange, kAxisRange))
            continue;
        if (!slot.device->SetAxisDeadZone(axis, kDeadZone))
            return drop("DirectInputJoystick::DeviceEnumCallback: "
                        "IDirectInputDevice::SetProperty(DIPROP_DEADZONE) failed.\n");
    }
    // Only a fully set-up slot is counted; IsDevice relies on this to accept device numbers.
    ++m_count;
}

bool DirectInputJoystick::AddObject(Slot& slot, const platform::JoystickObject& object)
{
    if (object.kind == platform::JoystickObject::Kind::Button) {
        // A button named "Shift", in any letter case, becomes the device's modifier: IsButtonDown
        // no longer reports it, and the device takes twice as many button ids.
        if (strcasecmp(object.name.c_str(), "Shift") == 0)
            slot.shiftButton = m_objectCounter;
        slot.buttonNames[size_t(m_objectCounter)] = CutName(object.name);
        return ++m_objectCounter < kMaxButtons;
    }
    if (object.kind == platform::JoystickObject::Kind::Slider)
        ++slot.sliders;
    return true;
}

const char* DirectInputJoystick::GetDeviceName(int32_t device)
{
    return IsDevice(device) ? m_slots[size_t(device)].name.c_str() : nullptr;
}

bool DirectInputJoystick::Update(int32_t device)
{
    if (device < 0 || device >= m_count)
        return false;
    // Set before anything is read, so the calls without a device argument (HasChanged,
    // IsButtonDown, GetPov, GetSlider) refer to this device even when the read fails; they then
    // see its last stored state.
    m_current = device;
    platform::JoystickDevice* handle = m_slots[size_t(device)].device.get();
    if (!handle)
        return false;
    bool polled = handle->Poll();
    // A failed poll is followed by an acquire and another poll, at most four polls in all; a
    // failed acquire gives up at once.
    for (int attempt = 0; !polled && attempt < kRetryAttempts; ++attempt) {
        if (!handle->Acquire())
            return false;
        polled = handle->Poll();
    }
    return polled && ReadState(device);
}

bool DirectInputJoystick::ReadState(int32_t device)
{
    if (!IsDevice(device) || !m_slots[size_t(device)].device)
        return false;
    Slot& slot = m_slots[size_t(device)];
    platform::JoystickState state;
    bool read = slot.device->GetState(state);
    for (int attempt = 0; !read && attempt < kRetryAttempts; ++attempt) {
        if (!slot.device->Acquire())
            return false;
        read = slot.device->GetState(state);
    }
    if (!read)
        return false;
    const platform::JoystickState& old = slot.state;
    uint32_t changed = 0;
    // The Z rotation is not compared.
    if (state.x != old.x || state.y != old.y || state.z != old.z || state.rx != old.rx || state.ry != old.ry)
        changed |= kAxesChanged;
    if (state.hats != old.hats)
        changed |= kHatsChanged;
    // Only the buttons the device reports are compared, so the unused entries of the array cannot
    // raise the flag.
    if (!std::equal(state.buttons.begin(), state.buttons.begin() + slot.buttons, old.buttons.begin()))
        changed |= kButtonsChanged;
    if (state.sliders != old.sliders)
        changed |= kSlidersChanged;
    slot.changed = changed;
    // old refers to slot.state, so the new state may be stored only after all the comparisons. A
    // failed read returns earlier and leaves both the state and the change bits as they were.
    slot.state = state;
    return true;
}

bool DirectInputJoystick::HasChanged(uint32_t mask)
{
    return (Current().changed & mask) != 0;
}

int32_t DirectInputJoystick::SetAxisScale(int32_t device, float scale)
{
    // Checked against the slot limit rather than the attached count, so a setting for an empty
    // slot is stored too.
    if (device >= 0 && device < kMaxDevices)
        m_slots[size_t(device)].scale = scale;
    return device;
}

int32_t DirectInputJoystick::SetInvertY(int32_t device, bool invert)
{
    if (device >= 0 && device < kMaxDevices)
        m_slots[size_t(device)].invertY = invert;
    return device;
}

int32_t DirectInputJoystick::Scaled(int32_t device, int32_t value, float sign) const
{
    // Rounds to the nearest integer, halves away from zero: a raw 5001 at scale 0.5 is 2500.5 and
    // gives 2501.
    return static_cast<int32_t>(std::lround(value * m_slots[size_t(device)].scale * sign));
}

int32_t DirectInputJoystick::GetX(int32_t device)
{
    return IsDevice(device) ? Scaled(device, m_slots[size_t(device)].state.x, 1.0f) : 0;
}

int32_t DirectInputJoystick::GetY(int32_t device)
{
    // Pushed forward reads negative on the device; the game takes forward as positive.
    if (!IsDevice(device))
        return 0;
    const Slot& slot = m_slots[size_t(device)];
    return Scaled(device, slot.state.y, slot.invertY ? 1.0f : -1.0f);
}

int32_t DirectInputJoystick::GetZ(int32_t device)
{
    return IsDevice(device) ? Scaled(device, m_slots[size_t(device)].state.z, 1.0f) : 0;
}

int32_t DirectInputJoystick::GetRx(int32_t device)
{
    return IsDevice(device) ? m_slots[size_t(device)].state.rx : 0;
}

int32_t DirectInputJoystick::GetRy(int32_t device)
{
    return IsDevice(device) ? m_slots[size_t(device)].state.ry : 0;
}

int32_t DirectInputJoystick::GetPovCount(int32_t device)
{
    return IsDevice(device) ? m_slots[size_t(device)].hats : 0;
}

int32_t DirectInputJoystick::GetPov(int32_t hat)
{
    return hat >= 0 && hat < 4 ? Current().state.hats[size_t(hat)] : 0;
}

bool DirectInputJoystick::IsPovCentered(int32_t hat)
{
    if (hat < 0 || hat > 3)
        return true;
    // Only the low 16 bits count, so both -1 and 65535 read as centred.
    return (Current().state.hats[size_t(hat)] & 0xFFFF) == 0xFFFF;
}

int32_t DirectInputJoystick::GetButtonCount(int32_t device)
{
    return IsDevice(device) ? m_slots[size_t(device)].buttons : 0;
}

const char* DirectInputJoystick::GetButtonName(int32_t device, int32_t button)
{
    if (!IsDevice(device) || button < 0 || button >= m_slots[size_t(device)].buttons)
        return nullptr;
    return m_slots[size_t(device)].buttonNames[size_t(button)].c_str();
}

bool DirectInputJoystick::IsButtonDown(int32_t button)
{
    const Slot& slot = Current();
    // The shift button acts only as a modifier, so it never shows as pressed here; IsShiftDown
    // reports it.
    if (button < 0 || button >= slot.buttons || button == slot.shiftButton)
        return false;
    return (slot.state.buttons[size_t(button)] & 0x80) != 0;
}

bool DirectInputJoystick::HasShiftButton(int32_t device)
{
    return IsDevice(device) && m_slots[size_t(device)].shiftButton != -1;
}

bool DirectInputJoystick::IsShiftDown()
{
    const Slot& slot = Current();
    return slot.shiftButton != -1 && (slot.state.buttons[size_t(slot.shiftButton)] & 0x80) != 0;
}

int32_t DirectInputJoystick::GetButtonId(int32_t device, int32_t button, bool shifted)
{
    int32_t id = 0;
    if (IsDevice(device) && button >= 0 && button < m_slots[size_t(device)].buttons) {
        id = button;
        // Ids run on from device to device, and a device with a shift button takes two blocks,
        // plain then shifted. If device 0 has 6 buttons and a shift, it takes 0 to 11, and button
        // 3 of device 1 is 12 + 3 = 15. With 8 buttons and a shift of its own, the shifted id is
        // 23, past the limit of 20, so -1 is returned.
        for (int32_t lower = 0; lower < device; ++lower) {
            const Slot& slot = m_slots[size_t(lower)];
            id += slot.shiftButton != -1 ? 2 * slot.buttons : slot.buttons;
        }
        if (shifted && m_slots[size_t(device)].shiftButton != -1)
            id += m_slots[size_t(device)].buttons;
    }
    return id < GetMaxButtonIds() ? id : -1;
}

int32_t DirectInputJoystick::GetPovId(int32_t device, int32_t hat)
{
    int32_t id = 0;
    if (IsDevice(device) && hat >= 0 && hat < m_slots[size_t(device)].hats) {
        id = hat;
        // Hats are numbered the same way without shifted blocks: after a device with one hat, hat
        // 1 of the next is id 2, the last one allowed.
        for (int32_t lower = 0; lower < device; ++lower)
            id += m_slots[size_t(lower)].hats;
    }
    return id < GetMaxPovIds() ? id : -1;
}

int32_t DirectInputJoystick::GetSlider(int32_t index)
{
    const Slot& slot = Current();
    // sliders counts every slider object enumerated, which may exceed what the state holds, so
    // both bounds are checked.
    if (index < 0 || index >= slot.sliders || index >= int32_t(slot.state.sliders.size()))
        return 0;
    return slot.state.sliders[size_t(index)];
}
