// The system requirements check: refuses machines that cannot run the client and derives the machine and
// render-detail classes that set the video defaults.
#pragma once

#include "vlclient/frontend/OptionsServices.h"

#include <cstdint>
#include <string>

class ClientOptions;

// Every fact comes from the platform report (PlatformStats); the defaults go into the client settings
// through their setters and on to the engine when it exists.
class SystemCheck : public OptionsSystemCheck {
public:
    static constexpr uint32_t kMessageMemory = 0x82000002u;
    static constexpr uint32_t kMessageVideoMemory = 0x82000003u;
    static constexpr uint32_t kMessageDirectX = 0x82000004u;
    static constexpr uint32_t kMessagePowerScheme = 0x82000005u;
    static constexpr uint32_t kMessageDriver = 0x82000006u;
    // Mode 1 adds the exit line; mode 2 warns and lets start-up go on.
    static constexpr int kModeExit = 1;
    static constexpr int kModeWarn = 2;
    // Where a player gets a graphics driver that serves the renderer.
    static constexpr const char* kUpgradeAddress = "https://docs.mesa3d.org/download.html";

    static SystemCheck* Instance();
    static void Destroy();

    // True when the machine may run the client; false after a refusal box.
    bool Check();
    // Builds the message of the code and shows it in a box captioned "Vorlane" with the error icon; the
    // code comes back.
    uint32_t ShowMessage(uint32_t code, int mode, float measured, int installedMajor, int installedMinor);
    // The message text alone.
    static std::string MessageText(uint32_t code, int mode, float measured, int installedMajor,
                                   int installedMinor);

    // 1 low, 2 medium, 3 high; computed on first use.
    int32_t GetMachineClass() override;
    int32_t ComputeMachineClass();
    // Writes the video preset of class 1, 2 or 3 into the settings (and their file); other values do
    // nothing.
    void ApplyMachineClass(int32_t machineClass) override;
    // The render-detail class for a requested class on this adapter (0 to 8).
    int32_t GetRenderDetailClass(int32_t requestedClass);
    // Picks the class (level 0: from the settings' performance level) and hands the settings to the engine.
    void ApplyDetailLevel(int32_t level);

    int32_t GetVendorClass() const { return m_vendorClass; }
    int32_t GetHardwareMaxClass() const { return m_hardwareMaxClass; }
    // Cleared on "Windows2000", set everywhere else.
    bool IsTextureReleaseAllowed() const { return m_textureRelease; }

    // The settings written to; the process's settings unless a test gives its own.
    void SetOptions(ClientOptions* options) { m_options = options; }

private:
    ClientOptions& Options();

    ClientOptions* m_options = nullptr;
    int32_t m_machineClass = 0;
    int32_t m_hardwareMaxClass = 1;
    int32_t m_vendorClass = 3;
    bool m_textureRelease = true;
};
