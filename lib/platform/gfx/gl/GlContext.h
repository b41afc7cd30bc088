// OpenGL contexts the GL device draws with: an offscreen one over EGL, or one on an SDL window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A current-able OpenGL compatibility context (version 3.3 or later). The device draws into its own
// framebuffer objects; a context with a window shows the result on Swap.
class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    // Shows the default framebuffer; does nothing offscreen.
    virtual void Swap() = 0;
    // Whether there is a window (and a default framebuffer to show pictures in).
    virtual bool HasWindow() const = 0;
    // Size of the window's drawable in pixels; 0 x 0 offscreen.
    virtual void DrawableSize(uint32_t& width, uint32_t& height) const = 0;
    // Hands a gamma ramp (3 x 256 entries) to the display; false when it cannot take one.
    virtual bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) = 0;
    virtual void SetSwapInterval(int interval) = 0;

    // An offscreen context on Mesa's surfaceless EGL platform (or the default display when that is
    // missing). Null, with the reason in `error`, when none can be made.
    static std::unique_ptr<GlContext> CreateOffscreen(std::string& error);
    // A context on an SDL_Window created with SDL_WINDOW_OPENGL.
    static std::unique_ptr<GlContext> CreateForWindow(void* sdlWindow, std::string& error);
};

} // namespace platform
