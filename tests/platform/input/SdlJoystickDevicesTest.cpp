// Game controllers over SDL: the value conversions, and a virtual controller read through the layer.
#include "platform/input/SdlJoystickDevices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using platform::JoystickAxis;
using platform::JoystickObject;
namespace sdljoystick = platform::sdljoystick;

// The settings are minimum, maximum and dead zone, the last in units of the range. With {-10000,
// 10000, 2000} the first fifth of the travel reads 0 and the rest is stretched over the full
// range: 19661 is 0.6 of 32767, and (0.6 - 0.2) / 0.8 gives 5000.
TEST(SdlJoystickConversions, AxesScaleToTheRangeWithTheDeadZoneStretched)
{
    const sdljoystick::AxisSetting plain;
    const sdljoystick::AxisSetting dead{-10000, 10000, 2000};
    // An uneven range shows that the stick's centre maps to the middle of the range and not to 0:
    // raw 0 gives 50 here.
    const sdljoystick::AxisSetting narrow{0, 100, 0};
    // The rows hold references, so the three settings above must outlive the table. Raw 6553 and
    // 6554 sit on either side of the dead zone's edge at 6553.4, and both must give 0, so the
    // output has no jump there.
    const struct {
        int16_t raw;
        const sdljoystick::AxisSetting& setting;
        int32_t value;
    } cases[] = {
        {0, plain, 0},       {32767, plain, 10000}, {-32768, plain, -10000}, {16384, plain, 5000},
        {6553, dead, 0},     {-6553, dead, 0},      {32767, dead, 10000},    {-32768, dead, -10000},
        {19661, dead, 5000}, {6554, dead, 0},       {0, narrow, 50},         {32767, narrow, 100},
        {-32768, narrow, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdljoystick::AxisValue(c.raw, c.setting), c.value)
            << c.raw << " dead " << c.setting.deadZone;
}

TEST(SdlJoystickConversions, SlidersAndHats)
{
    // A slider ignores axis settings and shifts the signed raw value up by 32768, so the lowest
    // raw value becomes 0 and the highest 65535.
    EXPECT_EQ(sdljoystick::SliderValue(-32768), 0);
    EXPECT_EQ(sdljoystick::SliderValue(32767), 65535);
    // Directions are hundredths of a degree clockwise from up, so right is 9000. Centred gives -1,
    // and so does a contradictory pair such as up with down.
    const std::pair<uint8_t, int32_t> hats[] = {{SDL_HAT_CENTERED, -1},     {SDL_HAT_UP, 0},
                                                {SDL_HAT_RIGHTUP, 4500},    {SDL_HAT_RIGHT, 9000},
                                                {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
                                                {SDL_HAT_LEFTDOWN, 22500},  {SDL_HAT_LEFT, 27000},
                                                {SDL_HAT_LEFTUP, 31500},    {SDL_HAT_UP | SDL_HAT_DOWN, -1}};
    for (const auto& [hat, value] : hats)
        EXPECT_EQ(sdljoystick::HatValue(hat), value) << int(hat);
}

TEST(SdlJoystickDevices, AVirtualControllerReadsThroughTheLayer)
{
    platform::SdlJoystickDevices devices;
    // The count is taken first because real controllers may be plugged in. The check below shows
    // that the joystick subsystem is running by now, which attaching a virtual device needs.
    const int32_t before = devices.CountAttached();
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_JOYSTICK));
    // Eight axes (six and two sliders), five buttons, one hat.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 8, 5, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(devices.CountAttached(), before + 1);
    // The test's own handle on the same controller feeds values in, while the layer's device below
    // reads them out.
    SDL_Joystick* control = SDL_JoystickOpen(index);
    ASSERT_NE(control, nullptr);

    {
        auto device = devices.Open(index);
        ASSERT_NE(device, nullptr);
        platform::JoystickCaps caps;
        ASSERT_TRUE(device->GetCapabilities(caps));
        EXPECT_EQ(caps.axes, 8);
        EXPECT_EQ(caps.buttons, 5);
        EXPECT_EQ(caps.hats, 1);
        std::string name;
        EXPECT_TRUE(device->GetProductName(name));
        const auto objects = device->EnumObjects();
        int axes = 0, sliders = 0, buttons = 0;
        for (const JoystickObject& object : objects) {
            axes += object.kind == JoystickObject::Kind::Axis;
            sliders += object.kind == JoystickObject::Kind::Slider;
            buttons += object.kind == JoystickObject::Kind::Button;
            EXPECT_TRUE(object.name.empty()); // SDL names nothing, so no button is a "Shift" button
        }
        EXPECT_EQ(axes, 6);
        EXPECT_EQ(sliders, 2);
        EXPECT_EQ(buttons, 5);
        EXPECT_TRUE(device->SetAxisRange(JoystickAxis::X, -10000, 10000));
        EXPECT_TRUE(device->SetAxisDeadZone(JoystickAxis::X, 2000));
        // A dead zone of 10000 would fill the whole half range and leave nothing to stretch, so it
        // is refused.
        EXPECT_FALSE(device->SetAxisDeadZone(JoystickAxis::X, 10000));

        // Raw 6000 is about 1831 of 10000, below the dead zone of 2000, so X must read 0.
        SDL_JoystickSetVirtualAxis(control, 0, 6000); // inside X's dead zone
        SDL_JoystickSetVirtualAxis(control, 1, 32767);
        SDL_JoystickSetVirtualAxis(control, 6, -32768);
        SDL_JoystickSetVirtualAxis(control, 7, 32767);
        SDL_JoystickSetVirtualButton(control, 3, SDL_PRESSED);
        SDL_JoystickSetVirtualHat(control, 0, SDL_HAT_LEFT);
        // SDL passes on values set on a virtual controller at its next joystick update, so Poll
        // has to come before GetState.
        ASSERT_TRUE(device->Poll());
        platform::JoystickState state;
        ASSERT_TRUE(device->GetState(state));
        // Y has had no range set and still reaches 10000, so that is the default end. The three
        // hats the controller lacks read -1.
        platform::JoystickState expected;
        expected.y = 10000;
        expected.sliders = {0, 65535};
        expected.hats = {27000, -1, -1, -1};
        expected.buttons[3] = 0x80;
        EXPECT_EQ(state, expected);

        // Both handles are still open when the controller goes away, so the calls below must fail
        // by their return value.
        SDL_JoystickDetachVirtual(index);
        EXPECT_FALSE(device->Poll());
        EXPECT_FALSE(device->Acquire());
        EXPECT_FALSE(device->GetState(state));
    }
    SDL_JoystickClose(control);
}
