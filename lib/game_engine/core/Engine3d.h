// The game's one door into the 3D engine: start-up, frame and shutdown, and the members of every engine
// facility.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineInitParams.h"

#include <cstdint>

namespace platform {
class Device;
}
class AudioServices;
class RenderApp;

// Holds no data: every engine singleton lives in a global of its own, made by the constructor. Members that
// take handles check them first (EngineHandleCheck.h) and return 0, false or null on a bad one.
class Engine3d {
public:
    // The start-up sequence: the memory manager first, the command parser before every keyword family, the
    // performance monitor last.
    explicit Engine3d(EngineInitParams params);
    // Releases the performance monitor; everything else stays until the process ends.
    ~Engine3d();
    Engine3d(const Engine3d&) = delete;
    Engine3d& operator=(const Engine3d&) = delete;

    // The engine, or null before it is constructed.
    static Engine3d* Get();

    // Start-up, device and frame.

    // Registers the application whose callbacks the engine runs; before InitResources, or its start-up
    // callback is lost.
    void SetRenderApp(RenderApp* application);
    void SetAudioServices(AudioServices* services);
    void SetWindowHandle(void* window);
    void* GetWindowHandle();
    void SetScreenWidth(float width);
    void SetScreenHeight(float height);
    float GetScreenWidth();
    float GetScreenHeight();
    void SetDevice(platform::Device* device);
    // Takes the device again after a reset, reopening an open scene on it; returns 0.
    int RestoreDevice(platform::Device* device);
    // Before a device reset: ends an open scene and releases what the renderer and materials hold of the
    // device; returns 0.
    int ReleaseDeviceResources();
    platform::Device* GetDevice();
    // The second start-up stage, once the device exists: the resource factories and their lists, then the
    // application's start-up callback, whose result it returns.
    bool InitResources();
    // The frame time in seconds; the engine time grows by it.
    void SetFrameTime(float seconds);
    float GetFrameTime();
    void SetFrameRate(float framesPerSecond);
    float GetFrameRate();
    // The engine's frame step, ending with the application's per-frame callback, whose result it returns
    // (false without an application).
    bool EndFrame();
    bool BeginScene();
    // Closes the scene, then frees the deferred mesh sequences and runs the texture step; true.
    bool EndScene();
    // Calls the application's shutdown callback when one is registered.
    void NotifyAppShutdown();

    // A member with an empty body that the game calls: false whatever the handle.
    bool ReturnFalse(EngineHandle* handle);

    // Test support: releases every engine singleton in the reverse order of start-up (the engine itself
    // included), so that a test can build another engine in the same process. The program never calls it.
    static void DestroySingletons();
};
