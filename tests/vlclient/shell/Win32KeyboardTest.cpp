// The keyboard device on a fake event source and a fake clock: key events per frame, the keyboard's own
// auto-repeat, resynchronisation after an overflow, and focus changes.
#include "platform/input/FakeInputEvents.h"

#include "platform/input/InputSystem.h"
#include "utils/InputQueue.h"
#include "vlclient/shell/Win32Keyboard.h"

#include <gtest/gtest.h>

using inputtest::Focus;
using inputtest::Key;

namespace {

constexpr SDL_Scancode kA = SDL_SCANCODE_A; // scan code 30
constexpr SDL_Scancode kS = SDL_SCANCODE_S; // scan code 31

KeyEvent Down(int32_t scanCode, uint8_t repeat = 0)
{
    return {scanCode, 0, KeyEvent::kDown, repeat};
}

KeyEvent Up(int32_t scanCode)
{
    return {scanCode, 0, KeyEvent::kUp, 0};
}

class Win32KeyboardTest : public ::testing::Test {
protected:
    Win32KeyboardTest()
    {
        KeyEventQueue::Instance().Clear();
        input.SetTickSource([this] { return now; });
        input.SetRepeatSettings({31, 0});
        input.HandleEvent(Focus(true));
        keyboard = std::make_unique<Win32Keyboard>(nullptr, &input);
        EXPECT_TRUE(Frame(0).empty()); // the first frame acquires the keyboard
    }
    ~Win32KeyboardTest() override { KeyEventQueue::Instance().Clear(); }

    // One frame, milliseconds after the last: the events queued between its start and its end.
    std::vector<KeyEvent> Frame(uint32_t milliseconds)
    {
        now += milliseconds;
        keyboard->BeginFrame();
        std::vector<KeyEvent> events;
        KeyEvent event;
        while (KeyEventQueue::Instance().Pop(event))
            events.push_back(event);
        keyboard->EndFrame();
        return events;
    }
    void Press(SDL_Scancode key) { input.HandleEvent(Key(key, true)); }
    void Release(SDL_Scancode key) { input.HandleEvent(Key(key, false)); }

    uint32_t now = 0x7FFFFF00; // the count is unsigned; nothing depends on where it starts
    platform::InputSystem input{nullptr};
    std::unique_ptr<Win32Keyboard> keyboard;
};

} // namespace

TEST_F(Win32KeyboardTest, RepeatIntervalAndDelayFromTheSystemSettings)
{
    const struct {
        int32_t speed, delay;
        uint32_t interval, wait;
    } cases[] = {{0, 0, 400, 250}, {31, 3, 34, 1000}, {15, 1, 223, 500}, {40, -1, 34, 250}};
    for (const auto& c : cases) {
        input.SetRepeatSettings({c.speed, c.delay});
        const Win32Keyboard made(nullptr, &input);
        EXPECT_EQ(made.GetRepeatInterval(), c.interval) << c.speed;
        EXPECT_EQ(made.GetRepeatDelay(), c.wait) << c.delay;
    }
}

TEST_F(Win32KeyboardTest, PressAndReleaseInOneFrameGiveDownAndUpAndTheLastOneStands)
{
    Press(kA);
    Release(kA);
    EXPECT_EQ(Frame(10), (std::vector<KeyEvent>{Down(30), Up(30)}));
    EXPECT_EQ(keyboard->GetKeyState(30), 0);
    EXPECT_TRUE(Frame(2000).empty());

    // Let go and pressed again within a frame (a slow frame, or a slow link to the display): the key is
    // held at the frame's end and repeats after the delay like any held key.
    Press(kA);
    EXPECT_EQ(Frame(10), (std::vector<KeyEvent>{Down(30)}));
    Release(kA);
    Press(kA);
    EXPECT_EQ(Frame(10), (std::vector<KeyEvent>{Up(30), Down(30)}));
    EXPECT_EQ(keyboard->GetKeyState(30), Win32Keyboard::kDown);
    EXPECT_EQ(Frame(251), (std::vector<KeyEvent>{Down(30, 1)}));
    Release(kA);
    EXPECT_EQ(Frame(10), (std::vector<KeyEvent>{Up(30)}));
    EXPECT_EQ(keyboard->GetKeyState(30), 0);
}

TEST_F(Win32KeyboardTest, HeldKeyRepeatsAfterTheDelayThenEveryIntervalAtMostOncePerFrame)
{
    Press(kA);
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30)}));
    EXPECT_EQ(keyboard->GetKeyState(30), Win32Keyboard::kDown);
    EXPECT_TRUE(Frame(250).empty()); // exactly the delay: not yet
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30, 1)}));
    EXPECT_TRUE(Frame(34).empty());
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30, 1)}));
    // A long frame still gives one repeat; the missed ones follow one per frame.
    EXPECT_EQ(Frame(300), (std::vector<KeyEvent>{Down(30, 1)}));
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30, 1)}));
    Release(kA);
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Up(30)}));
    EXPECT_TRUE(Frame(1000).empty());
}

TEST_F(Win32KeyboardTest, OverflowReleasesHeldKeysAndTakesThoseStillDownWithoutNewDowns)
{
    Press(kA);
    Press(kS);
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30), Down(31)}));
    Release(kS);
    for (int i = 0; i < 16; ++i)
        input.HandleEvent(Key(SDL_SCANCODE_D, i % 2 == 0));
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Up(30), Up(31)}));
    EXPECT_EQ(keyboard->GetKeyState(30), Win32Keyboard::kDown);
    EXPECT_EQ(keyboard->GetKeyState(31), 0);
    EXPECT_TRUE(Frame(250).empty());
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Down(30, 1)})); // repeats after the delay from the resync
}

TEST_F(Win32KeyboardTest, LosingTheFocusReleasesHeldKeysAndRegainingItTakesTheHeldOnes)
{
    Press(kA);
    Frame(1);
    input.HandleEvent(Focus(false));
    keyboard->NotifyLostFocus();
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Up(30)}));
    Press(kS); // typed elsewhere
    EXPECT_TRUE(Frame(1).empty());

    input.HandleEvent(Focus(true));
    Press(kS);
    EXPECT_EQ(keyboard->NotifyGotFocus(), now);
    EXPECT_EQ(keyboard->GetKeyState(31), Win32Keyboard::kDown);
    EXPECT_TRUE(KeyEventQueue::Instance().IsEmpty());
    // The next frame acquires the keyboard again and starts over from the keys held.
    EXPECT_EQ(Frame(1), (std::vector<KeyEvent>{Up(31)}));
    EXPECT_EQ(keyboard->GetKeyState(31), Win32Keyboard::kDown);
}

TEST_F(Win32KeyboardTest, WithoutADeviceNoScanCodesArrive)
{
    Win32Keyboard bare(nullptr, nullptr);
    EXPECT_FALSE(bare.HasDevice());
    Press(kA);
    bare.BeginFrame();
    EXPECT_TRUE(KeyEventQueue::Instance().IsEmpty());
}
