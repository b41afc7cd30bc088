// The UI input adapter: the messages it makes of mouse states, key events and the polled cursor, and their
// delivery to the UI manager.
#include "platform/input/FakeInputEvents.h"

#include "platform/input/InputSystem.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/UIInputAdapter.h"

#include <gtest/gtest.h>

using namespace inputtest;

namespace {

// Feeds mouse states, keys and fake input events to the adapter and compares the queue it builds.
// The constructor gives the manager a 640 by 480 root page and puts the cursor at (100, 200), the
// point from which relative moves are counted. Take turns the queue into rows of numbers and then
// flushes it, which also delivers the messages to the manager. A test that needs fields missing
// from the rows copies the queue first.
class UIInputAdapterTest : public ::testing::Test {
protected:
    UIInputAdapterTest() : root(*new UIPage)
    {
        root.SetSize({640, 480});
        UIManager::Instance().SetRootPage(&root);
        UIManager::Instance().SetMouseLocation({100, 200});
        input.HandleEvent(Focus(true));
    }
    ~UIInputAdapterTest() override { UIManager::Instance().SetRootPage(nullptr); }

    // The pending messages as type and the values that matter for it; emptied.
    std::vector<std::vector<int32_t>> Take()
    {
        std::vector<std::vector<int32_t>> taken;
        for (const UIMessage& m : adapter.GetPending()) {
            // The wheel is tested first because its type, 20, is also above that of left down, 7,
            // and would otherwise come out as a row of coordinates and buttons.
            if (m.type == UIMessageWheel)
                taken.push_back({m.type, m.wheel});
            else if (m.type >= UIMessageLeftDown)
                taken.push_back({m.type, m.x, m.y, m.leftButton, m.rightButton, m.middleButton});
            else
                taken.push_back({m.type, m.key, m.adapterKey, m.adapterFlag});
        }
        // Flushing delivers as well as empties, so a move taken here also changes the manager's
        // cursor position.
        adapter.Flush();
        return taken;
    }

    testkit::FreshUIManager fresh;
    UIPage& root;
    platform::InputSystem input{nullptr};
    UIInputAdapter adapter{&input};
};

} // namespace

TEST_F(UIInputAdapterTest, WheelMessagesCountWholeNotches)
{
    // A notch is 120 units: 240 gives 2, while -100 is cut towards zero and gives 0. The wheel
    // message is sent even then, and each report starts with a move message.
    adapter.OnMouseState({0, 0, 0, 240});
    adapter.OnMouseState({0, 0, 0, -100});
    EXPECT_EQ(Take(), (std::vector<std::vector<int32_t>>{
                          {17, 100, 200, 0, 0, 0}, {20, 2}, {17, 100, 200, 0, 0, 0}, {20, 0}}));
}

TEST_F(UIInputAdapterTest, RelativeMovesStopAtTheRootPageEdges)
{
    const struct {
        // From (100, 200) a step of 540 lands exactly on 640, and 541 is held there too, so the
        // page's far edge itself is a valid position. The same holds for 0 on the near side.
        int32_t dx, dy, x, y;
    } cases[] = {{540, 280, 640, 480},
                 {541, 281, 640, 480},
                 {-100, -200, 0, 0},
                 {-101, -201, 0, 0},
                 {5, -3, 105, 197}};
    for (const auto& c : cases) {
        // Put back for every case, since the flush at the end of the previous one moved the
        // cursor.
        UIManager::Instance().SetMouseLocation({100, 200});
        adapter.OnMouseState({0, c.dx, c.dy, 0});
        ASSERT_EQ(adapter.GetPending().size(), 1u);
        EXPECT_EQ(adapter.GetPending()[0].x, c.x) << c.dx;
        EXPECT_EQ(adapter.GetPending()[0].y, c.y) << c.dy;
        adapter.Flush();
    }
}

