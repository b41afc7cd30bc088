// What the machine is: processor, operating system, memory, display adapters, sound and input devices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct CpuIdRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Byte counts of the memory figures; load is the percentage of physical memory in use.
struct MemoryStatus {
    uint32_t load = 0;
    uint64_t totalPhysical = 0, availPhysical = 0;
    uint64_t totalPageFile = 0, availPageFile = 0;
    uint64_t totalVirtual = 0, availVirtual = 0;
};

// One display adapter as the graphics system reports it. Shader versions are the program levels the device
// offers the renderer, major << 8 | minor; the API and shading language versions are what the device itself
// has ("4.5 (Compatibility Profile) Mesa 22.3.6", "4.50"), empty when unknown. A driver version of all 0
// is unknown.
struct DisplayAdapter {
    std::string description, driver;
    uint16_t driverVersion[4] = {}; // highest part first
    uint32_t vendorId = 0, deviceId = 0, subsystemId = 0, revision = 0;
    uint32_t vertexShaderVersion = 0, pixelShaderVersion = 0;
    std::string apiVersion, shadingLanguageVersion;
};

struct SoundDevice {
    std::string description, module;
};

// The provider behind the platform report and the system check. The process's one provider is the Linux
// one; tests install their own.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // Whether a display device can be reached at all (a GL adapter exists).
    virtual bool ProbeDisplay() = 0;
    // The processor identification leaf; zeros where the processor has no such instruction or leaf.
    virtual CpuIdRegisters CpuId(uint32_t leaf) = 0;
    // False when the processor description cannot be read.
    virtual bool ProcessorName(std::string& name) = 0;
    // The processor clock in ticks per second measured over the period; 0 when it can't be measured.
    virtual uint64_t MeasureProcessorClock(uint32_t milliseconds) = 0;
    // Logical processors online, and the physical cores behind them (the logical count when the system
    // does not say).
    virtual uint32_t ProcessorCount() = 0;
    virtual uint32_t PhysicalCoreCount() = 0;
    // The short name DeviceIssues.lst names ("Linux"), and the long text of the report; the text is empty
    // when the version query fails.
    virtual std::string OperatingSystemName() = 0;
    virtual std::string OperatingSystemText() = 0;
    // Major, minor and build of the kernel; false (zeros) when the query fails.
    virtual bool OperatingSystemVersion(uint32_t& major, uint32_t& minor, uint32_t& build) = 0;
    virtual std::string ComputerName() = 0;
    virtual std::string UserName() = 0;
    // The graphics API level in the DirectX setup library's words (low 16 bits of version = major, high 16
    // bits of revision = minor); false when there is none.
    virtual bool DirectXVersion(uint32_t& version, uint32_t& revision) = 0;
    // Whether the AC or battery power policy keeps the processor at a constant speed.
    virtual bool PowerSchemeOk(bool ac) = 0;
    virtual MemoryStatus Memory() = 0;
    // The display adapters in order; false when the graphics system cannot be reached.
    virtual bool Adapters(std::vector<DisplayAdapter>& out) = 0;
    // Video memory of the primary adapter in bytes; 0 when unknown.
    virtual uint64_t VideoMemoryBytes() = 0;
    virtual std::vector<SoundDevice> SoundDevices() = 0;
    // Attached input devices' product names; false when the input system cannot be reached.
    virtual bool InputDevices(std::vector<std::string>& out) = 0;
    // The local date and time in the 24-character "Www Mmm dd hh:mm:ss yyyy" form.
    virtual std::string LocalTimeText() = 0;
};

// The process's provider: the installed one, else the Linux provider made on first use.
SystemInfo& GetSystemInfo();
// Installs a provider (not owned) in place of the Linux one; null goes back to it.
void SetSystemInfo(SystemInfo* info);

class GraphicsSystem;
using GraphicsSystemFactory = std::function<std::unique_ptr<GraphicsSystem>()>;

// The provider over /proc, uname, sysinfo, cpuid, the GL graphics system, OpenAL and SDL.
std::unique_ptr<SystemInfo> MakeLinuxSystemInfo();
// The same provider describing the graphics through the system the factory makes on first use, in place of
// GL (a run that draws nothing describes the device it draws with, and never opens GL; an empty factory
// keeps GL); without probeSound
// it names no sound output of the machine, and never opens OpenAL (a run that plays no sound).
std::unique_ptr<SystemInfo> MakeLinuxSystemInfo(GraphicsSystemFactory graphics, bool probeSound = true);

} // namespace platform
