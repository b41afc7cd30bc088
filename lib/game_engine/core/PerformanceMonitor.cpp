// The performance monitor's clock, frame step, log file, layer switches and keywords.
#include "game_engine/core/PerformanceMonitor.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MonitoredRenderer.h"
#include "game_engine/core/MyMem.h"
#include "platform/sys/Clock.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Measures frame time with a cycle counter and writes a comma-separated log while the frame rate
// is low. Timers gather cycles between calls of Frame, which steps the clock, decides whether the
// logging window is open, writes the data line and then clears the timers. Log and Post fill a
// queue that PopMessage empties, and Log also writes to the file. Layer switches and keywords
// report through these two methods. The file is opened on first use and flushed by Frame at
// intervals. The clock's zero means "not started" to AdvanceClock.
float PerformanceClock::seconds = 0.0f;

namespace {

PerformanceMonitor* g_monitor = nullptr;

// Each name carries its own trailing comma, so the header is built by writing the names one after
// another.
struct TimerColumn {
    const char* cpu;
    const char* count; // null: no count column
};

// Indexed by PerformanceTimerIndex, so an entry must sit at the position of its timer.
const TimerColumn kColumns[PerformanceMonitor::kTimerCount] = {
    {"EffectsCPU,", nullptr},
    {"RaytraceCPU,", nullptr},
    {"SearchCPU,", nullptr},
    {"DeformCPU,", "DeformCount,"},
    {"FastPhysicsCPU,", "FastPhysicsCount,"},
    {"GetTrisCPU,", "GetTrisCount,"},
    {"SphereRaytraceCPU,", nullptr},
    {"SphereVisCPU,", nullptr},
    {"TextureLOADCPU,", "TextureLoadCount,"},
    {"TextureReleaseCPU,", "TextureReleaseCount,"},
    {"AnimCPU,", "AnimCount,"},
    {"TransformCPU,", "TransformCount,"},
    {"SkeletonCPU,", "SkeletonCount,"},
    {"RigidCPU,", "RigidCount,"},
    {"AlphaCPU,", "AlphaCount,"},
    {"SpriteCPU,", nullptr},
    {"ScreenCPU,", nullptr},
    {"VB CPU,", "VB Rebuild,"},
    {"GameObjectCPU,", nullptr},
    {"ClockProcessCPU,", nullptr},
    {"RangeTestCPU,", nullptr},
    {"UberRebuildCPU,", "UberRebuildCount,"},
    {"KarmaCPU,", nullptr},
};

// The order of the CPU columns and of the count columns in the log.
constexpr int kCpuOrder[] = {0,  1,  2,  3,  4, 5, 6,  7,  10, 11, 12, 18,
                             19, 20, 21, 22, 8, 9, 17, 13, 14, 15, 16};
// Only timers with a count name may be listed, because WriteHeader hands the name straight to
// fputs, which cannot take null. WriteHeader and WriteDataLine walk the same two lists, which
// keeps the values under their names.
constexpr int kCountOrder[] = {3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 17, 21};

enum class SideEffect { None, DebugFlags, MeshFlags, ScreenDraw };

// A render layer bit. Switching it on clears its renderer flags (the feature draws normally); switching it
// off sets them. For the debug bits (0x20000 and above) the layer on means the debug feature off.
struct LayerSwitch {
    uint32_t bit;
    const char* onText;
    const char* offText;
    SideEffect effect;
    uint32_t flags;
};

// Layer bits and renderer flags are separate number ranges: switching Effects off clears layer bit
// 0x10 and sets debug flag 0x20000, which is unrelated to the PortalDebug layer bit 0x20000. The
// monitor starts with these layer bits set, so the debug layers start in their OFF state.
const LayerSwitch kLayers[] = {
    {0x1, "Sky: ON\n", "Sky: OFF\n", SideEffect::None, 0},
    {0x2, "Terrain: ON\n", "Terrain: OFF\n", SideEffect::None, 0},
    {0x4, "StaticObjects: ON\n", "StaticObjects: OFF\n", SideEffect::None, 0},
    {0x8, "DynamicObjects: ON\n", "DynamicObjects: OFF\n", SideEffect::None, 0},
    {0x10, "Effects: ON\n", "Effects: OFF\n", SideEffect::DebugFlags, 0x20000},
    {0x20, "Water: ON\n", "Water: OFF\n", SideEffect::None, 0},
    {0x40, "DetailWeb: ON\n", "DetailWeb: OFF\n", SideEffect::None, 0},
    {0x80, "DetailFlora: ON\n", "DetailFlora: OFF\n", SideEffect::None, 0},
    {0x100, "Decals: ON\n", "Decals: OFF\n", SideEffect::None, 0},
    {0x200, "Shadows: ON\n", "Shadows: OFF\n", SideEffect::None, 0},
    {0x400, "UI: ON\n", "UI: OFF\n", SideEffect::None, 0},
    {0x800, "3D: ON\n", "3D: OFF\n", SideEffect::DebugFlags, 1024},
    {0x1000, "MESH DEFORMATION: ON\n", "MESH DEFORMATION: OFF\n", SideEffect::MeshFlags, 8},
    {0x2000, "RIGID BODY: ON\n", "RIGID BODY: OFF\n", SideEffect::MeshFlags, 0x20},
    {0x4000, "ALPHA: ON\n", "ALPHA: OFF\n", SideEffect::MeshFlags, 0x10},
    {0x8000, "TEXTURES: ON\n", "TEXTURES: OFF\n", SideEffect::DebugFlags, 2 | 4},
    {0x10000, "ScreenDraw: ON\n", "ScreenDraw: OFF\n", SideEffect::ScreenDraw, 0},
    {0x20000, "PortalDebug: OFF\n", "PortalDebug: ON\n", SideEffect::DebugFlags, 32},
    {0x40000, "QuadTreeDebug: OFF\n", "QuadTreeDebug: ON\n", SideEffect::DebugFlags, 128},
    {0x80000, "WireFrame: OFF\n", "WireFrame: ON\n", SideEffect::DebugFlags, 1},
    {0x100000, "DebugLighting: OFF (turns lighting on..)\n", "DebugLighting: ON (turns lighting off...)\n",
     SideEffect::DebugFlags, 0x4000},
    {0x200000, "DebugWireZbuffer: OFF\n", "DebugWireZbuffer: ON\n", SideEffect::DebugFlags, 0x40000},
};

// Matches the whole value, so a mask of several bits finds no entry.
const LayerSwitch* FindLayer(uint32_t bit)
{
    for (const LayerSwitch& layer : kLayers)
        if (layer.bit == bit)
            return &layer;
    return nullptr;
}

// Without a renderer the switch changes only the monitor's own layer bits and the log.
void ApplySideEffect(MonitoredRenderer* renderer, const LayerSwitch& layer, bool on)
{
    if (!renderer)
        return;
    switch (layer.effect) {
    case SideEffect::None:
        break;
    case SideEffect::DebugFlags:
        if (on)
            renderer->ClearDebugFlags(layer.flags);
        else
            renderer->SetDebugFlags(layer.flags);
        break;
    case SideEffect::MeshFlags:
        if (on)
            renderer->ClearMeshRenderFlags(layer.flags);
        else
            renderer->SetMeshRenderFlags(layer.flags);
        break;
    case SideEffect::ScreenDraw:
        // The flag is a suppression, hence the inverted sense.
        renderer->SetScreenDrawSuppressed(!on);
        break;
    }
}

// Shared by Log and Post, which start and end the argument list themselves. Text beyond 8191
// characters is cut, and a formatting error gives an empty string.
std::string FormatV(const char* format, va_list args)
{
    char text[PerformanceMonitor::kFormatSize];
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    return text;
}

} // namespace