TEST_F(UIInputAdapterTest, OnlyButtonChangesBetweenReportsMakeButtonMessagesLeftRightMiddle)
{
    // All three button bits go down at once. The repeated report adds only a move, because buttons
    // are compared with the report before. The rows then show the downs as 7, 13, 10 and the ups
    // as 8, 14, 11: left, right, middle.
    adapter.OnMouseState({0x7, 0, 0, 0});
    adapter.OnMouseState({0x7, 0, 0, 0});
    adapter.OnMouseState({0x0, 0, 0, 0});
    adapter.OnMouseState({0x0, 0, 0, 0}); // a click between these two reports shows in neither
    EXPECT_EQ(Take(), (std::vector<std::vector<int32_t>>{{17, 100, 200, 1, 1, 1},
                                                         {7, 100, 200, 1, 1, 1},
                                                         {13, 100, 200, 1, 1, 1},
                                                         {10, 100, 200, 1, 1, 1},
                                                         {17, 100, 200, 1, 1, 1},
                                                         {17, 100, 200, 0, 0, 0},
                                                         {8, 100, 200, 0, 0, 0},
                                                         {14, 100, 200, 0, 0, 0},
                                                         {11, 100, 200, 0, 0, 0},
                                                         {17, 100, 200, 0, 0, 0}}));

    // Without a root page a report makes no message at all, even with both a button and a movement
    // in it.
    UIManager::Instance().SetRootPage(nullptr);
    adapter.OnMouseState({0x1, 5, 5, 0});
    EXPECT_TRUE(adapter.GetPending().empty());
}

TEST_F(UIInputAdapterTest, TranslateKeyTable)
{
    // The keys are Windows virtual key codes with 0x1000 added: scan code 200 gives 0x1026, where
    // 0x26 is Up. Enter is the exception and becomes plain 13, both from the main key (28) and
    // from the keypad (156).
    const std::pair<int32_t, uint16_t> keys[] = {{14, 0x1008},  {15, 0x1009},  {28, 13},      {156, 13},
                                                 {199, 0x1024}, {200, 0x1026}, {201, 0x1021}, {203, 0x1025},
                                                 {205, 0x1027}, {207, 0x1023}, {208, 0x1028}, {209, 0x1022},
                                                 {211, 0x102E}};
    for (const auto& [scanCode, key] : keys) {
        UIMessage message;
        EXPECT_TRUE(UIInputAdapter::TranslateKey(scanCode, 0, message)) << scanCode;
        EXPECT_EQ(message.key, key) << scanCode;
    }
    for (int32_t scanCode : {1, 30, 57, 210}) {
        UIMessage message;
        // A scan code other than 0 decides alone: the 'a' passed along does not rescue a key that
        // is missing from the table.
        EXPECT_FALSE(UIInputAdapter::TranslateKey(scanCode, 'a', message)) << scanCode;
    }
    // Characters are their own code, but for the editing shortcuts; Enter's character is left to its key.
    UIMessage enter;
    EXPECT_FALSE(UIInputAdapter::TranslateKey(0, 13, enter));
    // Control characters are numbered by letter, so Ctrl+X arrives as 24, C as 3, V as 22 and Z as
    // 26. Other control characters, such as 1 and 27, go through unchanged.
    const std::pair<int32_t, uint16_t> characters[] = {{'a', 'a'},
                                                       {0xE9, 0xE9},
                                                       {27, 27},
                                                       {1, 1},
                                                       {24, UIMessage::Cut},
                                                       {3, UIMessage::Copy},
                                                       {22, UIMessage::Paste},
                                                       {26, UIMessage::Undo}};
    for (const auto& [character, key] : characters) {
        UIMessage message;
        EXPECT_TRUE(UIInputAdapter::TranslateKey(0, character, message)) << character;
        EXPECT_EQ(message.key, key) << character;
    }
}

