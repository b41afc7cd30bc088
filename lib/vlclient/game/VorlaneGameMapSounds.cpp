// The game controller's map ambient sounds: made when the sound service and the object query are there,
// named for the current map once, updated every frame around the controlled object.
#include "vlclient/game/VorlaneGame.h"

void VorlaneGame::UpdateMapSounds(float seconds, const Vector3d& position, bool outside)
{
    if (m_mapSounds == nullptr) {
        Audio* audio = m_parts.GetAudio();
        AmbientSoundObjects* objects = m_parts.GetAmbientSoundObjects();
        if (audio == nullptr || objects == nullptr)
            return;
        m_mapSounds = std::make_unique<MapSounds>(*audio, *objects);
    }
    if (m_mapSoundsResetPending) {
        m_mapSounds->Reset(m_mapName, m_parts.GetResources());
        m_mapSoundsResetPending = false;
    }
    m_mapSounds->Update(seconds, position, outside, m_parts.IsSoundDisabled());
}

void VorlaneGame::ResetMapSoundEmitters()
{
    if (m_mapSounds != nullptr)
        m_mapSounds->ResetEmitters(true);
}
