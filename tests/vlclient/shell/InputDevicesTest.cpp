// The window's input devices: the mouse state queued once per frame, focus, swapped buttons, typed and
// control characters and the key query, on a fake event source.
#include "platform/input/FakeInputEvents.h"

#include "platform/input/InputSystem.h"
#include "utils/InputQueue.h"
#include "utils/PacketPlayer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/InputDevices.h"

#include <gtest/gtest.h>

using namespace inputtest;

namespace {

class InputDevicesTest : public ::testing::Test {
protected:
    InputDevicesTest() : m_flags(ClientOptions::Global().clientFlags)
    {
        ClientOptions::Global().clientFlags &= ~kClientMouseExclusive;
        SetInputSystem(&input);
        MouseStateQueue::Instance().Clear();
        KeyEventQueue::Instance().Clear();
        input.HandleEvent(Focus(true));
        EXPECT_EQ(InputDevices::Instance().CreateMouseInput(&window), 0);
        EXPECT_EQ(InputDevices::Instance().AcquireMouse(), 0);
    }
    ~InputDevicesTest() override
    {
        ReleaseInput();
        SetInputSystem(nullptr);
        ClientOptions::Global().clientFlags = m_flags;
        MouseStateQueue::Instance().Clear();
        KeyEventQueue::Instance().Clear();
    }

    // One frame's mouse state, when one was queued.
    std::vector<MouseState> Frame()
    {
        EXPECT_EQ(InputDevices::Instance().UpdateInputState(), 0);
        std::vector<MouseState> states;
        MouseState state;
        while (MouseStateQueue::Instance().Pop(state))
            states.push_back(state);
        return states;
    }

    // As the window's event pump hands its SDL events to the devices.
    static void Feed(const SDL_Event& event) { InputDevices::Instance().OnSdlEvent(event); }

    platform::InputSystem input{nullptr};
    int window = 0;

private:
    uint32_t m_flags;
};

} // namespace

TEST_F(InputDevicesTest, OneMouseStateAFrameAlsoWithoutMotionAndNoneWithoutFocus)
{
    EXPECT_EQ(GetInputWindow(), &window);
    EXPECT_EQ(GetInputObject(), &input);
    EXPECT_EQ(Frame(), std::vector<MouseState>{MouseState{}});

    Feed(Motion(10, 10, 4, -2));
    Feed(Button(SDL_BUTTON_LEFT, true));
    Feed(Button(SDL_BUTTON_X2, true));
    Feed(Wheel(-1.0f));
    EXPECT_EQ(Frame(), (std::vector<MouseState>{{0x11, 4, -2, -120}}));

    Feed(Focus(false));
    Feed(Motion(12, 10, 2, 0));
    EXPECT_TRUE(Frame().empty());

    // Back in focus the mouse is acquired again; what moved meanwhile is not reported.
    Feed(Focus(true));
    EXPECT_EQ(Frame(), std::vector<MouseState>{MouseState{}});
}

TEST_F(InputDevicesTest, SwappedButtonsMakeTheFirstButtonTheSecondaryOne)
{
    input.Mouse().SetButtonsSwapped(true);
    ASSERT_EQ(CreateMouseInput(nullptr), 0);
    Feed(Button(SDL_BUTTON_LEFT, true));
    EXPECT_EQ(Frame()[0].buttons, 0x2);
    Feed(Button(SDL_BUTTON_LEFT, false));
    Feed(Button(SDL_BUTTON_RIGHT, true));
    Feed(Button(SDL_BUTTON_MIDDLE, true));
    EXPECT_EQ(Frame()[0].buttons, 0x5);
}

TEST_F(InputDevicesTest, ReleasedInputQueuesNothing)
{
    EXPECT_EQ(ReleaseInput(), 0);
    EXPECT_EQ(GetInputObject(), nullptr);
    EXPECT_EQ(AcquireMouse(), 1);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(InputDevicesTest, TypedCharactersQueueAsKeyDownsWithoutScanCode)
{
    // Characters come from the window's character messages, never from the raw events.
    Feed(Text("x"));
    Feed(Key(SDL_SCANCODE_RETURN, true, false, SDLK_RETURN));
    InputDevices::Instance().QueueCharacter(u'h');
    InputDevices::Instance().QueueCharacter(u'\u00E9');
    InputDevices::Instance().QueueCharacter(13);
    InputDevices::Instance().QueueCharacter(3);
    std::vector<KeyEvent> events;
    KeyEvent event;
    while (KeyEventQueue::Instance().Pop(event))
        events.push_back(event);
    EXPECT_EQ(events, (std::vector<KeyEvent>{{0, 'h', KeyEvent::kDown, 0},
                                             {0, 0xE9, KeyEvent::kDown, 0},
                                             {0, 13, KeyEvent::kDown, 0},
                                             {0, 3, KeyEvent::kDown, 0}}));
}

TEST_F(InputDevicesTest, KeyQueryCountsATapSinceTheLastQuery)
{
    Feed(Key(SDL_SCANCODE_LSHIFT, true));
    Feed(Key(SDL_SCANCODE_LSHIFT, false));
    EXPECT_TRUE(IsKeyDown(platform::vk::kShift));
    EXPECT_FALSE(IsKeyDown(platform::vk::kShift));
    Feed(Key(SDL_SCANCODE_RALT, true));
    EXPECT_TRUE(IsKeyDown(platform::vk::kAlt));
    EXPECT_TRUE(IsKeyDown(platform::vk::kAlt));
}

TEST_F(InputDevicesTest, PacketPlayerHooksGiveItTheModifiersHeld)
{
    InstallPacketPlayerHooks();
    Feed(Key(SDL_SCANCODE_LSHIFT, true));
    Feed(Key(SDL_SCANCODE_RCTRL, true));
    InputHandler handler;
    PacketPlayer::Instance().ProcessFrame(handler);
    EXPECT_EQ(PacketPlayer::Instance().GetModifierMask(), PacketPlayer::kShift | PacketPlayer::kControl);
    PacketPlayer::Instance().SetHooks({});
}

// The frame's mask is read before its keys are dispatched, and once: a Control tap of the frame is not lost
// to a second query.
TEST_F(InputDevicesTest, TheFramesModifiersAreReadOnceBeforeItsKeys)
{
    InstallPacketPlayerHooks();
    PacketPlayer& player = PacketPlayer::Instance();
    Feed(Key(SDL_SCANCODE_LCTRL, true));
    Feed(Key(SDL_SCANCODE_LCTRL, false));
    EXPECT_EQ(player.BeginFrame(), PacketPlayer::kControl);
    InputHandler handler;
    player.ProcessFrame(handler);
    EXPECT_EQ(player.GetModifierMask(), PacketPlayer::kControl);
    // The next frame without BeginFrame reads it itself.
    player.ProcessFrame(handler);
    EXPECT_EQ(player.GetModifierMask(), 0u);
    player.SetHooks({});
}
