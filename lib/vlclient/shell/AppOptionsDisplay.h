// The display service of the option store: a new resolution goes to the window, a new screen size to
// whoever lays the UI out.
#pragma once

#include "vlclient/frontend/OptionsServices.h"

#include <functional>

class App;

class AppOptionsDisplay final : public OptionsDisplay {
public:
    // `updateScreenSize` sizes the UI to the configured resolution (the UI controller's); it may be empty.
    AppOptionsDisplay(App& app, std::function<void()> updateScreenSize)
        : m_app(app), m_updateScreenSize(std::move(updateScreenSize))
    {
    }

    // App::ChangeDisplayMode; a size that is not positive changes nothing.
    void ChangeDisplayMode(int32_t width, int32_t height, bool windowed, int32_t backBuffers) override;
    void UpdateScreenSize() override;

private:
    App& m_app;
    std::function<void()> m_updateScreenSize;
};
