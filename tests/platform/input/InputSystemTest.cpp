// The input layer's process-wide object: focus from window events, and the key query of mouse buttons and
// modifier keys.
#include "platform/input/InputSystem.h"
#include "platform/input/FakeInputEvents.h"

#include <gtest/gtest.h>

using namespace inputtest;
namespace vk = platform::vk;

// One InputSystem takes every event through HandleEvent and passes it on to its keyboard and
// mouse, so a test feeds events and then looks at the devices or at the key queries. Focus comes
// first: a device can be acquired only while the window has it, and losing it drops both devices
// at once. The key queries work from the same events but need no acquisition. Reset brings the
// object back to its starting state.
TEST(InputSystem, FocusEventsReachKeyboardAndMouse)
{
    platform::InputSystem input(nullptr);
    EXPECT_EQ(input.Joysticks(), nullptr);
    EXPECT_EQ(input.Keyboard().Acquire(), platform::InputStatus::NoFocus);
    input.HandleEvent(Focus(true));
    EXPECT_TRUE(input.HasFocus());
    EXPECT_EQ(input.Keyboard().Acquire(), platform::InputStatus::Ok);
    EXPECT_EQ(input.Mouse().Acquire(), platform::InputStatus::Ok);
    input.HandleEvent(Focus(false));
    EXPECT_FALSE(input.Keyboard().IsAcquired());
    EXPECT_FALSE(input.Mouse().IsAcquired());
}

// The devices are never acquired in this test, which shows that focus alone is enough for the key
// queries.
TEST(InputSystem, KeyQueryAnswersDownNowOrPressedSinceTheLastQuery)
{
    platform::InputSystem input(nullptr);
    input.HandleEvent(Focus(true));
    input.HandleEvent(Key(SDL_SCANCODE_RCTRL, true));
    EXPECT_TRUE(input.IsKeyDownNow(vk::kRightControl));
    // The side-neutral code answers for either Control key, while the left and right codes answer
    // only for their own.
    EXPECT_TRUE(input.IsKeyDownNow(vk::kControl));
    EXPECT_FALSE(input.IsKeyDownNow(vk::kLeftControl));
    input.HandleEvent(Key(SDL_SCANCODE_RCTRL, false));

    // A tap between two queries: pressed once, and only for the first query that asks.
    platform::KeyQuery query = input.QueryKey(vk::kControl);
    EXPECT_FALSE(query.down);
    EXPECT_TRUE(query.pressedSinceLastQuery);
    // The query for the neutral code has already taken the mark of the right key, so asking for
    // that key finds nothing left.
    query = input.QueryKey(vk::kRightControl);
    EXPECT_FALSE(query.pressedSinceLastQuery);

    input.HandleEvent(Button(SDL_BUTTON_RIGHT, true));
    EXPECT_TRUE(input.IsKeyDownNow(vk::kRightButton));
    EXPECT_FALSE(input.IsKeyDownNow(vk::kLeftButton));
    // IsKeyDownNow leaves the pressed mark alone, so the mark is still here for the first
    // QueryKey. That call takes it, but the button goes on reading as down.
    EXPECT_TRUE(input.QueryKey(vk::kRightButton).pressedSinceLastQuery);
    EXPECT_TRUE(input.QueryKey(vk::kRightButton).down);
    EXPECT_FALSE(input.QueryKey('A').down); // keys beyond the buttons and modifiers answer up
}

TEST(InputSystem, ResetStartsTheNextRunAsTheFirstStarted)
{
    platform::InputSystem input(nullptr);
    input.HandleEvent(Focus(true));
    ASSERT_EQ(input.Mouse().SetExclusive(true), platform::InputStatus::Ok);
    // These two stay held and unqueried, so Reset has both a down state and a pressed mark to
    // clear for each.
    input.HandleEvent(Key(SDL_SCANCODE_LSHIFT, true));
    input.HandleEvent(Button(SDL_BUTTON_LEFT, true));
    input.SetRepeatSettings({3, 0});
    input.SetTickSource([] { return 7u; });

    input.Reset();
    EXPECT_FALSE(input.HasFocus());
    EXPECT_EQ(input.Keyboard().Acquire(), platform::InputStatus::NoFocus);
    EXPECT_FALSE(input.Mouse().IsExclusive());
    for (int key : {vk::kShift, vk::kLeftButton}) {
        const platform::KeyQuery query = input.QueryKey(key);
        EXPECT_FALSE(query.down || query.pressedSinceLastQuery) << key;
    }
    // Comparing with a newly built KeyRepeatSettings keeps the check valid if the defaults change.
    EXPECT_EQ(input.GetRepeatSettings().speed, platform::KeyRepeatSettings().speed);
    EXPECT_EQ(input.GetRepeatSettings().delay, platform::KeyRepeatSettings().delay);
    EXPECT_NE(input.TickCount(), 7u);
}
