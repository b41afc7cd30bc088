// The application's services to the engine.
#include "vlclient/shell/AppServices.h"

#include "utils/DatabaseManager.h"
#include "utils/FatalError.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "utils/OutputLog.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/AppServicesHost.h"

#include <cmath>
#include <cstring>

namespace {

// Turns the engine's callbacks into an ordered series of calls on the host interface, and answers
// file requests from the DatabaseManager. Start-up creates the UI controller and the world last,
// after the clock, projection and mesh are set. Each frame settles focus changes first and draws
// afterwards. The client flags are shared state between the focus logic here and the mouse
// creation behind the host, so they have to be changed before the mouse is made again.
constexpr float kFieldOfView = 0.8975972f;   // 2 pi / 7
constexpr float kVolumeScale = 0.007874016f; // 1 / 127
constexpr int32_t kPriorityLimit = 4000;
constexpr int32_t kPriorityReplacement = 1000;

} // namespace

AppServices::AppServices(AppServicesHost& host, ClientOptions& options) : m_host(host), m_options(options)
{
    // CommandCallback answers only this id, so the token and the check there have to use the same
    // constant.
    AddToken(InternedName("heap"), kCommandHeap);
}

AppServices::~AppServices() = default;

bool AppServices::OnStartup(int)
{
    // The counter rate is scaled in double and narrowed once: 3000 MHz is passed on as 3.0e9
    // cycles per second.
    m_host.SetCpuClock(static_cast<float>(m_host.GetCounterMHz() * 1000000.0));
    if ((m_options.clientFlags & kClientPlayMusic) == 0)
        m_host.DisableMusic();
    // The angle is in radians, about 51.4 degrees; the aspect is 1 and the depth range runs from 1
    // to 2048.
    m_host.SetProjection(kFieldOfView, 1.0f, 1.0f, 2048.0f);
    m_host.LoadUberMesh((m_options.diagnosticFlags & kDiagnosticMemoryMappedFiles) != 0);
    m_host.CreateUIController();
    m_host.CreateWorld();
    return true;
}

bool AppServices::OnFrame()
{
    ++m_workingSetFrames;
    m_host.PopEngineMessage();

    uint32_t& flags = m_options.clientFlags;
    if (m_host.WindowHasFocus()) {
        // The focus-lost flag remembers the state of the previous frame, so the mouse is created
        // again only on the frame where the focus changes.
        if (flags & kClientFocusLost) {
            flags &= ~kClientFocusLost;
            // The exclusive flag has to be set before RecreateMouseInput, which reads it to decide
            // how to create the mouse.
            flags |= kClientMouseExclusive;
            m_focusCountdown = kFocusRegainFrames;
            m_host.RecreateMouseInput();
        }
        // The countdown is used on the frame that starts it: 4, 3, 2, 1 covers four frames. It
        // stands still while the focus is away and starts again at 4 when the focus returns.
        if (m_focusCountdown > 0) {
            flags |= kClientIgnoreMouseButtons;
            --m_focusCountdown;
        }
    } else if ((flags & kClientFocusLost) == 0) {
        flags |= kClientFocusLost;
        flags &= ~kClientMouseExclusive;
        m_host.RecreateMouseInput();
    }

    m_host.BeginScene();
    m_host.UpdateUIController();
    m_host.FlushMeshRender();
    m_host.FlushMeshRenderSorted();
    m_host.RenderPipelines();
    m_host.EndScene();

    if (m_options.diagnosticFlags & kDiagnosticWorkingSetAnalysis)
        WorkingSetHousekeeping();
    return true;
}

