// What the settings and the option store call in the engine, audio, music, joysticks, display and system
// check: narrow interfaces with their owners' operation names, so that each owner plugs itself in.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine's render layers, detail levels and gamma fader (Engine3d).
class OptionsEngine {
public:
    virtual ~OptionsEngine() = default;
    virtual void SetRenderLayerOn(uint32_t layer) = 0;
    virtual void SetRenderLayerOff(uint32_t layer) = 0;
    virtual bool IsRenderLayerOn(uint32_t layer) = 0;
    virtual void SetShadowLevel(int32_t level) = 0;
    virtual void SetDecalLevel(int32_t level) = 0;
    virtual void SetEffectBudgets(int32_t first, int32_t second, int32_t third) = 0;
    virtual void SetMeshDetail(int32_t level, bool highDetail) = 0;
    virtual void SetGammaBrightness(float brightness) = 0;
    virtual void SetGammaContrast(float contrast) = 0;
};

// The sound service (Audio).
class OptionsAudio {
public:
    virtual ~OptionsAudio() = default;
    // Opens the 3D provider with the sample set "<trackName>.wav"; false leaves no provider open.
    virtual bool Open3DProvider(InternedName provider, const std::string& trackName) = 0;
    // True when the sample set "<trackName>.wav" can be read: without it no provider opens, whichever.
    virtual bool Has3DTrack(const std::string& trackName) = 0;
    // The names of the 3D providers on offer, in the sound library's order.
    virtual std::vector<std::string> GetProviderNames() = 0;
    // The 2D master volume, 0..1.
    virtual void SetEffectsVolume(float volume) = 0;
    // The 3D master volume, 0..1.
    virtual void Set3DVolume(float volume) = 0;
    virtual void SetMax3DSamples(int32_t setting, int32_t voiceLimit) = 0;
};

// The background music (MusicManager).
class OptionsMusic {
public:
    virtual ~OptionsMusic() = default;
    virtual void SetVolume(float volume) = 0;
    virtual void SetTrackEnabled(int32_t track, bool enabled) = 0;
};

// The joystick manager (DirectInputJoystick); joysticks 0..2.
class OptionsJoysticks {
public:
    virtual ~OptionsJoysticks() = default;
    virtual void SetSensitivity(int32_t joystick, float sensitivity) = 0;
    virtual void SetReversePilot(int32_t joystick, bool reverse) = 0;
};

// The window's display mode (App) and the UI's screen size (VorlaneUI).
class OptionsDisplay {
public:
    virtual ~OptionsDisplay() = default;
    virtual void ChangeDisplayMode(int32_t width, int32_t height, bool windowed, int32_t backBuffers) = 0;
    // Sizes the root UI page to the configured width and height and lays the HUD out again.
    virtual void UpdateScreenSize() = 0;
};

// The system check (SystemCheck).
class OptionsSystemCheck {
public:
    virtual ~OptionsSystemCheck() = default;
    // 1, 2 or 3, computed once.
    virtual int32_t GetMachineClass() = 0;
    // Writes the video preset of class 1, 2 or 3 into the client settings and their file.
    virtual void ApplyMachineClass(int32_t machineClass) = 0;
};

// The game controller's overhead name labels.
class OptionsNamePlates {
public:
    virtual ~OptionsNamePlates() = default;
    virtual void SetDisplayType(int32_t type) = 0;
};