PerformanceMonitor::PerformanceMonitor(CycleCounter cycleCounter, const char* logPath)
    : m_cycleCounter(cycleCounter ? cycleCounter : platform::CycleCount), m_logPath(logPath ? logPath : "")
{
    // The clock itself starts with the first frame; construction only takes the counter's reading.
    m_lastCycles = m_cycleCounter();
    m_creationTime = PerformanceClock::seconds;
    m_lastClock = PerformanceClock::seconds;
    m_lastMeanTime = PerformanceClock::seconds;
    // The newest monitor takes over the global pointer; the destructor clears it only if it still
    // points to the one being destroyed.
    g_monitor = this;
    AddToken("pf_event", kEventId);
    AddToken("pf_threshold", kThresholdId);
    AddToken("pf_mymem", kMemoryId);
    if (MyMem* memory = MyMem::Get())
        memory->SetWarningLog(&PerformanceMonitor::WarningLog);
}

PerformanceMonitor::~PerformanceMonitor()
{
    // Detached before the file is closed, so that a later memory warning cannot reach a closed
    // file through WarningLog.
    if (MyMem* memory = MyMem::Get())
        memory->SetWarningLog(nullptr);
    if (m_logFile)
        std::fclose(m_logFile);
    if (g_monitor == this)
        g_monitor = nullptr;
}

