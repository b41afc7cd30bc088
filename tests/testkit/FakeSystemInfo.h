// A system-information provider with fixed answers, installed for the life of the object.
#pragma once

#include "platform/sys/SystemInfo.h"

#include <map>

namespace testkit {

// Every answer is a public field a test can change before the code under test asks.
class FakeSystemInfo : public platform::SystemInfo {
public:
    // Answers system queries from public fields and a few fixed values, so the code under test
    // sees the same machine on every host. The constructor registers the object as the provider
    // and the destructor clears that, so it has to outlive the code that asks. Fields are read at
    // each call, so a change takes effect at the next query.
    FakeSystemInfo()
    {
        // The driver version stands here twice, as four numbers and inside the GL version text;
        // change both together.
        adapters.push_back({"Test Adapter 9000",
                            "TestGL",
                            {6, 14, 10, 4403},
                            0x10DE,
                            0x0201,
                            0,
                            0,
                            0x0101,
                            0x0104,
                            "2.1 TestGL 6.14.10.4403",
                            "1.20"});
        platform::SetSystemInfo(this);
    }
    // Registers null and not an earlier provider, so keep one fake alive at a time.
    ~FakeSystemInfo() override { platform::SetSystemInfo(nullptr); }
    // The provider is registered by address, and a copy's destructor would unregister the
    // original.
    FakeSystemInfo(const FakeSystemInfo&) = delete;
    FakeSystemInfo& operator=(const FakeSystemInfo&) = delete;

    bool ProbeDisplay() override { return display; }
    platform::CpuIdRegisters CpuId(uint32_t leaf) override
    {
        // A leaf the test did not set gives default registers, and find keeps the query from
        // adding an entry to the map.
        const auto it = cpuid.find(leaf);
        return it == cpuid.end() ? platform::CpuIdRegisters{} : it->second;
    }
    bool ProcessorName(std::string& name) override
    {
        // The name is written even when the result is false, so callers must go by the result.
        name = processorName;
        return hasProcessorName;
    }
    uint64_t MeasureProcessorClock(uint32_t) override
    {
        // Returns at once, ignoring the argument; the count lets a test check how often the clock
        // was measured.
        ++clockMeasurements;
        return clockHz;
    }
    uint32_t ProcessorCount() override { return processors; }
    uint32_t PhysicalCoreCount() override { return cores; }
    std::string OperatingSystemName() override { return osName; }
    std::string OperatingSystemText() override { return osText; }
    bool OperatingSystemVersion(uint32_t& major, uint32_t& minor, uint32_t& build) override
    {
        major = 6, minor = 1, build = 7;
        return true;
    }
    std::string ComputerName() override { return "testhost"; }
    std::string UserName() override { return "tester"; }
    bool DirectXVersion(uint32_t& version, uint32_t& revision) override
    {
        // Version 0 stands for no DirectX: both outputs are still written, but the call reports
        // failure.
        version = dxVersion;
        revision = dxRevision;
        return dxVersion != 0;
    }
    bool PowerSchemeOk(bool ac) override { return ac ? acOk : batteryOk; }
    platform::MemoryStatus Memory() override { return memory; }
    bool Adapters(std::vector<platform::DisplayAdapter>& out) override
    {
        // The list is filled even when `graphics` is false.
        out = adapters;
        return graphics;
    }
    uint64_t VideoMemoryBytes() override { return videoMemory; }
    std::vector<platform::SoundDevice> SoundDevices() override { return sound; }
    bool InputDevices(std::vector<std::string>& out) override
    {
        out = {"Keyboard", "Mouse", "Pad"};
        return true;
    }
    std::string LocalTimeText() override { return "Thu May  1 12:00:00 2003"; }

    bool display = true;
    bool graphics = true;
    std::map<uint32_t, platform::CpuIdRegisters> cpuid;
    // The leading spaces are part of the answer; ProcessorName passes them on untrimmed.
    std::string processorName = "  Test CPU GenuineTest";
    bool hasProcessorName = true;
    uint64_t clockHz = 1400000000;
    int clockMeasurements = 0;
    uint32_t processors = 2;
    uint32_t cores = 2;
    std::string osName = "Linux";
    std::string osText = "Linux 6.1.0 #1 SMP x86_64";
    uint32_t dxVersion = 8, dxRevision = 1u << 16;
    bool acOk = true, batteryOk = true;
    // Filled by position, so reordering the members of MemoryStatus would silently shift these
    // values.
    platform::MemoryStatus memory{40, 536870912, 268435456, 1073741824, 805306368, 2147483648u, 2000000000};
    std::vector<platform::DisplayAdapter> adapters;
    uint64_t videoMemory = 64000000;
    std::vector<platform::SoundDevice> sound{{"Test Speakers", "OpenAL"}};
};

} // namespace testkit
