// The mouse of the input layer: motion and wheel gathered between reads, the button order, clicks between
// two reads, acquisition and focus.
#include "platform/input/MouseInput.h"
#include "platform/input/FakeInputEvents.h"

#include <gtest/gtest.h>

using inputtest::Button;
using inputtest::Motion;
using inputtest::Wheel;
using platform::InputStatus;
using platform::MouseFrame;
using platform::MouseInput;

namespace {

// Mouse events build up inside a MouseInput until ReadFrame hands them over as one frame and
// starts gathering again, so what a test sees depends on where it reads. The fixture gives the
// mouse focus and then acquires it, the order that Acquire requires, and its Read helper expects
// success. The tests cover summed motion, the mapping of SDL buttons to frame slots, short clicks,
// and the loss of the device.
class MouseInputTest : public ::testing::Test {
protected:
    MouseInputTest()
    {
        mouse.SetFocus(true);
        EXPECT_EQ(mouse.Acquire(), InputStatus::Ok);
    }
    MouseFrame Read()
    {
        MouseFrame frame;
        EXPECT_EQ(mouse.ReadFrame(frame), InputStatus::Ok);
        return frame;
    }
    MouseInput mouse;
};

} // namespace

TEST_F(MouseInputTest, MotionAndWheelAddUpBetweenReads)
{
    mouse.HandleEvent(Motion(10, 20, 3, -2));
    mouse.HandleEvent(Motion(15, 21, 5, 1));
    mouse.HandleEvent(Wheel(1.0f));
    mouse.HandleEvent(Wheel(1.0f));
    // One notch counts 120. The flipped quarter notch is therefore -30, and 120 + 120 - 30 gives
    // the 210 expected below.
    mouse.HandleEvent(Wheel(0.25f, true)); // a fraction of a notch, turned back
    MouseFrame frame = Read();
    EXPECT_EQ(frame.dx, 8);
    EXPECT_EQ(frame.dy, -1);
    EXPECT_EQ(frame.wheel, 210);
    // The cursor takes the position of the latest motion event and is not the sum of the
    // movements.
    EXPECT_EQ(mouse.CursorX(), 15);
    EXPECT_EQ(mouse.CursorY(), 21);
    frame = Read();
    EXPECT_EQ(frame.dx, 0);
    EXPECT_EQ(frame.wheel, 0);
}

TEST_F(MouseInputTest, ButtonsTakeTheDeviceOrderPrimarySecondaryMiddleThenTheExtraOnes)
{
    // SDL numbers the middle button 2 and the right one 3, so these two change places in the
    // frame. From the fourth on, the slot is the SDL number less one.
    const struct {
        uint8_t sdl;
        size_t index;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
                 {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, 4},    {8, 7}};
    for (const auto& c : cases) {
        mouse.HandleEvent(Button(c.sdl, true));
        const MouseFrame frame = Read();
        for (size_t i = 0; i < frame.buttons.size(); ++i)
            EXPECT_EQ(frame.buttons[i], i == c.index ? 0x80 : 0) << int(c.sdl) << " at " << i;
        mouse.HandleEvent(Button(c.sdl, false));
        // This read takes the release, so the next button starts from a frame with nothing down.
        Read();
    }
    // The frame has eight slots, so button 9 has to be dropped rather than written past the array.
    mouse.HandleEvent(Button(9, true)); // beyond the eighth: no button
    const MouseFrame frame = Read();
    EXPECT_EQ(frame.buttons, (std::array<uint8_t, 8>{}));
}

TEST_F(MouseInputTest, AClickBetweenTwoReadsShowsDownOnceThenUp)
{
    // A press must survive until it has been read once, or a click that begins and ends between
    // two frames would go unseen. The release shows in the following read.
    mouse.HandleEvent(Button(SDL_BUTTON_LEFT, true));
    mouse.HandleEvent(Button(SDL_BUTTON_LEFT, false));
    EXPECT_EQ(Read().buttons[0], 0x80);
    EXPECT_EQ(Read().buttons[0], 0);
}

TEST_F(MouseInputTest, NothingGathersWithoutTheDeviceAndLosingTheFocusLosesIt)
{
    mouse.SetFocus(false);
    MouseFrame frame;
    EXPECT_EQ(mouse.ReadFrame(frame), InputStatus::InputLost);
    // Motion that arrives while the device is lost is discarded: after the mouse is acquired
    // again, the first frame has dx 0 and not 50.
    mouse.HandleEvent(Motion(1, 1, 50, 50));
    EXPECT_EQ(mouse.Acquire(), InputStatus::NoFocus);
    mouse.SetFocus(true);
    EXPECT_EQ(mouse.Acquire(), InputStatus::Ok);
    EXPECT_EQ(Read().dx, 0);
    EXPECT_FALSE(mouse.ButtonsSwapped());
}
