// The keyboard of the input layer: buffered presses and releases, overflow, acquisition and focus, the keys
// held now and the pressed mark of the key query.
#include "platform/input/KeyboardInput.h"
#include "platform/input/FakeInputEvents.h"

#include <gtest/gtest.h>

#include <vector>

using inputtest::Key;
using platform::BufferedKey;
using platform::InputStatus;
using platform::KeyboardInput;

namespace {

// Key events go into a KeyboardInput that feeds three separate views: a buffer of presses and
// releases in order, a table of the keys held now, and a pressed mark per key. This helper empties
// the buffer, checks the status and returns pairs of scan code and pressed, which the tests
// compare with lists. The fixture supplies a keyboard that is focused and acquired, in that order,
// because acquiring without focus is refused.
std::vector<std::pair<int, bool>> Read(KeyboardInput& keyboard, InputStatus expected = InputStatus::Ok)
{
    BufferedKey keys[KeyboardInput::kBufferSize];
    // The 99 shows that every read sets the count, even a failing one; if it were left untouched,
    // the loop below would run past the end of the array.
    size_t count = 99;
    EXPECT_EQ(keyboard.ReadBuffered(keys, std::size(keys), count), expected);
    std::vector<std::pair<int, bool>> read;
    for (size_t i = 0; i < count; ++i)
        read.emplace_back(keys[i].scanCode, keys[i].pressed);
    return read;
}

class KeyboardInputTest : public ::testing::Test {
protected:
    KeyboardInputTest()
    {
        keyboard.SetFocus(true);
        // An ASSERT cannot be used here because it returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(keyboard.Acquire(), InputStatus::Ok);
    }
    KeyboardInput keyboard;
};

} // namespace

TEST_F(KeyboardInputTest, BuffersPressesAndReleasesInOrderWithoutSdlRepeatsOrUnknownKeys)
{
    keyboard.HandleEvent(Key(SDL_SCANCODE_W, true));
    keyboard.HandleEvent(Key(SDL_SCANCODE_W, true, true));   // SDL's own repeat
    keyboard.HandleEvent(Key(SDL_SCANCODE_AUDIOMUTE, true)); // no scan code
    keyboard.HandleEvent(Key(SDL_SCANCODE_UP, true));
    keyboard.HandleEvent(Key(SDL_SCANCODE_W, false));
    // The codes are PC keyboard scan codes: W is 17, and the Up arrow is 72 with 0x80 added for an
    // extended key, giving 200.
    EXPECT_EQ(Read(keyboard), (std::vector<std::pair<int, bool>>{{17, true}, {200, true}, {17, false}}));
    EXPECT_TRUE(Read(keyboard).empty());

    uint8_t state[256];
    // Emptying the buffer does not change the table of held keys: Up is still down and W was
    // released.
    keyboard.ReadImmediate(state);
    EXPECT_EQ(state[200], 0x80);
    EXPECT_EQ(state[17], 0);
}

TEST_F(KeyboardInputTest, SeventeenEventsKeepSixteenAndReportTheOverflowOnce)
{
    // Even steps press and odd steps release. The sixteenth event (i = 15) is a release and is the
    // last one kept; the seventeenth, a press, is dropped.
    for (int i = 0; i < 17; ++i)
        keyboard.HandleEvent(Key(SDL_SCANCODE_A, i % 2 == 0));
    const auto read = Read(keyboard, InputStatus::BufferOverflow);
    ASSERT_EQ(read.size(), 16u);
    EXPECT_EQ(read.back(), std::make_pair(30, false));
    EXPECT_TRUE(Read(keyboard, InputStatus::Ok).empty());
}

TEST_F(KeyboardInputTest, ReadsFailUntilAcquiredAndAfterTheFocusGoes)
{
    KeyboardInput fresh;
    // Never having been acquired and having lost the device are different statuses: NotAcquired
    // here, InputLost below.
    Read(fresh, InputStatus::NotAcquired);
    EXPECT_EQ(fresh.Acquire(), InputStatus::NoFocus);

    keyboard.HandleEvent(Key(SDL_SCANCODE_A, true));
    keyboard.SetFocus(false);
    Read(keyboard, InputStatus::InputLost);
    uint8_t state[256];
    keyboard.ReadImmediate(state);
    EXPECT_EQ(state[30], 0);                         // held keys are let go with the focus
    keyboard.HandleEvent(Key(SDL_SCANCODE_B, true)); // not buffered while lost
    // Getting the focus back is not enough; reads go on failing until Acquire is called again.
    keyboard.SetFocus(true);
    Read(keyboard, InputStatus::InputLost);
    EXPECT_EQ(keyboard.Acquire(), InputStatus::Ok);
    // Neither the A buffered before the loss nor the B pressed during it turns up afterwards.
    EXPECT_TRUE(Read(keyboard).empty());
}

TEST_F(KeyboardInputTest, PressedMarkLastsUntilTakenEvenAfterTheRelease)
{
    keyboard.HandleEvent(Key(SDL_SCANCODE_LSHIFT, true));
    keyboard.HandleEvent(Key(SDL_SCANCODE_LSHIFT, false));
    EXPECT_FALSE(keyboard.IsDown(42));
    // Scan code 42 is the left Shift key. Taking the mark clears it, so a short tap is reported
    // exactly once.
    EXPECT_TRUE(keyboard.TakePressed(42));
    EXPECT_FALSE(keyboard.TakePressed(42));
}
