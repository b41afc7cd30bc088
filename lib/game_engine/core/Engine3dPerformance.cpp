// The engine's performance-monitor members: forwards to the one monitor.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/PerformanceMonitor.h"

#include <cstdarg>
#include <cstdio>

// Gives callers formatted logging, layer switches, timers, a clock report and commands whether or
// not a performance monitor exists. Each call fetches the monitor afresh and keeps no pointer to
// it, so without one the setters do nothing and the queries return false or null. Layer and timer
// numbers pass through unchecked.
void Engine3d::LogPerformance(const char* format, ...)
{
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (!monitor || !format)
        return;
    char text[PerformanceMonitor::kFormatSize];
    va_list args;
    va_start(args, format);
    // A negative result means formatting failed, so the buffer is emptied and only the newline is
    // logged. Text that is too long is cut to fit and still terminated.
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    va_end(args);
    // The finished text goes in as an argument, so a percent sign in it is not read as a format
    // again.
    monitor->Log(false, "%s\n", text);
}

void Engine3d::SetRenderLayerOn(uint32_t layer)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->LayerOn(layer);
}

void Engine3d::SetRenderLayerOff(uint32_t layer)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->LayerOff(layer);
}

bool Engine3d::IsRenderLayerOn(uint32_t layer)
{
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    return monitor && monitor->IsLayerOn(layer);
}

bool Engine3d::ToggleRenderLayer(uint32_t layer)
{
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    return monitor && monitor->ToggleLayer(layer);
}

void Engine3d::SetCpuClock(float cyclesPerSecond)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->ReportCpuClock(cyclesPerSecond);
}

void Engine3d::ExecutePerformanceCommand(const char* text)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->ExecuteSecure(text);
}

const char* Engine3d::PopMessage()
{
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    return monitor ? monitor->PopMessage() : nullptr;
}

void Engine3d::StartPerformanceTimer(int timer)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->StartTimer(timer);
}

void Engine3d::StopPerformanceTimer(int timer)
{
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->StopTimer(timer);
}
