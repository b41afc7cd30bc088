// Playing one sound of a wave list.
#include "game_engine/effects/WavePackage.h"

#include "game_engine/core/AudioServices.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectSoundRequest.h"
#include "platform/sys/Rand.h"

// Turns a wave list into one queued sound. The random pick comes before the service checks, so the
// random sequence advances the same with or without sound. The request then goes to the
// EffectFactory's queue.
void WavePackage::PlayRandom(const Vector3d& position, const int32_t angles[3], float distance,
                             int32_t volume, int32_t priority, bool plain) const
{
    if (files.empty())
        return;
    // The remainder keeps the index in range: with three files, a draw of 7 picks index 1.
    const int pick = platform::Rand() % static_cast<int>(files.size());
    EffectFactory* effects = EffectFactory::Get();
    if (!AudioServices::Get() || !effects)
        return;
    EffectSoundRequest request;
    request.name = files[static_cast<size_t>(pick)];
    request.mode = 1;
    if (!plain) {
        request.positional = 1;
        request.position = position;
        // Null angles are allowed and leave the request's angles at their defaults.
        if (angles)
            for (int i = 0; i < 3; ++i)
                request.angles[i] = angles[i];
        request.distance = distance;
        request.volume = volume;
        request.priority = priority;
    }
    effects->QueueSound(request);
}