PerformanceMonitor* PerformanceMonitor::Get()
{
    return g_monitor;
}

void PerformanceMonitor::WarningLog(const char* text)
{
    // The text goes through "%s" because a percent sign in it would otherwise be read as a format.
    if (g_monitor)
        g_monitor->Log(true, "%s", text);
}

float PerformanceMonitor::AdvanceClock()
{
    const uint64_t now = m_cycleCounter();
    // The first step only starts the clock at 0.01 s, so time spent between construction and the
    // first frame is not counted.
    if (PerformanceClock::seconds == 0.0f) {
        PerformanceClock::seconds = 0.01f;
    } else {
        // A counter that went back, or a gap of more than 100 seconds, counts as 100 seconds.
        float cycles = static_cast<float>(static_cast<int64_t>(now - m_lastCycles));
        const float limit = 100.0f * m_cyclesPerSecond;
        if (cycles < 0.0f || cycles > limit)
            cycles = limit;
        m_lastFrameCycles = cycles;
        PerformanceClock::seconds += cycles * m_secondsPerCycle;
    }
    m_lastCycles = now;
    return PerformanceClock::seconds;
}

void PerformanceMonitor::Frame()
{
    ++m_frameNumber;
    const float clock = AdvanceClock();

    m_frameTime = clock - m_lastClock;
    // Keeps the division below away from zero and caps the frame rate at 1000.
    if (m_frameTime < 0.001f)
        m_frameTime = 0.001f;
    m_lastClock = clock;
    m_frameRate = 1.0f / m_frameTime;
    ++m_framesInWindow;
    m_rateSum += m_frameRate;

    if (m_meanResetCountdown != 0)
        --m_meanResetCountdown;
    // The mean closes every five seconds, or early after a layer switch. A switch sets the
    // countdown to 5 and it is lowered before this test, so the window closes on the fourth frame
    // and the next mean holds only frames after the change.
    if (clock - m_lastMeanTime >= 5.0f || m_meanResetCountdown == 1) {
        m_meanFrameRate = m_rateSum / static_cast<float>(m_framesInWindow);
        m_lastMeanTime = clock;
        m_rateSum = 0.0f;
        m_framesInWindow = 0;
    }

    // Flushing at most once in 101 frames, and only after a write, keeps disk work out of most
    // frames.
    if (m_frameNumber - m_lastFlushFrame > 100) {
        m_lastFlushFrame = m_frameNumber;
        if (m_flags & kLogWritten) {
            m_flags &= ~kLogWritten;
            if (m_logFile)
                std::fflush(m_logFile);
        }
    }

    if (m_flags & kMonitoring) {
        // Until the frame number reaches the delay, slow frames open no window. With the default
        // delay of 0 the first frame is already past it, and no start message is written.
        if (m_frameNumber < m_logDelay) {
            m_flags &= ~kDelayPassed;
        } else {
            if (m_frameNumber == m_logDelay)
                Log(false, "Monitoring started.\n");
            m_flags |= kDelayPassed;
        }
    }

    // A slow frame opens the window or extends it. The header is written only on opening, so each
    // run of data lines begins with its own.
    if (m_frameRate < m_logThreshold && (m_flags & kDelayPassed) && (m_flags & kLoggingEnabled)) {
        if (!(m_flags & kWindowOpen)) {
            if (std::FILE* file = OpenLogFile()) {
                std::fputs("\n", file);
                WriteHeader(file);
                std::fputs("\n", file);
            }
        }
        m_flags |= kWindowOpen;
        // The countdown is lowered before the data line is written, so 8 gives seven more lines
        // after the last slow frame. The eighth fast frame closes the window first. Switching
        // logging off also lets an open window run out this way.
        m_windowCountdown = 8;
    } else if (m_windowCountdown != 0) {
        if (--m_windowCountdown == 0)
            m_flags &= ~kWindowOpen;
    }

    if (m_flags & kWindowOpen) {
        if (std::FILE* file = OpenLogFile()) {
            m_flags |= kLogWritten;
            WriteDataLine(file);
        }
    }

    // Cleared only after the data line has used them. The start reading and running bit stay, so a
    // timer running across the frame boundary counts in full in the frame where it stops.
    for (PerformanceTimer& timer : m_timers) {
        timer.cycles = 0.0f;
        timer.count = 0;
    }
}

