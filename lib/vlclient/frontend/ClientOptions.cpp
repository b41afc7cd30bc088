// Loading the two settings files through key tables, the setters, and the render-layer mirror.
#include "vlclient/frontend/ClientOptions.h"

#include "utils/AsciiCase.h"
#include "utils/Timer.h"
#include "vlclient/frontend/OptionsServices.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <span>

namespace {

// Holds the client's settings in memory and moves them between the settings files, the fields and
// the render engine. Load runs the section loaders, which store each value directly or through a
// setter with save false, so that loading writes nothing back; the same setters with save true
// also write the key. SetIniFiles has to come before Load and LoadLoginServers, which read the
// files it names. Feature switches reach an attached engine at once, while shadow, decal, effect
// and mesh levels wait for ApplyToEngine.
constexpr const char* kVideo = "video";

// A text value and the level it stands for.
struct TextLevel {
    const char* text;
    int32_t level;
};

constexpr TextLevel kPerformanceTexts[] = {
    {"recommended", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"custom", 4}};
constexpr TextLevel kMeshDetailTexts[] = {{"high", 0}, {"medium", 1}, {"low", 2}};
constexpr TextLevel kTextureQualityTexts[] = {{"low", 0}, {"medium", 1}};
constexpr TextLevel kShadowTexts[] = {{"none", 0}, {"medium", 2}};
constexpr TextLevel kDecalTexts[] = {{"none", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"insane", 4}};
constexpr TextLevel kPrefetchTexts[] = {{"none", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"all", 4}};
constexpr TextLevel kEffectTexts[] = {{"low", 0}, {"medium", 1}, {"high", 2}};

// One key of section "video" whose text selects a level that a setter receives.
struct VideoTextKey {
    const char* key;
    const char* defaultText;
    bool lowerCase; // compared after lower-casing, else exactly as written
    std::span<const TextLevel> texts;
    int32_t otherLevel; // for any other text
    void (ClientOptions::*setter)(int32_t, bool);
};

// One boolean key of section "video" with the setter that receives it.
struct VideoBoolKey {
    const char* key;
    bool defaultValue;
    void (ClientOptions::*setter)(bool, bool);
};

// The full-resolution keys with their bits, in file order.
struct FullResKey {
    const char* key;
    uint32_t bit;
};

constexpr FullResKey kFullResKeys[] = {
    {"fullres_weapons", kFullResWeapons},
    {"fullres_vehicles", kFullResVehicles},
    {"fullres_objects", kFullResObjects},
    {"fullres_soldiers", kFullResSoldiers},
    {"fullres_building_textures", kFullResBuildingTextures},
    {"fullres_building_lightmaps", kFullResBuildingLightmaps},
    {"fullres_flora", kFullResFlora},
    {"fullres_rocks", kFullResRocks},
    {"fullres_effects", kFullResEffects},
    {"fullres_samples", kFullResSamples},
    {"fullres_loose", kFullResLoose},
    {"fullres_bridges", kFullResBridges},
    {"fullres_map", kFullResMap},
    {"use_background_thread", kFullResBackgroundThread},
};

// The mirrored feature bits with their engine layers, in the order ApplyEngineFeatures switches them.
struct LayerBit {
    uint32_t feature;
    uint32_t layer;
};

// A feature bit can't be passed to the engine as it is: the user interface is 0x100 in the feature
// word but 1024 in the engine, where 256 means decals. Each engine call translates through this
// table.
constexpr LayerBit kLayerBits[] = {
    {kFeatureSky, kRenderLayerSky},
    {kFeatureUserInterface, kRenderLayerUI},
    {kFeatureTerrain, kRenderLayerTerrain},
    {kFeatureStaticObjects, kRenderLayerStaticObjects},
    {kFeatureDynamicObjects, kRenderLayerDynamicObjects},
    {kFeatureEffects, kRenderLayerEffects},
    {kFeatureWater, kRenderLayerWater},
    {kFeatureDetailWeb, kRenderLayerDetailWeb},
    {kFeatureDetailFlora, kRenderLayerDetailFlora},
};

// The text a level is written as; a level that has none gives the fallback.
const char* TextOfLevel(std::span<const TextLevel> texts, int32_t level, const char* fallback)
{
    for (const TextLevel& entry : texts)
        if (entry.level == level)
            return entry.text;
    return fallback;
}

// Finds the first entry whose text matches, or gives the row's otherLevel. With lowerCase set,
// "LOW" for mesh_detail gives 2 through the "low" entry; texture_quality compares exactly, so
// "LOW" matches nothing there and gives its otherLevel, 2.
int32_t LevelOfText(const VideoTextKey& row, const std::string& value)
{
    const std::string text = row.lowerCase ? AsciiLowerCopy(value) : value;
    for (const TextLevel& entry : row.texts)
        if (text == entry.text)
            return entry.level;
    return row.otherLevel;
}

// Megabytes to bytes, kept inside the 32-bit field.
int32_t MegabytesToBytes(int32_t megabytes)
{
    // A megabyte is 1,000,000 bytes here, not 1,048,576. The product is formed in 64 bits because
    // 3000 megabytes would overflow 32; the clamp then gives 2,147,483,647.
    const int64_t bytes = static_cast<int64_t>(megabytes) * 1000000;
    return static_cast<int32_t>(std::clamp<int64_t>(bytes, INT32_MIN, INT32_MAX));
}

} // namespace

