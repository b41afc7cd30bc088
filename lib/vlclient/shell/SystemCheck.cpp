// The system requirements check.
#include "vlclient/shell/SystemCheck.h"

#include "game_engine/core/Engine3d.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/SystemInfo.h"
#include "utils/LogSink.h"
#include "utils/PlatformStats.h"
#include "vlclient/frontend/ClientOptions.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Compares the machine's reported memory, power, driver and graphics facts with fixed limits, and
// turns such facts into video settings. Check runs its tests in order and stops at the first
// refusal. Separately, a machine class from 1 to 3 is computed once and cached, and
// GetRenderDetailClass combines a class with the adapter's vendor and ceiling into the number the
// settings store. ApplyMachineClass writes a whole preset; ApplyDetailLevel picks a class and
// writes a few values, going through the preset only when the class is detected.
std::unique_ptr<SystemCheck> g_instance;

// Megabytes are decimal here: 268,435,456 bytes count as 268.4 MB, so a machine with 256 binary
// megabytes clears the 256.0 limit with some room.
constexpr double kBytesToMB = 0.000001;
constexpr double kMinimumMemoryMB = 256.0;
constexpr double kMinimumVideoMemoryMB = 22.0;

// The major version sits above the low byte: 0x0104 >> 8 is 1 and passes, 0x0000 fails. Both
// shader kinds must be present.
bool HasShaders(const platform::DisplayAdapter& adapter)
{
    return (adapter.vertexShaderVersion >> 8) != 0 && (adapter.pixelShaderVersion >> 8) != 0;
}

// Exact match only. A device with shaders that is missing from this table gets a ceiling of 2
// instead of 3 in GetRenderDetailClass.
bool IsHighEndAtiDevice(uint32_t device)
{
    static constexpr uint32_t kDevices[] = {0x4144, 0x4145, 0x4146, 0x4150, 0x4152, 0x4164,
                                            0x4170, 0x4172, 0x4E44, 0x4E45, 0x4E46, 0x4E48,
                                            0x4E49, 0x4E64, 0x4E65, 0x4E66, 0x4E68, 0x4E69};
    return std::find(std::begin(kDevices), std::end(kDevices), device) != std::end(kDevices);
}

} // namespace

SystemCheck* SystemCheck::Instance()
{
    if (!g_instance)
        g_instance = std::make_unique<SystemCheck>();
    return g_instance.get();
}

// Pointers obtained from Instance dangle after this. The next Instance call builds a new object,
// without the cached class or the settings given to SetOptions.
void SystemCheck::Destroy()
{
    g_instance.reset();
}

// The pointer is borrowed, so settings passed to SetOptions must outlive their use here.
ClientOptions& SystemCheck::Options()
{
    return m_options ? *m_options : ClientOptions::Global();
}

// Only the two memory messages read the measured value and only the DirectX message reads the
// installed version; other callers pass zeros. An unknown code gets the general text.
std::string SystemCheck::MessageText(uint32_t code, int mode, float measured, int installedMajor,
                                     int installedMinor)
{
    char text[1024];
    switch (code) {
    case kMessageMemory:
        std::snprintf(text, sizeof text,
                      "Vorlane requires a %1.1fMB of system memory or greater\nYour machine appears to have "
                      "%1.1fMB.\n",
                      kMinimumMemoryMB, measured);
        break;
    case kMessageVideoMemory:
        std::snprintf(
            text, sizeof text,
            "Vorlane requires a video card with %1.1fMB of memory or greater\nYour machine appears to "
            "have %1.1fMB.\n",
            kMinimumVideoMemoryMB, measured);
        break;
    case kMessageDirectX:
        std::snprintf(
            text, sizeof text,
            "Vorlane requires Direct X version %i.%i or greater\nYou appear to have %i.%i installed, "
            "please see\n%s for the latest version.\n",
            8, 1, installedMajor, installedMinor, kUpgradeAddress);
        break;
    case kMessagePowerScheme:
        std::snprintf(
            text, sizeof text, "%s",
            "Your machine is set to allow processor speed changing in its Power scheme.\nPlease go "
            "into your Control Panel Power Management and set it to\nstay 'Always On' while running "
            "Vorlane.");
        break;
    case kMessageDriver:
        std::snprintf(
            text, sizeof text, "%s",
            "Vorlane has had problems reported with the video driver currently installed on your "
            "system.\nIt is recommended that you upgrade to the latest version.\n\nPlease note that "
            "Vorlane may not operate correctly until the driver is updated.");
        break;
    default:
        std::snprintf(
            text, sizeof text, "%s",
            "This machine does not meet minimum requirements\nto run Vorlane correctly. Please see the "
            "manual.");
        break;
    }
    std::string message = text;
    if (mode == kModeExit)
        message += "\nVorlane will now exit.";
    return message;
}

