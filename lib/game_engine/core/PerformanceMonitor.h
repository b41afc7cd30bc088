// The engine's performance monitor: frame clock, CPU timers, render layer switches and the performance log.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

class MonitoredRenderer;

// Seconds since start, advanced only by the monitor's clock step; 0 until the first frame.
struct PerformanceClock {
    static float seconds;
};

// One CPU timer: cycles and completed measurements of the current frame.
struct PerformanceTimer {
    uint64_t startCycles = 0;
    uint32_t flags = 0; // bit 0: running
    float cycles = 0.0f;
    int32_t count = 0;
};

// Timer indexes, in the order of their columns' names.
enum PerformanceTimerIndex {
    PT_EFFECTS = 0,
    PT_RAYTRACE,
    PT_SEARCH,
    PT_DEFORM,
    PT_FAST_PHYSICS,
    PT_GET_TRIS,
    PT_SPHERE_RAYTRACE,
    PT_SPHERE_VIS,
    PT_TEXTURE_LOAD,
    PT_TEXTURE_RELEASE,
    PT_ANIM,
    PT_TRANSFORM,
    PT_SKELETON,
    PT_RIGID,
    PT_ALPHA,
    PT_SPRITE,
    PT_SCREEN,
    PT_VB,
    PT_GAME_OBJECT,
    PT_CLOCK_PROCESS,
    PT_RANGE_TEST,
    PT_UBER_REBUILD,
    PT_KARMA,
    PT_COUNT
};

// One monitor, created by engine start-up and stepped once per frame. While the frame rate is below the log
// threshold (after the log delay, with logging switched on) it writes one comma-separated line per frame to
// the performance log, and events as "FRAME:" lines between them. Its keywords "pf_event", "pf_threshold" and
// "pf_mymem" come through the engine's command parser.
class PerformanceMonitor : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Performancemonitor;
    using CycleCounter = uint64_t (*)();

    enum Flags : uint32_t {
        kMonitoring = 1,
        kLogOpen = 4,
        kLogWritten = 16,
        kWindowOpen = 32,
        kDelayPassed = 128,
        kLoggingEnabled = 256,
    };
    enum KeywordId { kEventId = 130, kThresholdId = 131, kMemoryId = 133 };

    static constexpr int kTimerCount = PT_COUNT;
    static constexpr uint32_t kAllLayers = 0x7FFFFFFF;
    // The kept messages drop their oldest beyond this many.
    static constexpr size_t kMaxKeptMessages = 256;
    static constexpr size_t kFormatSize = 8192;
    static constexpr const char* kDefaultLogPath = "vl_performance_data.txt";

    // Reads the cycle counter (the processor's by default) and writes the log at the path (opened on the
    // first write). Registers the keywords and the memory manager's warning lines.
    explicit PerformanceMonitor(CycleCounter cycleCounter = nullptr, const char* logPath = kDefaultLogPath);
    ~PerformanceMonitor() override;

    // The monitor while it exists, or null.
    static PerformanceMonitor* Get();

    void SetRenderer(MonitoredRenderer* renderer) { m_renderer = renderer; }

    // Once per frame: clock, frame rate, mean, flushes, the logging window and the data line.
    void Frame();
    void StartMonitoring() { m_flags |= kMonitoring; }
    void StopMonitoring() { m_flags &= ~kMonitoring; }
    void SetLogThreshold(int framesPerSecond);
    void SetLogDelay(int frameNumber);
    // Flips the logging switch (key '|').
    void ToggleLogging();

    // Formats a text, turns its commas into underscores and writes it as a "FRAME:" line; kept texts (after
    // frame 5) also go to the kept messages. Formats must be constant: outside text goes through "%s".
    void Log(bool keep, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Formats a text into the kept messages only.
    void Post(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Removes the oldest kept message and returns it without one trailing line feed; null when none is kept.
    // The text stays valid until the next call.
    const char* PopMessage();
    size_t GetKeptMessageCount() const { return m_kept.size(); }

    void LayerOn(uint32_t bit);
    void LayerOff(uint32_t bit);
    bool IsLayerOn(uint32_t bit) const { return (m_layers & bit) != 0; }
    // True when it switched the layer on.
    bool ToggleLayer(uint32_t bit);
    uint32_t GetLayers() const { return m_layers; }

    // The processor's clock in cycles per second; a value that is not a positive number is ignored.
    void ReportCpuClock(float cyclesPerSecond);

    // Runs a typed command line with only the monitor's own keywords allowed. The line is never a format.
    void ExecuteSecure(const char* text);
    bool Execute(int id, int argc, const char* const* argv) override;

    // The log file, opened first when needed; null when it cannot be opened.
    std::FILE* OpenLogFile();
    // One clock step; returns the new clock.
    float AdvanceClock();

    // Timers: nothing unless monitoring is on.
    void StartTimer(int index)
    {
        if (!(m_flags & kMonitoring) || static_cast<unsigned>(index) >= kTimerCount)
            return;
        PerformanceTimer& timer = m_timers[index];
        timer.flags |= 1;
        timer.startCycles = m_cycleCounter();
    }
    void StopTimer(int index)
    {
        if (!(m_flags & kMonitoring) || static_cast<unsigned>(index) >= kTimerCount)
            return;
        PerformanceTimer& timer = m_timers[index];
        timer.flags &= ~1u;
        const int64_t elapsed = static_cast<int64_t>(m_cycleCounter() - timer.startCycles);
        if (elapsed > 0) {
            timer.cycles += static_cast<float>(elapsed);
            ++timer.count;
        }
    }

    uint32_t GetFlags() const { return m_flags; }
    int GetFrameNumber() const { return m_frameNumber; }
    float GetLogThreshold() const { return m_logThreshold; }
    float GetFrameTime() const { return m_frameTime; }
    float GetFrameRate() const { return m_frameRate; }
    float GetMeanFrameRate() const { return m_meanFrameRate; }
    const PerformanceTimer& GetTimer(int index) const { return m_timers[index]; }

private:
    void WriteHeader(std::FILE* file);
    void WriteDataLine(std::FILE* file);
    void WriteFrameText(const char* text);
    void Keep(std::string text);
    static void WarningLog(const char* text);

    CycleCounter m_cycleCounter;
    std::string m_logPath;
    MonitoredRenderer* m_renderer = nullptr;

    uint64_t m_lastCycles = 0;
    uint32_t m_flags = 0;
    float m_logThreshold = 30.0f;
    int m_logDelay = 0;
    int m_windowCountdown = 0;
    int m_frameNumber = 0;
    int m_lastFlushFrame = 0;
    std::FILE* m_logFile = nullptr;
    bool m_logOpenFailed = false;
    float m_creationTime = 0.0f;
    float m_lastClock = 0.0f;
    float m_lastMeanTime = 0.0f;
    float m_frameTime = 0.0f;
    float m_frameRate = 0.0f;
    float m_lastFrameCycles = 0.0f;
    float m_meanFrameRate = 0.0f;
    float m_rateSum = 0.0f;
    int m_framesInWindow = 0;
    uint32_t m_layers = kAllLayers;
    int m_meanResetCountdown = 0;
    float m_cyclesPerSecond = 2000000000.0f;
    float m_cyclesPerFrame60 = 33333334.0f;
    float m_secondsPerCycle = 5e-10f;
    std::deque<std::string> m_kept;
    std::string m_popped;
    PerformanceTimer m_timers[kTimerCount];
};
