// The entry's duration, reference animation names, sound cue and reference pose.
#include "game_engine/anim/AnimationPackageEntry.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/RefPose.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/effects/WavePackage.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "platform/sys/Rand.h"

#include <string>

// Answers what an entry needs while it plays: its length, the names of its reference animations,
// its sound and its blend remapping. Reference names and the wave package are worked out on first
// use and kept until the name they came from changes. The duration is not kept but asked from the
// animation on each call.
float AnimationPackageEntry::GetDuration() const
{
    AnimationFactory* factory = AnimationFactory::Get();
    Animation* animation = factory ? factory->GetAnimation(animationName) : nullptr;
    if (!animation)
        return 0.0f;
    animation->EnsureLoaded();
    return animation->GetDuration();
}

InternedName AnimationPackageEntry::GetRefAnimationName(int index)
{
    if (index < 0 || index >= kRefAnimationCount)
        return InternedName();
    // All nine names are built together, so one stored base name is enough to tell whether the
    // whole table is stale.
    if (!(m_refBaseName == animationName)) {
        m_refBaseName = animationName;
        for (int k = 0; k < kRefAnimationCount; ++k) {
            // Index 3 of an animation "walk" gives "walk_ref03".
            const std::string name =
                std::string(animationName.Text()) + "_ref" + (k < 10 ? "0" : "") + std::to_string(k);
            m_refNames[k] = InternedName(name.c_str());
        }
    }
    return m_refNames[index];
}

void AnimationPackageEntry::SetWavePackageName(InternedName name)
{
    if (!(name == m_waveName))
        m_wavePackage = nullptr;
    m_waveName = name;
}

void AnimationPackageEntry::PlayAudio(const Vector3d& position, const Vector3d& velocity)
{
    const bool local = (flags & kLocalAudio) != 0;
    if (flags & kWavePackage) {
        // A package that was not found is looked up again at the next cue.
        if (!m_wavePackage)
            if (WavePackageFactory* factory = WavePackageFactory::Get())
                m_wavePackage = factory->FindWavePackage(m_waveName);
        // Effect sounds keep angles only with the request; a start sound has none to give.
        const int32_t still[3] = {0, 0, 0};
        if (m_wavePackage)
            m_wavePackage->PlayRandom(position, still, range, volume, soundParameter, local);
        // With the wave package flag set, the sound names are not used, even when no package was
        // found.
        return;
    }
    if (soundNames.empty())
        return;
    // Drawn before the services are checked, so the shared random sequence advances the same with
    // or without sound.
    const int r = platform::Rand();
    AudioServices* services = AudioServices::Get();
    if (!services)
        return;
    // With three names a draw of 7 picks index 1.
    const char* sound = soundNames[size_t(r) % soundNames.size()].c_str();
    if (local)
        services->PlaySound2D(sound, 1);
    else
        services->PlaySound3D(sound, 1, position, velocity, range, volume, soundParameter);
}

bool AnimationPackageEntry::RemapBlend(int32_t& x, int32_t& y) const
{
    return referencePose && referencePose->Lookup(x, y);
}
