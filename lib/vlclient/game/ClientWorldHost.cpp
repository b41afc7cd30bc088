// The client options, buildings, map script and sound service as the world reaches them.
#include "vlclient/game/ClientWorldHost.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/MapLoader.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientBuilding.h"

// Answers the world's requests by passing them on to the client options, the object manager, the
// terrain and zone tables, the game controller and the sound service. It keeps little state of its
// own: option values are read and written straight in the shared options object, and the other
// services are looked up when a call comes in. Where the object manager, controller or sound
// service is absent, the call does nothing or gives 0.
void ClientWorldHost::SetDetailFloraLevel(int32_t level)
{
    m_options.detailFlora = level;
}

int32_t ClientWorldHost::GetDetailFloraLevel()
{
    return m_options.detailFlora;
}

bool ClientWorldHost::ToggleWorkingSetAnalysis()
{
    // The exclusive-or flips just this bit and leaves the other diagnostic flags alone; the result
    // is the state after the flip.
    m_options.diagnosticFlags ^= kDiagnosticWorkingSetAnalysis;
    return (m_options.diagnosticFlags & kDiagnosticWorkingSetAnalysis) != 0;
}

bool ClientWorldHost::TakeTriangleWebRebuild()
{
    // The bit is read before it is cleared, so one request to rebuild is reported as true once and
    // the next call gives false until the bit is set again.
    const bool set = (m_options.renderFlags & kRenderRebuildTriangleWeb) != 0;
    m_options.renderFlags &= ~kRenderRebuildTriangleWeb;
    return set;
}

void ClientWorldHost::SetNearestBuildingLighting(const Vector3d& point, int32_t state)
{
    if (m_objects == nullptr)
        return;
    // Lighting is set through a chain in which each link may be absent: the nearest building, its
    // client object, and that object's building form. A gap at any of them leaves the lighting as
    // it was.
    GameObject* building = m_objects->FindNearestObject(point, kGameObjectTypeBuilding);
    if (building == nullptr || building->mClientObject == nullptr)
        return;
    if (ClientBuilding* client = building->mClientObject->GetClientBuilding())
        client->SetLightingState(state);
}

std::unique_ptr<MapScript> ClientWorldHost::CreateMapScript(InternedName mapName)
{
    // The caller owns the new script.
    return std::make_unique<MapLoader>(mapName, m_engine);
}

float ClientWorldHost::GetTerrainHeightAt(float x, float y)
{
    return TerrainMap::Instance().GetHeightAt(x, y);
}

Audio* ClientWorldHost::GetAudio() const
{
    // The service set by SetAudio wins over the process-wide one. The choice is made anew at each
    // call, so a service that appears or changes later is picked up, and callers must still check
    // for null.
    return m_audio != nullptr ? m_audio : Audio::Instance();
}

platform::QuickHandle ClientWorldHost::Play2D(InternedName name, int32_t loopCount)
{
    Audio* audio = GetAudio();
    // A handle of 0 is what the caller gets when there is no sound service.
    return audio != nullptr ? audio->Play2D(name, loopCount) : 0;
}

void ClientWorldHost::SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan)
{
    if (Audio* audio = GetAudio())
        audio->SetVolume2DByHandle(handle, volume, pan);
}

void ClientWorldHost::Stop2D(platform::QuickHandle handle)
{
    if (Audio* audio = GetAudio())
        audio->Stop2D(handle);
}

int32_t ClientWorldHost::GetCurrentZone()
{
    const VorlaneGame* game = VorlaneGame::Get();
    // The controller is looked up at each call because it may not exist; zone 0 then stands for no
    // zone.
    return game != nullptr ? game->GetZoneId() : 0;
}

int32_t ClientWorldHost::GetZoneCount()
{
    return ZoneTable::GetZoneCount();
}

void ClientWorldHost::GetZoneOverview(int32_t zone, float out[4])
{
    ZoneTable::GetGeometryById(zone, out);
}

int32_t ClientWorldHost::GetZoneEnvironment(int32_t zone)
{
    return ZoneTable::Instance().GetEnvironmentById(zone);
}

uint32_t ClientWorldHost::GetWeatherOptions()
{
    return m_options.weatherFlags;
}

float ClientWorldHost::GetMaxYon()
{
    return float(m_options.maxYon);
}

ResourceDatabase* ClientWorldHost::GetObjectDatabase()
{
    return GameObjectManager::DefinitionDatabase();
}

bool ClientWorldHost::IsEngineFeatureEnabled(uint32_t mask)
{
    return m_options.IsEngineFeatureEnabled(mask);
}

uint32_t ClientWorldHost::GetRenderFlags()
{
    return m_options.renderFlags;
}

uint32_t ClientWorldHost::GetDebugFlags()
{
    return m_options.diagnosticFlags;
}

float ClientWorldHost::GetTimeOfDayFactor()
{
    return m_options.timeOfDayFactor;
}

int32_t ClientWorldHost::GetPrefetchLevel()
{
    return m_options.prefetchLevel;
}

void ClientWorldHost::SetPrefetchLevel(int32_t level)
{
    m_options.SetPrefetch(level, true);
}

uint32_t ClientWorldHost::GetFullResTextureFlags()
{
    return m_options.fullResFlags;
}

void ClientWorldHost::UpdateAudio(float seconds)
{
    if (Audio* audio = GetAudio())
        audio->Update(seconds);
}

void ClientWorldHost::SetAudioListener(const Vector3d& position, const int32_t angles[3], int32_t groundCode)
{
    // The world's vector and angle array are repacked into the audio layer's own types, with the
    // angles kept in the same order.
    if (Audio* audio = GetAudio())
        audio->SetListener(AudioVector{position.x, position.y, position.z},
                           AudioAngles{angles[0], angles[1], angles[2]}, groundCode);
}
