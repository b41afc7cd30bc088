// One whole set of per-user option values: sound, music, mouse, joysticks, game switches and a mirror of
// the video settings. A plain record, copied whole for the backup and the defaults.
#pragma once

#include <cstdint>
#include <string>

// The sixteen music switches, in their option order.
enum class MusicSwitch {
    Sanctuary,
    Shuttle,
    Soi,
    SoiWarning,
    SoiCombat,
    Temperate,
    Desert,
    Arctic,
    Volcanic,
    TemperateCombat,
    DesertCombat,
    ArcticCombat,
    VolcanicCombat,
    Victory,
    Loss,
    Promotion,
};

struct OptionSettings {
    static constexpr int kFullResGroups = 13;
    static constexpr int kMusicSwitches = 16;
    static constexpr int kJoysticks = 3;
    // Longest sound provider name kept.
    static constexpr size_t kMaxProviderLength = 100;

    // Video mirror.
    float gammaContrast = 1.0f;
    float gammaBrightness = 1.0f;
    int32_t videoPreset = 0; // 0 "recommended" .. 4 "custom"
    int32_t screenWidth = 800;
    int32_t screenHeight = 600;
    int32_t colorDepthIndex = 0; // 0 = 16 bits, 1 = 32 bits
    bool fullscreen = true;
    int32_t effectsQuality = 0;
    int32_t textureQuality = 0;
    int32_t floraLevel = 0;
    int32_t prefetchLevel = 4;
    int32_t viewDistance = 512;
    bool shadows = true;
    bool highMeshDetail = true;
    bool textureTypeDxt5 = false;
    bool detailWeb = true;
    bool verticalSync = false;
    bool tripleBuffering = false;
    bool decals = false;
    bool particleEffects = false;
    bool cloudEffects = false;
    bool warpgateEffect = false;
    // Weapons, vehicles, objects, soldiers, building textures, building lightmaps, flora, rocks, effects,
    // samples, loose, bridges, map.
    bool fullRes[kFullResGroups] = {};

    // Sound.
    std::string soundProvider;
    int32_t volume2d = 100;
    int32_t volume3d = 100;
    int32_t musicVolume = 25;
    bool reverseStereo = false;
    bool musicSwitches[kMusicSwitches] = {true, true, true, true, true, true, true, true,
                                          true, true, true, true, true, true, true, true};

    // Mouse and joysticks.
    bool mouseInvert = false;
    bool mouseSmooth = false;
    bool mouseFreelook = true;
    bool mouseSteer = false;
    bool mouseReversePilot = false;
    float mouseSensitivity = 1.0f;
    float mouseSteeringSensitivity = 0.04f;
    float mouseSteeringAutoCenter = 0.1f;
    bool joystickReversePilot[kJoysticks] = {};
    float joystickSensitivity[kJoysticks] = {1.0f, 1.0f, 1.0f};

    // Game.
    bool alwaysRun = true;
    bool headBob = true;
    bool ejectedCasings = true;
    int32_t nameDisplayType = 0;
    bool exclamationHelp = true;
    bool radarAuto = true;

    // Other.
    bool useMountDelay = false;
    float mountDelay = 2.0f;
    float bannerScrollSpeed = 70.0f;
    bool showStats = false;
    bool showLatency = false;
    float niceLevel = 0.0f;

    bool& Music(MusicSwitch which) { return musicSwitches[static_cast<int>(which)]; }
    bool Music(MusicSwitch which) const { return musicSwitches[static_cast<int>(which)]; }
};
