// The engine sound layers of a vehicle.
#include "vlclient/vehicles/EngineSoundSet.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <cmath>

namespace {

// The priority the engine's voices play with.
constexpr int32_t kEnginePriority = 1000;

// A layer counts as named only when its text is neither empty nor the literal "null", which is
// also what the entries of m_names start as.
bool Named(InternedName name)
{
    return name.Text()[0] != '\0' && std::string_view(name.Text()) != "null";
}

// Null while sound is disabled, which Update treats like being out of range: the playing layers
// are stopped and nothing starts.
Audio* AudioOrNone()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    return host.IsSoundDisabled() ? nullptr : host.GetAudio();
}

} // namespace

EngineSoundSet::EngineSoundSet(const ClientVehicleProperties* definition)
{
    if (definition == nullptr)
        return;
    const std::array<InternedName, kLayerCount> names{definition->engineidlename, definition->enginelorpmname,
                                                      definition->enginehirpmname};
    for (size_t layer = 0; layer < kLayerCount; ++layer) {
        if (!Named(names[layer]))
            continue;
        m_names[layer] = names[layer];
        // The shift lines up with the Flag values: layer 2 sets 1u << 2 = 4, kHighNamed. Bit 3 is
        // already kInRange, so a fourth layer would collide with it.
        m_flags |= 1u << layer;
    }
    m_minDistance = definition->enginemindistance;
    m_maxDistance = definition->enginemaxdistance;
    for (size_t i = 0; i < m_curves.size(); ++i)
        m_curves[i] = definition->engine_curves[i];
}

EngineSoundSet::~EngineSoundSet()
{
    StopAll();
}

void EngineSoundSet::StopAll()
{
    // Taken straight from the host and not through AudioOrNone, so voices that are still playing
    // can be stopped after sound has been disabled.
    Audio* audio = ClientObjectHost::Get().GetAudio();
    for (uint32_t& id : m_playIds) {
        if (id != 0 && audio != nullptr)
            audio->Stop3D(id);
        // Cleared even without audio, so no stale id is later updated or stopped.
        id = 0;
    }
}

float EngineSoundSet::Volume(Layer layer, float engineValue) const
{
    // Curves lie in pairs, volume first: layer 2 has its volume at index 4 and its pitch at index
    // 5.
    return m_curves[layer * 2].Evaluate(engineValue);
}

float EngineSoundSet::Pitch(Layer layer, float engineValue) const
{
    return m_curves[layer * 2 + 1].Evaluate(engineValue);
}

void EngineSoundSet::Update(const Vector3d& position, float engineValue)
{
    Audio* audio = AudioOrNone();
    const AudioVector at{position.x, position.y, position.z};
    bool inRange = false;
    if (audio != nullptr) {
        const AudioVector relative = audio->ToListenerFrame(at);
        const float distanceSquared =
            relative.x * relative.x + relative.y * relative.y + relative.z * relative.z;
        inRange = distanceSquared <= m_maxDistance * m_maxDistance;
    }
    if (!inRange) {
        // StopAll runs only on the step out of range; later frames out there return at once.
        if ((m_flags & kInRange) != 0) {
            m_flags &= ~kInRange;
            StopAll();
        }
        return;
    }
    m_flags |= kInRange;
    for (size_t i = 0; i < kLayerCount; ++i) {
        const auto layer = static_cast<Layer>(i);
        if ((m_flags & (1u << i)) == 0)
            continue;
        uint32_t& id = m_playIds[layer];
        const float volume = Volume(layer, engineValue);
        // The negated test also catches NaN, so an unusable volume silences the layer instead of
        // reaching the audio.
        if (!(volume > 0.0f)) {
            if (id != 0)
                audio->Stop3D(id);
            id = 0;
            continue;
        }
        if (id == 0 || audio->Is3DFinished(id)) {
            id = audio->Play3DSample(m_names[layer], 0, at, AudioVector{}, m_minDistance, m_maxDistance, volume,
                                     kEnginePriority);
            // The id stays 0 after a failed start, so the next Update tries again.
            if (id == 0)
                continue;
        } else {
            audio->Update3D(id, at);
            audio->Set3DSoundVolume(id, volume);
        }
        const float pitch = Pitch(layer, engineValue);
        // With a pitch that is not finite the voice keeps the playback rate it has.
        if (std::isfinite(pitch))
            audio->Set3DSamplePlaybackRate(id, pitch);
    }
}
