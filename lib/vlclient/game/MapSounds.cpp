// The map's looping ambient sounds around the listener.
#include "vlclient/game/MapSounds.h"

#include "utils/ResourceDatabase.h"
#include "vlclient/shell/Audio.h"

#include <cctype>
#include <cstring>

namespace {

// Keeps a fixed set of emitters on the nearest ambient objects in range and drives a positional
// voice for those that name a wave file. When a refresh is due, Update saves the current voices,
// frees the emitters, assigns them anew and stops the voices no emitter took over; then
// UpdatePositions starts or moves voices. That order lets a sound play on across a refresh.
// Distances are compared as squares, which needs no square root.
float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Only ".wav" files (any case) are played.
bool IsWaveName(const char* name)
{
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    // Keeps the tail pointer inside the string; a null name has length 0 and ends here too.
    if (length < 4)
        return false;
    const char* tail = name + length - 4;
    const char* wave = ".wav";
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values other than EOF.
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != wave[i])
            return false;
    return true;
}

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

} // namespace

MapSounds::MapSounds(Audio& audio, AmbientSoundObjects& objects) : m_audio(audio), m_objects(objects)
{
    // Emitters are added only here, so their number matches the fixed size of m_previousVoices and
    // the indices AssignEmitters picks.
    for (int i = 0; i < kEmitterCount; ++i)
        m_emitters.push_back(std::make_unique<MapSoundEmitter>());
    ResetEmitters(true);
}

MapSounds::~MapSounds()
{
    // The voices belong to the sound service, which must therefore outlive this object.
    for (const auto& emitter : m_emitters)
        StopVoice(emitter->voice, emitter->positional);
}

void MapSounds::Reset(const std::string& mapName, ResourceDatabase* resources)
{
    m_listName = mapName + "_sounds";
    if (resources != nullptr)
        resources->Find(InternedName(m_listName.c_str()));
}

void MapSounds::StopVoice(uint32_t voice, bool positional)
{
    if (positional)
        m_audio.Stop3D(voice);
    else
        m_audio.Stop2D(voice);
}

void MapSounds::ResetEmitters(bool stopVoices)
{
    for (const auto& emitter : m_emitters) {
        if (stopVoices)
            StopVoice(emitter->voice, emitter->positional);
        emitter->voice = 0;
        emitter->positional = false;
        emitter->ownerGuid = 0;
        emitter->soundName = InternedName();
        emitter->isWave = false;
        emitter->position = Vector3d{};
        emitter->distanceSquared = kFreeDistanceSquared;
    }
}

void MapSounds::Update(float seconds, const Vector3d& listener, bool outdoors, bool soundDisabled)
{
    // Both timers and m_lastOutdoors stand still while sound is disabled, so a move in or out
    // meanwhile is noticed on the first enabled frame.
    if (soundDisabled)
        return;
    const bool changed = outdoors != m_lastOutdoors;
    m_lastOutdoors = outdoors;
    m_refreshTimer += seconds;
    m_positionTimer += seconds;

    if (changed || m_refreshTimer > kRefreshSeconds) {
        // The voices must be saved before the reset below, which zeroes them in the emitters.
        for (size_t i = 0; i < m_emitters.size(); ++i)
            m_previousVoices[i] = {m_emitters[i]->voice, m_emitters[i]->positional, m_emitters[i]->ownerGuid};
        // The voices keep playing here; stopping them would cut off sounds whose owners are about
        // to be chosen again.
        ResetEmitters(false);
        AssignEmitters(listener, outdoors);
        // Reduced rather than reset: once past 0.8 s the emitters are reassigned every frame until the
        // timer passes a whole second.
        if (m_refreshTimer > 1.0f)
            m_refreshTimer -= 1.0f;
        // Must follow AssignEmitters, since a voice counts as claimed only once an emitter holds
        // it again.
        StopUnclaimedVoices();
    } else if (m_positionTimer <= kPositionSeconds) {
        return;
    }
    // Also reached straight after a refresh, so newly assigned emitters get their voices in the
    // same frame.
    UpdatePositions(listener);
}

