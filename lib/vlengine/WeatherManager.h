// The weather manager: the server's storm cells and wind turned into the current zone's precipitation,
// clouds, lightning, thunder and ambience, the fog under water or lava, and the loaded map's sky dome.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "messages/WorldStateMessages.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "vlengine/ZoneStorm.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CloudLayer;
class DustStormEmitter;
class Lightning;
class RainEmitter;
class SkyDome;
class SnowEmitter;
class Timer;
class WeatherSoundBank;
class WorldEngine;
class WorldHost;

// Update and OnWeatherMessage are virtual so that the UI controller and the world-server client can run
// against a stand-in. The engine and host may be null (a manager that shows nothing and asks no one).
class WeatherManager : public CommandHandler {
public:
    // The "Weather" option bits.
    static constexpr uint32_t kParticleEffects = 0x1;
    static constexpr uint32_t kCloudEffects = 0x2;
    // Storms are evaluated this often (seconds of frame time), and at once after a camera jump this long.
    static constexpr float kEvaluateInterval = 2.5f;
    static constexpr float kJumpDistance = 1000.0f;
    // Surface type of lava.
    static constexpr int32_t kLavaSurface = 42;

    // The live manager made by Create, or null.
    static WeatherManager* Instance();
    // Makes the process's manager (replacing none: a second call returns the first) and initialises it.
    static WeatherManager* Create(WorldEngine* engine, WorldHost* host, const Timer* timer = nullptr);
    // Deletes the manager made by Create.
    static void Destroy();

    explicit WeatherManager(WorldEngine* engine = nullptr, WorldHost* host = nullptr,
                            const Timer* timer = nullptr);
    ~WeatherManager() override;

    // Creates the emitters, clouds, lightning and sound bank; true.
    bool Initialize();
    // The weather's frame at the eye position.
    virtual void Update(const Vector3d& eye, float seconds);
    // The server's clouds and storms over the continent; the manager learns of a zone change only here.
    virtual void OnWeatherMessage(WeatherMessage& message);
    void EvaluateStorms(bool immediate);
    // Adjusts the frame's fog for water or lava around the eye; the colour becomes the sky colour.
    virtual void UpdateLiquidFog(const Vector3d& eye, float& fogEnd, float& fogStart, float& fogDensity,
                                 uint32_t& fogColourInOut, float liquidLevel);
    virtual void DrawSky(const Vector3d& eye, float dt);
    virtual void DrawPrecipitation(const Vector3d& eye, float dt);
    virtual void DisableSkyEffects();
    // The dome of the loaded map; the previous one is released.
    virtual void CreateSkyDome(InternedName skyName);
    bool HasSkyEffect(InternedName name) const;
    // Around a device reset. Each acts once per reset: a repeated call does nothing and returns 0.
    int RestoreDevice();
    int InvalidateDevice();
    void ClearPrecipitation();

    void CommandCallback(int /*id*/, const std::vector<std::string>& /*args*/) override {}

    // Inputs of the frame: the player is inside (game controller), the world draws the outdoors (world).
    void SetPlayerIndoors(bool indoors);
    virtual void SetOutdoorsVisible(bool visible);
    // While off, the weather draws nothing. The world client sets it when a zone has loaded: off in training.
    void SetWeatherEnabled(bool enabled) { m_drawEnabled = enabled; }
    bool IsWeatherEnabled() const { return m_drawEnabled; }

