// Input the way the window reaches the UI: SDL events through the window's event pump, the input devices,
// the dispatcher and the UI input adapter to a page's text box and widgets.
#include "platform/input/FakeInputEvents.h"

#include "platform/input/InputSystem.h"
#include "platform/window/EventPump.h"
#include "platform/window/VideoSession.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UITextboxStyle.h"
#include "utils/InputQueue.h"
#include "utils/PacketPlayer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/UIInputAdapter.h"
#include "vlclient/shell/Win32Keyboard.h"

#include <gtest/gtest.h>

using namespace inputtest;

namespace {

class InputChainTest : public ::testing::Test {
protected:
    InputChainTest() : root(*new UIPage), m_flags(ClientOptions::Global().clientFlags)
    {
        ClientOptions::Global().clientFlags &= ~kClientMouseExclusive;
        Win32Keyboard::Destroy(); // keys an earlier run left down would repeat or block here
        std::string error;
        session = platform::VideoSession::Start(platform::VideoSession::Kind::Events, error);
        EXPECT_NE(session, nullptr) << error;
        pump.AddSink(&InputDevices::Instance());
        SetInputSystem(&input);
        EXPECT_EQ(devices.CreateMouseInput(nullptr), 0);
        devices.AcquireMouse();

        style->Attach(nullptr);
        style->SetTextStyle(UITextboxStyle::StateNormal, testkit::MakeMonoTextStyle());
        box->SetStyle(style);
        box->SetSize({200, 14});
        root.SetSize({640, 480});
        root.AddChild(box);
        button->SetLocation(300, 100);
        button->SetSize({50, 20});
        root.AddChild(button);
        root.SetFocusChild(box);
        UIManager::Instance().SetRootPage(&root);
        Frame({Focus(true)});
    }
    ~InputChainTest() override
    {
        UIManager::Instance().SetRootPage(nullptr);
        style->Detach(nullptr);
        ReleaseInput();
        SetInputSystem(nullptr);
        pump.RemoveSink(&InputDevices::Instance());
        ClientOptions::Global().clientFlags = m_flags;
        KeyEventQueue::Instance().Clear();
        MouseStateQueue::Instance().Clear();
    }

    // One frame as the application runs it: the window's events through the pump, with the window
    // procedure's part for focus and characters, then the mouse state, the keyboard, the dispatch and the
    // delivery to the UI.
    void Frame(const std::vector<SDL_Event>& events)
    {
        for (SDL_Event event : events)
            SDL_PushEvent(&event);
        platform::WindowEvent message;
        for (int taken = 0; taken < 100 && pump.Poll(message); ++taken) {
            if (message.kind == platform::WindowEvent::Kind::Character)
                devices.QueueCharacter(message.character);
            else if (message.kind == platform::WindowEvent::Kind::FocusGained)
                devices.NotifyGotFocus();
            else if (message.kind == platform::WindowEvent::Kind::FocusLost)
                devices.NotifyLostFocus();
        }
        devices.UpdateInputState();
        Win32Keyboard::Instance()->BeginFrame();
        player.ProcessFrame(adapter);
        adapter.Flush();
        Win32Keyboard::Instance()->EndFrame();
    }

    testkit::FreshUIManager fresh;
    std::unique_ptr<platform::VideoSession> session;
    platform::EventPump pump;
    InputDevices& devices = InputDevices::Instance();
    platform::InputSystem input{nullptr};
    PacketPlayer player;
    UIInputAdapter adapter{&input};
    UIPage& root;
    UITextboxStyle* style = new UITextboxStyle;
    UITextbox* box = new UITextbox;
    testkit::TestWidget* button = new testkit::TestWidget;

private:
    uint32_t m_flags;
};

} // namespace

TEST_F(InputChainTest, TypedTextAndEditingKeysReachTheFocusedTextBox)
{
    Frame({Key(SDL_SCANCODE_H, true, false, SDLK_h), Text("h"), Key(SDL_SCANCODE_H, false),
           Key(SDL_SCANCODE_I, true, false, SDLK_i), Text("i"), Key(SDL_SCANCODE_I, false)});
    EXPECT_EQ(box->GetLocalText(), u"hi");
    // Backspace arrives twice, by scan code and as the character 8; the box edits on the key code only.
    Frame({Key(SDL_SCANCODE_BACKSPACE, true, false, SDLK_BACKSPACE), Key(SDL_SCANCODE_BACKSPACE, false)});
    // Typed text comes in whole through the pump, characters beyond the first 65,536 as two units.
    Frame({Text("\xC3\xA9\xF0\x9F\x98\x80")});
    EXPECT_EQ(box->GetLocalText(), u"h\u00E9\U0001F600");
}

TEST_F(InputChainTest, TheMouseMovesTheUIPointerAndClicksAWidget)
{
    UIManager::Instance().SetMouseLocation({0, 0});
    Frame({Motion(0, 0, 200, 60), Motion(0, 0, 110, 50)});
    EXPECT_EQ(UIManager::Instance().GetMouseLocation().x, 310);
    EXPECT_EQ(UIManager::Instance().GetMouseLocation().y, 110);
    button->received.clear();
    Frame({Button(SDL_BUTTON_LEFT, true), Button(SDL_BUTTON_LEFT, false)}); // a click within one frame
    Frame({});
    std::vector<int32_t> types;
    for (const UIMessage& message : button->received) {
        if (message.type != UIMessageMouseMove)
            types.push_back(message.type);
    }
    EXPECT_EQ(types, (std::vector<int32_t>{UIMessageLeftDown, UIMessageLeftUp}));
}

TEST_F(InputChainTest, AReturnPressReachesTheUIAsOneEnter)
{
    // The key's scan code and the character 13 it types both come through the chain; the page in front
    // sees one Enter going down and one coming up, so a dialog's Enter cannot act on the page behind it.
    root.SetFocusChild(button);
    button->received.clear();
    Frame({Key(SDL_SCANCODE_RETURN, true, false, SDLK_RETURN), Key(SDL_SCANCODE_RETURN, false)});
    std::vector<int32_t> types;
    for (const UIMessage& message : button->received)
        if (message.type != UIMessageMouseMove && message.key == UIMessage::Enter)
            types.push_back(message.type);
    EXPECT_EQ(types, (std::vector<int32_t>{UIMessageKeyDown, UIMessageKeyUp}));
}
