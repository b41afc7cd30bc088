// A player's hands on a test's X server: the pointer moved, buttons clicked and keys typed through the
// server's test extension, so that they arrive as a real mouse and keyboard's would.
#pragma once

#include <cstdint>
#include <string>

typedef struct _XDisplay Display;

namespace testkit {

// While it lives, SDL's next video start opens its windows on the X display: DISPLAY names it, Wayland is
// not tried, and the video driver is X11 whatever an earlier test chose. Its end puts all three back.
class XvfbVideo {
public:
    explicit XvfbVideo(const std::string& display);
    ~XvfbVideo();
    XvfbVideo(const XvfbVideo&) = delete;
    XvfbVideo& operator=(const XvfbVideo&) = delete;

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    Saved m_display, m_wayland, m_driver;
};

class XvfbInput {
public:
    explicit XvfbInput(const std::string& display);
    ~XvfbInput();
    XvfbInput(const XvfbInput&) = delete;
    XvfbInput& operator=(const XvfbInput&) = delete;

    // The X window of the SDL window whose GL context is current on this thread (the program's, in a test
    // that runs the program in its own thread), 0 when there is none or it is not on X.
    static unsigned long CurrentProgramWindow();

    // False when the display could not be opened or has no test extension.
    bool IsReady() const { return m_display != nullptr && m_hasTestExtension; }

    // The window's top-left corner on the screen; false when the window is not there.
    bool Origin(unsigned long window, int& x, int& y);
    // Gives the window the keyboard focus, as a window manager does for the window a player clicks.
    void Focus(unsigned long window);
    // Moves the pointer to a point of the screen.
    void MoveTo(int x, int y);
    // Moves the pointer by a motion of the device, as a mouse moved on the desk does.
    void MoveBy(int dx, int dy);
    // Presses and releases a button (1 left, 2 middle, 3 right) where the pointer is.
    void Click(unsigned button = 1);
    // Presses or releases a button and leaves it so.
    void HoldButton(unsigned button, bool down);
    // Presses and releases the key of an X key symbol (XK_Return, XK_a ...).
    void PressKey(unsigned long keySymbol);
    // Presses or releases the key of an X key symbol and leaves it so.
    void HoldKey(unsigned long keySymbol, bool down);
    // Whether the server shows a pointer image of its own (false when the image it shows is all clear, as a
    // program that hides the system pointer over its window leaves it).
    bool SystemPointerShown();
    // Types the text's printable ASCII characters one key at a time (capitals with the shift key).
    void Type(const std::string& text);

private:
    void Flush();

    Display* m_display = nullptr;
    bool m_hasTestExtension = false;
};

} // namespace testkit
