// Pointer, button and key input on a test's X server through its test extension.
#include "testkit/XvfbInput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace testkit {

namespace {

// Points SDL at a test's X display and plays pointer, button and key input into it. XvfbVideo
// saves two environment variables and SDL's driver hint, overrides them for its lifetime and puts
// them back at its end. XvfbInput works on a connection of its own: its input and focus calls do
// nothing unless IsReady() holds, and otherwise end in Flush, so the server has handled the input
// when they return. A click or key press is a hold followed by a release.
void Restore(const char* name, bool set, const std::string& value)
{
    if (set)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

XvfbVideo::XvfbVideo(const std::string& display)
{
    // Saving comes before the overrides below. A variable that is absent leaves its set flag
    // false, so the destructor can tell "unset" from "set but empty".
    for (auto [name, saved] : {std::pair{"DISPLAY", &m_display}, std::pair{"WAYLAND_DISPLAY", &m_wayland}})
        if (const char* value = std::getenv(name))
            *saved = {true, value};
    if (const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER))
        m_driver = {true, driver};
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Override priority is needed because SDL lets an environment variable of the hint's name win
    // over a hint set at any lower priority.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
}

XvfbVideo::~XvfbVideo()
{
    Restore("DISPLAY", m_display.set, m_display.value);
    Restore("WAYLAND_DISPLAY", m_wayland.set, m_wayland.value);
    // Override priority again: SDL refuses to replace a hint with one of lower priority, so a
    // plain set would leave "x11" in force.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, m_driver.set ? m_driver.value.c_str() : nullptr,
                            SDL_HINT_OVERRIDE);
}

unsigned long XvfbInput::CurrentProgramWindow()
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // must be filled in before SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

XvfbInput::XvfbInput(const std::string& display)
{
    m_display = XOpenDisplay(display.c_str());
    if (m_display == nullptr)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    m_hasTestExtension = XTestQueryExtension(m_display, &event, &error, &major, &minor) != 0;
}

XvfbInput::~XvfbInput()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

void XvfbInput::Flush()
{
    // XSync waits for the server to process the requests, where XFlush would only send them. False
    // keeps events already queued on this connection.
    XSync(m_display, False);
}

bool XvfbInput::Origin(unsigned long window, int& x, int& y)
{
    if (m_display == nullptr)
        return false;
    Window child = 0;
    // Maps the window's own point (0, 0) into root coordinates, which also holds for a window
    // nested inside others.
    return XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child) != 0;
}

void XvfbInput::Focus(unsigned long window)
{
    if (!IsReady())
        return;
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    Flush();
}

void XvfbInput::MoveTo(int x, int y)
{
    if (!IsReady())
        return;
    XTestFakeMotionEvent(m_display, 0, x, y, CurrentTime);
    Flush();
}

void XvfbInput::MoveBy(int dx, int dy)
{
    if (!IsReady())
        return;
    XTestFakeRelativeMotionEvent(m_display, dx, dy, CurrentTime);
    Flush();
}

void XvfbInput::Click(unsigned button)
{
    HoldButton(button, true);
    HoldButton(button, false);
}

void XvfbInput::HoldButton(unsigned button, bool down)
{
    if (!IsReady())
        return;
    XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
    Flush();
}

void XvfbInput::PressKey(unsigned long keySymbol)
{
    HoldKey(keySymbol, true);
    HoldKey(keySymbol, false);
}

void XvfbInput::HoldKey(unsigned long keySymbol, bool down)
{
    if (!IsReady())
        return;
    const KeyCode code = XKeysymToKeycode(m_display, keySymbol);
    // Zero means that no key of the server's layout carries the symbol; nothing is sent then.
    if (code == 0)
        return;
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    Flush();
}

bool XvfbInput::SystemPointerShown()
{
    int event = 0, error = 0;
    // Checks the connection itself and not IsReady(), since reading the cursor needs XFixes and
    // not the test extension.
    if (m_display == nullptr || !XFixesQueryExtension(m_display, &event, &error))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(m_display);
    if (image == nullptr)
        return false;
    bool opaque = false;
    // Each pixel is 32-bit ARGB, so alpha sits in bits 24 to 31: 0xFF000000 gives 255 and counts
    // as shown, 0x00FFFFFF gives 0. The first pixel that is not clear ends the scan.
    for (int i = 0; i < int(image->width) * int(image->height) && !opaque; ++i)
        opaque = ((image->pixels[i] >> 24) & 0xFF) != 0;
    XFree(image);
    return opaque;
}

void XvfbInput::Type(const std::string& text)
{
    if (!IsReady())
        return;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (char c : text) {
        // Drops newlines and tabs too, and every byte of a multi-byte UTF-8 character: such bytes
        // are negative where char is signed and above 0x7E where it is not.
        if (c < 0x20 || c > 0x7E)
            continue;
        // Latin-1 key symbols are the characters' own codes.
        const KeyCode code = XKeysymToKeycode(m_display, static_cast<KeySym>(c));
        if (code == 0)
            continue;
        // On the server's US layout capitals and these symbols are the shifted halves of their keys.
        const bool shifted = (c >= 'A' && c <= 'Z') || std::strchr("~!@#$%^&*()_+{}|:\"<>?", c) != nullptr;
        // Shift encloses just its own key, so the next character starts without it: "Ab" sends
        // shift down, A key down and up, shift up, B key down and up.
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    }
    Flush();
}

} // namespace testkit
