// The client's global settings: "machine.ini" and "client.ini" read into fields and flag words, setters
// that can write a value back, and the mirror of the engine's render layers in the feature word.
#pragma once

#include "utils/IniFile.h"
#include "vlclient/frontend/ClientOptionFlags.h"

#include <cstdint>
#include <string>
#include <vector>

class OptionsAudio;
class OptionsEngine;

struct LoginServer {
    std::string host;
    int32_t port = 0;
};

// Readers use the fields directly. Every setter takes a save flag: with it set the value is also written to
// the machine file (section "video" unless noted); loaders call them with it clear.
class ClientOptions {
public:
    // Port of a login-server entry that names none or one below 1024.
    static constexpr int32_t kDefaultLoginPort = 45000;
    // Host of the one entry used when "client.ini" names no login server.
    static constexpr const char* kDefaultLoginHost = "localhost";

    // The process's settings object.
    static ClientOptions& Global();

    ClientOptions();

    // Names the two INI files ("<working directory>/machine.ini" and ".../client.ini").
    void SetIniFiles(const std::string& machinePath, const std::string& clientPath);
    IniFile& MachineIni() { return m_machineIni; }
    IniFile& ClientIni() { return m_clientIni; }

    // The engine once it exists (null before and after): layer switches and detail levels go to it.
    void SetEngine(OptionsEngine* engine) { m_engine = engine; }
    OptionsEngine* Engine() const { return m_engine; }
    // The sound service that receives the sample limits.
    void SetAudio(OptionsAudio* audio) { m_audio = audio; }

    // Loading: sections "video", "Weather", "Audio" and "anims" of the machine file.
    void Load();
    void LoadVideo();
    void LoadWeather();
    void LoadAudio();
    void LoadAnims();
    // Section "network" of the client file; the list is never empty afterwards.
    void LoadLoginServers();
    // Sets kFeatureUberMesh and returns "uber" when "uber.ubr" can be opened in the working directory; null
    // (with the bit clear) otherwise.
    const char* DetectUberFile();
    // The login server to connect to next: (timer milliseconds * 7) modulo the number of entries.
    void PickIndex();

    void SetPerformance(int32_t level, bool save);
    void SetMeshDetail(int32_t level, bool save);
    void SetTextureQuality(int32_t level, bool save);
    void SetShadows(int32_t level, bool save);
    void SetDecals(int32_t level, bool save);
    void SetDetailWeb(bool on, bool save);
    void SetPrefetch(int32_t level, bool save);
    void SetVsync(bool on, bool save);
    void SetTripleBuffer(bool on, bool save);
    void SetWarpgateEffect(bool on, bool save);
    void SetDetailFlora(int32_t value, bool save);
    void SetEffectsQuality(int32_t level, bool save);
    void SetGammaBrightness(float value, bool save);
    void SetGammaContrast(float value, bool save);
    void SetFullResMaxBuffer(int32_t megabytes, bool save);
    void SetMaxTextureMemoryPerFrame(int32_t megabytes, bool save);
    void SetMaxYon(int32_t distance, bool save);
    void SetFullResFlags(uint32_t word, bool save);
    void SetTextureType(bool dxt5, bool save);
    void SetWidth(int32_t pixels, bool save);
    void SetHeight(int32_t pixels, bool save);
    // 16 or 32; any other depth is ignored and nothing is written.
    void SetColorDepth(int32_t bits, bool save);
    void SetUseMemoryMappedFiles(bool on, bool save);
    // Section "anims".
    void SetUseVehicleAnims(bool on, bool save);
    // Section "weather".
    void SetCloudEffects(bool on, bool save);
    void SetParticleEffects(bool on, bool save);
    // Written as "fullscreen", the inverse.
    void SetWindowed(bool windowed, bool save);

    // Brings the mirrored bits up to date from the engine's layers (when it exists), then answers whether
    // any bit of the mask is set.
    bool IsEngineFeatureEnabled(uint32_t mask);
    // Switch the mirrored layers of the mask in the engine (when it exists), then the mask's bits.
    void SetEngineFeature(uint32_t mask);
    void ClearEngineFeature(uint32_t mask);
    // Stores the word and brings every mirrored layer of the engine in line with it.
    void ApplyEngineFeatures(uint32_t word);
    // Hands the shadow, decal, effect and mesh detail to the engine.
    void ApplyToEngine();
    // Stores the class and adds its bit to diagnosticFlags.
    void SetMachineClass(int32_t machineClass);
    bool WantsFpuExceptions() const { return (displayFlags & kDisplayFpuTrapMask) != 0; }

    // 0 "recommended", 1 "low", 2 "medium", 3 "high", 4 "custom".
    int32_t performanceLevel = 2;
    uint32_t clientFlags = 0;
    uint32_t displayFlags = 0;
    uint32_t diagnosticFlags = 0;
    uint32_t renderFlags = 0;
    int32_t maxYon = 1024; // far view distance
    uint32_t weatherFlags = kWeatherParticles | kWeatherClouds;
    uint32_t featureFlags = kFeatureDefault;
    int32_t detailFlora = 0;
    int32_t floraDensity = 256;
    bool windowed = false;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t colorDepth = 32;
    std::string CommandLineLoginToken;
    std::string CommandLineWorldName;
    std::string CommandLineCharacterName;
    int32_t meshDetailLevel = 0;
    bool highDetail = true;
    int32_t machineClass = 0;
    int32_t shadowLevel = 2;
    int32_t decalLevel = 2;
    int32_t effectsLevel = 1;
    int32_t effectBudgets[3] = {100, 100, 100};
    float gammaBrightness = 1.0f;
    float gammaContrast = 0.0f;
    // In megabytes at construction, in bytes once loaded or set.
    int32_t fullResMaxBuffer = 16;
    int32_t maxTextureMemoryPerFrame = 32;
    uint32_t fullResFlags = 0;
    int32_t prefetchLevel = 4;
    // How fast the day passes offline, against the map's own day cycle; no option key sets it.
    float timeOfDayFactor = 1.0f;
    int32_t textureQuality = 2;
    // The sample limits read from section "Audio".
    int32_t max2dSamples = 16;
    int32_t max3dSamples = 16;
    int32_t loginServerIndex = 0;
    std::vector<LoginServer> loginServers;

private:
    // Writes to section "video" when save is set.
    void SaveVideo(bool save, const char* key, const std::string& value);
    void SaveVideoBool(bool save, const char* key, bool value);
    void SaveVideoInt(bool save, const char* key, int32_t value);
    void SetFeature(uint32_t mask, bool on);

    IniFile m_machineIni{std::string()};
    IniFile m_clientIni{std::string()};
    OptionsEngine* m_engine = nullptr;
    OptionsAudio* m_audio = nullptr;
};