ClientOptions& ClientOptions::Global()
{
    static ClientOptions options;
    return options;
}

ClientOptions::ClientOptions() = default;

// Replaces only the two file objects. The fields keep their present values until the load methods
// run.
void ClientOptions::SetIniFiles(const std::string& machinePath, const std::string& clientPath)
{
    m_machineIni = IniFile(machinePath);
    m_clientIni = IniFile(clientPath);
}

void ClientOptions::Load()
{
    // The pass lives to the end of the method, so it spans the reads of all four loaders.
    const IniFile::Pass pass(m_machineIni);
    LoadVideo();
    LoadWeather();
    LoadAudio();
    LoadAnims();
}

void ClientOptions::LoadVideo()
{
    maxYon = std::clamp(m_machineIni.ReadInt(kVideo, "max_yon", 1024), 200, 1024);

    // Texts absent from a row's table take its otherLevel. That is how "high" works for
    // texture_quality: it has no entry, and 2 is the level for everything unlisted.
    static const VideoTextKey kTextKeys[] = {
        {"performance", "recommended", true, kPerformanceTexts, 0, &ClientOptions::SetPerformance},
        {"mesh_detail", "high", true, kMeshDetailTexts, 0, &ClientOptions::SetMeshDetail},
        {"texture_quality", "high", false, kTextureQualityTexts, 2, &ClientOptions::SetTextureQuality},
        {"shadows", "medium", true, kShadowTexts, 2, &ClientOptions::SetShadows},
        {"decals", "medium", true, kDecalTexts, 2, &ClientOptions::SetDecals},
    };
    for (const VideoTextKey& row : kTextKeys)
        (this->*row.setter)(LevelOfText(row, m_machineIni.ReadString(kVideo, row.key, row.defaultText)),
                            false);

    SetDetailWeb(m_machineIni.ReadBool(kVideo, "detailweb", false), false);
    const VideoTextKey prefetch = {"prefetch", "all", false, kPrefetchTexts, 4, &ClientOptions::SetPrefetch};
    SetPrefetch(LevelOfText(prefetch, m_machineIni.ReadString(kVideo, prefetch.key, prefetch.defaultText)),
                false);

    static const VideoBoolKey kBoolKeys[] = {
        {"vsync", false, &ClientOptions::SetVsync},
        {"triplebuffer", false, &ClientOptions::SetTripleBuffer},
        {"warpgate_effect", false, &ClientOptions::SetWarpgateEffect},
    };
    for (const VideoBoolKey& row : kBoolKeys)
        (this->*row.setter)(m_machineIni.ReadBool(kVideo, row.key, row.defaultValue), false);

    SetDetailFlora(m_machineIni.ReadInt(kVideo, "detailflora", 500), false);
    const VideoTextKey effects = {"effect_level", "medium", false,
                                  kEffectTexts,   1,        &ClientOptions::SetEffectsQuality};
    SetEffectsQuality(LevelOfText(effects, m_machineIni.ReadString(kVideo, effects.key, effects.defaultText)),
                      false);

    gammaBrightness = static_cast<float>(m_machineIni.ReadFloat(kVideo, "gamma_brightness", 1.0));
    gammaContrast = static_cast<float>(m_machineIni.ReadFloat(kVideo, "gamma_contrast", 0.0));
    // The clamp is applied in megabytes, before the conversion, so the result is at most
    // 512,000,000 bytes and the default 16 gives 16,000,000.
    fullResMaxBuffer =
        MegabytesToBytes(std::clamp(m_machineIni.ReadInt(kVideo, "fullres_max_buffer", 16), 1, 512));
    maxTextureMemoryPerFrame = MegabytesToBytes(
        std::clamp(m_machineIni.ReadInt(kVideo, "max_texture_memory_per_frame", 32), 1, 512));

    // Starts from zero, so a key that is absent or false leaves its bit off whatever the word held
    // before.
    uint32_t fullRes = 0;
    for (const FullResKey& row : kFullResKeys)
        if (m_machineIni.ReadBool(kVideo, row.key, false))
            fullRes |= row.bit;
    SetFullResFlags(fullRes, false);

    windowed = !m_machineIni.ReadBool(kVideo, "fullscreen", true);
    width = m_machineIni.ReadInt(kVideo, "width", 1024);
    height = m_machineIni.ReadInt(kVideo, "height", 768);
    // Only "dxt5", in any letter case, selects DXT5; every other text means DXT1.
    SetTextureType(AsciiLowerCopy(m_machineIni.ReadString(kVideo, "texture_type", "dxt1")) == "dxt5", false);
    SetColorDepth(m_machineIni.ReadInt(kVideo, "color_depth", 32), false);

    // Whether screen captures leave the user interface out is the key's to decide.
    if (m_machineIni.ReadBool(kVideo, "screen_capture_hide_ui", false))
        displayFlags |= kDisplayScreenCaptureHideUI;
    else
        displayFlags &= ~kDisplayScreenCaptureHideUI;
}

