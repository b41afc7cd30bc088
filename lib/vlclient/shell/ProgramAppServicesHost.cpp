// The application services' host in the running program.
#include "vlclient/shell/ProgramAppServicesHost.h"

#include "game_engine/core/Engine3d.h"
#include "platform/input/InputSystem.h"
#include "platform/sys/WorkingSet.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/MusicManager.h"

double ProgramAppServicesHost::GetCounterMHz()
{
    return Timer::Instance()->GetCounterMHz();
}

void ProgramAppServicesHost::SetCpuClock(float cyclesPerSecond)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetCpuClock(cyclesPerSecond);
}

// Without the zone table there is no music manager, and nothing plays.
void ProgramAppServicesHost::DisableMusic()
{
    if (!MusicManager::IsAvailable())
        return;
    if (MusicManager* music = MusicManager::Instance())
        music->Disable();
}

void ProgramAppServicesHost::SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetProjection(fieldOfView, aspect, nearPlane, farPlane);
}

// The uber mesh named at start-up ("uber.ubr" was found); without one, or when it does not load, the mesh
// systems load from their own files.
void ProgramAppServicesHost::LoadUberMesh(bool mapped)
{
    Engine3d* engine = Engine3d::Get();
    if ((engine == nullptr || !engine->LoadUberMesh(mapped)) && note)
        note("LoadUberMesh",
             "No uber mesh is loaded (\"uber.ubr\" is missing or unreadable): mesh systems load "
             "from their own files");
}

void ProgramAppServicesHost::CreateUIController()
{
    if (createUIController)
        createUIController();
}

void ProgramAppServicesHost::CreateWorld()
{
    if (createWorld)
        createWorld();
}

void ProgramAppServicesHost::PopEngineMessage()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->PopMessage();
}

// Without a window (a headless run) the program always has the focus. With one, the focus is what the
// window's focus events gave the input devices, which take keys and the mouse only while they have it. The
// window's own flag is a second record that need not agree (an offscreen display never sets it): a frame
// that read it thought the focus lost on every frame, reset the key maps and dropped every held key.
bool ProgramAppServicesHost::WindowHasFocus()
{
    App* app = App::Instance();
    return app == nullptr || app->GetWindow() == nullptr || GetInputSystem().HasFocus();
}

void ProgramAppServicesHost::RecreateMouseInput()
{
    void* window = GetInputWindow();
    ReleaseInput();
    CreateMouseInput(window);
}

void ProgramAppServicesHost::BeginScene()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->BeginScene();
}

void ProgramAppServicesHost::UpdateUIController()
{
    if (updateUIController)
        updateUIController();
}

void ProgramAppServicesHost::FlushMeshRender()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->FlushMeshRender();
}

void ProgramAppServicesHost::FlushMeshRenderSorted()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->FlushMeshRenderSorted();
}

void ProgramAppServicesHost::RenderPipelines()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->RenderPipelines();
}

void ProgramAppServicesHost::EndScene()
{
    if (Engine3d* engine = Engine3d::Get())
        engine->EndScene();
}

float ProgramAppServicesHost::FrameSeconds()
{
    return Timer::Instance()->GetFrameSeconds();
}

uint64_t ProgramAppServicesHost::WorkingSetBytes()
{
    return platform::WorkingSetBytes();
}

uint64_t ProgramAppServicesHost::VirtualMemoryBytes()
{
    return platform::VirtualMemoryBytes();
}

void ProgramAppServicesHost::TrimWorkingSet()
{
    platform::TrimWorkingSet();
}

void* ProgramAppServicesHost::Play2D(const char* sound, int32_t loops)
{
    Audio* audio = Audio::Instance();
    return audio ? reinterpret_cast<void*>(static_cast<uintptr_t>(audio->Play2D(InternedName(sound), loops)))
                 : nullptr;
}

uint32_t ProgramAppServicesHost::Play3DWithVelocity(const char* sound, int32_t loops,
                                                    const AudioVector& position, const AudioVector& velocity,
                                                    float distance, float volume, int32_t priority)
{
    Audio* audio = Audio::Instance();
    return audio ? audio->Play3DWithVelocity(InternedName(sound), loops, position, velocity, distance, volume,
                                             priority)
                 : 0;
}