    // The storms of a zone, as the overhead map's weather overlay shows them.
    const std::vector<ZoneStorm>& GetZoneStorms(int32_t zone);
    int32_t GetZone() const { return m_zone; }
    const std::vector<WeatherCloud>& GetClouds() const { return m_clouds; }
    const std::vector<WeatherStorm>& GetStorms() const { return m_storms; }
    float GetIntensity() const { return m_intensity; }
    int32_t GetPrecipitationShade() const { return m_precipitationShade; }
    uint32_t GetSkyColour() const { return m_skyColour; }
    uint32_t GetFogColour() const { return m_fogColour; }
    int32_t GetLiquidState() const { return m_liquidState; }
    bool IsPrecipitationVisible() const { return m_precipitationVisible; }
    bool IsSnowActive() const { return m_snowActive; }
    bool IsRainActive() const { return m_rainActive; }
    bool IsDustActive() const { return m_dustActive; }
    bool IsLightningEnabled() const { return m_lightningEnabled; }
    int32_t GetLightningInterval() const { return m_lightningInterval; }
    int32_t GetStrikeChance() const { return m_strikeChance; }
    int32_t GetCloseChance() const { return m_closeChance; }
    uint32_t GetNextLightningCheck() const { return m_nextLightningCheck; }
    const float* GetDrift() const { return m_drift; }
    const Vector3d& GetRight() const { return m_right; }
    const Vector3d& GetUp() const { return m_up; }
    const Vector3d& GetForward() const { return m_forward; }
    RainEmitter* GetRainEmitter() const { return m_rain.get(); }
    SnowEmitter* GetSnowEmitter() const { return m_snow.get(); }
    DustStormEmitter* GetDustEmitter() const { return m_dust.get(); }
    CloudLayer* GetClouds() { return m_cloudLayer.get(); }
    Lightning* GetLightning() const { return m_lightning.get(); }
    WeatherSoundBank* GetSounds() const { return m_sounds.get(); }
    SkyDome* GetSkyDome() const { return m_skyDome.get(); }

private:
    void ReadCameraAxes();
    void UpdateShelter();
    void UpdateSounds();
    Vector3d DrawBoltPosition();
    int32_t CurrentZone() const;
    uint32_t WeatherOptions() const;
    uint32_t NowMs() const;

    WorldEngine* m_engine;
    WorldHost* m_host;
    const Timer* m_timer;

    std::unique_ptr<SkyDome> m_skyDome;
    int32_t m_liquidState = 0;
    uint32_t m_fogColour = 0;
    int32_t m_precipitationShade = 200;
    uint32_t m_skyColour = 0;
    std::unique_ptr<RainEmitter> m_rain;
    std::unique_ptr<DustStormEmitter> m_dust;
    std::unique_ptr<SnowEmitter> m_snow;
    std::unique_ptr<CloudLayer> m_cloudLayer;
    std::unique_ptr<Lightning> m_lightning;
    bool m_snowActive = false;
    bool m_dustActive = false;
    bool m_rainActive = false;
    bool m_precipitationVisible = true;
    std::vector<WeatherCloud> m_clouds;
    std::vector<WeatherStorm> m_storms;
    std::map<int32_t, std::vector<ZoneStorm>> m_zoneStorms;
    int32_t m_zone = 0;
    Vector3d m_lastEye;
    float m_evaluateTimer = 0.0f;
    float m_drift[2] = {0.0f, 0.0f};
    bool m_forceEvaluate = false;
    bool m_drawEnabled = true;
    std::unique_ptr<WeatherSoundBank> m_sounds;
    bool m_lightningEnabled = false;
    uint32_t m_nextLightningCheck = 0;
    int32_t m_lightningInterval = 20000;
    int32_t m_strikeChance = 2500;
    int32_t m_closeChance = 1000;
    bool m_playerIndoors = false;
    bool m_outdoorsVisible = false;
    bool m_shelterChanged = false;
    bool m_volumeChangePending = false;
    int32_t m_previousShelter = 0;
    int32_t m_shelter = 0;
    float m_intensity = 0.0f; // the last evaluation's I
    // The device objects exist (between a restore and an invalidate).
    bool m_deviceObjectsLive = true;
    Vector3d m_right{1.0f, 0.0f, 0.0f};
    Vector3d m_up{0.0f, 1.0f, 0.0f};
    Vector3d m_forward{0.0f, 0.0f, 1.0f};
};