TEST_F(UIInputAdapterTest, KeyInputMakesCharacterOrKeyDownMessages)
{
    // Held for the rest of the test, so that the modifier fields of the later messages have
    // something to show.
    input.HandleEvent(Key(SDL_SCANCODE_RSHIFT, true));
    // The last argument picks the kind of message: true gives type 4 with the flag set, false
    // gives type 1, a key down.
    adapter.OnKeyInput(0, 'A', true);
    adapter.OnKeyInput(200, 0, false);
    adapter.OnKeyInput(1, 0, false);  // Escape by scan code: nothing
    adapter.OnKeyInput(0, 27, false); // Escape by character
    adapter.OnKeyInput(28, 0, false); // Enter by scan code, then by character: one Enter
    adapter.OnKeyInput(0, 13, false);
    adapter.OnKeyInput(0, 3, false);
    // Copied before Take empties the queue, because the rows leave out the shift fields.
    const std::vector<UIMessage> pending = adapter.GetPending();
    EXPECT_EQ(Take(), (std::vector<std::vector<int32_t>>{{4, 'A', 0, 1},
                                                         {1, UIMessage::Up, 200, 0},
                                                         {1, 27, 0, 0},
                                                         {1, 13, 28, 0},
                                                         {1, UIMessage::Copy, 0, 0}}));
    EXPECT_EQ(pending[0].rightShift, 1);
    EXPECT_EQ(pending[0].leftShift, 0);
    EXPECT_TRUE(UIMessage::IsCopy(pending[4]));

    adapter.OnKeyUp(30, 0); // a letter key: nothing
    // Scan code 14 becomes Backspace, but the row shows 0 as its adapterKey, whereas the key down
    // for Up above carried its scan code 200.
    adapter.OnKeyUp(14, 0);
    const std::vector<UIMessage> ups = adapter.GetPending();
    EXPECT_EQ(Take(), (std::vector<std::vector<int32_t>>{{2, UIMessage::Backspace, 0, 0}}));
    EXPECT_EQ(ups[0].rightShift, 0); // key ups carry no modifiers
}

TEST_F(UIInputAdapterTest, PolledMouseReportsTheCursorAndClicksBetweenPolls)
{
    input.Mouse().Acquire();
    input.HandleEvent(Motion(30, 40, 0, 0));
    // Press and release both arrive before the first poll. The first poll then reports the down
    // and the second the up, so a quick click is not lost. The button fields are 0 even in the
    // down message, as the button is already up by then.
    input.HandleEvent(Button(SDL_BUTTON_LEFT, true, 30, 40));
    input.HandleEvent(Button(SDL_BUTTON_LEFT, false, 30, 40));
    adapter.PollMouse(nullptr);
    adapter.PollMouse(nullptr);
    EXPECT_EQ(Take(),
              (std::vector<std::vector<int32_t>>{
                  {17, 30, 40, 0, 0, 0}, {7, 30, 40, 0, 0, 0}, {17, 30, 40, 0, 0, 0}, {8, 30, 40, 0, 0, 0}}));
    // The frame's wheel turn goes to the UI at the cursor, in notches, after the move.
    adapter.PollMouse(nullptr, -240);
    const std::vector<UIMessage> pending = adapter.GetPending();
    EXPECT_EQ(Take(), (std::vector<std::vector<int32_t>>{{17, 30, 40, 0, 0, 0}, {20, -2}}));
    ASSERT_EQ(pending.size(), 2u);
    // The wheel's row holds only the notches, so its position is checked on the copied message.
    EXPECT_EQ(pending[1].x, 30);
    EXPECT_EQ(pending[1].y, 40);
}

TEST_F(UIInputAdapterTest, FlushHandsTheMessagesToTheManagerInOrder)
{
    EXPECT_EQ(adapter.Flush(), 0); // nothing pending: nothing happens
    // The step of (20, 30) from (100, 200) must show up in the manager as (120, 230), which proves
    // that the flush delivered the message and did not merely discard it.
    adapter.OnMouseState({0, 20, 30, 0});
    EXPECT_EQ(adapter.Flush(), 0);
    EXPECT_TRUE(adapter.GetPending().empty());
    EXPECT_EQ(UIManager::Instance().GetMouseLocation().x, 120);
    EXPECT_EQ(UIManager::Instance().GetMouseLocation().y, 230);
}
