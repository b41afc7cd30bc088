// The platform report and its queries.
#include "utils/PlatformStats.h"

#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/PrivateProfile.h"
#include "utils/LogSink.h"
#include "utils/StartupDirectory.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>

namespace {

// Owns the single object: Instance fills it and Destroy empties it, after which the next Instance
// call probes the machine and writes the report anew.
std::unique_ptr<PlatformStats> g_instance;

const char* YesNo(bool flag)
{
    return flag ? "Yes" : "No";
}

// The bit number must be 0 to 31; a larger shift of a 32-bit word is undefined.
bool Bit(uint32_t word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

constexpr const char* kUnknown = "unknown";

// Millions of bytes in the stream's default form (536.871) while that has no exponent, whole beyond, then
// the byte count.
void WriteSize(std::ostringstream& out, const char* label, uint64_t bytes)
{
    // Six significant digits are the stream's default, so 536870912 bytes print as 536.871. From a
    // million millions on, that form would switch to an exponent, so 2000000000000 bytes print as
    // 2000000 in fixed form. The default form and precision are then restored for the numbers that
    // follow.
    const double millions = static_cast<double>(bytes) * 0.000001;
    out << label;
    if (millions < 1e6)
        out << millions;
    else
        out << std::fixed << std::setprecision(0) << millions << std::defaultfloat << std::setprecision(6);
    out << " MB (" << bytes << " bytes)\n";
}

std::string OrUnknown(const std::string& text)
{
    return text.empty() ? kUnknown : text;
}

std::string DriverVersionText(const uint16_t parts[4])
{
    if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0)
        return kUnknown;
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

} // namespace

PlatformStats* PlatformStats::Instance()
{
    // g_instance stays null until the constructor has returned, so nothing the constructor runs
    // may call Instance: it would start building a second object, and so on without end.
    if (!g_instance)
        g_instance = std::make_unique<PlatformStats>();
    return g_instance.get();
}

void PlatformStats::Destroy()
{
    if (!g_instance)
        return;
    // The release works on the live object, so it comes before the reset.
    g_instance->ReleaseDirectDraw();
    g_instance.reset();
}

bool PlatformStats::Exists()
{
    // Asks without creating, unlike Instance, so a caller can avoid starting the probe and the
    // report.
    return g_instance != nullptr;
}

// Everything is gathered before WriteReport, because the report prints the processor name, the
// feature flags and the power results from the members. Creating the object therefore also writes
// the file.
PlatformStats::PlatformStats()
{
    platform::SystemInfo& sys = platform::GetSystemInfo();
    m_displayOk = sys.ProbeDisplay();
    // A failed query may not leave partial text behind; the empty name is printed as unknown.
    if (!sys.ProcessorName(m_processorName))
        m_processorName.clear();
    DetectFeatures();
    CheckPowerPolicies();
    WriteReport();
}

void PlatformStats::DetectFeatures()
{
    platform::SystemInfo& sys = platform::GetSystemInfo();
    // Leaf 1 gives the basic feature bits, leaf 0x80000001 the extended ones and leaf 0x80000007
    // those for power management. The same bit number means different things in each, so every
    // flag must be read from its own register set.
    const platform::CpuIdRegisters basic = sys.CpuId(1);
    const platform::CpuIdRegisters extended = sys.CpuId(0x80000001u);
    const platform::CpuIdRegisters power = sys.CpuId(0x80000007u);
    m_mmx = Bit(basic.edx, 23);
    m_sse = Bit(basic.edx, 25);
    m_sse2 = Bit(basic.edx, 26);
    m_hyperThreading = Bit(basic.edx, 28);
    m_thermalMonitor = Bit(basic.edx, 29);
    m_temperatureSensor = Bit(power.edx, 0);
    m_speedRegulation = Bit(power.edx, 1);
    m_voltageRegulation = Bit(power.edx, 2);
    m_multiProcessor = Bit(extended.edx, 19);
    m_sseMmx = Bit(extended.edx, 22);
    m_3dnowPlus = Bit(extended.edx, 30);
    m_3dnow = Bit(extended.edx, 31);
    // Bits 16 to 23 of EBX hold the logical processor count per package, which has meaning only
    // when the hyper-threading bit is set. An EBX of 0x00100800 gives 0x10, or 16; without the bit
    // the count is 1.
    m_logicalPerPackage = m_hyperThreading ? (basic.ebx >> 16) & 0xFF : 1;
}

void PlatformStats::CheckPowerPolicies()
{
    platform::SystemInfo& sys = platform::GetSystemInfo();
    // True asks about the scheme for mains power, false about the one for battery.
    m_acOk = sys.PowerSchemeOk(true);
    m_batteryOk = sys.PowerSchemeOk(false);
}

uint32_t PlatformStats::GetProcessorMHz(bool force)
{
    // Zero stands for not measured, so a measurement that came out as zero is tried again at the
    // next call. Otherwise the first result is kept until force is set. A clock of 3600000000 Hz
    // gives 3600.
    if (m_clockMHz == 0 || force)
        m_clockMHz = static_cast<uint32_t>(platform::GetSystemInfo().MeasureProcessorClock(1) / 1000000);
    return m_clockMHz;
}

platform::MemoryStatus PlatformStats::GetMemoryStatus()
{
    // Asked anew at each call, so the available amounts are those of the moment and not of
    // startup.
    return platform::GetSystemInfo().Memory();
}

uint64_t PlatformStats::GetVideoMemoryTotal()
{
    return platform::GetSystemInfo().VideoMemoryBytes();
}

uint32_t PlatformStats::GetProcessorCount()
{
    return platform::GetSystemInfo().ProcessorCount();
}

std::string PlatformStats::GetOperatingSystemText()
{
    return platform::GetSystemInfo().OperatingSystemText();
}

std::string PlatformStats::BuildReport()
{
    platform::SystemInfo& sys = platform::GetSystemInfo();
    std::ostringstream out;
    out << sys.LocalTimeText() << "\n\n";
    out << "Vorlane Platform Information\n\n";
    out << "This information may be useful to include if there is a question of compatibility of your "
           "system\nwith regard to Vorlane.\n";
    out << "This file is written out every time Vorlane is run, therefore it will reflect any system "
           "changes.\n";
    // The build's own date; nothing that names the machine or its user.
    out << "\n[Vorlane]\n"
        << "Version                 : " << kVersionMajor << "." << kVersionMinor << " : built " << __DATE__
        << "\n";
    out << "\n[Operating System]\n"
        << "Version                 : " << GetOperatingSystemText() << "\n";
    std::vector<platform::DisplayAdapter> adapters;
    const bool graphics = sys.Adapters(adapters);
    out << "\n[Graphics]\n";
    // A successful query with an empty list is handled like a failed one here, since adapters[0]
    // needs at least one entry.
    if (graphics && !adapters.empty())
        out << "OpenGL                  : " << OrUnknown(adapters[0].apiVersion) << "\n"
            << "Shading Language        : " << OrUnknown(adapters[0].shadingLanguageVersion) << "\n";
    else
        out << "OpenGL                  : no device could be made\n";

    const uint32_t logical = GetProcessorCount();
    // Kept between 1 and the logical count, with 1 winning, so the division for threads per core
    // never has a zero divisor even when a query returns 0.
    const uint32_t cores = std::max(1u, std::min(sys.PhysicalCoreCount(), logical));
    const uint32_t mhz = GetProcessorMHz(false);
    // Threads per core is rounded up: 12 logical processors on 8 cores give (12 + 7) / 8 = 2, and
    // 16 on 8 also give 2.
    out << "\n[CPU]\n"
        << "Type                    : " << OrUnknown(SkipLeadingSpaces(m_processorName.c_str())) << "\n"
        << "Frequency               : " << (mhz != 0 ? std::to_string(mhz) + "Mhz" : kUnknown) << "\n"
        << "Logical Processors      : " << logical << "\n"
        << "Physical Cores          : " << cores << "\n"
        << "Threads Per Core        : " << (logical + cores - 1) / cores << "\n"
        << "MMX Instructions        : " << YesNo(m_mmx) << "\n"
        << "SSE1 Instructions       : " << YesNo(m_sse) << "\n"
        << "SSE2 Instructions       : " << YesNo(m_sse2) << "\n";
    out << "3DNow Instructions      : " << YesNo(m_3dnow) << "\n"
        << "3DNowPlus Instructions  : " << YesNo(m_3dnowPlus) << "\n"
        << "MMXPlus Instructions    : " << YesNo(m_mmxPlus) << "\n"
        << "SSEMMX Instructions     : " << YesNo(m_sseMmx) << "\n"
        << "Thermal Shutdown Ability: " << YesNo(m_thermalMonitor) << "\n"
        << "Voltage Regulation      : " << YesNo(m_voltageRegulation) << "\n"
        << "Temperature Sensor      : " << YesNo(m_temperatureSensor) << "\n"
        << "CPU Speed Regulation    : " << YesNo(m_speedRegulation) << "\n";
    // The power schemes matter only on a processor that can change its speed, so the two lines are
    // left out otherwise.
    if (m_speedRegulation) {
        const char* ok = "Ok";
        const char* fix = "Needs to be set to Always On";
        out << "Battery Power Scheme    : " << (m_batteryOk ? ok : fix) << "\n"
            << "AC Power Scheme         : " << (m_acOk ? ok : fix) << "\n";
    }

    const platform::MemoryStatus memory = GetMemoryStatus();
    out << "\n[Memory]\n";
    WriteSize(out, "Total Physical ", memory.totalPhysical);
    WriteSize(out, "Avail Physical ", memory.availPhysical);
    WriteSize(out, "Total PageFile ", memory.totalPageFile);
    WriteSize(out, "Avail PageFile ", memory.availPageFile);
    WriteSize(out, "Total Virtual  ", memory.totalVirtual);
    WriteSize(out, "Avail Virtual  ", memory.availVirtual);

    out << "\n[Video]\n";
    if (graphics) {
        for (const platform::DisplayAdapter& a : adapters) {
            out << "Device : " << OrUnknown(a.description) << " : Driver: " << OrUnknown(a.driver)
                << " : Version " << DriverVersionText(a.driverVersion) << " : OpenGL "
                << OrUnknown(a.apiVersion) << " : Shading Language " << OrUnknown(a.shadingLanguageVersion)
                << "\n";
        }
        // The first adapter is the one kept in the object after the report; with an empty list the
        // member keeps its earlier value.
        if (!adapters.empty())
            m_adapter = adapters[0];
        // Zero bytes means the amount could not be told, so it is reported as unknown and not as a
        // size.
        if (const uint64_t video = GetVideoMemoryTotal())
            WriteSize(out, "Primary Device Video Memory : ", video);
        else
            out << "Primary Device Video Memory : " << kUnknown << "\n";
    } else {
        out << "Unable to access the OpenGL device.\n";
    }

    out << "\n[Sound]\n";
    const std::vector<platform::SoundDevice> sound = sys.SoundDevices();
    for (const platform::SoundDevice& d : sound)
        out << "Device: " << d.description << "(Driver: " << d.module << ")\n";
    if (sound.empty())
        out << "No sound output device could be opened.\n";

    out << "\n[Input]\n";
    std::vector<std::string> inputs;
    // A successful query that finds no device leaves the section empty; the message below is for a
    // failed query only.
    if (sys.InputDevices(inputs)) {
        for (const std::string& name : inputs)
            out << "Device: " << name << "\n";
    } else {
        out << "Unable to access DirectInput information.\n";
    }
    return out.str();
}

// The report replaces the old one whole, also a read-only one, through a temporary file.
void PlatformStats::WriteReport()
{
    // The text is complete before the old file is touched.
    const std::string text = BuildReport();
    const std::string path = StartupDirectory::PathOf(kReportFile);
    // The attribute is cleared first so that it cannot stand in the way of the replacement.
    platform::SetReadOnly(path, false);
    // A failure is only logged: the report is an aid for support, and the program goes on without
    // it.
    if (!platform::WriteFileReplacing(path, text.data(), text.size()))
        LogWrite(LOG_ERROR, "PlatformStats", "WriteReport", "Could not write %s", path.c_str());
}

// Looks the first adapter up in a list of known driver problems. True means no listed problem
// applies to this system; false means the driver version is listed for this system or for all.
bool PlatformStats::CheckDeviceIssues()
{
    const std::string os = GetWindowsVersionName();
    // Creates the object if needed, since the adapter is filled in while the report is built.
    const PlatformStats* stats = Instance();
    const platform::DisplayAdapter& adapter = stats->GetAdapterIdentifier();
    char section[16];
    // The section name is the vendor number in lowercase hex without prefix or leading zeros, so
    // 0x10DE looks up [10de]. At most eight digits and the terminator are written, which fit the
    // buffer.
    std::snprintf(section, sizeof section, "%x", adapter.vendorId);
    const std::string key =
        std::to_string(adapter.driverVersion[0]) + "." + std::to_string(adapter.driverVersion[1]) + "." +
        std::to_string(adapter.driverVersion[2]) + "." + std::to_string(adapter.driverVersion[3]);
    std::string value;
    platform::ReadProfileValue(StartupDirectory::PathOf("DeviceIssues.lst"), section, key, value);
    std::istringstream words(value);
    std::string word;
    // The value is a list of system names parted by white space. With no value the loop does not
    // run and the result is true.
    while (words >> word) {
        // Whole words are compared and case counts, so "all" would not match.
        if (word == "ALL" || word == os)
            return false;
    }
    return true;
}

std::string GetWindowsVersionName()
{
    return platform::GetSystemInfo().OperatingSystemName();
}

void GetOperatingSystemVersion(uint32_t& major, uint32_t& minor, uint32_t& build)
{
    // The results are zeroed together on failure, so a caller never sees a mix of old and new
    // numbers.
    if (!platform::GetSystemInfo().OperatingSystemVersion(major, minor, build))
        major = minor = build = 0;
}

std::string GetDirectXVersionText()
{
    uint32_t version = 0, revision = 0;
    if (!platform::GetSystemInfo().DirectXVersion(version, revision))
        return std::string();
    // The low half of the version comes first, then the high and low halves of the revision:
    // version 9 with revision 0x00000388 gives "9.0.904". A failed query gives an empty string.
    return std::to_string(version & 0xFFFF) + "." + std::to_string(revision >> 16) + "." +
           std::to_string(revision & 0xFFFF);
}

double GetDirectXVersionNumber()
{
    uint32_t version = 0, revision = 0;
    if (!platform::GetSystemInfo().DirectXVersion(version, revision))
        return 0.0;
    // The high half of the revision counts as tenths: version 8 with a high half of 1 gives 8.1.
    // The low half is ignored, and 0.0 stands for a failed query.
    return (version & 0xFFFF) + 0.1 * (revision >> 16);
}

const char* SkipLeadingSpaces(const char* text)
{
    // The terminator is none of these characters, so the loop stops at the end of the text. The
    // result points into the caller's string and lives no longer than it; the pointer passed in
    // must not be null.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    return text;
}

uint32_t ShowPlatformError(uint32_t code, int show)
{
    // Any value but 1 keeps the call silent, and the code is handed back unchanged either way, so
    // a caller can return the result directly.
    if (show != 1)
        return code;
    std::string text =
        code == PlatformStats::kErrorNoDisplay
            ? "Could not initialize DirectDraw. You may\nwant to check that the latest version of\n"
              "DirectX is correctly installed on your\nsystem."
            : "Generic application error. Enable\ndebug output for detailed information.";
    text += "\n\nVorlane will now exit.";
    // The text announces the exit, but this function only shows the box; ending the program is
    // left to the caller.
    platform::ShowMessageBox("Vorlane", text, platform::MessageBoxIcon::Error);
    return code;
}
