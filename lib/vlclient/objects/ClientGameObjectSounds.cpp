// The client object's sounds: the jammer and burn loops around the listener, the deployed effect and sound,
// and the ambient sound its definition names.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

namespace {

constexpr float kJammerRange = 30.0f;
constexpr float kJammerVolume = 0.75f;
constexpr const char* kJammerSound = "equipment_grenade_jammer_active2.wav";
constexpr float kBurnRange = 20.0f;
constexpr float kBurnVolume = 0.6f;
constexpr const char* kBurnSound = "equipment_plasma_grenade_continous_burn.wav";
constexpr int32_t kEndlessLoop = 0;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kSoundPriority = 1000;
constexpr const char* kDeployedEffect = "spawn_object_completed_effect";
constexpr int32_t kFreeEffectMode = 1;

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

} // namespace

// Measures the distance to the listener once and lets UpdateLoopingSound start, move or stop each
// loop by its own flag and range.
void ClientGameObject::UpdateLoopingSounds()
{
    m_soundTick = 0.0f;
    // The play ids are tested as well as the flags, so a loop whose flag has just cleared still
    // gets through to be stopped.
    if ((m_clientFlags & (kFlagJammed | kFlagBurning)) == 0 && m_jammerSound == 0 && m_burnSound == 0)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    // UpdateLoopingSound uses the audio object without a null test and relies on this return.
    if (host.IsSoundDisabled() || audio == nullptr)
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    // The listener frame keeps distances, so its length is the distance to the listener.
    const AudioVector local = audio->ToListenerFrame(ToAudio(centre));
    // Left squared because each range is squared for the comparison. A source 25 away gives 625,
    // inside the jammer's 900 but outside the burn's 400.
    const float distanceSquared = local.x * local.x + local.y * local.y + local.z * local.z;
    UpdateLoopingSound(m_jammerSound, (m_clientFlags & kFlagJammed) != 0, kJammerRange, kJammerSound,
                       kJammerVolume, distanceSquared, centre);
    UpdateLoopingSound(m_burnSound, (m_clientFlags & kFlagBurning) != 0, kBurnRange, kBurnSound, kBurnVolume,
                       distanceSquared, centre);
}

// A playId of zero means no loop is held. The caller's field is changed through the reference, so
// a start, a restart or a stop is remembered for the next update.
void ClientGameObject::UpdateLoopingSound(uint32_t& playId, bool wanted, float range, const char* name,
                                          float volume, float distanceSquared, const Vector3d& centre)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    // A source at exactly the range still plays. Leaving the range stops the loop, and coming back
    // starts a new one because the id is then zero.
    if (!wanted || distanceSquared > range * range) {
        if (playId != 0)
            audio->Stop3D(playId);
        playId = 0;
        return;
    }
    // A loop that has ended by itself is started again under a new id; a running one only follows
    // the object's centre.
    if (playId == 0 || audio->Is3DFinished(playId))
        playId =
            audio->Play3D(InternedName(name), kEndlessLoop, ToAudio(centre), range, volume, kSoundPriority);
    else
        audio->Update3D(playId, ToAudio(centre));
}

// Stops both loops whatever the flags and distance say. The ids are cleared even without an audio
// object, so a later update starts afresh and does not use an old id.
void ClientGameObject::StopLoopingSounds()
{
    if (m_jammerSound == 0 && m_burnSound == 0)
        return;
    Audio* audio = ClientObjectHost::Get().GetAudio();
    // Goes through pointers so that clearing an id changes the member itself and not a copy.
    for (uint32_t* playId : {&m_jammerSound, &m_burnSound}) {
        if (*playId != 0 && audio != nullptr)
            audio->Stop3D(*playId);
        *playId = 0;
    }
}

// The effect needs only the game object, while the sound also needs a record. The effect's handle
// is not kept, so this object cannot end it later.
void ClientGameObject::PlayDeployedEffect()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    const EngineAngles angles{generic->mOrientation.x, generic->mOrientation.y, generic->mOrientation.z};
    host.GetEngine().CreateEffect(InternedName(kDeployedEffect), &generic->mPosition, &angles, nullptr, 0,
                                  kFreeEffectMode);
    if (m_record == nullptr)
        return;
    const SoundRecord& sound = m_record->sound_deployed;
    Audio* audio = host.GetAudio();
    // An empty name and the name "null" both mean that the definition has no deployed sound.
    if (audio == nullptr || sound.name.Text()[0] == '\0' || sound.name == InternedName("null"))
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    audio->Play3D(sound.name, kPlayOnce, ToAudio(centre), sound.range, sound.volume, kSoundPriority);
}

// This and the ambient getters below tolerate a missing record: the name is then empty, the ranges
// and volume are zero, and the sided test is false.
InternedName ClientGameObject::GetAmbientSoundName()
{
    return m_record != nullptr ? m_record->ambient_sound : InternedName("");
}

float ClientGameObject::GetAmbientSoundMinRange()
{
    return m_record != nullptr ? m_record->ambient_sound_minrange : 0.0f;
}

float ClientGameObject::GetAmbientSoundMaxRange()
{
    return m_record != nullptr ? m_record->ambient_sound_maxrange : 0.0f;
}

float ClientGameObject::GetAmbientSoundVolume()
{
    return m_record != nullptr ? m_record->ambient_sound_volume : 0.0f;
}

bool ClientGameObject::IsAmbientSoundSided()
{
    return m_record != nullptr &&
           m_record->HasClientFlag(ClientGameObjectProperties::kClientFlagAmbientSoundIndoorTest);
}
