// The application's callbacks that the engine calls at start-up, at shutdown and once per frame.
#pragma once

class RenderApp {
public:
    virtual ~RenderApp() = default;

    // Once, when the engine's resources are ready; the result is the result of the engine's start-up.
    virtual bool OnStartup(int argument) = 0;
    virtual void OnShutdown() = 0;
    // Once per frame, at the engine's end of frame; the result is the result of that frame.
    virtual bool OnFrame() = 0;
};
