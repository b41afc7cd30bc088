// A top-level window that a GL device draws into: placement, windowed and full-screen styles, focus and
// the pointer's confinement.
#pragma once

#include "platform/window/ScreenRect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Sizes and positions name the client area (the part the device draws into); the frame the desktop adds
// around it is outside them, as GetWindowRect shows. Needs a display VideoSession.
class Window {
public:
    // The smallest client size the user can make the window.
    static constexpr int32_t kMinimumSize = 100;

    // A visible window whose client area covers `client` (screen coordinates), windowed with a caption and
    // no resizing border, or full screen in a display mode of the client's size. Null, with the reason, when
    // SDL cannot make it.
    static std::unique_ptr<Window> Create(const std::string& title, const ScreenRect& client, bool fullScreen,
                                          std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The SDL_Window, which the GL device takes as its target and the engine keeps as the window handle.
    void* Handle() const { return window_; }
    // The number that events addressed to this window carry.
    uint32_t Id() const;

    // Switches the style: full screen in the display mode nearest to width x height (the client area takes
    // that size), or windowed (the size is left to Place). False, with the reason in LastError, when the
    // desktop refuses.
    bool SetFullScreen(bool fullScreen, int32_t width, int32_t height);
    bool IsFullScreen() const;
    // Moves the client area to `client` (screen coordinates) and shows the window.
    void Place(const ScreenRect& client);

    // The whole window with its frame, in screen coordinates.
    ScreenRect GetWindowRect() const;
    // The client area in client coordinates: (0, 0) to its size.
    ScreenRect GetClientRect() const;
    // Where the client area's top-left corner is on the screen.
    void ClientOrigin(int32_t& x, int32_t& y) const;

    // Whether keyboard input goes to this window.
    bool HasInputFocus() const;
    // The refresh rate of the display the window is on, in hertz; 0 when the display does not say.
    int32_t RefreshRate() const;
    // Keeps the pointer inside the window, or lets it go.
    void ConfineCursor(bool confine);

    // Asks the window to close as the user would, through the event queue.
    void PostCloseRequest() const { PostCloseRequest(window_); }
    static void PostCloseRequest(void* handle);
    // The event number of a window given by handle; 0 for null.
    static uint32_t IdOf(void* handle);

    const std::string& LastError() const { return error_; }

private:
    explicit Window(void* window) : window_(window) {}

    void* window_;
    std::string error_;
};

} // namespace platform