// The periods count from program start: the frame counter runs whether or not the analysis is on.
void AppServices::WorkingSetHousekeeping()
{
    // The counter is raised before this test, so the first report comes on frame 64, not on the
    // first frame.
    if (m_workingSetFrames % 64 == 0) {
        const float kilobytes = static_cast<float>(m_host.WorkingSetBytes()) / 1024.0f;
        const int megabytes = static_cast<int>(kilobytes / 1024.0f);
        // The baseline moves only when growth since the last reported size passes 1024 K, so slow
        // growth adds up: 600 K is not reported, but another 600 K makes 1200 K and is.
        if (kilobytes - m_lastWorkingSet > 1024.0f) {
            const int diff = static_cast<int>(kilobytes - m_lastWorkingSet);
            m_lastWorkingSet = kilobytes;
            LogWrite(LOG_DEBUG, "AppServices", "WorkingSet", "WorkingSetSize: %d MB Diff: %dK", megabytes,
                     diff);
        } else {
            LogWrite(LOG_DEBUG, "AppServices", "WorkingSet", "WorkingSetSize: %d MB", megabytes);
        }
    }
    // Each 256th frame is also a 64th, so the baseline may just have been moved by the block
    // above. The sizes are read before the trim, which would otherwise hide them.
    if (m_workingSetFrames % 256 == 0) {
        const double workingMB = static_cast<double>(m_host.WorkingSetBytes()) / (1024.0 * 1024.0);
        const double virtualMB = static_cast<double>(m_host.VirtualMemoryBytes()) / (1024.0 * 1024.0);
        LogWrite(LOG_DEBUG, "AppServices", "WorkingSet", "WorkingSet: %0.1fMB CurrentVM: %0.1fMB DIFF: %dK",
                 workingMB, virtualMB, static_cast<int>(workingMB * 1024.0 - m_lastWorkingSet));
        LogWrite(LOG_DEBUG, "AppServices", "WorkingSet", "Reset Working Set Size");
        m_host.TrimWorkingSet();
    }
}

void AppServices::Error(const char* text, const char* file, int line)
{
    FatalError(text, file, line);
}

bool AppServices::ReadFile(const char* name, std::vector<char>& data)
{
    // Clearing first leaves the caller with an empty buffer, not old contents, when the read
    // fails.
    data.clear();
    DatabaseManager* db = DatabaseManager::Instance();
    uint32_t length = 0;
    const std::unique_ptr<uint8_t[]> bytes = db->ReadFile(InternedName(name), length);
    if (!bytes)
        return false;
    data.assign(bytes.get(), bytes.get() + length);
    return true;
}

bool AppServices::FileExists(const char* name)
{
    return DatabaseManager::Instance()->IsInPack(InternedName(name));
}

bool AppServices::GetFilePath(const char* name, std::string& path)
{
    path = DatabaseManager::Instance()->GetPath(InternedName(name));
    // An empty path or the text "null" counts as no location; the name itself is then handed back,
    // and the call still succeeds.
    if (path.empty() || path == "null")
        path = name;
    return true;
}

bool AppServices::GetPackEntryInfo(const char* name, std::string& packPath, uint32_t& unpackedSize,
                                   uint32_t& storedSize)
{
    return DatabaseManager::Instance()->GetPackEntryInfo(InternedName(name), packPath, unpackedSize,
                                                         storedSize);
}

// Developer trace output is switched off in this client; the texts go to the log at debug level.
void AppServices::Trace(const char* text)
{
    if (GetOutputLog())
        LogWrite(LOG_DEBUG, "AppServices", "Trace", "%s", text);
}

void AppServices::TraceEnd()
{
}

void AppServices::LogText(const char* text)
{
    if (GetOutputLog())
        LogWrite(LOG_DEBUG, "AppServices", "LogText", "%s", text);
}

int32_t AppServices::GetMemoryInUse()
{
    const OutputLog* log = GetOutputLog();
    return log ? static_cast<int32_t>(std::lround(log->GetMemoryValue())) : 0;
}

float AppServices::GetElapsedTime()
{
    m_elapsedTime += m_host.FrameSeconds();
    return m_elapsedTime;
}

void* AppServices::PlaySound2D(const char* sound, int loops)
{
    return m_host.Play2D(sound, loops);
}

uint32_t AppServices::PlaySound3D(const char* sound, int loops, const Vector3d& position,
                                  const Vector3d& velocity, float distance, int volume, int priority)
{
    const AudioVector where{position.x, position.y, position.z};
    const AudioVector moving{velocity.x, velocity.y, velocity.z};
    // The limit itself is kept: 4000 stays 4000, while 4001 becomes 1000. A volume of 64 is passed
    // as about 0.504.
    const int32_t last = priority > kPriorityLimit ? kPriorityReplacement : priority;
    return m_host.Play3DWithVelocity(sound, loops, where, moving, distance,
                                     static_cast<float>(volume) * kVolumeScale, last);
}

void AppServices::CommandCallback(int id, const std::vector<std::string>&)
{
    if (id != kCommandHeap)
        return;
    // Without an output log both figures stay zero and the line is still written.
    double used = 0.0, free = 0.0;
    if (const OutputLog* log = GetOutputLog())
        log->GetHeapUsage(used, free);
    // The factor gives decimal megabytes: 52428800 prints as 52.43.
    LogWrite(LOG_INFO, "AppServices", "heap", "HeapUsed: %0.2f MB HeapFree: %0.2f", used * 0.000001,
             free * 0.000001);
}
