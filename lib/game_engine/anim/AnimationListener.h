// The game's receiver of the ends and marked times of the animations it triggered.
#pragma once

// Implemented by the game; index is the reserved index of the entry (-1 when the entry has none).
class AnimationListener {
public:
    virtual ~AnimationListener() = default;

    // A one-shot ended, or a trigger by index found nothing to play.
    virtual void AnimationEnded(int index) = 0;
    // The running one-shot passed its entry's notify time (seconds of play).
    virtual void AnimationTimeReached(int index, float time) = 0;
};
