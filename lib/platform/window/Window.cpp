// Windows over SDL2.
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

SDL_Window* Sdl(void* window)
{
    return static_cast<SDL_Window*>(window);
}

// The window an event of a window, its keyboard or its mouse came to; 0 for any other event.
Uint32 WindowOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

// Keeps every queued event but those of the window whose id `gone` points to.
int KeepUnlessOfWindow(void* gone, SDL_Event* event)
{
    return WindowOf(*event) == *static_cast<const Uint32*>(gone) ? 0 : 1;
}

} // namespace

std::unique_ptr<Window> Window::Create(const std::string& title, const ScreenRect& client, bool fullScreen,
                                       std::string& error)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), client.left, client.top, client.Width(), client.Height(), flags);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, kMinimumSize, kMinimumSize);
    return std::unique_ptr<Window>(new Window(window));
}

// The window's own events still queued go with it: above all the focus loss its destruction queues, which
// the input layer would otherwise take as the next window's, that window then losing every key.
Window::~Window()
{
    Uint32 id = SDL_GetWindowID(Sdl(window_));
    SDL_DestroyWindow(Sdl(window_));
    if (id != 0)
        SDL_FilterEvents(KeepUnlessOfWindow, &id);
}

uint32_t Window::Id() const
{
    return SDL_GetWindowID(Sdl(window_));
}

bool Window::SetFullScreen(bool fullScreen, int32_t width, int32_t height)
{
    SDL_Window* window = Sdl(window_);
    if (fullScreen) {
        SDL_DisplayMode mode{};
        mode.w = width;
        mode.h = height;
        SDL_SetWindowSize(window, width, height);
        // SDL picks the display's mode nearest to this size, keeping the desktop's format and rate.
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) {
            error_ = SDL_GetError();
            return false;
        }
    }
    if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    return true;
}

bool Window::IsFullScreen() const
{
    return (SDL_GetWindowFlags(Sdl(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::Place(const ScreenRect& client)
{
    SDL_Window* window = Sdl(window_);
    SDL_SetWindowSize(window, client.Width(), client.Height());
    SDL_SetWindowPosition(window, client.left, client.top);
    SDL_ShowWindow(window);
}

ScreenRect Window::GetWindowRect() const
{
    SDL_Window* window = Sdl(window_);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return ScreenRect{x - left, y - top, x + w + right, y + h + bottom};
}

ScreenRect Window::GetClientRect() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(Sdl(window_), &w, &h);
    return ScreenRect{0, 0, w, h};
}

void Window::ClientOrigin(int32_t& x, int32_t& y) const
{
    int sx = 0, sy = 0;
    SDL_GetWindowPosition(Sdl(window_), &sx, &sy);
    x = sx;
    y = sy;
}

bool Window::HasInputFocus() const
{
    return (SDL_GetWindowFlags(Sdl(window_)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int32_t Window::RefreshRate() const
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(Sdl(window_));
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

void Window::ConfineCursor(bool confine)
{
    SDL_SetWindowGrab(Sdl(window_), confine ? SDL_TRUE : SDL_FALSE);
}

void Window::PostCloseRequest(void* handle)
{
    if (!handle)
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(Sdl(handle));
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

uint32_t Window::IdOf(void* handle)
{
    return handle ? SDL_GetWindowID(Sdl(handle)) : 0;
}

} // namespace platform
