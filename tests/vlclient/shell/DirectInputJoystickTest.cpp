// The joysticks: which controllers are taken, the global button and hat ids, axes with scale and inversion,
// what changed at a read, bounded retries, and the events the input dispatcher queues from them.
#include "FakeJoystickDevices.h"

#include "platform/input/InputSystem.h"
#include "platform/sys/Debugger.h"
#include "utils/InputQueue.h"
#include "utils/PacketPlayer.h"
#include "vlclient/shell/DirectInputJoystick.h"

#include <gtest/gtest.h>

using inputtest::FakeController;
using inputtest::FakeJoystickDevices;

namespace {

// Runs DirectInputJoystick on fake controllers held by a real InputSystem, and checks its
// readings, its debugger output and the events PacketPlayer queues from it. A test fills the
// controller list, calls Make, then changes the fakes' state and reads again with Update or Poll.
// The trace list and the JoystickEventQueue are shared by the whole process, so the fixture
// empties them around each test. Trace texts are collected through the debugger output hook, which
// is put back afterwards.
std::vector<std::string> g_traces;

class DirectInputJoystickTest : public ::testing::Test {
protected:
    // The hook is installed while m_previous is initialized, so the earlier hook is known before
    // anything can be traced.
    DirectInputJoystickTest() : m_previous(platform::SetDebuggerOutputHook(Trace))
    {
        g_traces.clear();
        JoystickEventQueue::Instance().Clear();
    }
    ~DirectInputJoystickTest() override
    {
        platform::SetDebuggerOutputHook(m_previous);
        JoystickEventQueue::Instance().Clear();
    }

    // The input layer with the controllers as described so far.
    DirectInputJoystick Make()
    {
        // The controllers are copied into the fake, so changes after this call must go through
        // fakes->controllers; the fixture's own list no longer has an effect. InputSystem owns the
        // fake, and fakes only borrows it for as long as input lives.
        auto devices = std::make_unique<FakeJoystickDevices>();
        devices->controllers = controllers;
        fakes = devices.get();
        input = std::make_unique<platform::InputSystem>(std::move(devices));
        return DirectInputJoystick(nullptr, input.get());
    }

    std::vector<JoystickEvent> Poll(DirectInputJoystick& joystick)
    {
        // A new player for each call, so nothing kept in a player object carries over from one
        // poll to the next.
        PacketPlayer player;
        player.PollJoysticks(joystick);
        std::vector<JoystickEvent> events;
        JoystickEvent event;
        while (JoystickEventQueue::Instance().Pop(event))
            events.push_back(event);
        return events;
    }

    static void Trace(const char* text) { g_traces.emplace_back(text); }

    std::vector<FakeController> controllers;
    FakeJoystickDevices* fakes = nullptr;
    std::unique_ptr<platform::InputSystem> input;

private:
    platform::DebuggerOutputHook m_previous;
};

} // namespace

TEST_F(DirectInputJoystickTest, TakesFiveControllersAndDropsThoseWhoseSetUpFails)
{
    const auto named = [](const char* name) {
        FakeController controller;
        controller.name = name;
        return controller;
    };
    // Indices 1, 2, 3 and 5 fail a set-up step and take no place. That leaves 0, 4, 6, 7 and 8 as
    // devices 0 to 4, and "sixth" finds the five places full.
    controllers = {named("first"),  named("no open"), named("no caps"), named("no dead zone"),
                   named("second"), named("no name"), named("third"),   named("fourth"),
                   named("fifth"),  named("sixth")};
    controllers[1].failOpen = true;
    controllers[2].failCaps = true;
    controllers[3].refuseDeadZone = true;
    controllers[5].failName = true;
    controllers[6].refuseRange = true; // axes without a range are kept, without a dead zone
    DirectInputJoystick joystick = Make();

    ASSERT_EQ(joystick.GetDeviceCount(), 5);
    const char* names[] = {"first", "second", "third", "fourth", "fifth"};
    for (int32_t device = 0; device < 5; ++device)
        EXPECT_STREQ(joystick.GetDeviceName(device), names[device]);
    EXPECT_EQ(joystick.GetDeviceName(5), nullptr);
    EXPECT_EQ(fakes->controllers[0].deadZones,
              (std::vector<std::pair<platform::JoystickAxis, int32_t>>{{platform::JoystickAxis::X, 2000},
                                                                       {platform::JoystickAxis::Y, 2000},
                                                                       {platform::JoystickAxis::Z, 2000}}));
    EXPECT_TRUE(fakes->controllers[6].deadZones.empty());
    // One trace for each dropped controller, in the order they were tried. The refused range at
    // index 6 leaves none, as that controller is kept.
    EXPECT_EQ(g_traces,
              (std::vector<std::string>{
                  "DirectInputJoystick::DeviceEnumCallback: IDirectInput8::CreateDeviceEx failed.\n",
                  "DirectInputJoystick::DeviceEnumCallback: IDirectInputDevice8::GetCapabilities failed.\n",
                  "DirectInputJoystick::DeviceEnumCallback: IDirectInputDevice::SetProperty(DIPROP_DEADZONE) "
                  "failed.\n",
                  "DirectInputJoystick::DeviceEnumCallback: IDirectInputDevice8::GetDeviceInfo failed.\n"}));

    // Without an input object, or without controllers, there is none.
    EXPECT_EQ(DirectInputJoystick(nullptr, nullptr).GetDeviceCount(), 0);
    platform::InputSystem bare(nullptr);
    EXPECT_EQ(DirectInputJoystick(nullptr, &bare).GetDeviceCount(), 0);
}

