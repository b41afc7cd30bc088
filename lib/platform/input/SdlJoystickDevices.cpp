// Game controllers over SDL's joystick subsystem, and the conversions from SDL's values to the layer's.
#include "platform/input/SdlJoystickDevices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace sdljoystick {

// Opens controllers through SDL and reports their state in the layer's own units.
// SdlJoystickDevices starts the joystick subsystem on demand and hands out devices, each of which
// owns its SDL handle and its own axis settings. A state read goes from SDL's raw values through
// the conversion functions, which keep no state, into a freshly cleared JoystickState. Poll has
// SDL refresh its values, and GetState then reads what SDL holds.
int32_t AxisValue(int16_t raw, const AxisSetting& setting)
{
    // To -10000..10000 first, where the dead zone is measured.
    int64_t value = std::clamp<int64_t>(int64_t(raw) * 10000 / 32767, -10000, 10000);
    const int64_t deadZone = setting.deadZone;
    const int64_t magnitude = std::llabs(value);
    // The travel left outside the dead zone is stretched back to the full 10000, so the value
    // grows from 0 at the edge instead of jumping. With a dead zone of 1000, raw 16384 becomes
    // 5000, then 4000 * 10000 / 9000 = 4444.
    if (magnitude <= deadZone)
        value = 0;
    else
        value = (value < 0 ? -1 : 1) * ((magnitude - deadZone) * 10000 / (10000 - deadZone));
    // Maps -10000..10000 linearly onto the range; 64 bits keep the product from overflowing. For a
    // range of 0..65535, 4444 gives 14444 * 65535 / 20000 = 47329.
    const int64_t span = int64_t(setting.maximum) - setting.minimum;
    return static_cast<int32_t>(setting.minimum + (value + 10000) * span / 20000);
}

int32_t SliderValue(int16_t raw)
{
    // Widened before the shift, which would not fit 16 bits: -32768 gives 0, the centre 32768 and
    // 32767 gives 65535.
    return int32_t(raw) + 32768;
}

int32_t HatValue(uint8_t hat)
{
    // Diagonals are two direction bits set together and have their own cases. The centre and any
    // other combination fall through to -1.
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return -1;
    }
}

} // namespace sdljoystick

