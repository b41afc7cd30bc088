// Detail cells: clearing and fading.
#include "vlengine/DetailCell.h"

#include "vlengine/WorldEngine.h"

namespace {

// At this rate a full fade, 0 to 1 or back, takes two seconds.
constexpr float kFadeSpeed = 0.5f;
constexpr float kGone = 0.01f;

} // namespace

// Stamp -1 with fade 0 is what lets DetailObjects::Update take the slot again. With a null engine
// the buffers are not released, but the pointers are still dropped.
void DetailCell::Clear(WorldEngine* engine)
{
    cellX = cellY = -1;
    stamp = -1;
    fade = 0.0f;
    flags = 0;
    hasTufts = false;
    visible = false;
    meshVertexCount = 0;
    if (engine != nullptr) {
        if (tuftBuffer != nullptr)
            engine->ReleaseVertexBuffer(tuftBuffer);
        if (meshBuffer != nullptr)
            engine->ReleaseVertexBuffer(meshBuffer);
    }
    tuftBuffer = meshBuffer = nullptr;
}

// Fading in wins when both flags are set. A cell with neither flag keeps its fade and returns
// true.
bool DetailCell::Fade(float dt)
{
    if (flags & kFadingIn) {
        fade += dt * kFadeSpeed;
        if (fade >= 1.0f) {
            fade = 1.0f;
            flags &= ~kFadingIn;
        }
    } else if (flags & kFadingOut) {
        fade -= dt * kFadeSpeed;
        if (fade <= kGone) {
            fade = 0.0f;
            flags &= ~kFadingOut;
            return false;
        }
    }
    return true;
}

// The box starts inside out, so the first point grown into it sets both the minimum and the
// maximum.
void DetailCell::ResetBounds()
{
    bounds[0] = bounds[1] = bounds[2] = 1.0e9f;
    bounds[3] = bounds[4] = bounds[5] = -1.0e9f;
}