void ClientOptions::LoadWeather()
{
    SetParticleEffects(m_machineIni.ReadBool("Weather", "particle_effects", true), false);
    SetCloudEffects(m_machineIni.ReadBool("Weather", "cloud_effects", true), false);
}

void ClientOptions::LoadAudio()
{
    max2dSamples = std::clamp(m_machineIni.ReadInt("Audio", "max2dsamples", 16), 4, 32);
    max3dSamples = std::clamp(m_machineIni.ReadInt("Audio", "max3dsamples", 16), 4, 32);
    // Without a sound service only the field is set. The one clamped number serves as both the
    // setting and the voice limit.
    if (m_audio)
        m_audio->SetMax3DSamples(max3dSamples, max3dSamples);
    if (m_machineIni.ReadBool("Audio", "play_music", true))
        clientFlags |= kClientPlayMusic;
}

void ClientOptions::LoadAnims()
{
    SetUseVehicleAnims(m_machineIni.ReadBool("anims", "use_vehicle_anims", true), false);
}

// Reads login0, login1 and so on from section "network" until a key is absent or empty, so a gap
// in the numbering hides the entries after it. The list is cleared first, which makes a repeated
// call replace it.
void ClientOptions::LoadLoginServers()
{
    const IniFile::Pass pass(m_clientIni);
    loginServers.clear();
    for (int index = 0;; ++index) {
        const std::string key = "login" + std::to_string(index);
        const std::string value = m_clientIni.ReadString("network", key, "");
        if (value.empty())
            break;
        LoginServer server;
        const size_t colon = value.find(':');
        server.host = value.substr(0, colon);
        // Digits are read up to the first other character, and reading stops once the number
        // reaches 65536, so a long run of digits cannot overflow. "host:45000x" gives 45000;
        // "host:80", "host:" and a plain "host" all get the default port.
        int64_t port = 0;
        if (colon != std::string::npos)
            for (size_t i = colon + 1; i < value.size() && value[i] >= '0' && value[i] <= '9' && port < 65536;
                 ++i)
                port = port * 10 + (value[i] - '0');
        // Ports below 1024 are refused, and so is a number no port can have.
        server.port = (port < 1024 || port > 65535) ? kDefaultLoginPort : static_cast<int32_t>(port);
        loginServers.push_back(std::move(server));
    }
    // The list is never left empty, so PickIndex has an entry to choose after this.
    if (loginServers.empty())
        loginServers.push_back({kDefaultLoginHost, kDefaultLoginPort});
}