void PerformanceMonitor::WriteHeader(std::FILE* file)
{
    std::fputs("FrameNo,FrameRate,", file);
    for (int index : kCpuOrder)
        std::fputs(kColumns[index].cpu, file);
    std::fputs("TriCount,EffectCount,", file);
    for (int index : kCountOrder)
        std::fputs(kColumns[index].count, file);
}

void PerformanceMonitor::WriteDataLine(std::FILE* file)
{
    std::fprintf(file, "%d,%0.2f,", m_frameNumber, m_frameRate);
    bool first = true;
    for (int index : kCpuOrder) {
        // A percentage of the cycles in one sixtieth of a second, not of the real frame, so it can
        // exceed 100. At the default clock 3,333,333 cycles give about 10.
        const float share = m_timers[index].cycles / m_cyclesPerFrame60 * 100.0f;
        std::fprintf(file, first ? "%0.3f," : "%0.1f,", share);
        first = false;
    }
    std::fprintf(file, "%d,", m_renderer ? m_renderer->GetFrameTriangleCount() : 0);
    std::fprintf(file, "%d,", m_renderer ? m_renderer->GetLiveEffectCount() : 0);
    for (int index : kCountOrder)
        std::fprintf(file, "%d,", m_timers[index].count);
    std::fputs("\n", file);
}

std::FILE* PerformanceMonitor::OpenLogFile()
{
    // A failed open is remembered, so it is not retried on every frame. Mode "wb" empties a log
    // left at the same path.
    if (!m_logFile && !m_logOpenFailed) {
        m_logFile = std::fopen(m_logPath.c_str(), "wb");
        if (m_logFile)
            m_flags |= kLogOpen;
        else
            m_logOpenFailed = true;
    }
    return m_logFile;
}

void PerformanceMonitor::WriteFrameText(const char* text)
{
    if (std::FILE* file = OpenLogFile()) {
        m_flags |= kLogWritten;
        std::fprintf(file, "FRAME: %4d : %s", m_frameNumber, text);
    }
}

void PerformanceMonitor::Keep(std::string text)
{
    if (m_kept.size() >= kMaxKeptMessages)
        m_kept.pop_front();
    m_kept.push_back(std::move(text));
}

// The file receives the line whether or not logging is enabled or a window is open; keep affects
// only the message queue.
void PerformanceMonitor::Log(bool keep, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    // Commas would shift the columns of the data lines.
    for (char& c : text)
        if (c == ',')
            c = '_';
    WriteFrameText(text.c_str());
    if (m_frameNumber > 5 && keep)
        Keep(std::move(text));
}

void PerformanceMonitor::Post(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Keep(std::move(text));
}

const char* PerformanceMonitor::PopMessage()
{
    if (m_kept.empty())
        return nullptr;
    // Moved into a member because the returned pointer must outlive the queue entry.
    m_popped = std::move(m_kept.front());
    m_kept.pop_front();
    if (!m_popped.empty() && m_popped.back() == '\n')
        m_popped.pop_back();
    return m_popped.c_str();
}

// Writes its line to the file directly, so the change does not appear among the kept messages.
void PerformanceMonitor::SetLogThreshold(int framesPerSecond)
{
    m_logThreshold = static_cast<float>(framesPerSecond);
    if (std::FILE* file = OpenLogFile()) {
        m_flags |= kLogWritten;
        std::fprintf(file, "FRAME: %4d : PerformanceMonitor::SetLogThreshold(%d)\n", m_frameNumber,
                     framesPerSecond);
    }
}

void PerformanceMonitor::SetLogDelay(int frameNumber)
{
    m_logDelay = frameNumber;
    if (std::FILE* file = OpenLogFile()) {
        m_flags |= kLogWritten;
        std::fprintf(file, "FRAME: %4d : PerformanceMonitor::SetLogDelay(%d)\n", m_frameNumber, frameNumber);
    }
}

