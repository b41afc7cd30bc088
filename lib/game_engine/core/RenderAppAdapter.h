// The engine's stand-in for the registered application: forwards the callbacks, or answers for a missing one.
#pragma once

#include "game_engine/core/RenderApp.h"

// One static object that the renderer calls at start-up and at each end of frame. Without a registered
// application the start-up and frame callbacks return false and the shutdown callback does nothing.
class RenderAppAdapter final : public RenderApp {
public:
    // The adapter the engine hands to its renderer.
    static RenderAppAdapter& Instance();

    void SetApplication(RenderApp* application) { m_application = application; }
    RenderApp* GetApplication() const { return m_application; }

    bool OnStartup(int argument) override
    {
        return m_application ? m_application->OnStartup(argument) : false;
    }
    void OnShutdown() override
    {
        if (m_application)
            m_application->OnShutdown();
    }
    bool OnFrame() override { return m_application ? m_application->OnFrame() : false; }

private:
    RenderApp* m_application = nullptr;
};