// Only tests whether the file can be opened from the current directory; its contents are not read.
// The bit is cleared first, so a later call also notices that the file has gone. Returns a string
// literal, which the caller must not free, or null.
const char* ClientOptions::DetectUberFile()
{
    featureFlags &= ~kFeatureUberMesh;
    std::FILE* file = std::fopen("uber.ubr", "rb");
    if (!file)
        return nullptr;
    std::fclose(file);
    featureFlags |= kFeatureUberMesh;
    return "uber";
}

void ClientOptions::PickIndex()
{
    if (loginServers.empty()) {
        loginServerIndex = 0;
        return;
    }
    // The clock stands in for a random number. The arithmetic is unsigned, so a wrapped product
    // still gives a valid index: with 3 servers, 1000 ms gives 7000 % 3 = 1.
    const uint32_t seed = Timer::Instance()->GetMilliseconds() * 7u;
    loginServerIndex = static_cast<int32_t>(seed % static_cast<uint32_t>(loginServers.size()));
}

void ClientOptions::SaveVideo(bool save, const char* key, const std::string& value)
{
    if (save)
        m_machineIni.WriteString(kVideo, key, value);
}

void ClientOptions::SaveVideoBool(bool save, const char* key, bool value)
{
    if (save)
        m_machineIni.WriteBool(kVideo, key, value);
}

void ClientOptions::SaveVideoInt(bool save, const char* key, int32_t value)
{
    if (save)
        m_machineIni.WriteInt(kVideo, key, value);
}

void ClientOptions::SetFeature(uint32_t mask, bool on)
{
    if (on)
        SetEngineFeature(mask);
    else
        ClearEngineFeature(mask);
}

void ClientOptions::SetPerformance(int32_t level, bool save)
{
    performanceLevel = level;
    SaveVideo(save, "performance", TextOfLevel(kPerformanceTexts, level, "recommended"));
}

// Level 2 is folded into 1, so "low" in the file loads as medium detail and would be saved as
// "medium". Other levels are stored as given, with highDetail set and "high" as the text.
void ClientOptions::SetMeshDetail(int32_t level, bool save)
{
    const bool medium = level == 1 || level == 2;
    meshDetailLevel = level == 2 ? 1 : level;
    highDetail = !medium;
    SaveVideo(save, "mesh_detail", medium ? "medium" : "high");
}

void ClientOptions::SetTextureQuality(int32_t level, bool save)
{
    textureQuality = level;
    SaveVideo(save, "texture_quality", TextOfLevel(kTextureQualityTexts, level, "high"));
}

// Two states remain: zero or less is off, anything above becomes 2. SetDecals folds its levels the
// same way, so "insane" (4) also ends as 2.
void ClientOptions::SetShadows(int32_t level, bool save)
{
    shadowLevel = level <= 0 ? 0 : 2;
    SaveVideo(save, "shadows", shadowLevel == 0 ? "none" : "medium");
}

void ClientOptions::SetDecals(int32_t level, bool save)
{
    decalLevel = level <= 0 ? 0 : 2;
    SaveVideo(save, "decals", decalLevel == 0 ? "none" : "medium");
}

void ClientOptions::SetDetailWeb(bool on, bool save)
{
    SetFeature(kFeatureDetailWeb, on);
    SaveVideoBool(save, "detailweb", on);
}

void ClientOptions::SetPrefetch(int32_t level, bool save)
{
    prefetchLevel = level;
    SaveVideo(save, "prefetch", TextOfLevel(kPrefetchTexts, level, "all"));
}

void ClientOptions::SetVsync(bool on, bool save)
{
    SetFeature(kFeatureVsync, on);
    SaveVideoBool(save, "vsync", on);
}

void ClientOptions::SetTripleBuffer(bool on, bool save)
{
    SetFeature(kFeatureTripleBuffer, on);
    SaveVideoBool(save, "triplebuffer", on);
}

void ClientOptions::SetWarpgateEffect(bool on, bool save)
{
    SetFeature(kFeatureWarpgateEffect, on);
    SaveVideoBool(save, "warpgate_effect", on);
}