uint32_t SystemCheck::ShowMessage(uint32_t code, int mode, float measured, int installedMajor,
                                  int installedMinor)
{
    platform::ShowMessageBox("Vorlane", MessageText(code, mode, measured, installedMajor, installedMinor),
                             platform::MessageBoxIcon::Error);
    return code;
}

bool SystemCheck::Check()
{
    PlatformStats* stats = PlatformStats::Instance();
    // A driver problem only warns, so the remaining tests still run and can refuse the machine.
    if (!PlatformStats::CheckDeviceIssues())
        ShowMessage(kMessageDriver, kModeWarn, 0.0f, 0, 0);

    // Without speed regulation the schemes do not matter. With it, both the AC and the battery
    // scheme must be acceptable, whichever one is in use.
    if (stats->HasSpeedRegulation() && !(stats->IsACPowerSchemeOk() && stats->IsBatteryPowerSchemeOk())) {
        ShowMessage(kMessagePowerScheme, kModeExit, 0.0f, 0, 0);
        return false;
    }

    const double memoryMB = static_cast<double>(stats->GetMemoryStatus().totalPhysical) * kBytesToMB;
    if (memoryMB < kMinimumMemoryMB) {
        ShowMessage(kMessageMemory, kModeExit, static_cast<float>(memoryMB), 0, 0);
        return false;
    }

    // Most Linux drivers do not tell their video memory; an unknown size is not held against the machine.
    const uint64_t videoBytes = stats->GetVideoMemoryTotal();
    const double videoMB = static_cast<double>(videoBytes) * kBytesToMB;
    if (videoBytes == 0) {
        LogWrite(LOG_INFO, "SystemCheck", "Check", "Video memory size unknown; not checked");
    } else if (videoMB < kMinimumVideoMemoryMB) {
        ShowMessage(kMessageVideoMemory, kModeExit, static_cast<float>(videoMB), 0, 0);
        return false;
    }

    uint32_t version = 0, revision = 0;
    // A failed query counts as version 0.0, which the comparison below refuses.
    if (!platform::GetSystemInfo().DirectXVersion(version, revision))
        version = revision = 0;
    // The major number is the low half of one word and the minor the high half of the other:
    // version 0x00000008 with revision 0x00010000 gives 8 and 1. That makes 81 and passes, while
    // 8.0 makes 80 and is refused.
    const int major = static_cast<int>(version & 0xFFFF);
    const int minor = static_cast<int>(revision >> 16);
    if (major * 10 + minor > 80)
        return true;
    ShowMessage(kMessageDirectX, kModeExit, 0.0f, major, minor);
    return false;
}

int32_t SystemCheck::GetMachineClass()
{
    // Zero means not computed yet; it cannot clash with a result, because ComputeMachineClass
    // returns 1 to 3.
    if (m_machineClass == 0)
        m_machineClass = ComputeMachineClass();
    return m_machineClass;
}

int32_t SystemCheck::ComputeMachineClass()
{
    PlatformStats* stats = PlatformStats::Instance();
    const double memoryMB = static_cast<double>(stats->GetMemoryStatus().totalPhysical) * kBytesToMB;
    const double mhz = stats->GetProcessorMHz(false);
    const double videoMB = static_cast<double>(stats->GetVideoMemoryTotal()) * kBytesToMB;
    // With 3DNow the clock limits drop by a fifth: 1700 becomes 1360 MHz and 1400 becomes 1120
    // MHz.
    const double factor = stats->Has3DNow() ? 0.8 : 1.0;
    if (HasShaders(stats->GetDeviceCaps()) && mhz >= 1700 * factor && memoryMB >= 512 && videoMB >= 60)
        return 3;
    // Video memory reported as 0 fails this test and the one above, so such a machine lands in
    // class 1 even though Check lets it pass.
    if (mhz >= 1400 * factor && memoryMB >= 256 && videoMB >= 32)
        return 2;
    return 1;
}

