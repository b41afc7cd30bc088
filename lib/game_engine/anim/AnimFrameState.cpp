// Frame selection of texture animations.
#include "game_engine/anim/AnimFrameState.h"

#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"

namespace {

// Chooses the frame a texture animation shows. SelectFrame takes the number from the override if
// its mask asks for that, and otherwise steps by the clock; in each case the result goes through
// Offset. Modulo brings negative and oversized numbers into 0..count-1 and needs a positive count.
int32_t Modulo(int64_t value, int32_t count)
{
    const int64_t rest = value % count;
    return static_cast<int32_t>(rest < 0 ? rest + count : rest);
}

} // namespace

int32_t AnimFrameState::Offset(int32_t frame, int32_t animOffset) const
{
    if (frameCount < 1)
        return 0;
    // Both parts are reduced before adding: frame 6 with offset -3 of 8 is 6 + 5 = 11, so 3.
    return Modulo(int64_t(Modulo(frame, frameCount)) + Modulo(animOffset, frameCount), frameCount);
}

int32_t AnimFrameState::SelectFrame(const CustomMaterial* override, int32_t animOffset, int32_t rendererFrame,
                                    int32_t engineTimeMs)
{
    if (frameCount < 1)
        return 0;
    if (override && (override->setMask & RS_TEXTURE_INDEX)) {
        // With 8 frames per texture and 20 frames, number 2 gives frame 16. The product is 64-bit
        // so that it cannot overflow.
        currentFrame = Modulo(int64_t(int32_t(override->spare)) * frameMultiplier, frameCount);
        return Offset(currentFrame, animOffset);
    }
    if (override && (override->setMask & RS_FRAMENO)) {
        currentFrame = Modulo(int32_t(override->spare), frameCount);
        return Offset(currentFrame, animOffset);
    }
    if (override || frameStamp != rendererFrame) {
        frameStamp = rendererFrame;
        // Unsigned, as the clock counts: a clock that starts again steps at once instead of stalling.
        if (uint32_t(engineTimeMs) - uint32_t(lastStepTime) > uint32_t(frameInterval)) {
            // A long pause still moves one frame, as the time missed is not caught up.
            lastStepTime = engineTimeMs;
            currentFrame += direction;
        }
        if (currentFrame >= frameCount) {
            if (backAndForth) {
                direction = -1;
                // End frames are not shown twice: four frames run 0 1 2 3 2 1 0 1.
                currentFrame = frameCount - 2 < 0 ? 0 : frameCount - 2;
            } else {
                currentFrame = 0;
            }
        } else if (currentFrame < 0) {
            direction = 1;
            currentFrame = backAndForth && frameCount > 1 ? 1 : 0;
        }
    }
    return Offset(currentFrame, animOffset);
}
