// The application services' host in the running program: the engine, the music manager, the input devices,
// the application window, the sound service and the timer.
#pragma once

#include "vlclient/shell/AppServicesHost.h"

#include <functional>
#include <string>

// The UI controller and the world are reached through the hooks the program entry installs; a step without
// its hook does nothing.
class ProgramAppServicesHost : public AppServicesHost {
public:
    std::function<void()> createUIController;
    std::function<void()> updateUIController;
    std::function<void()> createWorld;
    // A line for the information log (source, text), which may not be open yet.
    std::function<void(const char*, const std::string&)> note;

    double GetCounterMHz() override;
    void SetCpuClock(float cyclesPerSecond) override;
    void DisableMusic() override;
    void SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane) override;
    void LoadUberMesh(bool memoryMapped) override;
    void CreateUIController() override;
    void CreateWorld() override;
    void PopEngineMessage() override;
    bool WindowHasFocus() override;
    void RecreateMouseInput() override;
    void BeginScene() override;
    void UpdateUIController() override;
    void FlushMeshRender() override;
    void FlushMeshRenderSorted() override;
    void RenderPipelines() override;
    void EndScene() override;
    float FrameSeconds() override;
    uint64_t WorkingSetBytes() override;
    uint64_t VirtualMemoryBytes() override;
    void TrimWorkingSet() override;
    void* Play2D(const char* sound, int32_t loops) override;
    uint32_t Play3DWithVelocity(const char* sound, int32_t loops, const AudioVector& position,
                                const AudioVector& velocity, float distance, float volume,
                                int32_t priority) override;
};
