// The platform report: the machine's processor, operating system, memory and devices, written to
// "platformstats.txt" on every start, and the device-issue lookup of the system check.
#pragma once

#include "platform/sys/SystemInfo.h"

#include <cstdint>
#include <string>

// One instance, made first thing at start-up through Instance; its constructor probes the machine through the
// process's system-information provider and writes the report into the start-up directory.
class PlatformStats {
public:
    // The report's version line.
    static constexpr int kVersionMajor = 0;
    static constexpr int kVersionMinor = 1;
    static constexpr const char* kReportFile = "platformstats.txt";
    // The error of a display that cannot be reached.
    static constexpr uint32_t kErrorNoDisplay = 0x82000001u;

    static PlatformStats* Instance();
    // Releases the display probe and deletes the object; nothing when there is none.
    static void Destroy();
    static bool Exists();

    // Whether the display probe found a device; without one the program cannot run.
    bool HasDisplay() const { return m_displayOk; }
    void ReleaseDirectDraw() { m_displayOk = false; }

    // True when the primary adapter's driver has no issue listed for this operating system in
    // "DeviceIssues.lst" of the start-up directory.
    static bool CheckDeviceIssues();
    void CheckPowerPolicies();

    // Measures on the first call, or whenever force is set.
    uint32_t GetProcessorMHz(bool force = false);
    platform::MemoryStatus GetMemoryStatus();
    const platform::DisplayAdapter& GetAdapterIdentifier() const { return m_adapter; }
    // The shader versions of the primary adapter's device (major << 8 | minor).
    const platform::DisplayAdapter& GetDeviceCaps() const { return m_adapter; }
    uint64_t GetVideoMemoryTotal();
    uint32_t GetProcessorCount();
    const std::string& GetProcessorName() const { return m_processorName; }

    bool HasMMX() const { return m_mmx; }
    bool HasSSE() const { return m_sse; }
    bool HasSSE2() const { return m_sse2; }
    bool HasThermalMonitor() const { return m_thermalMonitor; }
    bool IsMultiProcessorCapable() const { return m_multiProcessor; }
    bool HasHyperThreading() const { return m_hyperThreading; }
    uint32_t GetLogicalProcessorsPerPackage() const { return m_logicalPerPackage; }
    bool Has3DNow() const { return m_3dnow; }
    bool Has3DNowPlus() const { return m_3dnowPlus; }
    // No detection step sets it: always false.
    bool HasMMXPlus() const { return m_mmxPlus; }
    bool HasSSEMMX() const { return m_sseMmx; }
    bool HasVoltageRegulation() const { return m_voltageRegulation; }
    bool HasTemperatureSensor() const { return m_temperatureSensor; }
    bool HasSpeedRegulation() const { return m_speedRegulation; }
    bool IsBatteryPowerSchemeOk() const { return m_batteryOk; }
    bool IsACPowerSchemeOk() const { return m_acOk; }

    static std::string GetOperatingSystemText();

    // The report's text as the constructor writes it.
    std::string BuildReport();

    PlatformStats();

private:
    void DetectFeatures();
    void WriteReport();

    bool m_displayOk = false;
    uint32_t m_clockMHz = 0;
    std::string m_processorName;
    bool m_mmx = false, m_sse = false, m_sse2 = false, m_thermalMonitor = false, m_3dnow = false,
         m_3dnowPlus = false, m_mmxPlus = false, m_sseMmx = false, m_multiProcessor = false,
         m_hyperThreading = false;
    uint32_t m_logicalPerPackage = 1;
    bool m_batteryOk = true, m_acOk = true;
    bool m_voltageRegulation = false, m_speedRegulation = false, m_temperatureSensor = false;
    platform::DisplayAdapter m_adapter;
};

// The operating system's short name ("Linux" here), as DeviceIssues.lst names it.
std::string GetWindowsVersionName();
// Major, minor and build; zeros when the query fails.
void GetOperatingSystemVersion(uint32_t& major, uint32_t& minor, uint32_t& build);
// "major.minor.build" of the graphics API level; empty when there is none.
std::string GetDirectXVersionText();
// major + 0.1 * minor (8.1); 0 when there is none.
double GetDirectXVersionNumber();
const char* SkipLeadingSpaces(const char* text);
// With show 1, a message box captioned "Vorlane" with the error icon: the DirectDraw text for
// 0x82000001, the generic one for any other code, each followed by "\n\nVorlane will now exit.".
// Returns the code.
uint32_t ShowPlatformError(uint32_t code, int show);
