// The Linux system-information provider and the process's provider slot.
#include "platform/sys/SystemInfo.h"

#include "platform/audio/OpenAlOutput.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/sys/Clock.h"
#include "platform/sys/User.h"

#include <SDL2/SDL.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

// Answers questions about the machine from /proc, sysfs, system calls, SDL and the platform's
// graphics and sound layers. Callers go through GetSystemInfo, which prefers the provider
// installed here and otherwise makes a LinuxSystemInfo on first use. The questions about display
// adapters share one graphics system, created when first needed and then kept; the other facts are
// read anew on each call. The installed provider is only borrowed, so it has to outlive its use or
// be replaced with null first.
SystemInfo* g_installed = nullptr;

// The value after the colon of the first /proc/cpuinfo line whose label is the key.
std::string CpuInfoValue(const char* key)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        // Compares the start of the line only, so the key should be a whole label: "model" would
        // also match a "model name" line.
        if (line.compare(0, keyLength, key) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t start = colon + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        return line.substr(start);
    }
    return std::string();
}

// A number from a sysfs file; 0 when it can't be read.
uint64_t ReadNumberFile(const std::string& path)
{
    std::ifstream in(path);
    uint64_t value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

class LinuxSystemInfo : public SystemInfo {
public:
    LinuxSystemInfo(GraphicsSystemFactory graphics, bool probeSound)
        : m_makeGraphics(std::move(graphics)), m_probeSound(probeSound)
    {
    }

    bool ProbeDisplay() override { return Graphics().AdapterCount() > 0; }

    CpuIdRegisters CpuId(uint32_t leaf) override
    {
        CpuIdRegisters r;
#if defined(__x86_64__) || defined(__i386__)
        // The top bit picks the basic or the extended range, each with its own highest leaf:
        // 0x80000002 is checked against the limit reported for 0x80000000. A processor asked for a
        // leaf beyond its limit may answer with another leaf's data, so r is then left as
        // constructed.
        if (uint32_t(__get_cpuid_max(leaf & 0x80000000u, nullptr)) >= leaf)
            __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
        (void)leaf;
#endif
        return r;
    }

    bool ProcessorName(std::string& name) override
    {
        std::string model = CpuInfoValue("model name");
        // Some processors' /proc/cpuinfo has no "model name" line. With neither label present,
        // name is left untouched.
        if (model.empty())
            model = CpuInfoValue("Processor");
        if (model.empty())
            return false;
        const std::string vendor = CpuInfoValue("vendor_id");
        name = vendor.empty() ? model : model + " " + vendor;
        return true;
    }

    // The monotonic clock needs no calibration, and the priority stays as it is: the cycle counter is read
    // across a short sleep, or the kernel's figure is taken where there is no counter.
    uint64_t MeasureProcessorClock(uint32_t milliseconds) override
    {
        if (milliseconds == 0)
            return 0;
        if (!HasCycleCounter()) {
            // The kernel's figure is in MHz, so 2400.5 becomes 2400500000. A missing line reads as
            // empty text, which atof turns into 0.
            const double mhz = std::atof(CpuInfoValue("cpu MHz").c_str());
            return static_cast<uint64_t>(mhz * 1e6);
        }
        // Clock and counter are read in the same order before and after the sleep, so the delay
        // between the two reads largely cancels out. The elapsed time is measured rather than
        // assumed, as a sleep may run longer than asked.
        const uint64_t ns0 = MonotonicNs();
        const uint64_t c0 = CycleCount();
        SleepMs(milliseconds);
        const uint64_t ns1 = MonotonicNs();
        const uint64_t c1 = CycleCount();
        // Keeps the unsigned difference from wrapping and the division from having a zero divisor.
        if (ns1 <= ns0)
            return 0;
        // For example, 24000000 cycles over 10000000 ns are 0.01 s, which gives 2400000000 Hz.
        return static_cast<uint64_t>(static_cast<double>(c1 - c0) / (static_cast<double>(ns1 - ns0) * 1e-9));
    }

    uint32_t ProcessorCount() override
    {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf answers -1 on failure; the count never drops below one.
        return n > 0 ? static_cast<uint32_t>(n) : 1;
    }

    // Distinct (package, core) pairs of /proc/cpuinfo.
    uint32_t PhysicalCoreCount() override
    {
        std::ifstream in("/proc/cpuinfo");
        // Core ids repeat from one package to the next, so the package is part of the pair. Two
        // packages of four cores with two threads each give 16 entries but 8 pairs.
        std::set<std::pair<std::string, std::string>> cores;
        std::string line, package;
        while (std::getline(in, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            // Labels are padded with tabs before the colon; the padding has to go for the
            // comparisons below to match.
            const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
            // Skips the colon and the blank after it. The length check covers a line that ends at
            // its colon, where substr would otherwise throw.
            const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
            if (key == "physical id")
                package = value;
            else if (key == "core id")
                cores.emplace(package, value);
        }
        // Where the kernel lists no core ids, the count of online logical processors stands in.
        return cores.empty() ? ProcessorCount() : static_cast<uint32_t>(cores.size());
    }

    std::string OperatingSystemName() override
    {
        return "Linux";
    }

    std::string OperatingSystemText() override
    {
        utsname u{};
        if (uname(&u) != 0)
            return std::string();
        return std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
    }

    bool OperatingSystemVersion(uint32_t& major, uint32_t& minor, uint32_t& build) override
    {
        major = minor = build = 0;
        utsname u{};
        if (uname(&u) != 0)
            return false;
        unsigned a = 0, b = 0, c = 0;
        // Parsing stops at the first part that doesn't fit, and the rest stays 0: "6.1.0-18" gives
        // 6, 1, 0 and "6.8-rc1" gives 6, 8, 0.
        std::sscanf(u.release, "%u.%u.%u", &a, &b, &c);
        major = a, minor = b, build = c;
        return true;
    }

    std::string ComputerName() override
    {
        char name[512] = {};
        // The last byte is held back and stays zero, so the name is terminated even if it was cut
        // to fit.
        if (gethostname(name, sizeof name - 1) != 0)
            return std::string();
        return name;
    }

    std::string UserName() override
    {
        return LoginName();
    }

    // The GL device stands in for Direct3D 8.1: 8.1 when it can serve the renderer, none otherwise.
    bool DirectXVersion(uint32_t& version, uint32_t& revision) override
    {
        if (Graphics().AdapterCount() == 0) {
            version = revision = 0;
            return false;
        }
        version = 8;
        revision = 1u << 16;
        return true;
    }

    // Linux keeps no per-scheme throttling policy the client could ask the player to change.
    bool PowerSchemeOk(bool) override
    {
        return true;
    }

    MemoryStatus Memory() override
    {
        MemoryStatus m;
        struct sysinfo s {};
        if (sysinfo(&s) != 0)
            return m;
        // sysinfo counts memory in blocks of mem_unit bytes; a unit of 0 is taken as single bytes.
        const uint64_t unit = s.mem_unit ? s.mem_unit : 1;
        m.totalPhysical = s.totalram * unit;
        m.availPhysical = (s.freeram + s.bufferram) * unit;
        std::ifstream in("/proc/meminfo");
        std::string label;
        uint64_t kb = 0;
        std::string rest;
        // Each pass takes a label and a number, and getline drops the unit behind them so that the
        // next pass starts on a new line.
        while (in >> label >> kb) {
            std::getline(in, rest);
            // The kernel's own estimate includes cache it can reclaim, so it replaces the free and
            // buffer sum above, which remains only where this line is absent.
            if (label == "MemAvailable:")
                m.availPhysical = kb * 1024;
        }
        // Linux pages out to swap alone: without swap there is no page file.
        m.totalPageFile = s.totalswap * unit;
        m.availPageFile = s.freeswap * unit;
        m.totalVirtual = sizeof(void*) == 8 ? (uint64_t{1} << 47) : (uint64_t{1} << 31);
        m.availVirtual = m.totalVirtual;
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        // The first number in statm is the process's whole virtual size, in pages.
        if (statm >> pages) {
            const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
            m.availVirtual = used < m.totalVirtual ? m.totalVirtual - used : 0;
        }
        // With 16 GiB in total and 4 GiB available, the load is 100 - 25 = 75. The division rounds
        // the available share down, so the load rounds up.
        if (m.totalPhysical != 0)
            m.load = static_cast<uint32_t>(100 - (m.availPhysical * 100) / m.totalPhysical);
        return m;
    }

    bool Adapters(std::vector<DisplayAdapter>& out) override
    {
        // Cleared ahead of the check, so a false answer leaves an empty list rather than old
        // entries.
        out.clear();
        GraphicsSystem& gl = Graphics();
        if (gl.AdapterCount() == 0)
            return false;
        for (uint32_t i = 0; i < gl.AdapterCount(); ++i) {
            AdapterInfo info;
            DeviceCaps caps;
            gl.GetAdapterInfo(i, info);
            gl.GetDeviceCaps(i, DeviceKind::Hardware, caps);
            DisplayAdapter a;
            a.description = info.description;
            a.driver = info.driver;
            a.vendorId = info.vendorId;
            a.deviceId = info.deviceId;
            // Copies as many parts as the source array has, so the target array must be at least
            // that long.
            std::copy(std::begin(info.driverVersion), std::end(info.driverVersion), a.driverVersion);
            a.vertexShaderVersion = caps.vertexShaderVersion;
            a.pixelShaderVersion = caps.pixelShaderVersion;
            a.apiVersion = info.apiVersion;
            a.shadingLanguageVersion = info.shadingLanguageVersion;
            out.push_back(a);
        }
        return true;
    }

    // Only drivers that publish it in sysfs (amdgpu) tell; 0 means unknown.
    uint64_t VideoMemoryBytes() override
    {
        // The first card with a figure answers for the machine; the memory of several cards isn't
        // added up.
        for (int card = 0; card < 4; ++card) {
            const uint64_t bytes =
                ReadNumberFile("/sys/class/drm/card" + std::to_string(card) + "/device/mem_info_vram_total");
            if (bytes != 0)
                return bytes;
        }
        return 0;
    }

    // Only outputs that open: a machine without sound names none. A run that opens no sound output names
    // that instead of probing the machine's.
    std::vector<SoundDevice> SoundDevices() override
    {
        if (!m_probeSound)
            return {{"none: this run plays no sound", "none"}};
        std::vector<SoundDevice> devices;
        for (const std::string& name : OpenableOutputDevices())
            devices.push_back({name, "OpenAL"});
        return devices;
    }

    bool InputDevices(std::vector<std::string>& out) override
    {
        // Keyboard and mouse are listed without being probed, which is why the answer is true even
        // when the joystick part of SDL can't start.
        out = {"Keyboard", "Mouse"};
        // Has to be read before SDL_InitSubSystem, which would hide whether the program was
        // already using joysticks. Only a subsystem started here is shut down again below.
        const bool started = SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
        if (!started && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            const char* name = SDL_JoystickNameForIndex(i);
            // SDL may have no name for a device, and a string can't be built from null.
            out.push_back(name ? name : "Joystick");
        }
        if (!started)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return true;
    }

    std::string LocalTimeText() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // In the C locale the text takes 24 characters, with %e padding a one-digit day with a
        // blank.
        char text[32] = {};
        std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
        return text;
    }

private:
    GraphicsSystem& Graphics()
    {
        // Put off until a display question comes, so that a caller asking only for memory or
        // processor facts never creates a graphics system. The factory must not return null, as
        // the result is dereferenced unchecked.
        if (!m_gl)
            m_gl = m_makeGraphics();
        return *m_gl;
    }

    GraphicsSystemFactory m_makeGraphics;
    std::unique_ptr<GraphicsSystem> m_gl;
    bool m_probeSound = true;
};

} // namespace

SystemInfo& GetSystemInfo()
{
    if (g_installed)
        return *g_installed;
    // Made on the first call that finds nothing installed, then kept until the process ends, so
    // references to it stay valid when another provider is installed later.
    static std::unique_ptr<SystemInfo> provider = MakeLinuxSystemInfo();
    return *provider;
}

void SetSystemInfo(SystemInfo* info)
{
    g_installed = info;
}

std::unique_ptr<SystemInfo> MakeLinuxSystemInfo()
{
    return MakeLinuxSystemInfo([] { return std::make_unique<GlSystem>(); });
}

std::unique_ptr<SystemInfo> MakeLinuxSystemInfo(GraphicsSystemFactory graphics, bool probeSound)
{
    // An empty factory is replaced here, which lets Graphics() call the stored one without a
    // check.
    if (!graphics)
        graphics = [] { return std::make_unique<GlSystem>(); };
    return std::make_unique<LinuxSystemInfo>(std::move(graphics), probeSound);
}

} // namespace platform
