// The map's looping ambient sounds: the six nearest objects that name an ambient sound, each heard as a
// positional voice of the sound service.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Audio;
class ResourceDatabase;

// One nearby object that names an ambient sound, with the values its client definition gives
// ("ambient_sound", "ambient_sound_minrange", "ambient_sound_maxrange", "ambient_sound_volume",
// "ambient_sound_indoor_test").
struct AmbientSoundObject {
    uint16_t guid = 0;
    Vector3d position;
    bool outside = true;
    std::string soundName;
    float minRange = 0.0f;
    float maxRange = 0.0f;
    float volume = 1.0f;
    bool indoorTest = false;
};

// The objects whose sphere packs carry the ambient-sound flag within a radius of a point, in the order the
// proximity query gives them.
class AmbientSoundObjects {
public:
    virtual ~AmbientSoundObjects() = default;
    virtual void CollectNear(const Vector3d& centre, float radius, std::vector<AmbientSoundObject>& out) = 0;
};

struct MapSoundEmitter {
    float volume = 0.0f;
    InternedName soundName;
    bool isWave = false;
    bool positional = false;
    uint16_t ownerGuid = 0;
    uint32_t voice = 0;
    float minRange = 0.0f;
    float maxRange = 0.0f;
    float distanceSquared = 1.0e9f;
    Vector3d position;
};

class MapSounds {
public:
    static constexpr int kEmitterCount = 6;
    static constexpr float kFreeDistanceSquared = 1.0e9f;
    static constexpr float kQueryRadius = 100.0f;
    static constexpr float kRangeSlackSquared = 25.0f;
    static constexpr float kRefreshSeconds = 0.8f;
    static constexpr float kPositionSeconds = 0.1f;
    static constexpr int32_t kPriority = 1000;

    MapSounds(Audio& audio, AmbientSoundObjects& objects);
    ~MapSounds();
    MapSounds(const MapSounds&) = delete;
    MapSounds& operator=(const MapSounds&) = delete;

    // The map's sound list: its name is the map's name followed by "_sounds"; the resource of that name is
    // looked up (and so loaded) in the resource database when there is one.
    void Reset(const std::string& mapName, ResourceDatabase* resources);
    // Frees every emitter, stopping its voice first when asked.
    void ResetEmitters(bool stopVoices);
    // The frame: nothing while sound is disabled; reassigns the emitters every 0.8 s or when the listener
    // goes in or out, and moves or restarts their voices every 0.1 s.
    void Update(float seconds, const Vector3d& listener, bool outdoors, bool soundDisabled);

    const MapSoundEmitter& Emitter(int index) const { return *m_emitters[static_cast<size_t>(index)]; }
    const std::string& ListName() const { return m_listName; }
    float RefreshTimer() const { return m_refreshTimer; }
    float PositionTimer() const { return m_positionTimer; }

private:
    struct PreviousVoice {
        uint32_t voice = 0;
        bool positional = false;
        uint16_t ownerGuid = 0;
    };

    void AssignEmitters(const Vector3d& listener, bool outdoors);
    void AssignEmitter(size_t index, const AmbientSoundObject& owner, float distanceSquared);
    void StopUnclaimedVoices();
    void UpdatePositions(const Vector3d& listener);
    void StopVoice(uint32_t voice, bool positional);

    Audio& m_audio;
    AmbientSoundObjects& m_objects;
    float m_refreshTimer = 0.0f;
    float m_positionTimer = 0.0f;
    std::vector<std::unique_ptr<MapSoundEmitter>> m_emitters;
    bool m_lastOutdoors = false;
    std::array<PreviousVoice, kEmitterCount> m_previousVoices{};
    std::string m_listName;
    std::vector<AmbientSoundObject> m_nearbyObjects;
};