// From 50 up the layer is on and the value is scaled from thousandths to 256ths: 500 gives 128, 50
// gives 12. Below 50 the layer goes off and floraDensity keeps its last value. The file receives
// the unscaled value.
void ClientOptions::SetDetailFlora(int32_t value, bool save)
{
    detailFlora = value;
    if (value >= 50) {
        SetEngineFeature(kFeatureDetailFlora);
        floraDensity = static_cast<int32_t>(static_cast<int64_t>(value) * 256 / 1000);
    } else {
        ClearEngineFeature(kFeatureDetailFlora);
    }
    SaveVideoInt(save, "detailflora", value);
}

// Picks the three effect budgets together with the saved text. Any level other than 1 or 2 gets
// the low budgets and the text "low", though effectsLevel keeps the number passed in.
void ClientOptions::SetEffectsQuality(int32_t level, bool save)
{
    effectsLevel = level;
    const char* text = "low";
    if (level == 1) {
        effectBudgets[0] = 100, effectBudgets[1] = 500, effectBudgets[2] = 200;
        text = "medium";
    } else if (level == 2) {
        effectBudgets[0] = 200, effectBudgets[1] = 1000, effectBudgets[2] = 200;
        text = "high";
    } else {
        effectBudgets[0] = 50, effectBudgets[1] = 250, effectBudgets[2] = 100;
    }
    SaveVideo(save, "effect_level", text);
}

void ClientOptions::SetGammaBrightness(float value, bool save)
{
    gammaBrightness = value;
    if (save)
        m_machineIni.WriteFloat(kVideo, "gamma_brightness", value);
}

void ClientOptions::SetGammaContrast(float value, bool save)
{
    gammaContrast = value;
    if (save)
        m_machineIni.WriteFloat(kVideo, "gamma_contrast", value);
}

void ClientOptions::SetFullResMaxBuffer(int32_t megabytes, bool save)
{
    fullResMaxBuffer = MegabytesToBytes(megabytes);
    SaveVideoInt(save, "fullres_max_buffer", megabytes);
}

void ClientOptions::SetMaxTextureMemoryPerFrame(int32_t megabytes, bool save)
{
    maxTextureMemoryPerFrame = MegabytesToBytes(megabytes);
    SaveVideoInt(save, "max_texture_memory_per_frame", megabytes);
}

void ClientOptions::SetMaxYon(int32_t distance, bool save)
{
    maxYon = distance;
    SaveVideoInt(save, "max_yon", distance);
}

// Stores the whole word, but saves only the bits that have a key, each as its own boolean. A new
// bit needs a row in kFullResKeys to be loaded and saved.
void ClientOptions::SetFullResFlags(uint32_t word, bool save)
{
    fullResFlags = word;
    if (save)
        for (const FullResKey& row : kFullResKeys)
            m_machineIni.WriteBool(kVideo, row.key, (word & row.bit) != 0);
}

// Sets one format bit and clears the other, so exactly one of the two is on afterwards.
void ClientOptions::SetTextureType(bool dxt5, bool save)
{
    SetEngineFeature(dxt5 ? kFeatureDxt5 : kFeatureDxt1);
    ClearEngineFeature(dxt5 ? kFeatureDxt1 : kFeatureDxt5);
    SaveVideo(save, "texture_type", dxt5 ? "dxt5" : "dxt1");
}

void ClientOptions::SetWidth(int32_t pixels, bool save)
{
    width = pixels;
    SaveVideoInt(save, "width", pixels);
}

void ClientOptions::SetHeight(int32_t pixels, bool save)
{
    height = pixels;
    SaveVideoInt(save, "height", pixels);
}

// Any depth but 16 or 32 is ignored: a file value of 24 leaves the earlier depth in place, and
// nothing is saved.
void ClientOptions::SetColorDepth(int32_t bits, bool save)
{
    if (bits != 16 && bits != 32)
        return;
    colorDepth = bits;
    SaveVideoInt(save, "color_depth", bits);
}

void ClientOptions::SetUseMemoryMappedFiles(bool on, bool save)
{
    diagnosticFlags = on ? (diagnosticFlags | kDiagnosticMemoryMappedFiles)
                         : (diagnosticFlags & ~kDiagnosticMemoryMappedFiles);
    SaveVideoBool(save, "use_memory_mapped_files", on);
}

// The bit means "no animations", so it is the reverse of the argument and of the saved key.
void ClientOptions::SetUseVehicleAnims(bool on, bool save)
{
    diagnosticFlags =
        on ? (diagnosticFlags & ~kDiagnosticNoVehicleAnims) : (diagnosticFlags | kDiagnosticNoVehicleAnims);
    if (save)
        m_machineIni.WriteBool("anims", "use_vehicle_anims", on);
}