void PerformanceMonitor::ToggleLogging()
{
    m_flags ^= kLoggingEnabled;
    Log(true, "%s", (m_flags & kLoggingEnabled) ? "PerformanceMonitor: ON" : "PerformanceMonitor: OFF");
}

void PerformanceMonitor::LayerOn(uint32_t bit)
{
    if (m_layers & bit)
        return;
    if (const LayerSwitch* layer = FindLayer(bit)) {
        Log(true, "%s", layer->onText);
        ApplySideEffect(m_renderer, *layer, true);
    }
    // A countdown already running is left alone, so several quick switches cannot keep postponing
    // the mean.
    if (m_meanResetCountdown == 0)
        m_meanResetCountdown = 5;
    // Bits without a table entry are still switched, just without a message or renderer change.
    m_layers |= bit;
}

void PerformanceMonitor::LayerOff(uint32_t bit)
{
    if (!(m_layers & bit))
        return;
    if (const LayerSwitch* layer = FindLayer(bit)) {
        Log(true, "%s", layer->offText);
        ApplySideEffect(m_renderer, *layer, false);
    }
    if (m_meanResetCountdown == 0)
        m_meanResetCountdown = 5;
    m_layers &= ~bit;
}

bool PerformanceMonitor::ToggleLayer(uint32_t bit)
{
    if (IsLayerOn(bit)) {
        LayerOff(bit);
        return false;
    }
    LayerOn(bit);
    return true;
}

void PerformanceMonitor::ReportCpuClock(float cyclesPerSecond)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(cyclesPerSecond > 0.0f) || !std::isfinite(cyclesPerSecond))
        return;
    // These three values must change together: the clock step uses the first two and the log's
    // percentages the third. For 3e9 the line reads 3000.00Mhz and 50.00Mhz.
    m_cyclesPerSecond = cyclesPerSecond;
    m_secondsPerCycle = 1.0f / cyclesPerSecond;
    m_cyclesPerFrame60 = cyclesPerSecond * 0.016666668f;
    Log(false, "CPU CLOCK SPEED: %0.2fMhz Cycles at 60fps: %0.2fMhz\n", cyclesPerSecond * 1e-6,
        m_cyclesPerFrame60 * 1e-6);
}

void PerformanceMonitor::ExecuteSecure(const char* text)
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    if (!parser || !text)
        return;
    // The handler is set only around this one call and then reset to null, not to an earlier
    // value.
    parser->SetSecureHandlers(this, nullptr);
    parser->ExecuteLines(text);
    parser->SetSecureHandlers(nullptr, nullptr);
}

bool PerformanceMonitor::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case kEventId: {
        // Each argument is cut to 511 characters and the whole event to 1023.
        std::string event = "UserEvent: ";
        // Arguments start at 1; entry 0 is skipped. The line feed is added after the cut, so even
        // a shortened event ends its line.
        for (int i = 1; i < argc; ++i) {
            event.append(argv[i], strnlen(argv[i], 511));
            event += ' ';
        }
        if (event.size() > 1023)
            event.resize(1023);
        Log(true, "%s\n", event.c_str());
        return true;
    }
    case kThresholdId: {
        if (argc != 2)
            return true;
        const float value = std::strtof(argv[1], nullptr);
        // Text that is not a number converts to 0 and fails this test, leaving the threshold
        // unchanged. Fractions such as 45.5 are accepted, unlike in SetLogThreshold.
        if (value >= 1.0f) {
            m_logThreshold = value;
            Log(true, "LogThreshold Changed To: %0.2f", value);
        }
        return true;
    }
    case kMemoryId: {
        if (MyMem* memory = MyMem::Get()) {
            const double arena = static_cast<double>(memory->GetArenaSize());
            const double arenaUsed = static_cast<double>(memory->GetArenaBytesInUse());
            const double heapUsed = static_cast<double>(memory->GetHeapBytesInUse());
            // Post keeps this out of the log file and works from the first frame, where Log would
            // not yet keep it. Sizes are in units of 1,000,000 bytes.
            Post("MEMBUFF: %0.2f MB MYBUFF: %0.2f MALLOC: %0.2f TOTAL: %0.2f", arena * 1e-6, arenaUsed * 1e-6,
                 heapUsed * 1e-6, (arenaUsed + heapUsed) * 1e-6);
            memory->Report();
        }
        return true;
    }
    default:
        return true;
    }
}
