// A performance-monitor section timed for the life of a scope.
#pragma once

#include "game_engine/core/PerformanceMonitor.h"

// Starts the monitor's timer when built and stops it when gone; nothing without a monitor, and the monitor
// itself counts nothing while monitoring is off.
class ScopedPerformanceTimer {
public:
    explicit ScopedPerformanceTimer(int timer) : m_timer(timer), m_monitor(PerformanceMonitor::Get())
    {
        if (m_monitor)
            m_monitor->StartTimer(m_timer);
    }
    ~ScopedPerformanceTimer()
    {
        if (m_monitor)
            m_monitor->StopTimer(m_timer);
    }
    ScopedPerformanceTimer(const ScopedPerformanceTimer&) = delete;
    ScopedPerformanceTimer& operator=(const ScopedPerformanceTimer&) = delete;

private:
    int m_timer;
    PerformanceMonitor* m_monitor;
};
