// Offscreen contexts over EGL and window contexts over SDL2.
#include "platform/gfx/gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

// Creates OpenGL 3.3 compatibility contexts behind one interface, either without a window through
// EGL or for an existing SDL window. The offscreen path opens the process-wide display, creates a
// context and proves that it can be made current with no surface. The window path needs a window
// already made for OpenGL. Either factory returns null on failure and puts the reason in the
// caller's error string.
std::string EglError(const char* what)
{
    char text[96];
    // eglGetError clears the code it returns and reports on the latest EGL call, so this has to
    // run straight after the one that failed.
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%x)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

// The EGL display is opened once per process and kept: Mesa does not like displays that come and go
// while other contexts live.
EGLDisplay SharedDisplay(std::string& error)
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static bool tried = false;
    static std::string failure;
    // The first outcome is final: after a failure, later calls return the same error text without
    // trying again.
    if (tried) {
        error = failure;
        return display;
    }
    tried = true;
    // An extension function has to be looked up at run time and may be missing, hence the null
    // test before its use.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The query gives null where EGL has no client extensions, and a std::string must not be built
    // from null.
    const bool surfaceless =
        clientExtensions &&
        std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string::npos;
    EGLDisplay candidate = EGL_NO_DISPLAY;
    if (getPlatformDisplay && surfaceless)
        candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Also reached when the surfaceless platform is offered but yields no display.
    if (candidate == EGL_NO_DISPLAY)
        candidate = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
        failure = EglError("eglInitialize");
        error = failure;
        return EGL_NO_DISPLAY;
    }
    display = candidate;
    return display;
}

// Owns the context but not the display, which other contexts share, so the destructor never
// terminates it. With no surface to show, swapping does nothing, the size is 0 by 0 and a gamma
// ramp is refused.
class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~EglContext() override
    {
        // EGL puts off destroying a context for as long as it is current, so it is unbound first.
        // Another context that is current stays bound.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    bool MakeCurrent() override
    {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    void Swap() override {}
    bool HasWindow() const override { return false; }
    void DrawableSize(uint32_t& width, uint32_t& height) const override { width = height = 0; }
    bool SetGammaRamp(const uint16_t*, const uint16_t*, const uint16_t*) override { return false; }
    void SetSwapInterval(int) override {}

private:
    EGLDisplay display_;
    EGLContext context_;
};

// Owns the GL context but only borrows the window, which must outlive this object.
class SdlContext final : public GlContext {
public:
    SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlContext() override { SDL_GL_DeleteContext(context_); }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void Swap() override { SDL_GL_SwapWindow(window_); }
    bool HasWindow() const override { return true; }
    void DrawableSize(uint32_t& width, uint32_t& height) const override
    {
        int w = 0, h = 0;
        // This is the size in pixels, which on high-density screens can exceed the window's size.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        width = static_cast<uint32_t>(w);
        height = static_cast<uint32_t>(h);
    }
    bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override
    {
        return SDL_SetWindowGammaRamp(window_, red, green, blue) == 0;
    }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

} // namespace

std::unique_ptr<GlContext> GlContext::CreateOffscreen(std::string& error)
{
    EGLDisplay display = SharedDisplay(error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    // EGL starts each thread with OpenGL ES as its API, so desktop OpenGL must be bound before the
    // context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglError("eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // No surface type is named, and EGL then looks for window support, which a surfaceless display
    // may lack. Finding nothing is therefore no error: configs stays 0 and the context is created
    // without a config.
    eglChooseConfig(display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = EglError("eglCreateContext");
        return nullptr;
    }
    // Wrapped before the test, so a failure below destroys the context on return. The error text
    // is built before that, while the failing call's code is still the latest.
    auto result = std::make_unique<EglContext>(display, context);
    if (!result->MakeCurrent()) {
        error = EglError("eglMakeCurrent without a surface");
        return nullptr;
    }
    return result;
}

std::unique_ptr<GlContext> GlContext::CreateForWindow(void* sdlWindow, std::string& error)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        error = "the window was not created for OpenGL";
        return nullptr;
    }
    // SDL reads these attributes when it creates a context, so they must be set beforehand. They
    // are global and stay in force for contexts created later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // SDL makes the new context current itself, so no MakeCurrent is needed as in the offscreen
    // case.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlContext>(window, context);
}

} // namespace platform
