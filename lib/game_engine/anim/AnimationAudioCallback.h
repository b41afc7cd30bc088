// The game's receiver of the footstep sounds of animation entries.
#pragma once

#include <cstdint>

// Implemented by the game. Called when an entry with an audio callback kind starts, and at the half and the
// end of every cycle of such a loop.
class AnimationAudioCallback {
public:
    virtual ~AnimationAudioCallback() = default;

    // kind 1 walk, 2 run, 3 land, with the entry's integer (volume) and float (range) audio values.
    virtual void PlayAnimationAudio(int32_t kind, int32_t volume, float range) = 0;
};