void MapSounds::AssignEmitters(const Vector3d& listener, bool outdoors)
{
    m_objects.CollectNear(listener, kQueryRadius, m_nearbyObjects);
    for (const AmbientSoundObject& object : m_nearbyObjects) {
        if (object.indoorTest && object.outside != outdoors)
            continue;
        if (object.soundName.empty())
            continue;
        const float d = DistanceSquared(listener, object.position);
        // The slack is added to the squares: a maxRange of 10 gives 125, so the object counts up
        // to about 11.2 units away, and a maxRange of 0 still reaches 5. The negated comparison
        // also skips a distance that is not a number.
        if (!(object.maxRange * object.maxRange + kRangeSlackSquared > d))
            continue;
        // The farthest emitter that is farther than the object; the highest index among equals.
        int chosen = -1;
        // With all six emitters free, the first object takes index 5 and the next one 4. Once all
        // are taken, a nearer object displaces the farthest, and one no nearer than any of them is
        // dropped.
        for (int i = 0; i < kEmitterCount; ++i) {
            const float emitterDistance = m_emitters[static_cast<size_t>(i)]->distanceSquared;
            if (emitterDistance > d &&
                (chosen < 0 || emitterDistance >= m_emitters[static_cast<size_t>(chosen)]->distanceSquared))
                chosen = i;
        }
        if (chosen < 0)
            continue;
        AssignEmitter(static_cast<size_t>(chosen), object, d);
    }
    m_nearbyObjects.clear();
}

void MapSounds::AssignEmitter(size_t index, const AmbientSoundObject& owner, float distanceSquared)
{
    MapSoundEmitter& emitter = *m_emitters[index];
    emitter.positional = true;
    emitter.soundName = InternedName(owner.soundName.c_str());
    emitter.isWave = IsWaveName(owner.soundName.c_str());
    emitter.ownerGuid = owner.guid;
    emitter.position = owner.position;
    emitter.distanceSquared = distanceSquared;
    emitter.minRange = owner.minRange;
    emitter.maxRange = owner.maxRange;
    emitter.volume = owner.volume;
    // Clears the voice of a displaced owner; it is still in m_previousVoices, so
    // StopUnclaimedVoices can end it.
    emitter.voice = 0;
    // The owner's sound goes on without a restart when it had one.
    for (const PreviousVoice& previous : m_previousVoices) {
        if (previous.voice != 0 && previous.positional && previous.ownerGuid == owner.guid) {
            emitter.voice = previous.voice;
            break;
        }
    }
}

void MapSounds::StopUnclaimedVoices()
{
    for (const PreviousVoice& previous : m_previousVoices) {
        if (previous.voice == 0)
            continue;
        bool held = false;
        for (const auto& emitter : m_emitters)
            held = held || emitter->voice == previous.voice;
        if (!held)
            StopVoice(previous.voice, previous.positional);
    }
}

void MapSounds::UpdatePositions(const Vector3d& listener)
{
    m_positionTimer = 0.0f;
    for (const auto& emitter : m_emitters) {
        // An emitter whose name is not a wave file keeps its place among the six but is not
        // started.
        if (!emitter->positional || !emitter->isWave)
            continue;
        emitter->distanceSquared = DistanceSquared(listener, emitter->position);
        if (emitter->voice == 0 || m_audio.Is3DFinished(emitter->voice)) {
            // 0 when the listener is beyond the range or no voice is free: the next pass tries again.
            emitter->voice =
                m_audio.Play3DSample(emitter->soundName, 0, ToAudio(emitter->position), AudioVector{},
                                     emitter->minRange, emitter->maxRange, emitter->volume, kPriority);
        } else {
            m_audio.Update3D(emitter->voice, ToAudio(emitter->position));
        }
    }
}
