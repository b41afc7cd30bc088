// One recording fake for every service the settings and the option store call: each call is kept as a
// line of text, in order, so tests compare what happened with a list.
#pragma once

#include "vlclient/frontend/OptionsServices.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fakes {

// One object stands in for seven services, so their calls land in a single list and the order
// between services can be checked too. Setters add a line, while the queries answer from the
// public fields and add none, so reading state does not disturb an expected list.
class RecordingOptionsServices final : public OptionsEngine,
                                       public OptionsAudio,
                                       public OptionsMusic,
                                       public OptionsJoysticks,
                                       public OptionsDisplay,
                                       public OptionsSystemCheck,
                                       public OptionsNamePlates {
public:
    std::vector<std::string> calls;
    // Engine render layers that are on.
    std::set<uint32_t> layers;
    // Provider names that fail to open.
    std::set<std::string> failingProviders;
    // No sample set: every provider fails to open.
    bool trackMissing = false;
    // Provider names on offer.
    std::vector<std::string> providers;
    int32_t machineClass = 2;
    // Runs when the system check writes a preset, standing in for its setter calls.
    std::function<void(int32_t)> applyPreset;

    void SetRenderLayerOn(uint32_t layer) override
    {
        // The set keeps the state and the list keeps the calls: switching on a layer that is
        // already on leaves the set alone but still adds a line.
        layers.insert(layer);
        Record("LayerOn(%u)", layer);
    }
    void SetRenderLayerOff(uint32_t layer) override
    {
        layers.erase(layer);
        Record("LayerOff(%u)", layer);
    }
    bool IsRenderLayerOn(uint32_t layer) override { return layers.count(layer) != 0; }
    void SetShadowLevel(int32_t level) override { Record("Shadows(%d)", level); }
    void SetDecalLevel(int32_t level) override { Record("Decals(%d)", level); }
    void SetEffectBudgets(int32_t a, int32_t b, int32_t c) override { Record("Effects(%d,%d,%d)", a, b, c); }
    void SetMeshDetail(int32_t level, bool high) override { Record("Mesh(%d,%d)", level, high ? 1 : 0); }
    // Floats are written with two decimals, so 0.333 becomes "0.33" and smaller differences do not
    // show.
    void SetGammaBrightness(float value) override { Record("EngineBrightness(%.2f)", value); }
    void SetGammaContrast(float value) override { Record("EngineContrast(%.2f)", value); }

    bool Open3DProvider(InternedName provider, const std::string& trackName) override
    {
        // The attempt is recorded before the outcome is decided, so failed opens appear in the
        // list as well. Success does not depend on the name being among the providers on offer.
        Record("Open3DProvider(%s,%s)", provider.Text(), trackName.c_str());
        return !trackMissing && failingProviders.count(provider.Text()) == 0;
    }
    bool Has3DTrack(const std::string&) override { return !trackMissing; }
    std::vector<std::string> GetProviderNames() override { return providers; }
    void SetEffectsVolume(float volume) override { Record("EffectsVolume(%.2f)", volume); }
    void Set3DVolume(float volume) override { Record("3DVolume(%.2f)", volume); }
    void SetMax3DSamples(int32_t setting, int32_t limit) override
    {
        Record("Max3DSamples(%d,%d)", setting, limit);
    }

    // The prefix tells this volume from the effects and 3D volumes in the shared list.
    void SetVolume(float volume) override { Record("MusicVolume(%.2f)", volume); }
    void SetTrackEnabled(int32_t track, bool on) override { Record("Track(%d,%d)", track, on ? 1 : 0); }

    void SetSensitivity(int32_t joystick, float value) override
    {
        Record("JoySensitivity(%d,%.2f)", joystick, value);
    }
    void SetReversePilot(int32_t joystick, bool on) override
    {
        Record("JoyReverse(%d,%d)", joystick, on ? 1 : 0);
    }

    void ChangeDisplayMode(int32_t w, int32_t h, bool windowed, int32_t buffers) override
    {
        Record("DisplayMode(%d,%d,%d,%d)", w, h, windowed ? 1 : 0, buffers);
    }
    void UpdateScreenSize() override { Record("UpdateScreenSize"); }

    // Applying a class does not change this answer, which stays what the test put in the field.
    int32_t GetMachineClass() override { return machineClass; }
    void ApplyMachineClass(int32_t value) override
    {
        // The line comes first, so the setter calls made by the preset follow it in the list. An
        // empty preset function is skipped, as calling it would throw.
        Record("ApplyMachineClass(%d)", value);
        if (applyPreset)
            applyPreset(value);
    }

    void SetDisplayType(int32_t type) override { Record("NameDisplayType(%d)", type); }

private:
    template <typename... Args> void Record(const char* format, Args... args)
    {
        // Without arguments the name is stored as it stands and needs no formatting.
        if constexpr (sizeof...(Args) == 0) {
            calls.emplace_back(format);
        } else {
            // Longer lines are cut at 127 characters. The arguments go to a C format, so strings
            // must arrive as plain character pointers, as the callers above pass them.
            char text[128];
            std::snprintf(text, sizeof text, format, args...);
            calls.emplace_back(text);
        }
    }
};

} // namespace fakes
