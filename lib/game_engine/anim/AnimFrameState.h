// The frame state of a texture animation and the rule that picks the frame to show.
#pragma once

#include <cstdint>

class CustomMaterial;

// A flip-book animation steps one frame per interval, forward and round, or back and forth. An override may
// pick the frame instead: with RS_TEXTURE_INDEX its frame number counts whole textures (times the frames per
// texture), with RS_FRAMENO single frames. Frame numbers and the offset, which come from data, are reduced
// into 0..N-1, and an animation without frames shows frame 0.
struct AnimFrameState {
    // The frame to show now, with the material's anim offset added. Without an override the animation steps
    // at most once per renderer frame; an override's own choice never steps it.
    int32_t SelectFrame(const CustomMaterial* override, int32_t animOffset, int32_t rendererFrame,
                        int32_t engineTimeMs);
    // The same frame choice as SelectFrame, for a frame number the caller gives directly.
    int32_t Offset(int32_t frame, int32_t animOffset) const;

    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    int32_t frameStamp = -1; // renderer frame of the last update; -1 before the first
    bool backAndForth = false;
    int32_t direction = 1;
    int32_t frameMultiplier = 1; // frames per texture
    int32_t lastStepTime = 0;    // engine milliseconds
    int32_t frameInterval = 33;  // milliseconds
};
