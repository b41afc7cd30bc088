// The running program's host of the application services over a real window: the focus it answers the frame.
#include "AppTestKit.h"

#include "platform/input/InputSystem.h"
#include "vlclient/shell/ProgramAppServicesHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ProgramAppServicesHostTest = apptest::AppFixture;

// The frame's focus is the one the window's focus events gave the input devices, which hold keys and the
// mouse only while they have it. The window's own flag may never follow (an offscreen display never sets
// it): a frame that read it would think the focus lost on every frame and drop the keys held, although the
// devices take them.
TEST_F(ProgramAppServicesHostTest, TheWindowHasTheFocusTheWindowsFocusEventsGave)
{
    platform::InputSystem devices{nullptr};
    SetInputSystem(&devices);
    input.onEvent = [&devices](const SDL_Event& event) { devices.HandleEvent(event); };
    // The host asks the program's one application.
    app.reset();
    App* shared = App::Instance();
    shared->SetInputDevices(&input);
    shared->SetDeviceObjectOwners(&weather, &world);
    ASSERT_EQ(shared->Create(false), 0);
    const uint32_t windowId = shared->GetWindow() ? shared->GetWindow()->Id() : 0;

    ProgramAppServicesHost host;
    std::vector<bool> focus;
    application.onFrame = [&](int frame) {
        focus.push_back(host.WindowHasFocus());
        if (frame == 1)
            apptest::PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        else if (frame == 3)
            apptest::PushWindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
        else if (frame == 4)
            platform::PostQuit(0);
    };
    EXPECT_EQ(shared->MessagePump(), 0);
    App::Destroy();
    SetInputSystem(nullptr);
    EXPECT_EQ(focus, (std::vector<bool>{false, true, true, false}));
}

} // namespace
