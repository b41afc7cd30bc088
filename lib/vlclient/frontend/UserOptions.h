// The per-user option store: the "setoption" command, the option script of each configuration, the copies
// the options window works with, and the groups its Default buttons reset.
#pragma once

#include "utils/CommandHandler.h"
#include "utils/UIString.h"
#include "vlclient/frontend/OptionSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ClientOptions;
class OptionsAudio;
class OptionsDisplay;
class OptionsJoysticks;
class OptionsMusic;
class OptionsNamePlates;
class OptionsSystemCheck;

// The subsystems the store drives; a null pointer is a subsystem that does not exist (yet), whose calls are
// skipped. The engine is reached through the client settings.
struct UserOptionsServices {
    OptionsAudio* audio = nullptr;
    OptionsMusic* music = nullptr;
    OptionsJoysticks* joysticks = nullptr;
    OptionsDisplay* display = nullptr;
    OptionsSystemCheck* systemCheck = nullptr;
    OptionsNamePlates* namePlates = nullptr;
};

using OptionList = std::vector<std::pair<std::string, std::string>>;

class UserOptions : public CommandHandler {
public:
    static constexpr const char* kDefaultProvider = "Miles Fast 2D Positional Audio";
    static constexpr const char* kProviderSampleSet = "3dsounds";
    static constexpr const char* kFileSuffix = "_options.lst";
    // Longest configuration name accepted.
    static constexpr size_t kMaxConfigurationName = 100;

    // The services the singleton is built with; set before the first Instance.
    static void SetInstanceServices(const UserOptionsServices& services);
    // The store over the global client settings, created and loaded on the first call: the "default"
    // configuration, then the one named in "machine.ini" ("user" when none), which is written back.
    static UserOptions* Instance();
    static void Destroy();

    // Registers "setoption" and runs the "default" configuration's file over the built-in values, which
    // then become the defaults.
    UserOptions(ClientOptions& client, const UserOptionsServices& services);

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // Null when the name can be a configuration, else why not: names become file names that are written
    // and deleted, so separators, "..", control characters, characters beyond 8 bits and names longer than
    // kMaxConfigurationName are refused.
    static const char* CheckConfigurationName(std::u16string_view name);
    // Stores the name and writes it to "machine.ini" (section "user", key "configuration"). A refused name
    // changes nothing, returns false and, when status is given, puts the reason there.
    bool SetConfigurationName(const UIString& name, std::string* status = nullptr);
    const UIString& ConfigurationName() const { return m_configurationName; }
    // "<configuration>_options.lst".
    std::string OptionFileName() const;

    // Runs the current configuration's option file (a missing file changes nothing), then pulls the video
    // settings. Always true.
    bool Load();
    // Writes the option file (through a temporary file) and commits the video settings; false when the file
    // could not be written.
    bool Save();
    // Every option as (key, value text) in save order.
    void GetOptionList(OptionList& list) const;

    bool SetLastServer(const UIString& name);
    UIString GetLastServer();

    void TakeBackup() { m_backup = m_current; }
    void RevertToBackup();
    void PullVideoSettings();
    void CommitVideoSettings();
    // Group 0 all but the video presets, 1 "recommended", 2-4 the low, medium and high presets, 5
    // "custom", 6 sound, 7 mouse, 8 joysticks, 9 game, 10 other.
    void ResetToDefaults(int32_t group, bool setResolution);

    // Setters that take effect at once.
    void SetSoundProvider(const std::string& name);
    void SetVolume2D(int32_t volume);
    void SetVolume3D(int32_t volume);
    void SetMusicVolume(int32_t volume);
    void SetMusicOption(MusicSwitch which, bool enabled);
    void SetJoystickReversePilot(bool reverse, int32_t joystick);
    void SetJoystickSensitivity(float sensitivity, int32_t joystick);
    void SetNameDisplayType(int32_t type);
    void SetGammaBrightness(float brightness);
    void SetGammaContrast(float contrast);
    void SetResolution(int32_t width, int32_t height);

