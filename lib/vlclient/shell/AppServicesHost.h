// What the application services drive at start-up and in every frame: the engine, music, the input devices,
// the UI controller, the world and the sound service, behind one interface so that they can run on fakes.
#pragma once

#include "vlclient/shell/AudioHost.h"

#include <cstdint>

class AppServicesHost {
public:
    virtual ~AppServicesHost() = default;

    // Start-up.
    virtual double GetCounterMHz() = 0;
    virtual void SetCpuClock(float cyclesPerSecond) = 0;
    virtual void DisableMusic() = 0;
    virtual void SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane) = 0;
    virtual void LoadUberMesh(bool memoryMapped) = 0;
    virtual void CreateUIController() = 0;
    virtual void CreateWorld() = 0;

    // The frame.
    virtual void PopEngineMessage() = 0;
    // Whether the window input is bound to has the focus.
    virtual bool WindowHasFocus() = 0;
    // Releases the input devices and creates the mouse again for the input window (exclusive or not, as the
    // client settings' flag now says).
    virtual void RecreateMouseInput() = 0;
    virtual void BeginScene() = 0;
    virtual void UpdateUIController() = 0;
    virtual void FlushMeshRender() = 0;
    virtual void FlushMeshRenderSorted() = 0;
    virtual void RenderPipelines() = 0;
    virtual void EndScene() = 0;
    // The timer's current frame time in seconds.
    virtual float FrameSeconds() = 0;
    virtual uint64_t WorkingSetBytes() = 0;
    virtual uint64_t VirtualMemoryBytes() = 0;
    virtual void TrimWorkingSet() = 0;

    // Sound.
    virtual void* Play2D(const char* sound, int32_t loops) = 0;
    virtual uint32_t Play3DWithVelocity(const char* sound, int32_t loops, const AudioVector& position,
                                        const AudioVector& velocity, float distance, float volume,
                                        int32_t priority) = 0;
};
