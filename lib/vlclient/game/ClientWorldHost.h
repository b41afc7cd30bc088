// The client's side of the world's host: the client options, the buildings of the object manager, the
// map script, the sound service, and the game's zone and weather options.
#pragma once

#include "vlengine/WorldHost.h"

class Audio;
class ClientOptions;
class GameObjectManager;
class WorldEngine;

class ClientWorldHost final : public WorldHost {
public:
    // The object manager may be null (no buildings to light) until it is set.
    ClientWorldHost(ClientOptions& options, GameObjectManager* objects, WorldEngine* engine)
        : m_options(options), m_objects(objects), m_engine(engine)
    {
    }
    void SetObjectManager(GameObjectManager* objects) { m_objects = objects; }
    // The sound service the samples play through; null (the default) is the process-wide one.
    void SetAudio(Audio* audio) { m_audio = audio; }

    void SetDetailFloraLevel(int32_t level) override;
    int32_t GetDetailFloraLevel() override;
    bool ToggleWorkingSetAnalysis() override;
    bool TakeTriangleWebRebuild() override;
    void SetNearestBuildingLighting(const Vector3d& point, int32_t state) override;
    std::unique_ptr<MapScript> CreateMapScript(InternedName mapName) override;
    float GetTerrainHeightAt(float x, float y) override;
    platform::QuickHandle Play2D(InternedName name, int32_t loopCount) override;
    void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan) override;
    void Stop2D(platform::QuickHandle handle) override;
    // The game controller's zone (0 without a controller), the zone table and the weather options.
    int32_t GetCurrentZone() override;
    int32_t GetZoneCount() override;
    void GetZoneOverview(int32_t zone, float out[4]) override;
    int32_t GetZoneEnvironment(int32_t zone) override;
    uint32_t GetWeatherOptions() override;
    float GetMaxYon() override;
    ResourceDatabase* GetObjectDatabase() override;
    // The option words: the engine feature bits, the render flags, the diagnostic flags as the debug word,
    // the texture prefetch level (saved when lowered) and the full-resolution texture flags.
    bool IsEngineFeatureEnabled(uint32_t mask) override;
    uint32_t GetRenderFlags() override;
    uint32_t GetDebugFlags() override;
    float GetTimeOfDayFactor() override;
    int32_t GetPrefetchLevel() override;
    void SetPrefetchLevel(int32_t level) override;
    uint32_t GetFullResTextureFlags() override;
    // The sound service's frame and listener.
    void UpdateAudio(float seconds) override;
    void SetAudioListener(const Vector3d& position, const int32_t angles[3], int32_t groundCode) override;

private:
    ClientOptions& m_options;
    GameObjectManager* m_objects;
    WorldEngine* m_engine;
    Audio* m_audio = nullptr;

    Audio* GetAudio() const;
};