    // Plain setters of the video fields: they only store, clamping to each field's range.
    void SetScreenWidth(int32_t width) { m_current.screenWidth = width; }
    void SetScreenHeight(int32_t height) { m_current.screenHeight = height; }
    void SetFullscreen(bool on) { m_current.fullscreen = on; }
    void SetEffectsQuality(int32_t level) { m_current.effectsQuality = Clamp(level, 0, 2); }
    void SetColorDepthIndex(int32_t index) { m_current.colorDepthIndex = Clamp(index, 0, 1); }
    void SetTextureQuality(int32_t level) { m_current.textureQuality = Clamp(level, 0, 2); }
    void SetShadows(bool on) { m_current.shadows = on; }
    void SetFloraLevel(int32_t level) { m_current.floraLevel = Clamp(level, 0, 3); }
    void SetPrefetchLevel(int32_t level) { m_current.prefetchLevel = Clamp(level, 0, 4); }
    void SetHighMeshDetail(bool on) { m_current.highMeshDetail = on; }
    void SetViewDistance(int32_t distance) { m_current.viewDistance = Clamp(distance, 200, 1024); }
    void SetDecals(bool on) { m_current.decals = on; }
    void SetParticleEffects(bool on) { m_current.particleEffects = on; }
    void SetCloudEffects(bool on) { m_current.cloudEffects = on; }
    void SetWarpgateEffect(bool on) { m_current.warpgateEffect = on; }
    void SetExclamationHelp(bool on) { m_current.exclamationHelp = on; }
    void SetTextureTypeDxt5(bool on) { m_current.textureTypeDxt5 = on; }
    void SetDetailWeb(bool on) { m_current.detailWeb = on; }
    void SetVerticalSync(bool on) { m_current.verticalSync = on; }
    void SetTripleBuffering(bool on) { m_current.tripleBuffering = on; }
    // Plain setters of the mouse settings; the numbers are held to the ranges the option file allows.
    void SetMouseFreelook(bool on) { m_current.mouseFreelook = on; }
    void SetMouseInvert(bool on) { m_current.mouseInvert = on; }
    void SetMouseSmooth(bool on) { m_current.mouseSmooth = on; }
    void SetMouseSteer(bool on) { m_current.mouseSteer = on; }
    void SetMouseReversePilot(bool on) { m_current.mouseReversePilot = on; }
    void SetMouseSensitivity(float value) { m_current.mouseSensitivity = ClampFloat(value, 0.2f, 3.0f); }
    void SetMouseSteeringSensitivity(float value)
    {
        m_current.mouseSteeringSensitivity = ClampFloat(value, 0.02f, 3.0f);
    }
    void SetMouseSteeringAutoCenter(float value)
    {
        m_current.mouseSteeringAutoCenter = ClampFloat(value, 0.02f, 3.0f);
    }
    // Plain setters of the game switches.
    void SetAlwaysRun(bool on) { m_current.alwaysRun = on; }
    void SetHeadBob(bool on) { m_current.headBob = on; }
    void SetEjectedCasings(bool on) { m_current.ejectedCasings = on; }
    void SetRadarAuto(bool on) { m_current.radarAuto = on; }
    // Group 0..12 (weapons .. map); another group is ignored.
    void SetFullRes(int32_t group, bool on)
    {
        if (group >= 0 && group < OptionSettings::kFullResGroups)
            m_current.fullRes[group] = on;
    }

    const OptionSettings& Current() const { return m_current; }
    const OptionSettings& Backup() const { return m_backup; }
    const OptionSettings& Defaults() const { return m_defaults; }
    bool IsLoaded() const { return m_loaded; }
    // The services, for subsystems that come into being later (the name plates).
    UserOptionsServices& Services() { return m_services; }

private:
    static int32_t Clamp(int32_t value, int32_t low, int32_t high)
    {
        return value < low ? low : (value > high ? high : value);
    }
    static float ClampFloat(float value, float low, float high)
    {
        return value < low ? low : (value > high ? high : value);
    }
    // Opens the named 3D provider, or the default one when that fails, or else the first one offered.
    void OpenProvider(const std::string& name);
    void ApplyVolume(int32_t& stored, int32_t requested, int which);
    void ApplyMusicSwitch(int index, bool enabled);
    // Runs a video preset group (2, 3 or 4).
    void ResetVideoPreset(int32_t level, bool setResolution);

    ClientOptions& m_client;
    UserOptionsServices m_services;
    UIString m_configurationName;
    OptionSettings m_current;
    OptionSettings m_backup;
    OptionSettings m_defaults;
    bool m_loaded = false;
    bool m_providerOpened = false; // a 3D provider has been asked for
};