namespace {

// Owns the handle it is given and closes it on destruction, hence no copying. The axis settings
// live here, not in SDL, and are applied at each GetState.
class SdlJoystickDevice final : public JoystickDevice {
public:
    // Each open device holds its own start of the subsystem, so that it may outlive the device list.
    explicit SdlJoystickDevice(SDL_Joystick* joystick) : m_joystick(joystick)
    {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    }
    ~SdlJoystickDevice() override
    {
        // The handle is closed while this device's hold on the subsystem still stands; giving up
        // the last hold first would shut the subsystem down under it.
        SDL_JoystickClose(m_joystick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SdlJoystickDevice(const SdlJoystickDevice&) = delete;
    SdlJoystickDevice& operator=(const SdlJoystickDevice&) = delete;

    bool GetCapabilities(JoystickCaps& caps) override
    {
        caps.axes = SDL_JoystickNumAxes(m_joystick);
        caps.buttons = SDL_JoystickNumButtons(m_joystick);
        caps.hats = SDL_JoystickNumHats(m_joystick);
        // SDL answers a failed count with a negative number, so one failure makes the whole query
        // fail.
        return caps.axes >= 0 && caps.buttons >= 0 && caps.hats >= 0;
    }

    bool GetProductName(std::string& name) override
    {
        if (!SDL_JoystickGetAttached(m_joystick))
            return false;
        const char* text = SDL_JoystickName(m_joystick);
        name = text ? text : "";
        return true;
    }

    std::vector<JoystickObject> EnumObjects() override
    {
        std::vector<JoystickObject> objects;
        const int axes = std::max(0, SDL_JoystickNumAxes(m_joystick));
        // Axes beyond the eighth are left out: a device with ten lists six axes and two sliders.
        for (int i = 0; i < axes && i < sdljoystick::kAxisCount + sdljoystick::kSliderCount; ++i)
            objects.push_back(
                {i < sdljoystick::kAxisCount ? JoystickObject::Kind::Axis : JoystickObject::Kind::Slider,
                 {}});
        for (int i = 0; i < SDL_JoystickNumButtons(m_joystick); ++i)
            objects.push_back({JoystickObject::Kind::Button, {}});
        for (int i = 0; i < SDL_JoystickNumHats(m_joystick); ++i)
            objects.push_back({JoystickObject::Kind::Hat, {}});
        return objects;
    }

    bool SetAxisRange(JoystickAxis axis, int32_t minimum, int32_t maximum) override
    {
        // An empty or reversed range is refused and the old one stays, so AxisValue works with a
        // positive span.
        if (!HasAxis(axis) || minimum >= maximum)
            return false;
        m_axes[size_t(axis)].minimum = minimum;
        m_axes[size_t(axis)].maximum = maximum;
        return true;
    }

    bool SetAxisDeadZone(JoystickAxis axis, int32_t tenThousandths) override
    {
        // A dead zone of 10000 is refused because AxisValue divides by 10000 minus the dead zone.
        if (!HasAxis(axis) || tenThousandths < 0 || tenThousandths >= 10000)
            return false;
        m_axes[size_t(axis)].deadZone = tenThousandths;
        return true;
    }

    bool Poll() override
    {
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(m_joystick);
    }

    // SDL keeps a detached controller's handle dead; a controller plugged in again is a new device.
    bool Acquire() override { return SDL_JoystickGetAttached(m_joystick); }

    bool GetState(JoystickState& state) override
    {
        if (!SDL_JoystickGetAttached(m_joystick))
            return false;
        // Controls the device lacks keep the defaults of JoystickState rather than values from an
        // earlier read.
        state = JoystickState{};
        // The order matters: position i pairs SDL axis i with m_axes[i], which the setters index
        // by JoystickAxis.
        int32_t* axes[sdljoystick::kAxisCount] = {&state.x,  &state.y,  &state.z,
                                                  &state.rx, &state.ry, &state.rz};
        const int axisCount = SDL_JoystickNumAxes(m_joystick);
        for (int i = 0; i < axisCount && i < sdljoystick::kAxisCount; ++i)
            *axes[i] = sdljoystick::AxisValue(SDL_JoystickGetAxis(m_joystick, i), m_axes[size_t(i)]);
        for (int i = 0; i < sdljoystick::kSliderCount && sdljoystick::kAxisCount + i < axisCount; ++i)
            state.sliders[size_t(i)] =
                sdljoystick::SliderValue(SDL_JoystickGetAxis(m_joystick, sdljoystick::kAxisCount + i));
        // Limited to the room in the state; a negative count from SDL simply skips the loop.
        const int hats = std::min<int>(SDL_JoystickNumHats(m_joystick), int(state.hats.size()));
        for (int i = 0; i < hats; ++i)
            state.hats[size_t(i)] = sdljoystick::HatValue(SDL_JoystickGetHat(m_joystick, i));
        const int buttons = std::min<int>(SDL_JoystickNumButtons(m_joystick), int(state.buttons.size()));
        for (int i = 0; i < buttons; ++i)
            state.buttons[size_t(i)] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
        return true;
    }

private:
    bool HasAxis(JoystickAxis axis) const { return int(axis) < SDL_JoystickNumAxes(m_joystick); }

    SDL_Joystick* m_joystick;
    std::array<sdljoystick::AxisSetting, sdljoystick::kAxisCount> m_axes{};
};

} // namespace

SdlJoystickDevices::SdlJoystickDevices() = default;

SdlJoystickDevices::~SdlJoystickDevices()
{
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlJoystickDevices::Start()
{
    // The start is tried once and its result kept, so after a failure the list stays empty for its
    // lifetime.
    if (!m_tried) {
        m_tried = true;
        m_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    return m_started;
}

int32_t SdlJoystickDevices::CountAttached()
{
    return Start() ? std::max(0, SDL_NumJoysticks()) : 0;
}

std::unique_ptr<JoystickDevice> SdlJoystickDevices::Open(int32_t index)
{
    if (!Start())
        return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick)
        return nullptr;
    // The new device takes over the handle and adds its own hold on the subsystem while this
    // list's hold is still in place.
    return std::make_unique<SdlJoystickDevice>(joystick);
}

std::unique_ptr<JoystickDevices> CreateSdlJoystickDevices()
{
    return std::make_unique<SdlJoystickDevices>();
}

} // namespace platform
