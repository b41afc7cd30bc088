// The one-shot positional sounds of placed objects.
#include "vlclient/vehicles/PlacedObjectSounds.h"

#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

namespace {

// Both overloads get the audio service from SoundService and stay silent when it hands back null,
// so neither tests the name itself; they differ only in the velocity passed on with the point.
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kObjectSoundPriority = 1000;

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

Audio* SoundService(InternedName name)
{
    // An empty name and the literal text "null" both mean no sound, so the name is tested before
    // the host is asked for audio.
    if (name.Text()[0] == '\0' || name == InternedName("null"))
        return nullptr;
    return ClientObjectHost::Get().GetAudio();
}

} // namespace

void PlayPlacedObjectSound(InternedName name, const Vector3d& point, float range, float volume)
{
    if (Audio* audio = SoundService(name))
        audio->Play3D(name, kPlayOnce, ToAudio(point), range, volume, kObjectSoundPriority);
}

void PlayPlacedObjectSound(InternedName name, const Vector3d& point, const Vector3d& velocity, float range,
                           float volume)
{
    if (Audio* audio = SoundService(name))
        audio->Play3DWithVelocity(name, kPlayOnce, ToAudio(point), ToAudio(velocity), range, volume,
                                  kObjectSoundPriority);
}