TEST_F(DirectInputJoystickTest, GlobalButtonAndHatIds)
{
    FakeController shifted;
    shifted.Buttons({"Trigger", "SHIFT", "Thumb", "Top"});
    shifted.caps.hats = 2;
    FakeController plain;
    plain.Buttons({"", "", "", ""});
    plain.caps.hats = 2;
    FakeController wide;
    wide.caps.buttons = 40; // taken as 32
    controllers = {shifted, plain, wide};
    DirectInputJoystick joystick = Make();

    // Ids run on from device to device. The first has a shift button, so its four buttons take 0
    // to 3 plain and 4 to 7 shifted; the second has none and uses 8 to 11 for both. The third
    // starts at 12 and reaches the limit of 20 ids at button 7, so button 8 gets -1. A device or
    // button that does not exist gives 0, which is also a valid id.
    const struct {
        int32_t device, button;
        bool shifted;
        int32_t id;
    } cases[] = {
        {0, 0, false, 0},  {0, 3, false, 3}, {0, 0, true, 4},   {0, 3, true, 7},   {1, 0, false, 8},
        {1, 3, false, 11}, {1, 3, true, 11}, {2, 0, false, 12}, {2, 7, false, 19}, {2, 8, false, -1},
        {1, 4, false, 0},  {3, 0, false, 0}, {-1, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joystick.GetButtonId(c.device, c.button, c.shifted), c.id)
            << c.device << "/" << c.button << (c.shifted ? " shifted" : "");
    EXPECT_EQ(joystick.GetMaxButtonIds(), 20);
    EXPECT_EQ(joystick.GetButtonCount(2), 32);
    EXPECT_TRUE(joystick.HasShiftButton(0));
    EXPECT_FALSE(joystick.HasShiftButton(1));
    EXPECT_STREQ(joystick.GetButtonName(0, 1), "SHIFT");
    EXPECT_EQ(joystick.GetButtonName(0, 4), nullptr);

    EXPECT_EQ(joystick.GetPovId(0, 1), 1);
    EXPECT_EQ(joystick.GetPovId(1, 0), 2);
    EXPECT_EQ(joystick.GetPovId(1, 1), -1); // beyond the three hat ids
    // A hat the device does not have gives 0, unlike an existing hat without an id, which gives
    // -1.
    EXPECT_EQ(joystick.GetPovId(1, 2), 0);
    EXPECT_EQ(joystick.GetMaxPovIds(), 3);
}

TEST_F(DirectInputJoystickTest, AxesWithScaleAndInversionAndWhatChanged)
{
    FakeController controller;
    controller.Buttons({"Fire", "Shift"});
    controller.objects.push_back({platform::JoystickObject::Kind::Slider, ""});
    controllers = {controller};
    DirectInputJoystick joystick = Make();
    // Refers to the fake's own state, so what is written here is seen at the next Update.
    platform::JoystickState& state = fakes->controllers[0].state;

    ASSERT_TRUE(joystick.Update(0));
    EXPECT_FALSE(joystick.HasChanged(0xF)); // at rest as before
    EXPECT_EQ(joystick.GetY(0), 0);

    state.y = 10000;
    state.x = 3333;
    state.rz = 5000;
    ASSERT_TRUE(joystick.Update(0));
    EXPECT_TRUE(joystick.HasChanged(Joystick::kAxesChanged));
    // Y is negated unless inversion is on: 10000 reads as -10000, and SetInvertY(true) gives the
    // raw sign back.
    EXPECT_EQ(joystick.GetY(0), -10000);
    joystick.SetInvertY(0, true);
    EXPECT_EQ(joystick.GetY(0), 10000);
    // These setters act on the same scale and inversion as SetAxisScale and SetInvertY. X becomes
    // 3333 * 0.5 = 1666.5, rounded to 1667, and Y is negated again and halved to -5000.
    static_cast<OptionsJoysticks&>(joystick).SetSensitivity(0, 0.5f);
    static_cast<OptionsJoysticks&>(joystick).SetReversePilot(0, false);
    EXPECT_EQ(joystick.GetX(0), 1667);
    EXPECT_EQ(joystick.GetY(0), -5000);
    EXPECT_EQ(joystick.GetRz(0), 0);
    EXPECT_EQ(joystick.GetX(1), 0);
    EXPECT_EQ(joystick.SetAxisScale(7, 2.0f), 7);

    state.rz = -5000; // the Z rotation is not compared
    ASSERT_TRUE(joystick.Update(0));
    EXPECT_FALSE(joystick.HasChanged(0xF));

    state.hats[0] = 9000;
    state.buttons[1] = 0x80; // the shift button
    state.buttons[5] = 0x80; // beyond the button count
    state.sliders[0] = 65535;
    state.sliders[1] = 7; // beyond the slider count
    ASSERT_TRUE(joystick.Update(0));
    EXPECT_TRUE(joystick.HasChanged(Joystick::kHatsChanged));
    EXPECT_TRUE(joystick.HasChanged(Joystick::kButtonsChanged));
    EXPECT_TRUE(joystick.HasChanged(Joystick::kSlidersChanged));
    EXPECT_FALSE(joystick.HasChanged(Joystick::kAxesChanged));
    EXPECT_EQ(joystick.GetPov(0), 9000);
    EXPECT_FALSE(joystick.IsPovCentered(0));
    EXPECT_TRUE(joystick.IsPovCentered(1));
    // A hat out of range reads 0 and yet counts as centred, so the angle alone does not tell
    // whether a hat is pushed.
    EXPECT_EQ(joystick.GetPov(4), 0);
    EXPECT_TRUE(joystick.IsPovCentered(4));
    // The shift button is kept apart: its press shows in IsShiftDown and not as a button held
    // down.
    EXPECT_FALSE(joystick.IsButtonDown(1));
    EXPECT_TRUE(joystick.IsShiftDown());
    EXPECT_FALSE(joystick.IsButtonDown(5));
    EXPECT_EQ(joystick.GetSlider(0), 65535);
    EXPECT_EQ(joystick.GetSlider(1), 0);
}

TEST_F(DirectInputJoystickTest, FailedPollsRetryABoundedNumberOfTimes)
{
    controllers = {FakeController{}};
    DirectInputJoystick joystick = Make();
    fakes->controllers[0].failPoll = true;
    EXPECT_FALSE(joystick.Update(0));
    // One first poll, then three rounds of acquiring and polling again: 4 polls and 3 acquires.
    EXPECT_EQ(fakes->controllers[0].polls, 4);
    EXPECT_EQ(fakes->controllers[0].acquires, 3);
    fakes->controllers[0].failAcquire = true;
    EXPECT_FALSE(joystick.Update(0));
    // The counter runs on from 3, so this Update acquired once and gave up when that failed.
    EXPECT_EQ(fakes->controllers[0].acquires, 4);
    // A device that does not exist fails the update and leaves the current device as it was.
    EXPECT_FALSE(joystick.Update(1));
    EXPECT_EQ(joystick.GetCurrentDevice(), 0);
}

TEST_F(DirectInputJoystickTest, DispatcherQueuesAxesUntilTheStickIsBackAtRest)
{
    FakeController controller;
    controller.Buttons({"a", "b", "c"});
    controller.objects.push_back({platform::JoystickObject::Kind::Slider, ""});
    // The controller under test comes second, so that the events must carry device 1 and not a
    // default 0.
    controllers = {FakeController{}, controller};
    DirectInputJoystick joystick = Make();
    joystick.SetAxisScale(1, 3.0f);
    platform::JoystickState& state = fakes->controllers[1].state;

    EXPECT_TRUE(Poll(joystick).empty());
    state.x = 5000; // scaled to 15000: 100 after the limit
    state.rx = -2550;
    state.ry = 99;
    state.buttons[0] = state.buttons[2] = 0x80;
    std::vector<JoystickEvent> events = Poll(joystick);
    ASSERT_EQ(events.size(), 2u);
    // X sits in the low 16 bits and the X rotation in the high ones, both in hundredths of the raw
    // value: -2550 becomes -25, without the scale of 3 set for the device. A Y rotation of 99
    // falls to 0.
    EXPECT_EQ(events[0], (JoystickEvent{1, JoystickEvent::kAxes, {-25 * 65536 + 100, 0, 0}}));
    // One bit for each button held: buttons 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(events[1], (JoystickEvent{1, JoystickEvent::kButtons, {5, 0, 0}}));
    EXPECT_EQ(Poll(joystick).size(), 1u); // held off centre: the axes again

    // Clears the fake's state through the reference, which centres the stick and releases both
    // buttons before the slider and hat are set.
    state = {};
    state.sliders[0] = 1234;
    state.hats[1] = 18000;
    events = Poll(joystick);
    ASSERT_EQ(events.size(), 4u);
    // The return to rest is queued once, so a receiver learns that the stick was let go.
    EXPECT_EQ(events[0], (JoystickEvent{1, JoystickEvent::kAxes, {0, 0, 0}}));
    EXPECT_EQ(events[1], (JoystickEvent{1, JoystickEvent::kHats, {-1, 18000, -1}}));
    EXPECT_EQ(events[2], (JoystickEvent{1, JoystickEvent::kButtons, {0, 0, 0}}));
    EXPECT_EQ(events[3], (JoystickEvent{1, JoystickEvent::kSliders, {1234, 0, 0}}));

    state.hats[1] = -1;
    events = Poll(joystick);
    ASSERT_EQ(events.size(), 1u); // the hat's return to the centre
    EXPECT_EQ(events[0].kind, JoystickEvent::kHats);
    // With stick and hat centred, the slider still at 1234 queues nothing, as it has not moved.
    EXPECT_TRUE(Poll(joystick).empty());
}