// Each vendor group owns three consecutive numbers starting at its base: 0, 3 or 6. The call also
// refreshes the vendor class and hardware ceiling, so their getters show defaults until it has
// run. The requested class must be at least 1, since only its upper end is limited.
int32_t SystemCheck::GetRenderDetailClass(int32_t requestedClass)
{
    const platform::DisplayAdapter& adapter = PlatformStats::Instance()->GetAdapterIdentifier();
    const bool shaders = HasShaders(adapter);
    int32_t base = 6;
    if (adapter.vendorId == 0x1002) {
        m_vendorClass = 1, base = 3;
        m_hardwareMaxClass = !shaders ? 1 : IsHighEndAtiDevice(adapter.deviceId) ? 3 : 2;
    } else if (adapter.vendorId == 0x10DE || adapter.vendorId == 0x12D2) {
        m_vendorClass = 2, base = 0;
        m_hardwareMaxClass = !shaders ? 1 : (adapter.pixelShaderVersion & 0xFF) > 1 ? 3 : 2;
    } else {
        m_vendorClass = 3;
        m_hardwareMaxClass = shaders ? 2 : 1;
    }
    // With base 3, a ceiling of 2 and a request for 3, the result is 3 + 2 - 1 = 4.
    return base + std::min(requestedClass, m_hardwareMaxClass) - 1;
}

void SystemCheck::ApplyMachineClass(int32_t machineClass)
{
    // Keeps the index into the three-element tables below within 0 to 2.
    if (machineClass < 1 || machineClass > 3)
        return;
    const int i = machineClass - 1;
    ClientOptions& o = Options();
    // The settings' machineClass holds the render-detail number, not the 1 to 3 class passed in;
    // the engine is given that stored number.
    o.SetMachineClass(GetRenderDetailClass(machineClass));
    if (Engine3d* engine = Engine3d::Get())
        engine->SetRenderDetail(static_cast<uint32_t>(o.machineClass));

    static constexpr int32_t kShadows[] = {0, 2, 2};
    static constexpr int32_t kEffects[] = {0, 1, 2};
    // Unlike the other tables, this one falls as the class rises.
    static constexpr int32_t kMeshDetail[] = {1, 1, 0};
    static constexpr int32_t kDecals[] = {0, 2, 2};
    static constexpr bool kDetailWeb[] = {false, true, true};
    static constexpr bool kWarpgate[] = {false, true, true};
    static constexpr int32_t kDetailFlora[] = {0, 500, 1000};
    static constexpr int32_t kFullResMaxBuffer[] = {32, 32, 64};
    static constexpr int32_t kTextureMemoryPerFrame[] = {16, 32, 32};
    static constexpr int32_t kMaxYon[] = {200, 512, 1024};
    static constexpr int32_t kTextureQuality[] = {0, 1, 1};
    o.SetShadows(kShadows[i], true);
    o.SetEffectsQuality(kEffects[i], true);
    o.SetMeshDetail(kMeshDetail[i], true);
    o.SetDecals(kDecals[i], true);
    o.SetDetailWeb(kDetailWeb[i], true);
    o.SetPrefetch(4, true);
    o.SetWarpgateEffect(kWarpgate[i], true);
    o.SetDetailFlora(kDetailFlora[i], true);
    o.SetFullResMaxBuffer(kFullResMaxBuffer[i], true);
    o.SetMaxTextureMemoryPerFrame(kTextureMemoryPerFrame[i], true);
    o.SetFullResFlags(0, true);
    o.SetTextureType(false, true);
    o.SetColorDepth(32, true);
    o.SetUseVehicleAnims(true, true);
    o.SetMaxYon(kMaxYon[i], true);
    o.SetTextureQuality(kTextureQuality[i], true);
    // Comes last so that the engine receives the complete preset.
    o.ApplyToEngine();
}

void SystemCheck::ApplyDetailLevel(int32_t level)
{
    ClientOptions& o = Options();
    int32_t machineClass = 1;
    // Level 0 defers to the stored performance level, where 0 means detect the machine and write
    // its full preset. The other performance levels only choose a class, leaving most settings as
    // they were. A nonzero level is used as the class directly, without a range check.
    if (level == 0) {
        switch (o.performanceLevel) {
        case 0:
            machineClass = GetMachineClass();
            ApplyMachineClass(machineClass);
            break;
        case 2:
            machineClass = 2;
            break;
        case 3:
        case 4:
            machineClass = 3;
            break;
        default:
            machineClass = 1;
            break;
        }
    } else {
        machineClass = level;
    }

    m_textureRelease = GetWindowsVersionName() != "Windows2000";
    // The limit is in decimal bytes: 536,870,912 bytes of memory is above it and turns mapping
    // off.
    o.SetUseMemoryMappedFiles(PlatformStats::Instance()->GetMemoryStatus().totalPhysical <= 500000000u,
                              false);

    o.SetMachineClass(GetRenderDetailClass(machineClass));
    if (Engine3d* engine = Engine3d::Get())
        engine->SetRenderDetail(static_cast<uint32_t>(o.machineClass));
    // Needed when class 1 was chosen without the preset, which would already have set shadows to
    // 0.
    if (machineClass == 1)
        o.SetShadows(0, false);
    o.ApplyToEngine();
}