// Clouds and the sky layer switch together: turning clouds off also turns the engine's sky layer
// off.
void ClientOptions::SetCloudEffects(bool on, bool save)
{
    weatherFlags = on ? (weatherFlags | kWeatherClouds) : (weatherFlags & ~kWeatherClouds);
    SetFeature(kFeatureSky, on);
    if (save)
        m_machineIni.WriteBool("weather", "cloud_effects", on);
}

void ClientOptions::SetParticleEffects(bool on, bool save)
{
    weatherFlags = on ? (weatherFlags | kWeatherParticles) : (weatherFlags & ~kWeatherParticles);
    if (save)
        m_machineIni.WriteBool("weather", "particle_effects", on);
}

// The file stores the opposite sense, under "fullscreen".
void ClientOptions::SetWindowed(bool isWindowed, bool save)
{
    windowed = isWindowed;
    SaveVideoBool(save, "fullscreen", !isWindowed);
}

// With an engine attached, its layers decide: the low nine bits of featureFlags are rebuilt from
// it before the test, so a query can change the word. Bits above them, such as vsync, come from
// the word alone. A mask of several bits is true if any one is on.
bool ClientOptions::IsEngineFeatureEnabled(uint32_t mask)
{
    if (m_engine) {
        uint32_t layers = 0;
        for (const LayerBit& bit : kLayerBits)
            if (m_engine->IsRenderLayerOn(bit.layer))
                layers |= bit.feature;
        featureFlags = (featureFlags & ~kFeatureLayerMask) | layers;
    }
    return (featureFlags & mask) != 0;
}

// Adds bits and leaves the others alone. Bits without a row in kLayerBits, such as vsync, change
// only the word; without an engine that holds for every bit.
void ClientOptions::SetEngineFeature(uint32_t mask)
{
    if (m_engine)
        for (const LayerBit& bit : kLayerBits)
            if (mask & bit.feature)
                m_engine->SetRenderLayerOn(bit.layer);
    featureFlags |= mask;
}

void ClientOptions::ClearEngineFeature(uint32_t mask)
{
    if (m_engine)
        for (const LayerBit& bit : kLayerBits)
            if (mask & bit.feature)
                m_engine->SetRenderLayerOff(bit.layer);
    featureFlags &= ~mask;
}

// Replaces the whole word, unlike the two methods above, so layers whose bits are missing from it
// are switched off. Without an engine the word is still stored.
void ClientOptions::ApplyEngineFeatures(uint32_t word)
{
    featureFlags = word;
    if (!m_engine)
        return;
    for (const LayerBit& bit : kLayerBits) {
        if (word & bit.feature)
            m_engine->SetRenderLayerOn(bit.layer);
        else
            m_engine->SetRenderLayerOff(bit.layer);
    }
}

// The setters for these levels only fill the fields, so a change shows in the engine after this
// call. Without an engine it does nothing.
void ClientOptions::ApplyToEngine()
{
    if (!m_engine)
        return;
    m_engine->SetShadowLevel(shadowLevel);
    m_engine->SetDecalLevel(decalLevel);
    m_engine->SetEffectBudgets(effectBudgets[0], effectBudgets[1], effectBudgets[2]);
    m_engine->SetMeshDetail(meshDetailLevel, highDetail);
}

void ClientOptions::SetMachineClass(int32_t value)
{
    // Rows: gf2, gf3, gf4, at2, at3, at4, ot2, ot3, ot4.
    static constexpr uint32_t kClassBits[] = {
        kDiagnosticMachineClass2, kDiagnosticMachineClass3, kDiagnosticMachineClass4,
        kDiagnosticMachineClass2, kDiagnosticMachineClass3, kDiagnosticMachineClass4,
        kDiagnosticMachineClass2, kDiagnosticMachineClass3, kDiagnosticMachineClass4,
    };
    machineClass = value;
    // The rows repeat in threes, so value 5 (at4) selects the class 4 bit, 0x400. A value outside
    // 0 to 8 uses the first row's bit, while machineClass keeps the number as given.
    diagnosticFlags |= (value >= 0 && value < 9) ? kClassBits[value] : kClassBits[0];
}
