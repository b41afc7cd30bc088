// The medical terminal's active look, its activation and deactivation sounds and its active loop.
#include "vlclient/vehicles/ClientMedicalTerminal.h"

#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Terminal.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

namespace {

// Shows and sounds the medical terminal's active state. A change event leads NotifyObjectChanged
// to OnActiveChanged, which fades the "active" key, plays a one-shot sound and sets m_playing. The
// loop itself is started later by UpdateLoopingSounds, which goes by m_playing and the distance to
// the listener. m_activeVoice holds the loop's voice, 0 when there is none, and the destructor
// stops what it still holds.
constexpr int32_t kChannel = 9;
constexpr float kActiveInSeconds = 0.5f;
constexpr float kActiveOutSeconds = 0.1f;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kEndlessLoop = 0;
constexpr int32_t kSoundPriority = 1000;

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

} // namespace

ClientGameObject* ClientMedicalTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientMedicalTerminal(generic, record);
}

ClientMedicalTerminal::~ClientMedicalTerminal()
{
    if (m_activeVoice != 0) {
        if (Audio* audio = ClientObjectHost::Get().GetAudio())
            audio->Stop3D(m_activeVoice);
    }
}

void ClientMedicalTerminal::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientTerminal::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    // The kind must be tested before OnActiveChanged runs, because that casts the object to
    // MedicalTerminal without a check of its own.
    if (generic != nullptr && event.object == generic && event.id == kEventMedicalTerminalActiveChanged &&
        generic->IsKindOf(kGameObjectTypeMedicalTerminal))
        OnActiveChanged();
}

void ClientMedicalTerminal::OnActiveChanged()
{
    const auto* medical = static_cast<const MedicalTerminal*>(GetGameObject());
    const ClientTerminalProperties* definition = GetTerminalDefinition();
    EngineHandle* meshState = GetEngineMeshState();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (medical->IsActive() != 0) {
        if (meshState != nullptr)
            engine.FadeInKey(meshState, InternedName("active"), kActiveInSeconds, kChannel);
        if (definition != nullptr)
            PlayOnce(definition->sound_activate);
        m_playing = true;
        return;
    }
    if (meshState != nullptr)
        engine.FadeOutKey(meshState, InternedName("active"), kActiveOutSeconds, kChannel);
    m_playing = false;
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (m_activeVoice != 0 && audio != nullptr)
        audio->Stop3D(m_activeVoice);
    // Cleared even without an audio system, so that a later activation starts a new loop instead
    // of updating the old voice.
    m_activeVoice = 0;
    if (definition != nullptr)
        PlayOnce(definition->sound_deactivate);
}

void ClientMedicalTerminal::PlayOnce(const SoundRecord& sound)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr || host.IsSoundDisabled() || !NamesSound(sound.name))
        return;
    // The voice is not kept, so the sound runs out by itself and a later change of state does not
    // cut it short.
    audio->Play3D(sound.name, kPlayOnce, ToAudio(GetGameObject()->mPosition), sound.range, sound.volume,
                  kSoundPriority);
}

void ClientMedicalTerminal::UpdateLoopingSounds()
{
    ClientTerminal::UpdateLoopingSounds();
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    const ClientTerminalProperties* definition = GetTerminalDefinition();
    if (host.IsSoundDisabled() || !m_playing || audio == nullptr || definition == nullptr)
        return;
    const SoundRecord& sound = definition->sound_active;
    if (!NamesSound(sound.name)) {
        // Without an active sound there is nothing to loop, so later updates return early until
        // the next activation sets the flag again.
        m_playing = false;
        return;
    }
    const Vector3d& position = GetGameObject()->mPosition;
    // The listener frame keeps distances, so its length is the distance to the listener.
    const AudioVector local = audio->ToListenerFrame(ToAudio(position));
    // Squares are compared, which spares a root: with a range of 20, a listener offset of (12, 16,
    // 5) gives 425 against 400 and stops the loop. m_playing stays set, so coming back into range
    // starts it again.
    if (local.x * local.x + local.y * local.y + local.z * local.z > sound.range * sound.range) {
        if (m_activeVoice != 0)
            audio->Stop3D(m_activeVoice);
        m_activeVoice = 0;
    } else if (m_activeVoice == 0 || audio->Is3DFinished(m_activeVoice)) {
        m_activeVoice = audio->Play3D(sound.name, kEndlessLoop, ToAudio(position), sound.range, sound.volume,
                                      kSoundPriority);
    } else {
        audio->Update3D(m_activeVoice, ToAudio(position));
    }
}
